// The system's common dialogs, shown through the interaction interface: each
// record is turned into a request, and the answer written back into the record.
#include <QFileInfo>

#include <algorithm>

#include "files/CommonDialogRecords.h"
#include "files/RuntimePrinter.h"
#include "files/cSHAREDcDlgMem.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/Interaction.h"

namespace cdlg {

// Declared for this file's use; its definition in the records code sets the value ExtendedError
// returns.
void SetExtendedError(std::uint32_t code);

namespace {

// The name a filter shows in the dialog, in the dialog's own form:
// "Books (*.txt *.brn)". The patterns are shown in lower case ("*.*" as "*");
// matching stays case-blind whatever is shown. A description that only
// repeats the patterns ("*.TXT;*.BRN") becomes "Files"; one that already
// ends in its pattern list in brackets is kept as it is.
std::string ShownFilterName(const std::string& description, const std::string& patterns)
{
    // Splits the patterns at ";" and drops blank pieces: " *.TXT ; *.BRN;" gives "*.TXT" and
    // "*.BRN".
    std::vector<std::string> list;
    size_t from = 0;
    // The <= gives one more pass after the last ";", so the final piece is read; an empty text
    // still gets one pass.
    while (from <= patterns.size()) {
        size_t semi = patterns.find(';', from);
        if (semi == std::string::npos)
            semi = patterns.size();
        const std::string one = rt::TrimBlanks(patterns.substr(from, semi - from));
        if (!one.empty())
            list.push_back(one);
        from = semi + 1;
    }
    std::string name = rt::TrimBlanks(description);
    // A name ending in a bracketed part is returned as it is, without the pattern list added.
    if (!name.empty() && name.back() == ')' && name.find('(') != std::string::npos)
        return name;
    // Only patterns (and their separators) in the description: no name of its own.
    bool onlyPatterns = true;
    from = 0;
    // The description is cut at ";" and blanks, and each piece is compared case-blind with the
    // patterns; a single piece that is no pattern keeps the description as the name.
    while (from <= name.size()) {
        size_t semi = name.find_first_of("; ", from);
        if (semi == std::string::npos)
            semi = name.size();
        const std::string one = name.substr(from, semi - from);
        if (!one.empty() && std::none_of(list.begin(), list.end(),
                                         [&](const std::string& p) { return cp1252::EqualsNoCase(p, one); }))
            onlyPatterns = false;
        from = semi + 1;
    }
    // An empty description also ends up here, since no piece contradicts it.
    if (onlyPatterns)
        name = "Files";
    std::string shown;
    for (const std::string& p : list) {
        if (!shown.empty())
            shown += ' ';
        // Only the shown form changes case; the pattern handed to the dialog keeps its own.
        shown += p == "*.*" ? std::string("*") : cp1252::ToLower(p);
    }
    // With no patterns the name stands alone, without empty brackets. Example: "*.TXT;*.BRN" over
    // the same patterns gives "Files (*.txt *.brn)".
    return shown.empty() ? name : name + " (" + shown + ")";
}

rt::FileDialogRequest RequestOf(const FileQuestion& q)
{
    rt::FileDialogRequest request;
    request.title = q.title;
    request.initialFolder = q.initialDir;
    request.initialFile = q.initialName;
    for (const auto& [description, pattern] : q.filters) {
        if (!request.filter.empty())
            request.filter += '|';
        // The request filter alternates shown names and patterns, all separated by "|": "Books
        // (*.txt)|*.txt|Files (*)|*.*".
        request.filter += ShownFilterName(description, pattern) + '|' + pattern;
    }
    request.filterIndex = q.filterIndex;
    request.defaultExt = q.defaultExt;
    request.multiSelect = q.multiselect;
    request.fileMustExist = q.fileMustExist;
    request.overwritePrompt = q.overwritePrompt;
    request.readOnlyOffered = q.showReadOnly;
    return request;
}

int FileDialog(OpenFileRecord& record, bool save)
{
    // Clears any earlier failure so ExtendedError reflects only this call.
    SetExtendedError(0);
    const rt::FileDialogRequest request = RequestOf(QuestionOf(record, save));
    const rt::FileDialogResult result = save ? rt::Interaction().SaveFile(request) : rt::Interaction().OpenFile(request);
    FileAnswer answer;
    answer.accepted = result.accepted;
    answer.paths = result.files;
    // A result that reports no index keeps the index that was asked for.
    answer.filterIndex = result.filterIndex > 0 ? result.filterIndex : request.filterIndex;
    // The tick is taken from the record's own flags, so AnswerInto writes OFN_READONLY back as it
    // was.
    answer.readOnlyTicked = (record.Flags & OFN_READONLY) != 0;
    // AnswerInto gives the call's result: 1, 0, or 2 when the names do not fit.
    return AnswerInto(record, answer);
}

// A global block holding the device mode, as the print dialogs return it.
std::int32_t DevModeBlock(const DevModeRecord& mode)
{
    const std::string bytes = DevModeBytes(mode);
    const std::int32_t handle = GlobalHeap::Alloc(GlobalHeap::kZeroInit, static_cast<std::int32_t>(bytes.size()));
    // When Lock yields 0 nothing is copied, but the handle is still returned; a locked block is
    // unlocked after the copy.
    if (const std::uintptr_t p = GlobalHeap::Lock(handle)) {
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(p));
        GlobalHeap::Unlock(handle);
    }
    return handle;
}

void PutName(DevModeRecord& mode, const std::string& name)
{
    // The device mode holds 31 characters of the name and its closing NUL.
    const size_t n = std::min<size_t>(name.size(), sizeof mode.dmDeviceName - 1);
    // Only the name's bytes are copied; the rest of dmDeviceName keeps the zeros of a fresh
    // record, which gives the closing NUL.
    std::copy_n(name.begin(), n, mode.dmDeviceName);
}

// What both print dialogs start from: the current printer with its
// orientation, paper, quality and copies.
template <class Settings>
void StartFromPrinter(Settings& s, const rt::RuntimePrinter& current)
{
    // Works for any settings type with these fields; each print dialog passes its own settings
    // type.
    s.printerName = current.DeviceName;
    s.orientation = current.Orientation();
    s.paperSize = current.PaperSize();
    s.printQuality = current.PrintQuality();
    s.copies = current.Copies();
}

// The device mode both print dialogs return: the chosen printer with its
// orientation, paper, copies and quality.
template <class Settings>
DevModeRecord ChosenMode(const Settings& s)
{
    // Duplex and collation stay 0 here; PrintDlg sets them afterwards and PageSetupDlg leaves them
    // 0.
    DevModeRecord mode;
    PutName(mode, s.printerName);
    mode.dmOrientation = static_cast<std::int16_t>(s.orientation);
    mode.dmPaperSize = static_cast<std::int16_t>(s.paperSize);
    mode.dmCopies = static_cast<std::int16_t>(s.copies);
    mode.dmPrintQuality = static_cast<std::int16_t>(s.printQuality);
    return mode;
}

// The file a print to file or on the PDF printer goes to; "" when the user cancelled.
std::string AskOutputFile()
{
    rt::FileDialogRequest request;
    request.title = "Print to File";
    request.filter = "PDF files (*.pdf)|*.pdf";
    request.defaultExt = "pdf";
    request.overwritePrompt = true;
    const rt::FileDialogResult result = rt::Interaction().SaveFile(request);
    // A cancel and an accepted answer without a file both give the empty text.
    return result.accepted && !result.files.empty() ? result.files.front() : std::string();
}

} // namespace

