/*
 * Holds the program's single override mouse pointer, and after every pointer change lets pending
 * messages through. In the older library form this goes straight to the runtime pump; otherwise it
 * goes through this service's own cSHAREDDelay. The version comes from build-defined numbers, and
 * developer mode comes from an environment variable.
 */
#include "core/cSHAREDSubs.h"

#include <QCursor>
#include <QGuiApplication>

#include <cstdlib>

#include "core/cSHAREDDelay.h"
#include "platform/Clock.h"
#include "platform/LibraryForm.h"

#ifndef QUIRELLE_VERSION_MAJOR
// A build that does not define the version numbers reports "0.0.0" from AppVersion.
#define QUIRELLE_VERSION_MAJOR 0
#define QUIRELLE_VERSION_MINOR 0
#define QUIRELLE_VERSION_PATCH 0
#endif

namespace {

// The pointer is one state for the whole program: replace the override
// cursor rather than stacking another one.
void SetPointer(Qt::CursorShape shape)
{
    // With no QGuiApplication there is no pointer to change, so the call does nothing. This covers
    // a QCoreApplication or no application object at all.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // The top of Qt's override stack is replaced rather than pushed, so repeated busy calls leave
    // one entry.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

void ClearPointer()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Every stacked override is popped, including any pushed elsewhere, so the pointer always
    // returns to the default.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

cSHAREDSubs& cSHAREDSubs::Instance()
{
    static cSHAREDSubs instance;
    return instance;
}

cSHAREDSubs::cSHAREDSubs() = default;
cSHAREDSubs::~cSHAREDSubs() = default;

std::string cSHAREDSubs::VersionText(int major, int minor, int revision)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

std::string cSHAREDSubs::AppVersion()
{
    return VersionText(QUIRELLE_VERSION_MAJOR, QUIRELLE_VERSION_MINOR, QUIRELLE_VERSION_PATCH);
}

void cSHAREDSubs::AfterPointerChange()
{
    // The older library form lets messages through every time.
    if (rt::CurrentLibraryForm() == LibraryForm::Older)
        rt::Pump().ProcessEvents();
    else
        Pacer().RegularDoEvents();
}

void cSHAREDSubs::BusyMouse()
{
    SetPointer(Qt::WaitCursor);
    AfterPointerChange();
}

void cSHAREDSubs::BusyBGmouse()
{
    SetPointer(Qt::BusyCursor);
    AfterPointerChange();
}

// Gives the same pointer as BusyBGmouse.
void cSHAREDSubs::BackgroundMouse() { BusyBGmouse(); }

void cSHAREDSubs::NormalMouse()
{
    ClearPointer();
    AfterPointerChange();
}

bool cSHAREDSubs::InIDE()
{
    const char* value = std::getenv("QUIRELLE_DEVELOPER");
    // Only the exact text "1" turns developer mode on; an unset variable, "true" or "01" do not.
    return value && std::string(value) == "1";
}
