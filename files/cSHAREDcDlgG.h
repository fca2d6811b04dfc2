#pragma once
// The dialog calls under the common dialog wrapper: one function per system
// dialog. Each takes its options as one argument record whose fields start at
// the call's defaults, fills the dialog's record, shows the dialog and writes
// the results back into the same fields. The result tells whether the user
// confirmed; a cancel is no error here (the wrapper decides what it means).
#include <cstdint>
#include <string>
#include <vector>

#include "files/CommonDialogRecords.h"
#include "files/RuntimePrinter.h"

class cSHAREDcDlg;
class StdFont;
class QWidget;


// The runtime's standard font object, as the font dialog reads and changes it.
class StdFont {
public:
    std::string Name = "MS Sans Serif";
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    std::int16_t Weight = 400;

    // Points, kept to four decimals.
    double Size() const { return static_cast<double>(size_) / 10000.0; }
    void Size(double points);
    std::int64_t SizeTenThousandths() const { return size_; }

private:
    std::int64_t size_ = 82500; // 8.25 points
};

class cSHAREDcDlgG {
public:
    // The default filter of the open and save-as calls.
    static constexpr const char* kDefaultFilter = "All (*.*)| *.*";

    // What the open and save-as calls share.
    struct FileArgs {
        std::string Filename;
        std::string FileTitle;
        std::string Filter = kDefaultFilter;
        std::int32_t FilterIndex = 1;
        std::string InitDir;
        std::string DlgTitle;
        std::string DefaultExt;
        QWidget* Owner = nullptr;     // the owner window, or none
        std::int32_t flags = 0;
        bool Hook = false;            // not used
        std::int32_t hInstance = 0;
        std::int32_t TemplateName = 0;
        cSHAREDcDlg* EventSink = nullptr; // not used
    };

    struct OpenArgs : FileArgs {
        bool FileMustExist = true;
        bool Multiselect = false;
        bool ReadOnly = false;        // out: True when the user ticked read-only
        bool HideReadOnly = false;
    };

    struct SaveArgs : FileArgs {
        bool OverwritePrompt = true;
    };

    struct ColorArgs {
        std::int32_t Color = 0;       // in: initial colour; out: chosen colour or -1
        bool AnyColor = true;
        bool FullOpen = false;
        bool DisableFullOpen = false;
        QWidget* Owner = nullptr;
        std::int32_t flags = 0;       // not used
        bool Hook = false;
        cSHAREDcDlg* EventSink = nullptr;
    };

    struct FontArgs {
        StdFont* CurFont = nullptr;   // required
        std::intptr_t PrinterDC = -1;
        QWidget* Owner = nullptr;
        std::int32_t Color = 0;
        std::int32_t MinSize = 0;
        std::int32_t MaxSize = 0;
        std::int32_t flags = 0;
        bool Hook = false;
        cSHAREDcDlg* EventSink = nullptr;
    };

    struct PrintArgs {
        std::intptr_t hDC = 0;        // out
        std::int32_t PrintRange = 0;  // 1 page numbers, 2 selection, other all
        bool DisablePageNumbers = false;
        std::int32_t FromPage = 1;
        std::int32_t ToPage = -1;
        bool DisableSelection = false;
        std::int16_t Copies = 0;      // out
        bool ShowPrintToFile = false;
        bool DisablePrintToFile = true;
        bool PrintToFile = false;
        bool Collate = false;
        bool PreventWarning = false;
        QWidget* Owner = nullptr;
        // When true, the chosen printer becomes the current printer.
        bool NewPrinter = false;
        std::int32_t flags = 0;
        bool Hook = false;
        cSHAREDcDlg* EventSink = nullptr;
    };

    template <class Margin>
    struct PageSetupArgsOf {
        QWidget* Owner = nullptr;
        bool DisableMargins = false;
        bool DisableOrientation = false;
        bool DisablePaper = false;
        bool DisablePrinter = false;
        Margin LeftMargin = 0, MinLeftMargin = 0, RightMargin = 0, MinRightMargin = 0;
        Margin TopMargin = 0, MinTopMargin = 0, BottomMargin = 0, MinBottomMargin = 0;
        std::int32_t PaperSize = 1;
        std::int32_t Orientation = 1;
        std::int32_t PrintQuality = -1;
        std::int32_t Units = 0;       // 0 inches, other millimetres
        rt::RuntimePrinter* ThisPrinter = nullptr;
        std::int32_t flags = 0;       // not used
        bool Hook = false;
        cSHAREDcDlg* EventSink = nullptr;
    };
    using PageSetupArgs2 = PageSetupArgsOf<float>;
    using PageSetupArgs = PageSetupArgsOf<std::int32_t>;

    cSHAREDcDlgG();
    cSHAREDcDlgG(const cSHAREDcDlgG&) = delete;
    cSHAREDcDlgG& operator=(const cSHAREDcDlgG&) = delete;

    // The dialog hook body: hands dialog messages to the stored event sink.
    // Nothing stores a sink, so it does nothing in practice.
    std::int32_t DialogHook(QWidget* hDlg, std::int32_t msg, std::intptr_t wParam, std::intptr_t lParam);

    std::int32_t APIReturn() const { return apiReturn_; }
    std::int32_t ExtendedError() const { return extendedError_; }

    bool VBGetOpenFileName2(OpenArgs& a);
    bool VBGetOpenFileName(OpenArgs& a);
    bool VBGetSaveFileName2(SaveArgs& a);
    bool VBGetSaveFileName(SaveArgs& a);
    std::string VBGetFileTitle(const std::string& sFIle);
    bool VBChooseColor(ColorArgs& a);
    std::int32_t CustomColor(std::int16_t i);
    void CustomColor(std::int16_t i, std::int32_t iValue);
    bool VBChooseFont(FontArgs& a);
    bool VBPrintDlg(PrintArgs& a);
    bool VBPageSetupDlg2(PageSetupArgs2& a);
    bool VBPageSetupDlg(PageSetupArgs& a);

    // Writes s into ab: an empty array takes s's bytes; otherwise s is padded
    // with NULs to the array's length (changing s) and its first bytes fill ab.
    void StrToBytes(std::vector<unsigned char>& ab, std::string& s);
    std::string BytesToStr(const std::vector<unsigned char>& ab);

    // Filter helpers of the open and save-as calls.
    static std::string ConvertFilter(const std::string& filter);
    static std::string FilterLookup(const std::string& list, std::int32_t n);
    static std::string StrZToStr(const std::string& s);

    // The device mode the last print dialog returned.
    const cdlg::DevModeRecord& DevMode() const { return devMode_; }

private:
    void InitCustomColors();
    // Sets the call's name for failures; clears APIReturn and ExtendedError.
    void Reset();
    void SetResult(int result);
    bool FillBuffer(std::string& buffer, const std::string& text, std::int32_t length, const char* proc);
    // The open and save-as record from what both calls share: the extra flags
    // f (hooks off, the template when one is given), owner, folder, title,
    // extension, filter, and the two name buffers of length characters.
    void FillFileRecord(cdlg::OpenFileRecord& r, std::uint32_t f, const FileArgs& a, std::int32_t length,
                        const char* proc);
    // The plain calls never use a dialog template.
    static void DropTemplate(FileArgs& a);

    std::int32_t apiReturn_ = 0;
    std::int32_t extendedError_ = 0;
    std::int32_t customColors_[16] = {};
    bool customColorsReady_ = false;
    cSHAREDcDlg* eventSink_ = nullptr;
    cdlg::DevModeRecord devMode_;
};
