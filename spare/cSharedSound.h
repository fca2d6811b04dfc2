#pragma once
// Plays wave files in the background, beeps for a missing file, and tells
// whether the machine has a wave output device. The sound itself belongs to
// the machine's sound service behind ISoundDevice: Qt Multimedia when the
// build has it; without it the player reports that no sound device is
// present and playing is silent, while the beep goes to the desktop.
#include <memory>
#include <string>

// The machine's sound service as the player uses it.
class ISoundDevice {
public:
    virtual ~ISoundDevice() = default;
    // How many wave output devices the machine has.
    virtual int WaveOutputCount() = 0;
    // Starts the file playing and returns at once; a file that cannot be
    // played gives silence, never a default sound.
    virtual void PlayFile(const std::string& file) = 0;
    // Stops whatever the program is playing; nothing playing is no failure.
    virtual void StopAll() = 0;
    // The desktop's default beep, once.
    virtual void Beep() = 0;
};

// The sound service of this build: no wave output device; playing is silent.
std::unique_ptr<ISoundDevice> MakeSystemSoundDevice();

class cSharedSound {
public:
    // device: not owned; nullptr uses the system's.
    explicit cSharedSound(ISoundDevice* device = nullptr);
    ~cSharedSound();

    // The machine has at least one wave output device; asked once per object.
    bool HasSound();
    // Stops any sound of the program, then plays SoundFile in the background;
    // one beep instead when the file does not exist. Does not ask HasSound.
    void PlayWav(const std::string& SoundFile);
    // Stops the program's sound.
    void StopPlayingWAV();

private:
    bool SoundAvailable();
    ISoundDevice& Device();

    bool SoundChecked = false;
    bool SoundPresent = false;
    ISoundDevice* device_;
    std::unique_ptr<ISoundDevice> system_;
};
