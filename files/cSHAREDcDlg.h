#pragma once
// The common dialog wrapper: a caller makes one for one dialog, sets its
// properties, calls a Show operation (modal), reads the results from the same
// properties and drops it. A cancelled open, save-as or colour dialog raises
// 20001 "User selected cancel." when CancelError is set; a print dialog that
// is not confirmed raises 24000 "Cancelled" always.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/cSHAREDcDlgG.h"
#include "platform/RtError.h"
#include "platform/UserNamedPath.h"

class QWidget;

// A failure the wrapper raises, with the source it names.
class cDlgError : public rt::RtError {
public:
    cDlgError(int number, std::string description, std::string source)
        : rt::RtError(number, std::move(description)), source_(std::move(source)) {}
    const std::string& source() const noexcept { return source_; }

private:
    std::string source_;
};

class cSHAREDcDlg {
public:
    // The wrapper's own error numbers.
    static constexpr int kCancelError = 20001;
    static constexpr int kPrintCancelled = 24000;
    static constexpr int kBadHelpCommand = 13705;
    // Added to a dialog's extended error code.
    static constexpr int kExtendedErrorBase = 0x348A;

    // Flag bits the Show operations read.
    enum : std::int32_t {
        cdlOFNReadOnly = 0x1,
        cdlOFNOverwritePrompt = 0x2,
        cdlOFNHideReadOnly = 0x4,
        cdlOFNEnableTemplate = 0x40,
        cdlOFNAllowMultiselect = 0x200,
        cdlOFNPathMustExist = 0x800,
        cdlOFNFileMustExist = 0x1000,
        cdlCCFullOpen = 0x2,
        cdlCCPreventFullOpen = 0x4,
        cdlCCAnyColor = 0x100,
        cdlPDPageNums = 0x2,
        cdlPDNoSelection = 0x4,
        cdlPDCollate = 0x10,
        cdlPDPrintToFile = 0x20,
        cdlPDNoWarning = 0x80,
        cdlPDDisablePrintToFile = 0x80000,
        cdlPDHidePrintToFile = 0x100000,
    };

    // Help engine commands ShowHelp refuses.
    static constexpr std::int32_t HELP_MULTIKEY = 0x201;
    static constexpr std::int32_t HELP_SETWINPOS = 0x203;

    cSHAREDcDlg();
    ~cSHAREDcDlg();
    cSHAREDcDlg(const cSHAREDcDlg&) = delete;
    cSHAREDcDlg& operator=(const cSHAREDcDlg&) = delete;

    // Events; nothing listens in the programs.
    std::function<void(QWidget*)> OnInitDialog, OnFileChange, OnFolderChange, OnTypeChange;
    std::function<void(bool& bCancel)> OnDialogOK;
    std::function<void()> OnDialogClose;
    std::function<void(QWidget*, std::intptr_t& wParam, std::intptr_t& lParam)> OnWMCommand;

    // Notification members (the dialog hook's targets); each raises its event.
    void WMCommand(QWidget* hDlg, std::intptr_t& wParam, std::intptr_t& lParam);
    // Splits Filename after an open dialog: the list form (folder NUL names NUL
    // NUL) or one path. sFiles[k] is entry k + 1; iFileCount counts on from its value.
    void ParseMultiFileName(std::string& sDir, std::vector<std::string>& sFiles, std::int32_t& iFileCount);
    void DialogClose();
    void TypeChange(QWidget* hDlg);
    void InitDialog(QWidget* hDlg);
    void FileChange(QWidget* hDlg);
    void FolderChange(QWidget* hDlg);
    // False keeps the dialog open (a listener set bCancel).
    bool ConfirmOK();

    // Placement of a dialog window, in screen pixels.
    void CentreDialog(QWidget* hDlg, QWidget* oCentreTo);
    void GetDialogSize(QWidget* hDlg, std::int32_t& lL, std::int32_t& lT, std::int32_t& lW, std::int32_t& lH);
    void SetHelpPosition(std::int32_t x, std::int32_t y, std::int32_t DX, std::int32_t dy, std::int32_t eWindowType);

    bool CancelError() const { return cancelError_; }
    void CancelError(bool bCancelError) { cancelError_ = bCancelError; }
    const std::string& Filename() const { return filename_; }
    void Filename(const std::string& sFileName) { filename_ = sFileName; }
    // The file the last open or save-as dialog of this object was confirmed
    // with, as the user named it there: a file it may replace for that
    // (platform/Removal.h). None before a dialog was confirmed, and none once
    // Filename was set again by the caller.
    std::optional<rt::UserNamedPath> NamedFile() const;
    const std::string& Filter() const { return filter_; }
    void Filter(const std::string& sFilter) { filter_ = sFilter; }
    std::int32_t FilterIndex() const { return filterIndex_; }
    void FilterIndex(std::int32_t lFilterIndex) { filterIndex_ = lFilterIndex; }
    std::int32_t Color() const { return color_; }
    void Color(std::int32_t oColor) { color_ = oColor; }
    std::int32_t Copies() const { return copies_; }
    void Copies(std::int32_t vNewValue) { copies_ = vNewValue; }
    const std::string& DefaultExt() const { return defaultExt_; }
    void DefaultExt(const std::string& vNewValue) { defaultExt_ = vNewValue; }
    const std::string& DialogTitle() const { return dialogTitle_; }
    void DialogTitle(const std::string& vNewValue) { dialogTitle_ = vNewValue; }
    std::int32_t flags() const { return flags_; }
    void flags(std::int32_t vNewValue) { flags_ = vNewValue; }

