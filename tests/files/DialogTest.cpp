// The dialog calls and the common dialog wrapper, over the scripted user.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include "core/cSharedLogging.h"
#include "files/SystemColours.h"
#include "files/cSHAREDcDlg.h"
#include "files/cSHAREDcDlgG.h"
#include "platform/AppPaths.h"
#include "support/ErrorOf.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace std::string_literals;

namespace {

const std::string kNul(1, '\0');

// Runs body and returns the wrapper's error it raised.
template <class F>
cDlgError Raised(F&& body)
{
    try {
        body();
    } catch (const cDlgError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return cDlgError(0, "", "");
}

} // namespace

TEST(DialogCalls, FilterConversionAndLookup)
{
    EXPECT_EQ(cSHAREDcDlgG::ConvertFilter(""), "\0\0"s);
    // ":" separates like "|": a description holding one shifts the pairs after it.
    EXPECT_EQ(cSHAREDcDlgG::ConvertFilter("Books: old|*.brn"), "Books\0 old\0*.brn\0\0"s);

    const std::string list = cSHAREDcDlgG::ConvertFilter("Text|*.txt|Books|*.brn;*.bfl");
    struct Case {
        int n;
        std::string entry;
    };
    const Case cases[] = {
        {1, "Text\0*.txt"s}, {2, "Books\0*.brn;*.bfl"s}, {3, kNul}, {4, "Text\0*.txt"s}, {0, "Text\0*.txt"s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cSHAREDcDlgG::FilterLookup(list, c.n), c.entry) << c.n;
    EXPECT_EQ(cSHAREDcDlgG::FilterLookup("", 1), "");
    EXPECT_EQ(cSHAREDcDlgG::FilterLookup("no nul at all", 1), "");
    // A chosen entry given back as a filter offers that one pair again.
    EXPECT_EQ(cSHAREDcDlgG::FilterLookup(cSHAREDcDlgG::ConvertFilter("Books\0*.brn"s), 1), "Books\0*.brn"s);
}

TEST(DialogCalls, BytesAndCustomColours)
{
    cSHAREDcDlgG calls;
    std::vector<unsigned char> field(32, 0xFF);
    std::string name = "Arial";
    calls.StrToBytes(field, name);
    EXPECT_EQ(name.size(), 32u); // padded in place
    EXPECT_EQ(std::string(field.begin(), field.begin() + 5), "Arial");
    EXPECT_EQ(std::vector<unsigned char>(field.begin() + 5, field.end()), std::vector<unsigned char>(27, 0));
    std::vector<unsigned char> empty;
    std::string text = "abc";
    calls.StrToBytes(empty, text);
    EXPECT_EQ(calls.BytesToStr(empty), "abc");

    EXPECT_EQ(calls.CustomColor(-1), -1);
    EXPECT_EQ(calls.CustomColor(16), -1);
    calls.CustomColor(16, 0x123456); // ignored
    EXPECT_EQ(calls.CustomColor(15), SystemColours::Rgb(15));
    calls.CustomColor(3, 0x00FF00);
    EXPECT_EQ(calls.CustomColor(3), 0x00FF00);
}

TEST(DialogWrapper, MultipleSelectionIsSplit)
{
    struct Case {
        std::string filename;
        std::string dir;
        std::vector<std::string> files;
    };
    const std::string pad(40, '\0');
    const Case cases[] = {
        {"C:\\books\0a.txt\0b.txt\0\0"s + pad, "C:\\books", {"a.txt", "b.txt"}},
        {"/home/u/books\0a.txt\0b.txt\0\0"s + pad, "/home/u/books", {"a.txt", "b.txt"}},
        {"C:\\books\\a.txt\0\0"s + pad, "", {"C:\\books\\a.txt"}},
        {"C:\\books\\a.txt", "C:\\books", {"a.txt"}},
        {"/home/u/a.txt", "/home/u", {"a.txt"}},
        {"\\a.txt", "", {"\\a.txt"}},
        {"a.txt", "", {"a.txt"}},
        {"", "", {""}},
    };
    for (const Case& c : cases) {
        cSHAREDcDlg dlg;
        dlg.Filename(c.filename);
        std::string dir;
        std::vector<std::string> files;
        std::int32_t count = 0;
        dlg.ParseMultiFileName(dir, files, count);
        EXPECT_EQ(dir, c.dir) << c.filename;
        EXPECT_EQ(files, c.files) << c.filename;
        EXPECT_EQ(count, static_cast<std::int32_t>(c.files.size())) << c.filename;
    }
    // Counting on from the caller's count; a folder given by the caller makes the folder item a file.
    cSHAREDcDlg dlg;
    dlg.Filename("C:\\books\0a.txt\0b.txt\0\0"s);
    std::string dir = "start";
    std::vector<std::string> files = {"x", "y", "z"};
    std::int32_t count = 3;
    dlg.ParseMultiFileName(dir, files, count);
    EXPECT_EQ(dir, "start");
    EXPECT_EQ(files, (std::vector<std::string>{"x", "y", "z", "C:\\books", "a.txt", "b.txt"}));
    EXPECT_EQ(count, 6);
}

TEST(DialogWrapper, OpenAndSaveOverTheScriptedUser)
{
    TempDir dir;
    ScriptedInteraction user;
    cSHAREDcDlg dlg;
    EXPECT_EQ(dlg.FilterIndex(), 1);
    dlg.Filter("Text|*.txt|Books|*.brn");
    dlg.FilterIndex(2);
    dlg.InitDir(dir.path());
    dlg.DialogTitle("Open a book");
    dlg.Filename("*.brn");
    dlg.flags(0x40 | 0x800); // a template without a module, and a bit the open dialog ignores
    user.AnswerFiles({dir.file("story.brn")}, 2);
    dlg.ShowOpen();

    const std::vector<Question> asked = user.Asked(QuestionKind::OpenFile);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].file.filter, "Text (*.txt)|*.txt|Books (*.brn)|*.brn");
    EXPECT_EQ(asked[0].file.filterIndex, 2);
    EXPECT_EQ(asked[0].file.initialFolder, dir.path());
    EXPECT_EQ(asked[0].file.initialFile, "*.brn");
    EXPECT_EQ(asked[0].file.title, "Open a book");
    EXPECT_FALSE(asked[0].file.fileMustExist);
    EXPECT_FALSE(asked[0].file.multiSelect);
    EXPECT_EQ(dlg.Filename(), dir.file("story.brn"));
    EXPECT_EQ(dlg.FileTitle(), "story.brn");
    EXPECT_EQ(dlg.Filter(), "Books\0*.brn"s);
    EXPECT_EQ(dlg.FilterIndex(), 2);
    EXPECT_EQ(dlg.flags() & 0x40, 0);

