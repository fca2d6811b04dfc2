#include "files/ProgramWindows.h"

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDShowError.h"
#include "core/cSharedProgress.h"
#include "files/cSharedFileSubs.h"
#include "platform/Interaction.h"
#include "platform/QtInteraction.h"

void InstallProgramWindows()
{
    rt::SetProgramInteraction(rt::QtInteraction());
    cSHAREDSettings::SetErrorReport(ShowSettingsError);
    cSharedFileSubs::SetCopyBarPainter([](QWidget* bar, double done, double whole, const std::string& text) {
        cSharedProgress::Instance().ShowProgressString(bar, done, whole, text, 0, 0);
    });
}
