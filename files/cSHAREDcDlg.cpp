/*
 * Each Show operation copies the wrapper's properties into an argument block for the cSHAREDcDlgG
 * calls object, made on first need and dropped by the destructor, copies the answers back and
 * turns a refusal into a cDlgError. Open and save-as record the confirmed name that NamedFile
 * checks later.
 */
#include "files/cSHAREDcDlg.h"

#include <filesystem>

#include "core/cSHAREDSubs.h"
#include "files/cSHAREDcDlgLog.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"

namespace {

const char* const kModule = "clscDlg";

// Runs body under rt::Guard with the procedure name dlglog::Proc gives for proc and this module's
// name.
template <class F>
void Guarded(const char* proc, F&& body)
{
    rt::Guard(dlglog::Proc(proc), kModule, std::forward<F>(body));
}

bool FlagSet(std::int32_t flags, std::int32_t flag) { return (flags & flag) == flag; }

bool InIDE() { return cSHAREDSubs::Instance().InIDE(); }

} // namespace

cSHAREDcDlg::cSHAREDcDlg()
{
    Guarded("Class_Initialize", [&] { filterIndex_ = 1; });
}

cSHAREDcDlg::~cSHAREDcDlg()
{
    Guarded("Class_Terminate", [&] { calls_.reset(); });
}

cSHAREDcDlgG& cSHAREDcDlg::Calls()
{
    if (!calls_)
        calls_ = std::make_unique<cSHAREDcDlgG>();
    return *calls_;
}

void cSHAREDcDlg::BackToProgramFolder()
{
    // The working folder is put back only when running in the IDE; a failure to change it is
    // ignored through ec.
    if (!InIDE())
        return;
    std::error_code ec;
    std::filesystem::current_path(rt::NativePath(rt::ProgramFolder()), ec);
}

void cSHAREDcDlg::CommonDialogError(const std::string& source)
{
    const cSHAREDcDlgG& calls = Calls();
    // A zero APIReturn is taken as a cancel, which raises only when CancelError is set; any other
    // return becomes an error built from the extended code.
    if (calls.APIReturn() == 0) {
        if (!cancelError_)
            return;
        throw cDlgError(kCancelError, "User selected cancel.", source);
    }
    // The extended code is ORed into the base, e.g. extended code 1 gives 0x348B, described by the
    // runtime's text for that number.
    const int number = calls.ExtendedError() | kExtendedErrorBase;
    throw cDlgError(number, rt::DescriptionFor(number), source);
}

void cSHAREDcDlg::PutFileArgs(cSHAREDcDlgG::FileArgs& a)
{
    // The bit is cleared in flags_ itself, so the drop outlasts this call.
    if (FlagSet(flags_, cdlOFNEnableTemplate) && hInstance_ <= 0)
        flags_ &= ~cdlOFNEnableTemplate;
    a.Filename = filename_;
    a.FileTitle = fileTitle_;
    a.Filter = filter_;
    a.FilterIndex = filterIndex_;
    a.InitDir = initDir_;
    a.DlgTitle = dialogTitle_;
    a.DefaultExt = defaultExt_;
    a.Owner = hWnd_;
    a.flags = flags_;
    a.hInstance = hInstance_;
    a.TemplateName = templateName_;
    a.EventSink = this;
}

void cSHAREDcDlg::TakeFileArgs(const cSHAREDcDlgG::FileArgs& a)
{
    filename_ = a.Filename;
    fileTitle_ = a.FileTitle;
    filter_ = a.Filter;
    filterIndex_ = a.FilterIndex;
    flags_ = a.flags;
}

std::optional<rt::UserNamedPath> cSHAREDcDlg::NamedFile() const
{
    // Once the caller sets Filename to another name, it no longer matches and no name is handed
    // out.
    if (!confirmed_ || confirmed_->empty() || *confirmed_ != filename_)
        return std::nullopt;
    return rt::UserNamedPath(*confirmed_);
}

void cSHAREDcDlg::ShowOpen()
{
    fileDialog_ = true;
    cSHAREDcDlgG::OpenArgs a;
    a.FileMustExist = FlagSet(flags_, cdlOFNFileMustExist);
    a.Multiselect = FlagSet(flags_, cdlOFNAllowMultiselect);
    a.ReadOnly = FlagSet(flags_, cdlOFNReadOnly);
    a.HideReadOnly = FlagSet(flags_, cdlOFNHideReadOnly);
    if (filterIndex_ == 0)
        filterIndex_ = 1;
    PutFileArgs(a);
    confirmed_.reset();
    const bool confirmed = Calls().VBGetOpenFileName2(a);
    // The read-only answer comes back in the final flags.
    TakeFileArgs(a);
    if (confirmed)
        confirmed_ = filename_;
    // With CancelError off, a cancel returns normally here and the working folder is still
    // restored.
    if (!confirmed)
        CommonDialogError(rt::ProgramName() + ".cSHAREDcDlg");
    BackToProgramFolder();
}

void cSHAREDcDlg::ShowSave()
{
    try {
        fileDialog_ = true;
        cSHAREDcDlgG::SaveArgs a;
        a.OverwritePrompt = FlagSet(flags_, cdlOFNOverwritePrompt);
        PutFileArgs(a);
        confirmed_.reset();
        const bool confirmed = Calls().VBGetSaveFileName2(a);
        TakeFileArgs(a);
        if (confirmed)
            confirmed_ = filename_;
        if (!confirmed)
            CommonDialogError(rt::ProgramName() + ".cSHAREDcDlg");
        BackToProgramFolder();
    } catch (...) {
        // Any failure, a cancel included, is rethrown with its number and description under this
        // operation's source name, after the working folder is restored.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        BackToProgramFolder();
        throw cDlgError(e.number(), e.description(), dlglog::Older() ? "showsave" : "ShowSave");
    }
}

