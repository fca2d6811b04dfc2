// The wave-sound player against a fake sound device: the device question
// asked once, stopping before playing, the beep for a missing file, and the
// failures of the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrailFixture.h"
#include "platform/RtError.h"
#include "spare/cSharedSound.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace {

// Records what the player asks of the machine.
class FakeDevice : public ISoundDevice {
public:
    // The count WaveOutputCount reports; one by default, so the fixture's player finds a device
    // unless a test sets it to zero.
    int devices = 1;
    bool countFails = false;
    bool stopFails = false;
    // Counts calls to WaveOutputCount, so a test can see how often the player asks the device
    // question.
    int asked = 0;
    std::vector<std::string> calls;

    int WaveOutputCount() override
    {
        ++asked;
        // Raises before returning, so the player gets no count; the first test expects HasSound
        // false and the logged "Error in loading DLL (48)" line.
        if (countFails) rt::Raise(rt::errLibraryLoad);
        return devices;
    }
    void PlayFile(const std::string& file) override { calls.push_back("play " + file); }
    void StopAll() override
    {
        calls.push_back("stop");
        // The call is recorded before the raise, so a failing stop still shows in calls.
        if (stopFails) rt::Raise(rt::errInvalidCall);
    }
    void Beep() override { calls.push_back("beep"); }
};

class SoundTest : public TrailFixture {
protected:
    std::string Wave(const char* name)
    {
        // Writes a small file so that the path exists; PlayWav plays existing files and beeps for
        // missing ones.
        WriteBytes(dir.file(name), "RIFF\x24\0\0\0WAVE");
        return dir.file(name);
    }
    TempDir dir;
    FakeDevice device;
    // Declared after device, so device is built first and destroyed last, and the pointer stays
    // valid for the player's whole life.
    cSharedSound sound{&device};
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(SoundTest, TheDeviceQuestionIsAskedOnce)
{
    EXPECT_TRUE(sound.HasSound());
    // The answer is kept from the first HasSound, so setting the count to zero changes nothing and
    // asked stays at one.
    device.devices = 0; // a device going away is not seen
    EXPECT_TRUE(sound.HasSound());
    EXPECT_EQ(device.asked, 1);

    FakeDevice none;
    none.devices = 0;
    EXPECT_FALSE(cSharedSound(&none).HasSound());

    FakeDevice broken;
    broken.countFails = true;
    EXPECT_FALSE(cSharedSound(&broken).HasSound());
    EXPECT_TRUE(Logged("Error in loading DLL (48) in SoundAvailable of module cSound"));
}

TEST_F(SoundTest, PlayingStopsTheSoundBeforeAndBeepsForAMissingFile)
{
    const std::string one = Wave("one.wav"), two = Wave("two.wav");
    sound.PlayWav(one);
    sound.PlayWav(two);
    sound.PlayWav(dir.file("missing.wav"));
    sound.StopPlayingWAV();
    // Every PlayWav stops first, then plays; the missing file gives a stop and a beep instead of a
    // play.
    EXPECT_EQ(device.calls, (Calls{"stop", "play " + one, "stop", "play " + two, "stop", "beep", "stop"}));
}

TEST_F(SoundTest, NoDeviceStillPlaysAndNeverBeepsForAnExistingFile)
{
    FakeDevice none;
    none.devices = 0;
    cSharedSound player(&none);
    EXPECT_FALSE(player.HasSound());
    const std::string one = Wave("one.wav");
    player.PlayWav(one);
    // HasSound is false, yet PlayWav still stops and plays, and no beep is recorded for the
    // existing file.
    EXPECT_EQ(none.calls, (Calls{"stop", "play " + one}));
}

TEST_F(SoundTest, AFailingStopIsLoggedWhilePlayingAndPassedOnAlone)
{
    device.stopFails = true;
    const std::string one = Wave("one.wav");
    sound.PlayWav(one);
    EXPECT_EQ(device.calls, (Calls{"stop", "play " + one}));
    // Inside PlayWav the failing stop is only logged, and the play still follows.
    EXPECT_TRUE(Logged("Invalid procedure call or argument (5) in PlayWav of module cSound"));
    // Called alone, StopPlayingWAV lets error 5 reach the caller.
    EXPECT_EQ(ErrorOf([&] { sound.StopPlayingWAV(); }), 5);
}

TEST(SystemSound, ThisBuildHasNoSoundDevice)
{
    cSharedSound sound;
    EXPECT_FALSE(sound.HasSound());
    sound.PlayWav("/nonexistent/file.wav"); // one beep, nothing else
    sound.StopPlayingWAV();
}