    // A save-as dialog proposes the name and adds the default extension to a bare one.
    dlg.Filter("Text|*.txt");
    dlg.DefaultExt("txt");
    dlg.Filename("notes");
    dlg.flags(cSHAREDcDlg::cdlOFNOverwritePrompt);
    user.AnswerFiles({dir.file("notes")}, 1);
    dlg.ShowSave();
    EXPECT_TRUE(user.Asked(QuestionKind::SaveFile).back().file.overwritePrompt);
    EXPECT_EQ(dlg.Filename(), dir.file("notes.txt"));
    EXPECT_EQ(dlg.FileTitle(), "notes.txt");

    // Several files in one folder come back as the folder and the names.
    cSHAREDcDlg multi;
    multi.flags(cSHAREDcDlg::cdlOFNAllowMultiselect | cSHAREDcDlg::cdlOFNFileMustExist);
    user.AnswerFiles({dir.file("a.txt"), dir.file("b.txt")});
    multi.ShowOpen();
    EXPECT_TRUE(user.Asked(QuestionKind::OpenFile).back().file.multiSelect);
    EXPECT_EQ(multi.Filename().size(), 8192u);
    std::string folder;
    std::vector<std::string> files;
    std::int32_t count = 0;
    multi.ParseMultiFileName(folder, files, count);
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.txt"}));
}

// The runtime's filter texts reach the dialog in its own form: a name with
// its patterns in brackets, the patterns themselves passed on for matching.
TEST(DialogWrapper, FiltersReachTheDialogInItsOwnForm)
{
    struct Case {
        const char* runtime;
        const char* shown;
    };
    const Case cases[] = {
        {"*.TXT;*.BRN;*.BFL | *.TXT;*.BRN;*.BFL", "Files (*.txt *.brn *.bfl)|*.TXT;*.BRN;*.BFL"},
        {"Books|*.TXT;*.BRN", "Books (*.txt *.brn)|*.TXT;*.BRN"},
        {"Text files (*.txt)|*.txt", "Text files (*.txt)|*.txt"},
        {"Text|*.txt|All files|*.*", "Text (*.txt)|*.txt|All files (*)|*.*"},
        {"*.pdf|*.pdf", "Files (*.pdf)|*.pdf"},
        {"Pictures|*.JPG; *.Png", "Pictures (*.jpg *.png)|*.JPG; *.Png"},
    };
    ScriptedInteraction user;
    for (const Case& c : cases) {
        cSHAREDcDlg dlg;
        dlg.Filter(c.runtime);
        user.CancelFileDialog();
        dlg.ShowOpen();
        EXPECT_EQ(user.Asked(QuestionKind::OpenFile).back().file.filter, c.shown) << c.runtime;
    }
}

