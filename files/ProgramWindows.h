#pragma once
// What a program with windows hands the layers below it, which have none: the
// Qt form of the interaction with the user and the error report window for the
// settings store.
// Each program calls it once its application object exists, before its first
// window; so does the test main of the windowed layers. Its object alone
// installs the programs' interaction (rt::SetProgramInteraction): the
// removals check refuses that in every other object of the programs, as an
// interaction installed there could answer a dialog no user saw.
void InstallProgramWindows();