int GetOpenFileName(OpenFileRecord& record) { return FileDialog(record, false); }

int GetSaveFileName(OpenFileRecord& record) { return FileDialog(record, true); }

int GetFileTitle(const std::string& file, std::string& buffer, int size)
{
    // Both slash kinds end the folder part: "C:\Books/a.txt" gives "a.txt".
    const size_t slash = file.find_last_of("/\\");
    const std::string title = slash == std::string::npos ? file : file.substr(slash + 1);
    // 1 when the path ends in a slash, leaving no title, or when the buffer cannot hold the title
    // and its NUL.
    if (title.empty() || title.size() + 1 > static_cast<size_t>(std::max(size, 0)))
        return 1;
    // For "a.txt" and size 8 the buffer becomes the 5 characters and 3 NULs.
    buffer = title + std::string(static_cast<size_t>(size) - title.size(), '\0');
    return 0;
}

int ChooseColor(ColorRecord& record)
{
    SetExtendedError(0);
    rt::ColorRequest request;
    // Only the low 24 colour bits are passed on; the high byte is dropped.
    request.initial = static_cast<std::uint32_t>(record.rgbResult) & 0xFFFFFFu;
    request.anyColor = (record.Flags & CC_ANYCOLOR) != 0;
    request.customOpen = (record.Flags & CC_FULLOPEN) != 0;
    request.customDisabled = (record.Flags & CC_PREVENTFULLOPEN) != 0;
    // A non-null lpCustColors must point at 16 entries, which are read here and written back
    // below.
    if (record.lpCustColors)
        for (int i = 0; i < 16; ++i)
            request.customColors[i] = static_cast<std::uint32_t>(record.lpCustColors[i]);
    const rt::ColorResult result = rt::Interaction().ChooseColor(request);
    // The custom colours are written back before the accept test, so a cancel writes them too.
    if (record.lpCustColors)
        for (int i = 0; i < 16; ++i)
            record.lpCustColors[i] = static_cast<std::int32_t>(request.customColors[i]);
    if (!result.accepted)
        return 0;
    record.rgbResult = static_cast<std::int32_t>(result.color & 0xFFFFFFu);
    return 1;
}