TEST(DialogWrapper, CancelWithAndWithoutTheCancelError)
{
    ScriptedInteraction user;
    {
        cSHAREDcDlg dlg;
        dlg.Filename("old.txt");
        dlg.FileTitle("old.txt");
        dlg.Filter("Text|*.txt");
        dlg.FilterIndex(0);
        dlg.flags(cSHAREDcDlg::cdlOFNReadOnly);
        user.CancelFileDialog();
        dlg.ShowOpen(); // returns normally
        EXPECT_EQ(user.Asked(QuestionKind::OpenFile).back().file.filterIndex, 1); // 0 became 1
        EXPECT_EQ(dlg.Filename(), "");
        EXPECT_EQ(dlg.FileTitle(), "");
        EXPECT_EQ(dlg.Filter(), "");
        EXPECT_EQ(dlg.flags(), 0);
        EXPECT_EQ(dlg.FilterIndex(), -1);
        user.CancelFileDialog();
        dlg.FilterIndex(0);
        dlg.ShowSave();
        EXPECT_EQ(dlg.FilterIndex(), 0);
    }
    {
        cSHAREDcDlg dlg;
        dlg.CancelError(true);
        dlg.Filename("old.txt");
        user.CancelFileDialog();
        const cDlgError open = Raised([&] { dlg.ShowOpen(); });
        EXPECT_EQ(open.number(), 20001);
        EXPECT_EQ(open.description(), "User selected cancel.");
        EXPECT_EQ(open.source(), rt::ProgramName() + ".cSHAREDcDlg");
        EXPECT_EQ(dlg.Filename(), ""); // emptied before the error arrives
        user.CancelFileDialog();
        const cDlgError save = Raised([&] { dlg.ShowSave(); });
        EXPECT_EQ(save.number(), 20001);
        EXPECT_EQ(save.description(), "User selected cancel.");
        EXPECT_EQ(save.source(), "ShowSave");
    }
}

TEST(DialogWrapper, PrintDialogChoosesThePrinter)
{
    rt::SetPrinterNamesForTests({"Office Laser", "Departmental colour printer on floor 3"});
    ScriptedInteraction user;
    const rt::RuntimePrinter before = rt::Printer();

    // Not confirmed: 24000 whatever CancelError holds; Copies keeps its value.
    cSHAREDcDlg dlg;
    dlg.Copies(2);
    user.AnswerPrint([](rt::PrintSettings& s) {
        EXPECT_TRUE(s.showPrintToFile); // the wrapper hides and disables it only when asked to
        EXPECT_TRUE(s.printToFileEnabled);
        EXPECT_EQ(s.maxPage, 4095);
        return false;
    });
    const cDlgError cancelled = Raised([&] { dlg.ShowPrinter(); });
    EXPECT_EQ(cancelled.number(), 24000);
    EXPECT_EQ(cancelled.description(), "Cancelled");
    EXPECT_EQ(dlg.Copies(), 2);

    // Too many copies fail before any dialog shows.
    dlg.Copies(40000);
    EXPECT_EQ(ErrorOf([&] { dlg.ShowPrinter(); }), rt::errOverflow);

    // Without a printer object the current printer stays as it was.
    dlg.Copies(1);
    user.AnswerPrint([](rt::PrintSettings& s) {
        s.printerName = "Office Laser";
        s.copies = 4;
        return true;
    });
    dlg.ShowPrinter();
    EXPECT_EQ(dlg.Copies(), 4);
    EXPECT_EQ(rt::Printer().DeviceName, before.DeviceName);

    // With one, the choice becomes the current printer with its settings; a
    // name longer than the device mode holds is found by its beginning.
    dlg.Object(true);
    dlg.flags(cSHAREDcDlg::cdlPDPageNums);
    dlg.FromPage(2);
    dlg.ToPage(5);
    user.AnswerPrint([](rt::PrintSettings& s) {
        EXPECT_TRUE(s.pageNumbersEnabled);
        EXPECT_EQ(s.fromPage, 2);
        EXPECT_EQ(s.toPage, 5);
        s.printerName = "Departmental colour printer on floor 3";
        s.copies = 3;
        s.orientation = 2;
        s.paperSize = 1;
        s.duplex = 7; // a mode the printer refuses; the other settings still arrive
        s.fromPage = 3;
        return true;
    });
    dlg.ShowPrinter();
    EXPECT_EQ(rt::Printer().DeviceName, "Departmental colour printer on floor 3");
    EXPECT_EQ(rt::Printer().Copies(), 3);
    EXPECT_EQ(rt::Printer().Orientation(), 2);
    EXPECT_EQ(rt::Printer().PaperSize(), 1);
    EXPECT_EQ(rt::Printer().Duplex(), 1);
    EXPECT_EQ(dlg.FromPage(), 3);
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("VBPrintDlg"), std::string::npos);

    rt::SetPrinterNamesForTests({});
    rt::SetPrinter(before);
}

