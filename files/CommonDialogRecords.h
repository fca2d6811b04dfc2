#pragma once
// The records the dialog calls fill for the system's common dialogs, and the
// calls that show them. Texts are 8-bit code-page bytes; a buffer the dialog
// fills is a text padded with NULs to its stated length. The dialogs themselves
// are shown through the interaction interface.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace cdlg {

// Flag bits the calls set or read.
enum : std::uint32_t {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ENABLEHOOK = 0x20,
    OFN_ENABLETEMPLATE = 0x40,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_EXPLORER = 0x80000,

    CC_RGBINIT = 0x1,
    CC_FULLOPEN = 0x2,
    CC_PREVENTFULLOPEN = 0x4,
    CC_ENABLEHOOK = 0x10,
    CC_ENABLETEMPLATE = 0x20,
    CC_SOLIDCOLOR = 0x80,
    CC_ANYCOLOR = 0x100,

    CF_SCREENFONTS = 0x1,
    CF_PRINTERFONTS = 0x2,
    CF_ENABLEHOOK = 0x8,
    CF_ENABLETEMPLATE = 0x10,
    CF_INITTOLOGFONTSTRUCT = 0x40,
    CF_EFFECTS = 0x100,
    CF_APPLY = 0x200,
    CF_LIMITSIZE = 0x2000,
    BOLD_FONTTYPE = 0x100,

    PD_SELECTION = 0x1,
    PD_PAGENUMS = 0x2,
    PD_NOSELECTION = 0x4,
    PD_NOPAGENUMS = 0x8,
    PD_COLLATE = 0x10,
    PD_PRINTTOFILE = 0x20,
    PD_RETURNDC = 0x100,
    PD_NOWARNING = 0x80,
    PD_ENABLEPRINTHOOK = 0x1000,
    PD_ENABLESETUPHOOK = 0x2000,
    PD_ENABLEPRINTTEMPLATE = 0x4000,
    PD_ENABLESETUPTEMPLATE = 0x8000,
    PD_USEDEVMODECOPIESANDCOLLATE = 0x40000,
    PD_DISABLEPRINTTOFILE = 0x80000,
    PD_HIDEPRINTTOFILE = 0x100000,

    PSD_MINMARGINS = 0x1,
    PSD_MARGINS = 0x2,
    PSD_INTHOUSANDTHSOFINCHES = 0x4,
    PSD_INHUNDREDTHSOFMILLIMETERS = 0x8,
    PSD_DISABLEMARGINS = 0x10,
    PSD_DISABLEPRINTER = 0x20,
    PSD_DISABLEORIENTATION = 0x100,
    PSD_DISABLEPAPER = 0x200,
};

// Extended error codes of a failed dialog.
enum : std::uint32_t {
    CDERR_GENERALCODES = 0x0,
    CDERR_INITIALIZATION = 0x2,
    PDERR_NODEFAULTPRN = 0x1008,
    FNERR_BUFFERTOOSMALL = 0x3003,
};

// Open and save-as dialogs.
struct OpenFileRecord {
    std::int32_t lStructSize = 76;
    QWidget* hwndOwner = nullptr;
    std::int32_t hInstance = 0;
    std::string lpstrFilter;      // description NUL pattern NUL ... NUL NUL
    std::int32_t nFilterIndex = 0;
    std::string lpstrFile;        // nMaxFile characters
    std::int32_t nMaxFile = 0;
    std::string lpstrFileTitle;   // nMaxFileTitle characters
    std::int32_t nMaxFileTitle = 0;
    std::string lpstrInitialDir;
    std::string lpstrTitle;
    std::uint32_t Flags = 0;
    std::string lpstrDefExt;
    std::int32_t lpTemplateName = 0;
};

struct ColorRecord {
    std::int32_t lStructSize = 36;
    QWidget* hwndOwner = nullptr;
    std::int32_t rgbResult = 0;
    std::int32_t* lpCustColors = nullptr; // 16 colours, updated in place
    std::uint32_t Flags = 0;
};

struct LogFontRecord {
    std::int32_t lfHeight = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    unsigned char lfFaceName[32] = {};
};

