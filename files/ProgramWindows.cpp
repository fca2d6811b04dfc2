/*
 * Installs the Qt interaction first, then routes settings-store errors to ShowSettingsError.
 */
#include "files/ProgramWindows.h"

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDShowError.h"
#include "platform/Interaction.h"
#include "platform/QtInteraction.h"

void InstallProgramWindows()
{
    rt::SetProgramInteraction(rt::QtInteraction());
    cSHAREDSettings::SetErrorReport(ShowSettingsError);
}