TEST(DialogCalls, PrintCallDefaults)
{
    ScriptedInteraction user;
    cSHAREDcDlgG calls;
    cSHAREDcDlgG::PrintArgs a;
    a.flags = 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x200000;
    user.AnswerPrint([](rt::PrintSettings& s) {
        EXPECT_FALSE(s.showPrintToFile); // hidden and disabled by default
        EXPECT_FALSE(s.printToFileEnabled);
        EXPECT_EQ(s.toPage, 65535);      // -1 as a 16-bit page number
        s.printerName = "Office Laser";
        s.fromPage = 40000;
        s.toPage = 40001;
        s.copies = 2;
        return true;
    });
    const rt::RuntimePrinter before = rt::Printer();
    ASSERT_TRUE(calls.VBPrintDlg(a));
    EXPECT_EQ(a.FromPage, 40000 - 65536); // read back as signed 16-bit values
    EXPECT_EQ(a.ToPage, 40001 - 65536);
    EXPECT_EQ(a.Copies, 2);
    EXPECT_EQ(rt::Printer().Copies(), before.Copies()); // no printer object: nothing switched

    cSHAREDcDlgG::PageSetupArgs2 inches;
    inches.LeftMargin = 0.5f;
    user.AnswerPageSetup([](rt::PageSetupSettings& s) {
        EXPECT_NEAR(s.leftMargin, 12.7, 1e-9); // 500 thousandths of an inch
        s.leftMargin = 1.27 * 25.4;            // comes back as 1,270 thousandths
        return true;
    });
    ASSERT_TRUE(calls.VBPageSetupDlg2(inches));
    EXPECT_FLOAT_EQ(inches.LeftMargin, 1.27f);

    cSHAREDcDlgG::PageSetupArgs whole;
    whole.Units = 1;
    user.AnswerPageSetup([](rt::PageSetupSettings& s) {
        s.leftMargin = 2.5;
        s.rightMargin = 3.5;
        return true;
    });
    ASSERT_TRUE(calls.VBPageSetupDlg(whole));
    EXPECT_EQ(whole.LeftMargin, 2); // halves go to the even neighbour
    EXPECT_EQ(whole.RightMargin, 4);
}

TEST(DialogWrapper, PrintingToAPdfFileThePrintDialogChose)
{
    TempDir dir;
    const std::string pdf = dir.file("choice.pdf");
    ScriptedInteraction user;
    const rt::RuntimePrinter before = rt::Printer();
    user.AnswerPrint([](rt::PrintSettings& s) {
        s.printerName = rt::kPdfPrinterName;
        s.orientation = 2;
        return true;
    });
    user.AnswerFiles({pdf});
    cSHAREDcDlg dlg;
    dlg.Object(true);
    dlg.ShowPrinter();
    EXPECT_EQ(rt::Printer().OutputFile, pdf);
    {
        std::unique_ptr<QPrinter> printer = rt::Printer().MakeQPrinter();
        QPainter painter;
        ASSERT_TRUE(painter.begin(printer.get()));
        painter.drawText(QPointF(100, 200), QStringLiteral("Printed through the chosen printer"));
        painter.end();
    }
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Printed through the chosen printer"));
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf)});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString report = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(report);
    ASSERT_TRUE(size.hasMatch()) << report.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()); // landscape
    rt::SetPrinter(before);
}

