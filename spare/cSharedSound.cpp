/*
 * Picks a sound service when the program is built and plays wave files through it. cSharedSound
 * uses the device it was given, or else owns one made on first need by MakeSystemSoundDevice.
 * HasSound asks for the output count once and keeps the answer. PlayWav stops the current sound,
 * checks that the file exists, then beeps or plays. Each of those steps is guarded, so one failure
 * does not stop the rest.
 */
#include "spare/cSharedSound.h"

#include <QApplication>

#ifdef QUIRELLE_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <memory>
#endif

#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"

namespace {

constexpr const char* kModule = "cSound";

class NoSoundDevice : public ISoundDevice {
public:
    int WaveOutputCount() override { return 0; }
    void PlayFile(const std::string&) override {}
    void StopAll() override {}
    void Beep() override { QApplication::beep(); }
};

#ifdef QUIRELLE_HAVE_MULTIMEDIA
// The desktop's sound outputs through Qt Multimedia: one wave file at a time.
class QtSoundDevice : public ISoundDevice {
public:
    int WaveOutputCount() override { return static_cast<int>(QMediaDevices::audioOutputs().size()); }
    void PlayFile(const std::string& file) override
    {
        // Each play replaces the previous effect, which destroys it, so only one file sounds at a
        // time. play returns before the sound ends.
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(rt::NativePath(file))));
        effect_->play();
    }
    void StopAll() override
    {
        if (effect_)
            effect_->stop();
    }
    void Beep() override { QApplication::beep(); }

private:
    std::unique_ptr<QSoundEffect> effect_;
};
#endif

} // namespace

std::unique_ptr<ISoundDevice> MakeSystemSoundDevice()
{
#ifdef QUIRELLE_HAVE_MULTIMEDIA
    return std::make_unique<QtSoundDevice>();
#else
    return std::make_unique<NoSoundDevice>();
#endif
}

cSharedSound::cSharedSound(ISoundDevice* device) : device_(device) {}

cSharedSound::~cSharedSound() = default;

ISoundDevice& cSharedSound::Device()
{
    if (device_) return *device_;
    // The system device is made only when first needed and kept for the object's life. A device
    // passed to the constructor always takes precedence.
    if (!system_) system_ = MakeSystemSoundDevice();
    return *system_;
}

bool cSharedSound::HasSound()
{
    // SoundChecked is set before the question is asked, so a query that fails is not retried and
    // HasSound stays false.
    if (!SoundChecked) {
        SoundChecked = true;
        SoundPresent = SoundAvailable();
    }
    return SoundPresent;
}

bool cSharedSound::SoundAvailable()
{
    bool present = false;
    rt::Guard("SoundAvailable", kModule, [&] { present = Device().WaveOutputCount() > 0; });
    return present;
}

void cSharedSound::PlayWav(const std::string& SoundFile)
{
    // Stopping is guarded on its own, so a stop that fails still lets the new file play.
    rt::Guard("PlayWav", kModule, [&] { StopPlayingWAV(); });
    bool exists = false; // a failing test for the file ends in the beep
    rt::Guard("PlayWav", kModule, [&] { exists = cSharedFileSubs::Instance().FileExists(SoundFile); });
    if (!exists) {
        rt::Guard("PlayWav", kModule, [&] { Device().Beep(); });
        return;
    }
    rt::Guard("PlayWav", kModule, [&] { Device().PlayFile(SoundFile); });
}

void cSharedSound::StopPlayingWAV()
{
    // Unguarded here, so a failure reaches the caller, unlike the same call made inside PlayWav.
    Device().StopAll();
}