void cSHAREDcDlg::ShowPrinter()
{
    fileDialog_ = false;
    // Checked before the 16-bit cast below, so an out-of-range count raises an overflow instead of
    // wrapping.
    if (copies_ > 32767 || copies_ < -32768)
        rt::Raise(rt::errOverflow);
    cSHAREDcDlgG::PrintArgs a;
    a.hDC = hDC_;
    a.PrintRange = 0;
    a.DisablePageNumbers = !FlagSet(flags_, cdlPDPageNums);
    a.FromPage = fromPage_;
    a.ToPage = toPage_;
    a.DisableSelection = FlagSet(flags_, cdlPDNoSelection);
    a.Copies = static_cast<std::int16_t>(copies_);
    a.ShowPrintToFile = !FlagSet(flags_, cdlPDHidePrintToFile);
    a.DisablePrintToFile = FlagSet(flags_, cdlPDDisablePrintToFile);
    a.PrintToFile = FlagSet(flags_, cdlPDPrintToFile);
    a.Collate = FlagSet(flags_, cdlPDCollate);
    a.PreventWarning = FlagSet(flags_, cdlPDNoWarning);
    a.Owner = hWnd_;
    a.NewPrinter = object_;
    a.flags = flags_;
    a.EventSink = this;
    const bool confirmed = Calls().VBPrintDlg(a);
    // Device context and page range are taken back even when the dialog is not confirmed; the copy
    // count only on confirmation.
    hDC_ = a.hDC;
    fromPage_ = a.FromPage;
    toPage_ = a.ToPage;
    // Unlike the file dialogs, this raises regardless of CancelError.
    if (!confirmed)
        throw cDlgError(kPrintCancelled, "Cancelled", "");
    copies_ = a.Copies;
}

void cSHAREDcDlg::ParseMultiFileName(std::string& sDir, std::vector<std::string>& sFiles, std::int32_t& iFileCount)
{
    Guarded("ParseMultiFileName", [&] {
        // Grows sFiles to the new count and stores the item at index count minus 1; a count that
        // comes out below 1 raises a subscript error.
        const auto addFile = [&](const std::string& item) {
            ++iFileCount;
            if (iFileCount < 1)
                rt::Raise(rt::errSubscript);
            sFiles.resize(static_cast<size_t>(iFileCount));
            sFiles[static_cast<size_t>(iFileCount) - 1] = item;
        };
        // The list form is recognised by a double NUL: e.g. dir, NUL, a, NUL, b, NUL, NUL gives
        // sDir "dir" and the files a and b, counting on from iFileCount.
        const size_t p = filename_.find(std::string(2, '\0'));
        if (p != std::string::npos) {
            const std::string list = filename_.substr(0, p);
            size_t start = 0;
            for (;;) {
                const size_t nul = list.find('\0', start);
                if (nul == std::string::npos)
                    break;
                const std::string item = list.substr(start, nul - start);
                // When sDir already holds text on entry, the first item is counted as a file too.
                if (sDir.empty())
                    sDir = item;
                else
                    addFile(item);
                start = nul + 1;
            }
            addFile(list.substr(start));
            return;
        }
        // One path resets the count to 1; a separator at position 0, or none, leaves sDir empty
        // and the whole name as the file, e.g. "/home/a/b.txt" gives "/home/a" and "b.txt".
        iFileCount = 1;
        sFiles.assign(1, std::string());
        const size_t slash = filename_.find_last_of("/\\");
        if (slash != std::string::npos && slash > 0) {
            sDir = filename_.substr(0, slash);
            sFiles[0] = filename_.substr(slash + 1);
        } else {
            sDir.clear();
            sFiles[0] = filename_;
        }
    });
}

void cSHAREDcDlg::WMCommand(QWidget* hDlg, std::intptr_t& wParam, std::intptr_t& lParam)
{
    // Forwarded outside the guard, unlike the other notifications.
    if (OnWMCommand)
        OnWMCommand(hDlg, wParam, lParam);
}

void cSHAREDcDlg::DialogClose()
{
    Guarded("DialogClose", [&] {
        if (OnDialogClose)
            OnDialogClose();
    });
}

void cSHAREDcDlg::TypeChange(QWidget* hDlg)
{
    Guarded("TypeChange", [&] {
        if (OnTypeChange)
            OnTypeChange(hDlg);
    });
}

void cSHAREDcDlg::InitDialog(QWidget* hDlg)
{
    Guarded("InitDialog", [&] {
        if (OnInitDialog)
            OnInitDialog(hDlg);
    });
}

void cSHAREDcDlg::FileChange(QWidget* hDlg)
{
    Guarded("FileChange", [&] {
        if (OnFileChange)
            OnFileChange(hDlg);
    });
}

void cSHAREDcDlg::FolderChange(QWidget* hDlg)
{
    Guarded("FolderChange", [&] {
        if (OnFolderChange)
            OnFolderChange(hDlg);
    });
}

bool cSHAREDcDlg::ConfirmOK()
{
    bool result = false;
    Guarded("ConfirmOK", [&] {
        bool bCancel = false;
        if (OnDialogOK)
            OnDialogOK(bCancel);
        // With no listener bCancel stays false, so the dialog is confirmed.
        result = !bCancel;
    });
    return result;
}

void cSHAREDcDlg::cdLoadLibrary(const std::string& DllName)
{
    // Dialog templates are resources of Windows modules; the dialogs here take
    // none, so no module is ever loaded for one.
    Guarded("cdLoadLibrary", [&] { hInstance_ = 0; });
}

void cSHAREDcDlg::cdFreeLibrary()
{
    // Nothing to free, as cdLoadLibrary loads no module.
    Guarded("cdFreeLibrary", [&] {});
}