    bool FontBold();
    void FontBold(bool vNewValue);
    bool FontItalic();
    void FontItalic(bool vNewValue);
    std::string Fontname();
    void Fontname(const std::string& vNewValue);
    std::int32_t FontSize();
    void FontSize(std::int32_t vNewValue);
    bool FontStrikethru();
    void FontStrikethru(bool vNewValue);
    bool FontUnderline();
    void FontUnderline(bool vNewValue);
    std::shared_ptr<StdFont> Font();
    void Font(std::shared_ptr<StdFont> sFont);
    std::int32_t FontColor() const { return fontColor_; }
    void FontColor(std::int32_t oColor) { fontColor_ = oColor; }

    std::int32_t FromPage() const { return fromPage_; }
    void FromPage(std::int32_t vNewValue) { fromPage_ = vNewValue; }
    QWidget* hWnd() const { return hWnd_; }
    void hWnd(QWidget* vNewValue) { hWnd_ = vNewValue; }
    std::int32_t HelpCommand() const { return helpCommand_; }
    void HelpCommand(std::int32_t vNewValue) { helpCommand_ = vNewValue; }
    const std::string& HelpContext() const { return helpContext_; }
    void HelpContext(const std::string& vNewValue) { helpContext_ = vNewValue; }
    const std::string& Helpfile() const { return helpfile_; }
    void Helpfile(const std::string& vNewValue) { helpfile_ = vNewValue; }
    const std::string& HelpKey() const { return helpKey_; }
    void HelpKey(const std::string& vNewValue) { helpKey_ = vNewValue; }
    const std::string& InitDir() const { return initDir_; }
    void InitDir(const std::string& vNewValue) { initDir_ = vNewValue; }
    std::int32_t Max() const { return max_; }
    void Max(std::int32_t vNewValue) { max_ = vNewValue; }
    std::int32_t MaxFileSize() const { return maxFileSize_; }
    void MaxFileSize(std::int32_t vNewValue) { maxFileSize_ = vNewValue; }
    std::int32_t Min() const { return min_; }
    void Min(std::int32_t vNewValue) { min_ = vNewValue; }
    // The printer object: when set, a confirmed print dialog makes the chosen
    // printer the current printer.
    bool Object() const { return object_; }
    void Object(bool printer) { object_ = printer; }
    bool PrinterDefault() const { return printerDefault_; }
    void PrinterDefault(bool vNewValue) { printerDefault_ = vNewValue; }
    std::int32_t ToPage() const { return toPage_; }
    void ToPage(std::int32_t vNewValue) { toPage_ = vNewValue; }
    const std::string& FileTitle() const { return fileTitle_; }
    void FileTitle(const std::string& vNewValue) { fileTitle_ = vNewValue; }
    std::int32_t CustomColor(std::int16_t i);
    void CustomColor(std::int16_t i, std::int32_t oValue);

    void ShowOpen();
    void ShowSave();
    void ShowColor();
    void ShowFont();
    void ShowPrinter();
    void ShowHelp();

    std::int32_t hInstance() const { return hInstance_; }
    void hInstance(std::int32_t lNewValue) { hInstance_ = lNewValue; }
    void cdLoadLibrary(const std::string& DllName);
    void cdFreeLibrary();
    std::int32_t TemplateName() const { return templateName_; }
    void TemplateName(std::int32_t lNewValue) { templateName_ = lNewValue; }

    // Test seam: how the help engine answers (true: it took the command).
    static void SetHelpEngine(std::function<bool(QWidget*, const std::string&, std::int32_t, std::uintptr_t)> engine);

private:
    cSHAREDcDlgG& Calls();
    StdFont& TheFont();
    void CommonDialogError(const std::string& source);
    void BackToProgramFolder();
    // The open and save-as calls: this control's settings into the call's
    // arguments (a template without an instance is dropped first), and the
    // answer back into the settings.
    void PutFileArgs(cSHAREDcDlgG::FileArgs& a);
    void TakeFileArgs(const cSHAREDcDlgG::FileArgs& a);
    QWidget* DialogWindow(QWidget* hDlg) const;

    bool cancelError_ = false;
    std::string filename_;
    std::optional<std::string> confirmed_; // the name a dialog was confirmed with
    std::string filter_;
    std::int32_t filterIndex_ = 1;
    std::int32_t color_ = 0;
    std::int32_t copies_ = 0;
    std::string defaultExt_;
    std::string dialogTitle_;
    std::int32_t flags_ = 0;
    std::int32_t fontColor_ = 0;
    std::int32_t fromPage_ = 0;
    QWidget* hWnd_ = nullptr;
    std::int32_t helpCommand_ = 0;
    std::string helpContext_;
    std::string helpfile_;
    std::string helpKey_;
    std::string initDir_;
    std::int32_t max_ = 0;
    std::int32_t maxFileSize_ = 0;
    std::int32_t min_ = 0;
    bool object_ = false;
    bool printerDefault_ = false;
    std::int32_t toPage_ = 0;
    std::string fileTitle_;
    std::int32_t hInstance_ = 0;
    std::int32_t templateName_ = 0;

    std::unique_ptr<cSHAREDcDlgG> calls_;
    std::shared_ptr<StdFont> font_;
    std::intptr_t hDC_ = 0;
    bool fileDialog_ = false;
};
