#pragma once
// A path the user names, reached as a user names one: the scripted user picks
// it in a save dialog, and the dialog hands back the naming
// (cSHAREDcDlg::NamedFile). For the tests of folders that may show windows.
#include <string>

#include "files/cSHAREDcDlg.h"
#include "platform/UserNamedPath.h"
#include "support/ScriptedInteraction.h"

inline rt::UserNamedPath UserNamed(const std::string& path)
{
    ScriptedInteraction user;
    user.AnswerFiles({path});
    cSHAREDcDlg dialog;
    dialog.ShowSave();
    // No naming throws, and fails the test that asked for one.
    return dialog.NamedFile().value();
}