int ChooseFont(FontRecord& record)
{
    SetExtendedError(0);
    // The log font is both where the dialog starts and where the choice is returned; without it
    // the call fails with 2.
    if (!record.lpLogFont) {
        SetExtendedError(CDERR_INITIALIZATION);
        return 2;
    }
    LogFontRecord& lf = *record.lpLogFont;
    rt::FontRequest request;
    size_t n = 0;
    // The face name may fill all 32 bytes with no NUL, so the count stops at 32.
    while (n < sizeof lf.lfFaceName && lf.lfFaceName[n])
        ++n;
    request.initial.name.assign(reinterpret_cast<const char*>(lf.lfFaceName), n);
    // iPointSize is in tenths: 120 opens the dialog at 12.0 points.
    request.initial.size = record.iPointSize / 10.0;
    request.initial.weight = lf.lfWeight;
    request.initial.bold = lf.lfWeight >= 600;
    request.initial.italic = lf.lfItalic != 0;
    request.initial.underline = lf.lfUnderline != 0;
    request.initial.strikethrough = lf.lfStrikeOut != 0;
    request.initial.color = static_cast<std::uint32_t>(record.rgbColors);
    request.effects = (record.Flags & CF_EFFECTS) != 0;
    if (record.Flags & CF_LIMITSIZE) {
        request.minSize = record.nSizeMin;
        request.maxSize = record.nSizeMax;
    }
    const rt::FontResult result = rt::Interaction().ChooseFont(request);
    if (!result.accepted)
        return 0;
    const rt::FontChoice& f = result.font;
    // The face is cleared before the copy and cut at 31 bytes, so it always ends in a NUL.
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
    std::copy_n(f.name.begin(), std::min<size_t>(f.name.size(), sizeof lf.lfFaceName - 1), lf.lfFaceName);
    // Bold chosen with a lighter weight is stored as 700; otherwise the chosen weight is kept as
    // it is.
    lf.lfWeight = f.bold && f.weight < 600 ? 700 : f.weight;
    lf.lfItalic = f.italic ? 1 : 0;
    lf.lfUnderline = f.underline ? 1 : 0;
    lf.lfStrikeOut = f.strikethrough ? 1 : 0;
    // Back to tenths, rounded: 10.5 points gives 105.
    record.iPointSize = static_cast<std::int32_t>(std::nearbyint(f.size * 10.0));
    record.nFontType = (f.bold || f.weight >= 600) ? std::uint16_t{BOLD_FONTTYPE} : std::uint16_t{0};
    // The colour is written back only when effects were asked for; otherwise rgbColors keeps its
    // value.
    if (record.Flags & CF_EFFECTS)
        record.rgbColors = static_cast<std::int32_t>(f.color & 0xFFFFFFu);
    return 1;
}

// A fixed non-zero value, which PrintDlg stores as the record's device context.
std::intptr_t PrinterDeviceContext() { return 1; }

