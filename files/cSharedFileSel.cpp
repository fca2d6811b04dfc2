/*
 * A cSharedFileSel owns one cSHAREDcDlg, created on first use, and fills it from its own fields
 * before each dialog. Each Get member sets the dialog's flags and other settings, then calls
 * DisplayDialog. DisplayDialog applies the default folder and name, shows the open or save-as
 * dialog, splits the chosen file into SelectedPath and SelectedFilename, and records named_. Any
 * failure there, including a cancel raised by the dialog, is recorded and becomes Cancelled =
 * true, so results are valid only when Cancelled is false.
 */
#include "files/cSharedFileSel.h"

#include <filesystem>

#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "files/cSHAREDcDlg.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

namespace {

const char* const kModule = "cSHAREDFileSel";

bool Older() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

// The older library form logs some procedures under other names.
const char* ProcName(const char* current, const char* older) { return Older() ? older : current; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

cSharedFileSel::cSharedFileSel() = default;
cSharedFileSel::~cSharedFileSel() = default;

cSHAREDcDlg& cSharedFileSel::Dialog()
{
    if (!dialog_)
        dialog_ = std::make_unique<cSHAREDcDlg>();
    return *dialog_;
}

std::string cSharedFileSel::PathPlusFilename()
{
    return cSharedFileSubs::Instance().AddSlashIfMissing(SelectedPath) + SelectedFilename;
}

void cSharedFileSel::DefaultPath(const std::string& vDefault)
{
    rt::Guard(ProcName("DefaultPath", "let defaultpath"), kModule, [&] {
        std::string path = vDefault;
        // Only one of two trailing separators is dropped, so "/data//" becomes "/data/". Strings
        // shorter than three characters are kept as given.
        if (path.size() >= 3 && IsSeparator(path[path.size() - 1]) && IsSeparator(path[path.size() - 2]))
            path.pop_back();
        defaultPath_ = path;
    });
}

void cSharedFileSel::Filepattern(const std::string& Pattern)
{
    // "*.txt" gives "*.txt | *.txt": one entry whose description is its own pattern. Index 1
    // selects that entry.
    Dialog().Filter(Pattern + " | " + Pattern);
    Dialog().FilterIndex(1);
}

void cSharedFileSel::Filter(const std::string& FilterString)
{
    Dialog().Filter(FilterString);
    Dialog().FilterIndex(1);
}

void cSharedFileSel::DefaultExt(const std::string& ExtensionMask) { Dialog().DefaultExt(ExtensionMask); }

void cSharedFileSel::DisplayDialog(bool save)
{
    // Cleared first so that a cancelled or failed dialog leaves no earlier file behind.
    named_.reset();
    try {
        cSHAREDcDlg& dlg = Dialog();
        // A cancel then raises, which ends up in the catch below as Cancelled.
        dlg.CancelError(true);
        if (defaultPath_.empty())
            defaultPath_ = rt::ProgramFolder();
        // Only the file-name part of DefaultFilename is proposed.
        if (!DefaultFilename.empty())
            dlg.Filename(cSharedFileSubs::Instance().FileOnly(DefaultFilename));
        dlg.InitDir(defaultPath_);
        dlg.DialogTitle(WindowTitle);
        if (save)
            dlg.ShowSave();
        else
            dlg.ShowOpen();
        rt::Pump().ProcessEvents();
        cSharedFileSubs& fs = cSharedFileSubs::Instance();
        const std::string chosen = dlg.Filename();
        std::string name = fs.FileExPath(chosen);
        std::string path = fs.PathOnly(chosen);
        // A trailing separator is dropped except when the path is the root "/" alone.
        if (path.size() > 1 && IsSeparator(path.back()))
            path.pop_back();
        if (save) {
            // An empty name from the save-as dialog counts as a cancel, and OutputFile and
            // SelectedFilename keep their earlier values.
            if (name.empty()) {
                Cancelled = true;
                return;
            }
            OutputFile = name;
        }
        SelectedFilename = name;
        SelectedPath = path;
        named_ = rt::UserNamedPath(fs.AddSlashIfMissing(path) + name);
        Cancelled = false;
    } catch (...) {
        rt::RecordFailure(rt::ToRtError(std::current_exception()), ProcName("DisplayDialog", "displaydialog"),
                          kModule);
        // Inside the IDE the working directory is set back to the program folder. The error_code
        // form keeps a failure from throwing out of the handler.
        if (cSHAREDSubs::Instance().InIDE()) {
            std::error_code ec;
            std::filesystem::current_path(rt::NativePath(rt::ProgramFolder()), ec);
        }
        Cancelled = true;
    }
}

void cSharedFileSel::GetPath(std::int32_t flags)
{
    rt::Guard(ProcName("GetPath", "getpath"), kModule, [&] {
        cSHAREDcDlg& dlg = Dialog();
        // The path-must-exist flag is added to the caller's flags.
        dlg.flags(flags + cSHAREDcDlg::cdlOFNPathMustExist);
        // The stub reader shows the placeholder untranslated; its translator returns texts unchanged anyway.
        dlg.Filename(cSharedLang::Instance().GetTranslation("Select path then click OPEN"));
        DisplayDialog(false);
    });
}

void cSharedFileSel::GetOutputFile(const std::string& Title, const std::string& DefaultFile, std::int32_t flags)
{
    rt::Guard(ProcName("GetOutputFile", "getoutputfile"), kModule, [&] {
        cSHAREDcDlg& dlg = Dialog();
        // A non-empty DefaultFile takes precedence over DefaultFilename.
        dlg.Filename(DefaultFile.empty() ? DefaultFilename : DefaultFile);
        WindowTitle = Title;
        dlg.flags(flags + 0x7F8802);
        dlg.CancelError(true);
        DisplayDialog(true);
    });
}

void cSharedFileSel::GetFilename()
{
    rt::Guard(ProcName("GetFilename", "getfilename"), kModule, [&] {
        Dialog().flags(0);
        DisplayDialog(false);
    });
}

void cSharedFileSel::GetMultiFiles(std::string& Directory, std::vector<std::string>& Files, std::int32_t& Counter,
                                   std::int32_t flags)
{
    rt::Guard(ProcName("GetMultiFiles", "getmultifiles"), kModule, [&] {
        cSHAREDcDlg& dlg = Dialog();
        // Flags are added to the dialog's current ones, so flags left by an earlier Get call on
        // this object carry over.
        dlg.flags(dlg.flags() + flags + cSHAREDcDlg::cdlOFNAllowMultiselect);
        dlg.InitDir(defaultPath_);
        DisplayDialog(false);
        // Directory, Files and Counter are left untouched when the dialog was cancelled.
        if (!Cancelled)
            dlg.ParseMultiFileName(Directory, Files, Counter);
    });
}
