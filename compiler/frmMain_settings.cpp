// The compiler's settings files: four lines (author, title, input file,
// output file), each ended by CR LF, values exactly as the boxes hold them.
#include "compiler/frmMain.h"

#include <QLineEdit>

#include <optional>

#include "files/cSHAREDcDlg.h"
#include "platform/FileSystem.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileTable.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"

namespace pressling {

namespace {

constexpr const char* kPattern = "*.cfg";

// The name the user picked in a settings-file dialog; "" after a cancel.
// named, when given, receives it as the user named it.
std::string PickSettingsFile(QWidget* owner, bool save, std::optional<rt::UserNamedPath>* named = nullptr)
{
    cSHAREDcDlg dialog;
    dialog.hWnd(owner);
    dialog.InitDir(rt::ProgramFolder() + "/");
    dialog.Filename(kPattern);
    dialog.Filter(std::string(kPattern) + "|" + kPattern);
    if (save)
        dialog.ShowSave();
    else
        dialog.ShowOpen();
    if (named)
        *named = dialog.NamedFile();
    return dialog.Filename();
}

} // namespace

void frmMain::cmdSave_Click()
{
    std::string name;
    std::optional<rt::UserNamedPath> named;
    rt::Guard("cmdSave_Click", "frmMain", [&] { name = PickSettingsFile(this, true, &named); });
    if (name.empty() || name == kPattern || !named)
        return;
    try {
        SaveConfig(*named);
    } catch (...) {
        const rt::RtError e = rt::ToRtError(std::current_exception());
        rt::RecordFailure(e, "cmdSave_Click", "frmMain");
        rt::Interaction().MsgBox("Unable to save the settings to " + name + "\r" + e.description(), rt::vbOKOnly,
                                 "Pressling");
    }
}

void frmMain::SaveConfig(const rt::UserNamedPath& ConfigFile)
{
    const Entries e = CurrentEntries();
    const std::string text = e.author + "\r\n" + e.title + "\r\n" + e.input + "\r\n" + e.output + "\r\n";
    // Written beside the old file and renamed over it, so a failed save keeps it.
    rt::ReplaceWholeFile(ConfigFile.path(), text, rt::ReplaceReason::UserNamedTarget(ConfigFile));
}

void frmMain::cmdLoad_Click()
{
    std::string name;
    rt::Guard("cmdLoad_Click", "frmMain", [&] { name = PickSettingsFile(this, false); });
    if (name != kPattern)
        rt::Guard("cmdLoad_Click", "frmMain", [&] { LoadConfig(name); });
    rt::Guard("cmdLoad_Click", "frmMain", [&] { ValidateForm(); });
}

void frmMain::LoadConfig(const std::string& ConfigFile)
{
    const int number = rt::FreeFile();
    rt::Open(number, ConfigFile, rt::OpenMode::Input);
    // Closed whatever happens, so that later loads and saves can open files.
    struct Closer {
        int number;
        ~Closer() { rt::Close(number); }
    } closer{number};
    for (QLineEdit* box : {txtAuthor, txtTitle, txtBookFile, txtOutputFile}) {
        if (rt::Eof(number))
            rt::Raise(rt::errInputPastEnd);
        box->setText(cp1252::ToQString(rt::LineInput(number)));
    }
    SetBookMode(ModeForOutput(cp1252::FromQString(txtOutputFile->text())));
}

} // namespace pressling
