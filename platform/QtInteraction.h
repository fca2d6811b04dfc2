#pragma once
// The programs' interaction (platform/Interaction.h) made with Qt Widgets:
// Qt's message and input boxes, common dialogs and modal windows, and the
// desktop's opener (platform/Shell.h). Each program installs it where it
// starts, through InstallProgramWindows (files/ProgramWindows.h), the one
// object that calls rt::SetProgramInteraction.
#include "platform/Interaction.h"

namespace rt {

// The one Qt interaction of the process.
IInteraction& QtInteraction();

} // namespace rt