int PrintDlg(PrintRecord& record)
{
    SetExtendedError(0);
    const rt::RuntimePrinter& current = rt::Printer();
    rt::PrintSettings s;
    // Page numbers win over selection when both flags are set: range 1 is pages, 2 is the
    // selection, 0 is everything.
    s.range = (record.Flags & PD_PAGENUMS) ? 1 : (record.Flags & PD_SELECTION) ? 2 : 0;
    s.fromPage = record.nFromPage;
    s.toPage = record.nToPage;
    s.minPage = record.nMinPage;
    s.maxPage = record.nMaxPage;
    s.pageNumbersEnabled = (record.Flags & PD_NOPAGENUMS) == 0;
    s.selectionEnabled = (record.Flags & PD_NOSELECTION) == 0;
    s.showPrintToFile = (record.Flags & PD_HIDEPRINTTOFILE) == 0;
    s.printToFileEnabled = (record.Flags & PD_DISABLEPRINTTOFILE) == 0;
    s.printToFile = (record.Flags & PD_PRINTTOFILE) != 0;
    s.collate = (record.Flags & PD_COLLATE) != 0;
    StartFromPrinter(s, current);
    // Only the print dialog starts from the printer's duplex setting.
    s.duplex = current.Duplex();
    if (!rt::Interaction().PrintDialog(s))
        return 0;

    // A print to file, or on the PDF printer, goes to the file the print
    // dialog named; only where it named none is the user asked for one.
    record.OutputFile.clear();
    // A dialog that returns no printer name is treated as the PDF printer, so an output file is
    // needed.
    if (s.printerName.empty())
        s.printerName = rt::kPdfPrinterName;
    if (s.printToFile || s.printerName == rt::kPdfPrinterName) {
        // Cancelling the file question cancels the whole print: 0 is returned with only OutputFile
        // cleared and the rest of the record unchanged.
        record.OutputFile = s.outputFile.empty() ? AskOutputFile() : s.outputFile;
        if (record.OutputFile.empty())
            return 0;
    }
    // The four choice bits are cleared and only range and print to file are set again; PD_COLLATE
    // is not set back.
    std::uint32_t flags = record.Flags & ~static_cast<std::uint32_t>(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE | PD_COLLATE);
    if (s.range == 1)
        flags |= PD_PAGENUMS;
    else if (s.range == 2)
        flags |= PD_SELECTION;
    if (s.printToFile)
        flags |= PD_PRINTTOFILE;
    // Copies and collation travel in the device mode (the caller asked for that).
    record.Flags = flags;
    record.nFromPage = static_cast<std::uint16_t>(s.fromPage);
    record.nToPage = static_cast<std::uint16_t>(s.toPage);
    // The record keeps one copy; the chosen number of copies goes into the device mode's dmCopies.
    record.nCopies = 1;
    DevModeRecord mode = ChosenMode(s);
    mode.dmDuplex = static_cast<std::int16_t>(s.duplex);
    mode.dmCollate = s.collate ? 1 : 0;
    // Each accepted dialog allocates a new block, whose handle replaces whatever hDevMode held.
    record.hDevMode = DevModeBlock(mode);
    record.hDC = PrinterDeviceContext();
    return 1;
}

int PageSetupDlg(PageSetupRecord& record)
{
    SetExtendedError(0);
    rt::RuntimePrinter& current = rt::Printer();
    // The record counts in thousandths of inches or hundredths of millimetres.
    const bool inches = (record.Flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
    // Without the inches flag the record is read as hundredths of millimetres. Example: 1000
    // thousandths of an inch is 25.4 mm, and fromMm turns 25.4 back into 1000.
    const auto toMm = [&](std::int32_t v) { return inches ? v * 25.4 / 1000.0 : v / 100.0; };
    const auto fromMm = [&](double mm) {
        return static_cast<std::int32_t>(std::nearbyint(inches ? mm * 1000.0 / 25.4 : mm * 100.0));
    };
    rt::PageSetupSettings s;
    s.marginsEnabled = (record.Flags & PSD_DISABLEMARGINS) == 0;
    s.orientationEnabled = (record.Flags & PSD_DISABLEORIENTATION) == 0;
    s.paperEnabled = (record.Flags & PSD_DISABLEPAPER) == 0;
    s.printerEnabled = (record.Flags & PSD_DISABLEPRINTER) == 0;
    s.leftMargin = toMm(record.rtMargin.left);
    s.topMargin = toMm(record.rtMargin.top);
    s.rightMargin = toMm(record.rtMargin.right);
    s.bottomMargin = toMm(record.rtMargin.bottom);
    s.minLeftMargin = toMm(record.rtMinMargin.left);
    s.minTopMargin = toMm(record.rtMinMargin.top);
    s.minRightMargin = toMm(record.rtMinMargin.right);
    s.minBottomMargin = toMm(record.rtMinMargin.bottom);
    // Printer, orientation, paper, quality and copies come from the current printer; the margins
    // come from the record.
    StartFromPrinter(s, current);
    if (!rt::Interaction().PageSetupDialog(s))
        return 0;
    // Margins are converted back into the record's unit and rounded to whole units.
    record.rtMargin = {fromMm(s.leftMargin), fromMm(s.topMargin), fromMm(s.rightMargin), fromMm(s.bottomMargin)};
    record.rtMinMargin = {fromMm(s.minLeftMargin), fromMm(s.minTopMargin), fromMm(s.minRightMargin),
                          fromMm(s.minBottomMargin)};
    record.hDevMode = DevModeBlock(ChosenMode(s));
    return 1;
}

} // namespace cdlg
