#pragma once
// Every question to the user goes through IInteraction: message and input
// boxes, the common dialogs, modal windows and handing a file or an address to
// the desktop. This is the seam alone and needs no window system: the
// programs install the Qt implementation where they start
// (platform/QtInteraction.h); tests install a scripted one so that nothing
// ever waits for a real user. Where none is installed, the headless one
// answers (see Interaction below).
//
// Texts are code-page strings; the Qt implementation converts at its edge.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QString;

class QDialog;

namespace rt {

// Message box style: buttons + icon + default button (+ modality), as the runtime adds them.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};

// The button the user pressed.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// The parts of a style value.
inline int MsgBoxButtons(int style) { return style & 0x7; }
inline int MsgBoxIcon(int style) { return style & 0x70; }
// 1-based index of the default button.
inline int MsgBoxDefaultButton(int style) { return ((style >> 8) & 0x3) + 1; }
// The results the buttons of a style give, in their order on the box.
std::vector<MsgBoxResult> MsgBoxButtonResults(int style);
// What closing the box without a button gives: Cancel where there is one, OK
// for a lone OK button, nothing (0) where the box cannot be dismissed.
int MsgBoxEscapeResult(int style);
// The answer of a box closed without a click: its escape answer, else No
// where there is one.
int UnansweredResult(int style);

// One entry of a filter text "Text files|*.txt;*.text|All files|*.*".
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns; // "*.txt"
};
// Splits a filter text into its pairs; a trailing description without a pattern list is dropped.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);
// True when the file name (no folder) matches one of the patterns, ignoring case
// ('*' any run, '?' one character).
bool MatchesFilePatterns(const std::string& fileName, const std::vector<std::string>& patterns);

struct FileDialogRequest {
    std::string title;
    std::string initialFolder;
    std::string initialFile;
    std::string filter;      // Windows form, see ParseFileFilter
    int filterIndex = 1;     // 1-based entry of the filter shown first
    std::string defaultExt;  // without the dot, appended to a typed name that has none
    bool multiSelect = false;
    bool fileMustExist = false;   // open dialog
    bool overwritePrompt = false; // save dialog
    bool readOnlyOffered = false;
};

struct FileDialogResult {
    bool accepted = false;
    std::vector<std::string> files; // full paths
    int filterIndex = 0;            // 1-based entry chosen
};

struct ColorRequest {
    std::string title;
    std::uint32_t initial = 0; // 0x00BBGGRR
    bool anyColor = false;
    bool customOpen = false;
    bool customDisabled = false;
    std::array<std::uint32_t, 16> customColors{}; // in and out
};

struct ColorResult {
    bool accepted = false;
    std::uint32_t color = 0;
};

struct FontChoice {
    std::string name;
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int weight = 400;
    std::uint32_t color = 0; // 0x00BBGGRR
};

struct FontRequest {
    std::string title;
    FontChoice initial;
    int minSize = 0; // 0 = no limit
    int maxSize = 0;
    bool effects = true; // underline, strike-through and colour offered
};

struct FontResult {
    bool accepted = false;
    FontChoice font;
};

// In and out of the print dialog; paper, orientation, quality and duplex use
// the printer driver codes (1 = portrait, 2 = landscape; 9 = A4; ...).
struct PrintSettings {
    std::string title;
    std::string printerName; // in: printer to start on ("" = default); out: chosen
    int range = 0;           // 0 all, 1 page numbers, 2 selection
    int fromPage = 1;
    int toPage = 1;
    int minPage = 1;
    int maxPage = 4095;
    bool pageNumbersEnabled = true;
    bool selectionEnabled = true;
    bool showPrintToFile = false;
    bool printToFileEnabled = false;
    bool printToFile = false;
    // out: the file a print to file goes to, when the dialog asked for it ("" otherwise)
    std::string outputFile;
    bool collate = false;
    int copies = 1;
    int orientation = 1;
    int paperSize = 9;
    int printQuality = -4;
    int duplex = 1;
};

// In and out of the page-setup dialog; margins in millimetres.
struct PageSetupSettings {
    std::string title;
    std::string printerName;
    bool marginsEnabled = true;
    bool orientationEnabled = true;
    bool paperEnabled = true;
    bool printerEnabled = true;
    double leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    double minLeftMargin = 0, minTopMargin = 0, minRightMargin = 0, minBottomMargin = 0;
    int orientation = 1;
    int paperSize = 9;
    int printQuality = -4;
    int copies = 1;
};

class IInteraction {
public:
    virtual ~IInteraction() = default;

    // An empty title means the program's name.
    virtual int MsgBox(const std::string& prompt, int style, const std::string& title) = 0;
    // A message whose text may hold characters the code page lacks (a file's
    // name as the system spells it). This default shows it through MsgBox,
    // each such character as '?'; the Qt interaction shows it as it is.
    virtual int MsgBoxUnicode(const QString& prompt, int style, const std::string& title);
    // The text entered, or an empty text when the user cancelled.
    virtual std::string InputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText) = 0;

    virtual FileDialogResult OpenFile(const FileDialogRequest& request) = 0;
    virtual FileDialogResult SaveFile(const FileDialogRequest& request) = 0;
    // The chosen folder, or an empty text when cancelled.
    virtual std::string ChooseFolder(const std::string& title, const std::string& initialFolder) = 0;
    virtual ColorResult ChooseColor(ColorRequest& request) = 0;
    virtual FontResult ChooseFont(const FontRequest& request) = 0;
    // True when confirmed; the settings then hold the user's choices.
    virtual bool PrintDialog(PrintSettings& settings) = 0;
    virtual bool PageSetupDialog(PageSetupSettings& settings) = 0;

    // Shows the window modally; returns its result code when it is hidden or closed.
    virtual int ShowModal(QDialog& dialog) = 0;

    // Hand an address (http, https, mailto) or an existing local file or folder
    // to the desktop. Callers go through ShellOpen (Shell.h), which decides what
    // may pass. True when the opener started; a desktop whose opener answers
    // only after the hand-over calls failedLater (when given) afterwards, on
    // the user-interface thread, when it ends saying that nothing opened the
    // target.
    virtual bool OpenUrl(const std::string& address, std::function<void()> failedLater) = 0;
    virtual bool OpenLocal(const std::string& path, std::function<void()> failedLater) = 0;
};

// The process-wide interaction: a replacement when one is installed
// (SetInteraction), else the program's own (SetProgramInteraction), else the
// headless one. The headless one asks nobody and shows nothing: a message box
// gives what a box closed without a click gives (UnansweredResult: Cancel or
// OK where the box has one, else No, never Yes), an input box an empty text,
// every dialog a cancel (a font dialog's font is the initial one), a modal
// window 0 (QDialog::Rejected) without being shown, and a hand-over to the
// desktop false (nothing opened). The first message box, input box or dialog
// it answers is recorded in the action trail with its text (a dialog's
// title): "Answered without a window: <text>".
IInteraction& Interaction();
// Test seam: the headless interaction records its next question again, as in
// a fresh process.
void ForgetHeadlessQuestionsForTests();
// Makes own (not owned) the program's interaction; called where a program
// starts, before any replacement is installed.
void SetProgramInteraction(IInteraction& own);
// Installs a replacement (tests) and returns the one it replaces; nullptr puts
// the program's own back.
IInteraction* SetInteraction(IInteraction* replacement);

} // namespace rt
