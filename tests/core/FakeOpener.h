#pragma once
// A stand-in for the desktop's opener: a script named "xdg-open", alone on the
// PATH while the object lives, that notes the target it was given and ends
// with the exit status it was made with ("xdg-open" itself answers 3 when a
// tool it needs is missing and 4 when nothing could open the target). With it
// goes an interaction that scripts the user but hands targets to the desktop
// as the programs do, so that the real opener, watched, meets the script.
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/Shell.h"
#include "support/EnvSetting.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

class FakeOpener {
public:
    explicit FakeOpener(int exitStatus)
    {
        WriteBytes(bin_.file("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + bin_.file("targets") +
                                              "'\nexit " + std::to_string(exitStatus) + "\n");
        ::chmod(bin_.file("xdg-open").c_str(), 0755);
    }

    // The targets the opener was started on, one a line; "" before the first.
    std::string Targets() const
    {
        QFileInfo info(QString::fromStdString(bin_.file("targets")));
        return info.exists() ? ReadBytes(bin_.file("targets")) : std::string();
    }
    // Waits until the opener has been started on `count` targets in all.
    bool WaitForTargets(size_t count, int ms = 10000) const
    {
        return QTest::qWaitFor(
            [&] {
                const std::string text = Targets();
                return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= count;
            },
            ms);
    }

private:
    TempDir bin_;
    EnvSetting path_{"PATH", bin_.path()};
};

// Scripts the user as ScriptedInteraction does and records every hand-over,
// but hands each one on to the desktop's real opener, watched.
class DesktopOpenerInteraction : public ScriptedInteraction {
public:
    bool OpenUrl(const std::string& address, std::function<void()> failedLater) override
    {
        ScriptedInteraction::OpenUrl(address, nullptr);
        return rt::DesktopOpenUrl(address, std::move(failedLater));
    }
    bool OpenLocal(const std::string& path, std::function<void()> failedLater) override
    {
        ScriptedInteraction::OpenLocal(path, nullptr);
        return rt::DesktopOpenLocal(path, std::move(failedLater));
    }
};