TEST(DialogWrapper, ColourFontAndHelp)
{
    ScriptedInteraction user;
    cSHAREDcDlg dlg;
    dlg.Color(0x112233);
    user.AnswerColor(std::nullopt);
    dlg.ShowColor(); // no cancel error asked for
    EXPECT_EQ(dlg.Color(), 0x112233);

    // A system colour number starts the dialog on that colour's RGB value.
    dlg.Color(static_cast<std::int32_t>(0x8000000F));
    user.AnswerColor(0x0000FF);
    dlg.ShowColor();
    EXPECT_EQ(dlg.Color(), 0x0000FF);

    dlg.CancelError(true);
    user.AnswerColor(std::nullopt);
    EXPECT_EQ(Raised([&] { dlg.ShowColor(); }).number(), 20001);

    // The font dialog never raises: a cancel lands in the action trail.
    EXPECT_EQ(dlg.Fontname(), "MS Sans Serif");
    dlg.Font()->Size(10.5);
    EXPECT_EQ(dlg.FontSize(), 10);
    dlg.Font()->Size(11.5);
    EXPECT_EQ(dlg.FontSize(), 12);
    user.AnswerFont(std::nullopt);
    dlg.ShowFont();
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "User selected cancel. (20001) in ShowFont of module clscDlg");
    rt::FontChoice chosen;
    chosen.name = "Liberation Serif";
    chosen.size = 14;
    chosen.bold = true;
    chosen.italic = true;
    chosen.weight = 700;
    user.AnswerFont(chosen);
    dlg.ShowFont();
    EXPECT_EQ(dlg.Fontname(), "Liberation Serif");
    EXPECT_EQ(dlg.FontSize(), 14);
    EXPECT_TRUE(dlg.FontBold());
    EXPECT_TRUE(dlg.FontItalic());
    EXPECT_FALSE(dlg.FontUnderline());

    dlg.HelpCommand(cSHAREDcDlg::HELP_MULTIKEY);
    const cDlgError help = Raised([&] { dlg.ShowHelp(); });
    EXPECT_EQ(help.number(), 13705);
    EXPECT_EQ(help.description(), "Invalid WinHelp Command Passed to ShowHelp Function.");
    EXPECT_EQ(help.source(), rt::ProgramName() + ".cSHAREDcDlg");
}

// The font dialog's strike-through and the print dialog's collate choice
// start from the caller's values and come back as the user left them.
TEST(DialogWrapper, StrikethroughAndCollateReachTheirResults)
{
    ScriptedInteraction user;
    for (const bool before : {false, true}) {
        cSHAREDcDlg dlg;
        dlg.FontStrikethru(before);
        user.AnswerFont(std::nullopt);
        rt::FontChoice chosen;
        chosen.name = "Liberation Serif";
        chosen.size = 12;
        chosen.strikethrough = !before;
        user.AnswerFont(chosen);
        dlg.ShowFont(); // cancelled: the old value stays
        EXPECT_EQ(dlg.FontStrikethru(), before);
        dlg.ShowFont();
        EXPECT_EQ(dlg.FontStrikethru(), !before) << before;

        cSHAREDcDlgG calls;
        cSHAREDcDlgG::PrintArgs a;
        a.Collate = before;
        bool shown = !before;
        user.AnswerPrint([&](rt::PrintSettings& s) {
            shown = s.collate;
            s.collate = !s.collate;
            // A device of its own, so that no output file is asked for
            // whatever printers this machine has.
            s.printerName = "Test printer";
            s.printToFile = false;
            return true;
        });
        ASSERT_TRUE(calls.VBPrintDlg(a));
        EXPECT_EQ(shown, before);
        EXPECT_EQ(a.Collate, !before) << before;
    }
}

TEST(DialogWrapper, HelpPositionAndPlacement)
{
    std::vector<std::int32_t> seen;
    cSHAREDcDlg::SetHelpEngine([&](QWidget*, const std::string& file, std::int32_t command, std::uintptr_t data) {
        EXPECT_EQ(file, "guide.hlp");
        EXPECT_EQ(command, cSHAREDcDlg::HELP_SETWINPOS);
        const auto* fields = reinterpret_cast<const std::int32_t*>(data);
        seen.assign(fields, fields + 6);
        return true;
    });
    cSHAREDcDlg dlg;
    dlg.Helpfile("guide.hlp");
    dlg.SetHelpPosition(10, 20, 300, 400, 1);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{26, 10, 20, 300, 400, 1}));
    cSHAREDcDlg::SetHelpEngine(nullptr);

    QWidget reference;
    reference.setGeometry(100, 100, 400, 300);
    QWidget dialog;
    dialog.resize(100, 50);
    dlg.CentreDialog(&dialog, &reference);
    std::int32_t l = 0, t = 0, w = 0, h = 0;
    dlg.GetDialogSize(&dialog, l, t, w, h);
    EXPECT_EQ(w, dialog.frameGeometry().width());
    EXPECT_EQ(l, reference.frameGeometry().x() + (reference.frameGeometry().width() - w) / 2);
    // No window to centre on: the failure is recorded and the desktop's work area serves.
    dlg.CentreDialog(&dialog, nullptr);
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("in CentreDialog of module clscDlg"), std::string::npos);
}