struct FontRecord {
    std::int32_t lStructSize = 60;
    QWidget* hwndOwner = nullptr;
    std::intptr_t hDC = 0;
    LogFontRecord* lpLogFont = nullptr;
    std::int32_t iPointSize = 0; // tenths of a point
    std::uint32_t Flags = 0;
    std::int32_t rgbColors = 0;
    std::uint16_t nFontType = 0;
    std::int32_t nSizeMin = 0;
    std::int32_t nSizeMax = 0;
};

// The part of a printer's device mode the calls use.
struct DevModeRecord {
    unsigned char dmDeviceName[32] = {};
    std::int16_t dmOrientation = 0;   // 1 portrait, 2 landscape
    std::int16_t dmPaperSize = 0;
    std::int16_t dmCopies = 0;
    std::int16_t dmPrintQuality = 0;
    std::int16_t dmDuplex = 0;        // 1 simplex, 2 long edge, 3 short edge
    std::int16_t dmCollate = 0;       // 1 collated
};
// The size of the device-mode block the calls copy.
constexpr int kDevModeBytes = 122;

struct PrintRecord {
    std::int32_t lStructSize = 66;
    QWidget* hwndOwner = nullptr;
    std::int32_t hDevMode = 0;    // a global block holding the device mode
    std::intptr_t hDC = 0;
    std::uint32_t Flags = 0;
    std::uint16_t nFromPage = 0;
    std::uint16_t nToPage = 0;
    std::uint16_t nMinPage = 0;
    std::uint16_t nMaxPage = 0;
    std::uint16_t nCopies = 0;
    // The PDF file the output goes to when the chosen printer writes one.
    std::string OutputFile;
};

struct MarginRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct PageSetupRecord {
    std::int32_t lStructSize = 84;
    QWidget* hwndOwner = nullptr;
    std::int32_t hDevMode = 0;
    std::uint32_t Flags = 0;
    MarginRect rtMinMargin;
    MarginRect rtMargin;
};

// The header of a dialog's notification message.
struct NotifyHeader {
    std::intptr_t hwndFrom = 0;
    std::uintptr_t idFrom = 0;
    std::int32_t code = 0;
};

// The device mode as the bytes of its global block, and back.
std::string DevModeBytes(const DevModeRecord& mode);
DevModeRecord DevModeFromBytes(const unsigned char* bytes, int count);

// The dialogs. Each answers 1 when the user confirmed, 0 after a cancel and
// another value when the dialog failed (ExtendedError then says why).
int GetOpenFileName(OpenFileRecord& record);
int GetSaveFileName(OpenFileRecord& record);
int ChooseColor(ColorRecord& record);
int ChooseFont(FontRecord& record);
int PrintDlg(PrintRecord& record);
int PageSetupDlg(PageSetupRecord& record);
std::uint32_t ExtendedError();
// A device context of the current printer (non-zero).
std::intptr_t PrinterDeviceContext();
// The title the dialogs would show for a file name; 0 on success.
int GetFileTitle(const std::string& file, std::string& buffer, int size);

} // namespace cdlg

namespace cdlg {

// What an open or save-as record asks, in plain terms.
struct FileQuestion {
    bool save = false;
    std::string title;
    std::string initialDir;
    std::string initialName;       // the proposed name (may hold a folder)
    // Description and pattern pairs; patterns are separated by ";".
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1;           // 1-based, within the filters (1 when out of range)
    bool multiselect = false;
    bool fileMustExist = false;
    bool overwritePrompt = false;
    bool showReadOnly = false;
    bool readOnlyTicked = false;
    std::string defaultExt;
};

struct FileAnswer {
    bool accepted = false;
    std::vector<std::string> paths; // full paths, code-page text
    int filterIndex = 1;
    bool readOnlyTicked = false;
};

FileQuestion QuestionOf(const OpenFileRecord& record, bool save);
// Writes an answer into the record's buffers: 1 when accepted, 0 after a
// cancel, 2 when the names do not fit the buffer (ExtendedError: buffer too small).
int AnswerInto(OpenFileRecord& record, const FileAnswer& answer);

} // namespace cdlg
