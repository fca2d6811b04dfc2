#pragma once
// The program-wide mouse pointer, the program's version and developer mode.
#include <memory>
#include <string>

#include "core/cSHAREDDelay.h"


class cSHAREDSubs {
public:
    // The process-wide instance, created on first use.
    static cSHAREDSubs& Instance();

    cSHAREDSubs();
    ~cSHAREDSubs();

    // "major.minor.revision" of the running program, no leading zeros.
    std::string AppVersion();
    // Pointer states; each then lets pending messages through (paced).
    void BusyMouse();
    void BusyBGmouse();
    void BackgroundMouse();
    void NormalMouse();
    // Developer mode: QUIRELLE_DEVELOPER is "1".
    bool InIDE();

    // Joins version numbers the way AppVersion shows them.
    static std::string VersionText(int major, int minor, int revision);

private:
    cSHAREDDelay& Pacer() { return pacer_; }
    void AfterPointerChange();

    cSHAREDDelay pacer_; // this service's own pace of message processing
};
