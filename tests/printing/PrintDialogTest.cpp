// The print dialog: its settings files and profiles, its commands, and the
// three jobs printed on a recording printer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <vector>

#include "PrintFixture.h"
#include "support/LogText.h"
#include "support/UseLocale.h"

namespace {

// Settings files such as PageSet.ini are written and read in the runtime data folder.
std::string Data(const std::string& name) { return rt::DataFolder() + "/" + name; }
// Converting to std::string lets the field be compared directly with string literals.
std::string Field(const QLineEdit* e) { return e->text().toStdString(); }

// The footer numbers of a sheet side: the texts printed below the text area.
std::vector<std::string> Footers(const RecordingPrintDevice& device, size_t side)
{
    // Any text drawn below y 8000 on the recorded side counts as a footer number. This holds only
    // while the body text of each test page stays above that line; longer pages would add body
    // lines here.
    std::vector<std::string> numbers;
    for (const auto& t : device.sheets.at(side).texts)
        if (t.y > 8000)
            numbers.push_back(t.text);
    return numbers;
}

// Each test gets a fresh fixture: f.Open makes the dialog, f.user scripts the answers to
// questions, and f.device records the printing.
class PrintDialog : public ::testing::Test {
protected:
    PrintFixture f;
};

} // namespace

TEST_F(PrintDialog, OpensWithThePaperbackDefaultsAndWritesTheGoldenFileAfterDefault)
{
    frmPrintBook& d = f.Open(SectionBook(3));
    EXPECT_EQ(d.windowTitle().toStdString(), "Book: Tale.txt  Settings file: PageSet.ini");
    EXPECT_EQ(Field(d.txtBottom), "3.5");
    EXPECT_EQ(Field(d.txtTop), "1.5");
    EXPECT_EQ(Field(d.txtLeftPageLM), "1.9");
    EXPECT_EQ(Field(d.txtLeftPageRM), "4.8");
    EXPECT_EQ(Field(d.txtFooter), "2.8");
    EXPECT_EQ(Field(d.txtLineSpacing), "0.1");
    EXPECT_EQ(d.lblSelectedFont->text().toStdString(), "Times New Roman");
    EXPECT_EQ(Field(d.txtFontSize), "11");
    EXPECT_EQ(Field(d.txtPageOffset), "-3");
    EXPECT_EQ(Field(d.txtBackPageOffset), "1");
    EXPECT_EQ(Field(d.txtNumberFrom), "1");
    EXPECT_TRUE(d.optA4->isChecked() && d.optLandscape->isChecked() && d.optJustified->isChecked() &&
                d.optBooklet->isChecked());
    EXPECT_FALSE(d.chkSuppressAfter->isChecked());
    EXPECT_EQ(Field(d.txtLastNumber), "0");
    // The device's orientation and paper size must agree with the PAGELAYOUT and PAPERTYPE lines
    // of the golden file below.
    EXPECT_EQ(f.device.Orientation(), 2);
    EXPECT_EQ(f.device.PaperSize(), 9);

    // A stored file is replaced by the defaults on "Default", and closing writes them.
    d.txtTop->setText("2.25");
    // Default discards the typed 2.25, so the file written on close holds the defaults.
    d.cmdDefaultSettings_Click();
    EXPECT_EQ(Field(d.txtTop), "1.5");
    f.Close();
    // The comparison is byte for byte. Lines end in CRLF, flag and layout keys carry a space
    // before it, flags are -1 or 0, and PRINTERNAME comes from the recording device. Any change in
    // key order, spacing or line ends fails here.
    EXPECT_EQ(ReadBytes(Data("PageSet.ini")),
              "PAPERTYPE, 9 \r\n"
              "PAGELAYOUT, 2 \r\n"
              "PB_LASTPAGENUMTOPRINT,0\r\n"
              "PB_HIDEHIGHERNUMBERS, 0 \r\n"
              "PB_FRONTBOTTOM,3.5\r\n"
              "PB_FRONTTOP,1.5\r\n"
              "PB_FRONTLEFTPAGELM,1.9\r\n"
              "PB_FRONTLEFTPAGERM,4.8\r\n"
              "PB_PRINTFONTNAME,Times New Roman\r\n"
              "PB_PRINTFONTSIZE,11\r\n"
              "PRINTJUSTIFY,-1 \r\n"
              "BACKVERTICALOFFSET,1\r\n"
              "PRINTPAGEOFFSET,-3\r\n"
              "PB_FOOTER,2.8\r\n"
              "PB_LINESPACING,0.1\r\n"
              "LAYOUTTWOUP, 0 \r\n"
              "LAYOUTFULLPAGE, 0 \r\n"
              "LAYOUTBOOKLET,-1 \r\n"
              "NUMBERFROM,1\r\n"
              "PRINTERNAME,Recorder\r\n");
}

TEST_F(PrintDialog, ProfileSwitchKeepsEachProfilesEditsAndDefaultDropsTheOther)
{
    frmPrintBook& d = f.Open(SectionBook(3));
    // Checking the option in code is enough: the fields change at once to the Fit To Page values.
    d.optFitToPage->setChecked(true);
    EXPECT_FALSE(d.PaperbackMode());
    EXPECT_EQ(Field(d.txtBottom), "1.5");
    EXPECT_EQ(Field(d.txtLeftPageRM), "1.5");
    EXPECT_EQ(Field(d.txtFooter), "1");
    // This edit to the Fit To Page profile must survive a switch to Paperback and back.
    d.txtBottom->setText("2");
    d.optPaperback->setChecked(true);
    EXPECT_EQ(Field(d.txtBottom), "3.5");
    d.optFitToPage->setChecked(true);
    EXPECT_EQ(Field(d.txtBottom), "2");
    d.optPaperback->setChecked(true);
    // Default empties the store: the Fit To Page keys are gone from the file.
    d.cmdDefaultSettings_Click();
    f.Close();
    const std::string file = ReadBytes(Data("PageSet.ini"));
    EXPECT_EQ(file.find("FP_"), std::string::npos);
    EXPECT_NE(file.find("PB_FRONTBOTTOM,3.5"), std::string::npos);
}

TEST_F(PrintDialog, StoredValuesSelectTheirOptions)
{
    struct Case {
        const char* file;
        // A pointer to a member, so each case names the option it expects to find checked.
        QRadioButton* frmPrintBook::*option;
    };
    const Case cases[] = {
        {"LAYOUTTWOUP,-1\r\nLAYOUTFULLPAGE,-1\r\n", &frmPrintBook::optTwoUp},
        {"LAYOUTTWOUP,0\r\nLAYOUTFULLPAGE,0\r\nLAYOUTBOOKLET,0\r\n", &frmPrintBook::optBooklet},
        {"LAYOUTFULLPAGE,TRUE\r\n", &frmPrintBook::optFullPage},
        {"LAYOUTTWOUP,maybe\r\n", &frmPrintBook::optTwoUp},
        {"PAPERTYPE,5\r\n", &frmPrintBook::optLetter},
        {"PAPERTYPE,11\r\n", &frmPrintBook::optA5},
        {"PAGELAYOUT,0\r\n", &frmPrintBook::optLandscape},
        {"PAGELAYOUT,upright\r\n", &frmPrintBook::optPortrait},
        {"PRINTJUSTIFY,0\r\n", &frmPrintBook::optRagged},
    };
    for (const Case& c : cases) {
        WriteBytes(Data("PageSet.ini"), c.file);
        frmPrintBook& d = f.Open(SectionBook(2));
        EXPECT_TRUE((d.*c.option)->isChecked()) << c.file;
        // The dialog is destroyed so the next case opens a new one that reads the file just
        // written.
        f.dialog.reset();
    }
    // The key is written in mixed case and is still read.
    WriteBytes(Data("PageSet.ini"), "PB_LastPAGEnumToPrint,20\r\nPB_HIDEHIGHERNUMBERS,-1\r\n");
    frmPrintBook& d = f.Open(SectionBook(2));
    EXPECT_EQ(d.LastPageNumToPrint(), 20);
    EXPECT_TRUE(d.chkSuppressAfter->isChecked());
    // The last-number field is enabled along with the suppression checkbox.
    EXPECT_TRUE(d.txtLastNumber->isEnabled());
}

TEST_F(PrintDialog, ABooksOwnSettingsFileAndReservedNames)
{
    // A book's own settings file takes the book's name with only the last extension changed, so
    // Travels.Vol2.txt uses Travels.Vol2.ini.
    WriteBytes(Data("Travels.Vol2.ini"), "PB_FRONTTOP,2.5\r\n");
    frmPrintBook& d = f.Open(SectionBook(2), "/books/Travels.Vol2.txt");
    ASSERT_EQ(f.user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(f.user.Asked(QuestionKind::MsgBox)[0].text, "Using customised settings from Travels.Vol2.ini");
    EXPECT_EQ(d.windowTitle().toStdString(), "Book: Travels.Vol2.txt  Settings file: Travels.Vol2.ini");
    EXPECT_EQ(Field(d.txtTop), "2.5");
    f.Close();
    // Removed so the later part of the test falls back to PageSet.ini.
    std::remove(Data("Travels.Vol2.ini").c_str());

    // A book named like one of the reader's own files never uses that file.
    const std::string readerSettings = "STARTED,-1\r\n";
    // Each book name matches one of the reader's own files; PageSet.rtf matches the shared
    // settings file itself. Each must still use PageSet.ini and leave the reader's own files
    // byte-identical after closing.
    for (const char* book : {"/books/Quirelle.txt", "/books/bookmarks.html", "/books/PageSet.rtf", "/books/updater.txt",
                             "/books/recent.txt"}) {
        WriteBytes(Data("Quirelle.ini"), readerSettings);
        WriteBytes(Data("BookMarks.ini"), readerSettings);
        WriteBytes(Data("updater.ini"), readerSettings);
        WriteBytes(Data("recent.ini"), readerSettings);
        frmPrintBook& r = f.Open(SectionBook(2), book);
        EXPECT_EQ(r.PrintSettingsFile(), Data("PageSet.ini")) << book;
        f.Close();
        for (const char* own : {"Quirelle.ini", "BookMarks.ini", "updater.ini", "recent.ini"})
            EXPECT_EQ(ReadBytes(Data(own)), readerSettings) << book << " " << own;
    }
    // The count is still the single message from the first book, so none of these books announced
    // customised settings.
    EXPECT_EQ(f.user.Asked(QuestionKind::MsgBox).size(), 1u);
    for (const char* own : {"Quirelle.ini", "BookMarks.ini", "updater.ini", "recent.ini"})
        std::remove(Data(own).c_str());
}

TEST_F(PrintDialog, OnePageASidePrintsEveryPageOnASheetOfItsOwn)
{
    frmPrintBook& d = f.Open(SectionBook(5));
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    d.cmdPrint_Click();
    // Full page on one side gives five pages, each on its own sheet, all within one document.
    EXPECT_EQ(d.Pages().Numberpages, 5);
    EXPECT_EQ(d.lblStatus->text().toStdString(), "Ok");
    EXPECT_EQ(Field(d.txtFirstPage), "1");
    EXPECT_EQ(Field(d.txtLastPage), "5");
    ASSERT_EQ(f.device.sheets.size(), 5u);
    EXPECT_EQ(f.device.endedDocs, 1);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NE(f.device.SheetText(i).find("Section" + std::to_string(i + 1)), std::string::npos) << i;
        EXPECT_EQ(Footers(f.device, i), std::vector<std::string>{std::to_string(i + 1)});
    }
    // Duplex mode was requested only once, for the whole job.
    EXPECT_EQ(f.device.duplexAsked, std::vector<int>{1});
}

TEST_F(PrintDialog, BookletOfTenPagesOnSixSidesAndRefusedDuplexAsksFirst)
{
    // The device refuses duplex, so the booklet job must ask before printing.
    f.device.duplexCapable = false;
    frmPrintBook& d = f.Open(SectionBook(10));
    f.user.AnswerMsgBox(rt::vbNo);
    // Answering No prints nothing, starts no job, and leaves the status at "Ok".
    d.cmdPrint_Click();
    EXPECT_EQ(f.user.Asked(QuestionKind::MsgBox).back().text, "Unable to set duplexing mode. Continue with print?");
    EXPECT_TRUE(f.device.sheets.empty());
    EXPECT_EQ(f.device.jobs, 0);
    EXPECT_EQ(d.lblStatus->text().toStdString(), "Ok");

    f.user.AnswerMsgBox(rt::vbYes);
    d.cmdPrint_Click();
    // Ten pages are padded to twelve: three sheets, each with a front and a back, make six
    // recorded sides.
    ASSERT_EQ(f.device.sheets.size(), 6u);
    // Footers are listed in drawing order, left half first. The third sheet's front, side 4,
    // carries 11 and 5.
    EXPECT_EQ(Footers(f.device, 0), (std::vector<std::string>{"7", "1"}));
    EXPECT_EQ(Footers(f.device, 1), (std::vector<std::string>{"2", "8"}));
    EXPECT_EQ(Footers(f.device, 4), (std::vector<std::string>{"11", "5"}));
    const std::string first = f.device.SheetText(0);
    EXPECT_LT(first.find("Section7"), first.find("Section1"));
}

TEST_F(PrintDialog, TwoUpHalvesCarryTheSamePageAndNoTrailingSheet)
{
    frmPrintBook& d = f.Open(SectionBook(3));
    d.optTwoUp->setChecked(true);
    d.cmdPrint_Click();
    ASSERT_EQ(f.device.sheets.size(), 3u);
    for (size_t side = 0; side < 3; ++side) {
        const std::string text = f.device.SheetText(side);
        const std::string section = "Section" + std::to_string(side + 1);
        const size_t one = text.find(section);
        ASSERT_NE(one, std::string::npos);
        // A second match after the first shows both halves carry the same section.
        EXPECT_NE(text.find(section, one + 1), std::string::npos) << side;
        const auto numbers = Footers(f.device, side);
        EXPECT_EQ(numbers, std::vector<std::string>(2, std::to_string(side + 1)));
    }
    // The back copies stand the back vertical offset (1 mm) lower.
    EXPECT_NEAR(f.device.sheets[1].texts.front().y - f.device.sheets[0].texts.front().y, 56.7, 1e-6);
}

TEST_F(PrintDialog, RangeFieldsAndFooterNumbering)
{
    frmPrintBook& d = f.Open(SectionBook(6));
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    d.optPageRange->setChecked(true);
    d.txtFirstPage->setText("2");
    // An empty last page means the book's last page; the field is filled in as 6 after printing.
    d.txtLastPage->setText("");
    d.txtNumberFrom->setText("3");
    d.chkSuppressAfter->setChecked(true);
    d.txtLastNumber->setText("2");
    d.cmdPrint_Click();
    EXPECT_EQ(Field(d.txtLastPage), "6");
    ASSERT_EQ(f.device.sheets.size(), 5u);
    // With numbering from 3, footer = page - 3 + 1. Page 3 shows 1 and page 4 shows 2. Page 5
    // would show 3, above the last number 2, so it is suppressed, and page 6 too.
    EXPECT_TRUE(Footers(f.device, 0).empty());                        // page 2: before numbering starts
    EXPECT_EQ(Footers(f.device, 1), std::vector<std::string>{"1"});   // page 3
    EXPECT_EQ(Footers(f.device, 2), std::vector<std::string>{"2"});   // page 4
    EXPECT_TRUE(Footers(f.device, 3).empty());                        // 3 is above the suppression

    // A number followed by other characters: no job, one failure, "Ok".
    f.device.sheets.clear();
    d.txtLastPage->setText("5x");
    // The negative number-from is reset to 1, while "5x" stops the job before any sheet is
    // recorded.
    d.txtNumberFrom->setText("-2");
    d.cmdPrint_Click();
    EXPECT_TRUE(f.device.sheets.empty());
    EXPECT_EQ(Field(d.txtNumberFrom), "1");
    EXPECT_EQ(d.lblStatus->text().toStdString(), "Ok");
    // A reversed range prints nothing and ends no document.
    d.txtFirstPage->setText("5");
    d.txtLastPage->setText("3");
    d.cmdPrint_Click();
    EXPECT_TRUE(f.device.sheets.empty());
}

TEST_F(PrintDialog, CopiesRoundHalfToEvenAndOptionHandlers)
{
    frmPrintBook& d = f.Open(SectionBook(2));
    // Copies round half to even: 2.5 becomes 2 and 3.5 becomes 4.
    for (const auto& [text, copies] : {std::pair{"2.5", 2}, std::pair{"3.5", 4}}) {
        d.txtCopies->setText(text);
        d.cmdPrint_Click();
        EXPECT_EQ(f.device.Copies(), copies) << text;
    }
    d.optTwoUp->setChecked(true);
    // Single Side disables Two-Up and moves the layout choice to Booklet; choosing Duplex enables
    // Two-Up again.
    d.optOneSide->setChecked(true);
    EXPECT_FALSE(d.optTwoUp->isEnabled());
    EXPECT_TRUE(d.optBooklet->isChecked());
    d.optDuplex->setChecked(true);
    EXPECT_TRUE(d.optTwoUp->isEnabled());
    d.cmdFlip_Click();
    EXPECT_EQ(d.cmdFlip->text().toStdString(), "Show Front");
    d.cmdFlip_Click();
    EXPECT_EQ(d.cmdFlip->text().toStdString(), "Show Back");
    EXPECT_TRUE(d.ShowingFront());
    // The tool tip names the footer number the page will carry.
    d.optPageRange->setChecked(true);
    d.txtLastPage->setText("10");
    d.txtNumberFrom->setText("3");
    // Focusing the last-page field sets its label's tool tip to the footer number of page 10 when
    // numbering starts at 3: 10 - 3 + 1 = 8.
    d.txtLastPage_GotFocus();
    EXPECT_EQ(d.lblLastPage->toolTip().toStdString(), "8");
}

TEST_F(PrintDialog, CommandsAreRefusedWhileAJobRuns)
{
    frmPrintBook& d = f.Open(SectionBook(4));
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    int inside = 0;
    // The job lets pending events run: a second Print, a Reindex and Exit arrive meanwhile.
    QTimer::singleShot(0, &d, [&] {
        ++inside;
        EXPECT_TRUE(d.JobRunning() || d.Reindexing());
        d.cmdPrint_Click();
        d.cmdReindex_Click();
        d.cmdExit_Click();
        d.close();
    });
    d.cmdPrint_Click();
    // The timer fired once, and one job with all four sheets was made. So the second Print,
    // Reindex, Exit and close neither started anything nor cut the job short.
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(f.device.jobs, 1);
    EXPECT_EQ(f.device.sheets.size(), 4u);
    EXPECT_FALSE(d.JobRunning());
    EXPECT_FALSE(d.Reindexing());
}

// A recording printer that notes what the dialog's status label shows as
// each sheet side is finished.
class StatusWatchingDevice : public RecordingPrintDevice {
public:
    void NewPage() override
    {
        // The status pointer stays null until the test sets it, and pages ended before then record
        // nothing.
        if (status)
            shown.push_back(status->text().toStdString());
        RecordingPrintDevice::NewPage();
    }
    const QLabel* status = nullptr;
    std::vector<std::string> shown;
};

TEST_F(PrintDialog, TheStatusLabelCountsThePagesPrinted)
{
    StatusWatchingDevice device;
    // The dialog gets this watching device in place of the fixture's recorder.
    f.dialog = std::make_unique<frmPrintBook>(nullptr, &device);
    frmPrintBook& d = *f.dialog;
    d.ShowPrintForm(SectionBook(6), "/books/Tale.txt");
    // The label is attached only after the form is shown, so only the print job's page ends are
    // recorded.
    device.status = d.lblStatus;
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    d.optPageRange->setChecked(true);
    d.txtFirstPage->setText("3");
    d.txtLastPage->setText("6");
    d.cmdPrint_Click();
    ASSERT_EQ(device.sheets.size(), 4u);
    // The count of pages printed so far, not the pages' own numbers.
    EXPECT_EQ(device.shown, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(d.lblStatus->text().toStdString(), "Ok");
}

// Every option of the dialog can be seen and clicked: the option groups sit
// in cells of their own, each option inside the dialog and under no other
// widget, and a click on it selects it.
TEST_F(PrintDialog, EveryOptionIsVisibleAndTakesAClick)
{
    frmPrintBook& d = f.Open(SectionBook(3));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Maps a widget's rectangle into dialog coordinates so that widgets with different parents can
    // be compared.
    const auto inDialog = [&d](const QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };

    const QWidget* sides = d.optDuplex->parentWidget();
    const QWidget* layout = d.optTwoUp->parentWidget();
    ASSERT_NE(sides, layout);
    EXPECT_FALSE(inDialog(sides).intersects(inDialog(layout)))
        << "the Duplex/Single Side group lies over the Two-Up/Booklet group";
    const std::vector<const QWidget*> groups = {d.optA4->parentWidget(), sides, layout,
                                                d.optPaperback->parentWidget(), d.optJustified->parentWidget(),
                                                d.optLandscape->parentWidget()};
    // Each pair of option groups is checked once, and no two groups may overlap.
    for (size_t i = 0; i < groups.size(); ++i)
        for (size_t j = i + 1; j < groups.size(); ++j)
            EXPECT_FALSE(inDialog(groups[i]).intersects(inDialog(groups[j]))) << i << " " << j;

    // In an order where each click goes to an option not yet selected, and
    // Duplex is chosen again before Two-Up (Single Side disables Two-Up).
    QRadioButton* const options[] = {d.optA5,        d.optLetter,  d.optA4,        d.optOneSide,
                                     d.optDuplex,    d.optTwoUp,   d.optFullPage,  d.optBooklet,
                                     d.optFitToPage, d.optPaperback, d.optRagged,  d.optJustified,
                                     d.optPortrait,  d.optLandscape};
    for (QRadioButton* option : options) {
        const std::string name = option->objectName().toStdString();
        ASSERT_TRUE(option->isVisible()) << name;
        const QRect at = inDialog(option);
        EXPECT_TRUE(d.rect().contains(at)) << name;
        // A radio button takes clicks on its circle and its caption only.
        QStyleOptionButton look;
        look.initFrom(option);
        look.text = option->text();
        // The click rectangle, in the option's own coordinates, covers only the circle and
        // caption. Its centre is mapped into the dialog so childAt can confirm that no other
        // widget covers it.
        const QRect clickable = option->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &look, option);
        const QPoint centre = option->mapTo(&d, clickable.center());
        QWidget* hit = d.childAt(centre);
        ASSERT_EQ(hit, option) << name << " is covered by " << (hit ? hit->objectName().toStdString() : "nothing");
        // The order of the list ensures every click goes to an unchecked option. Otherwise
        // checking it afterwards would prove nothing.
        EXPECT_FALSE(option->isChecked()) << name;
        // The click point is mapped back into the hit widget's own coordinates.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&d, centre));
        EXPECT_TRUE(option->isChecked()) << name;
    }
}

TEST_F(PrintDialog, TwoUpDebugModeLogsInsteadOfPrinting)
{
    frmPrintBook& d = f.Open(SectionBook(2));
    d.optTwoUp->setChecked(true);
    d.chkDebug->setChecked(true);
    d.cmdPrint_Click();
    EXPECT_TRUE(f.device.sheets.empty());
    const std::string log = LogText();
    // Debug mode writes its steps to the log, including a line with the first four characters of
    // the text and their codes, instead of drawing any sheet.
    EXPECT_NE(log.find("1st: 83 S 2nd: 101 e 3rd: 99 c 4th: 116 t"), std::string::npos);
    EXPECT_NE(log.find("New Page"), std::string::npos);
    EXPECT_NE(log.find("End Document"), std::string::npos);
}

TEST_F(PrintDialog, SaveMakesAFileThatLoadReadsBack)
{
    TempDir folder;
    frmPrintBook& d = f.Open(SectionBook(2));
    d.txtTop->setText("2.25");
    d.optRagged->setChecked(true);
    f.user.AnswerFiles({folder.file("Mine.ini")});
    // Saving asks for a file once, makes it the current settings file, and updates the window
    // title.
    d.cmdSaveSettings_Click();
    ASSERT_EQ(f.user.Asked(QuestionKind::SaveFile).size(), 1u);
    EXPECT_EQ(f.user.Asked(QuestionKind::SaveFile)[0].title, "Save to which file?");
    EXPECT_EQ(d.PrintSettingsFile(), folder.file("Mine.ini"));
    EXPECT_EQ(d.windowTitle().toStdString(), "Book: Tale.txt  Settings file: Mine.ini");
    EXPECT_NE(ReadBytes(folder.file("Mine.ini")).find("PB_FRONTTOP,2.25\r\n"), std::string::npos);

    // Cancelling Load changes nothing; loading brings the saved values back.
    d.cmdDefaultSettings_Click();
    EXPECT_EQ(Field(d.txtTop), "1.5");
    // A cancelled Load must leave the default value in place.
    f.user.CancelFileDialog();
    d.cmdLoadSettings_Click();
    EXPECT_EQ(Field(d.txtTop), "1.5");
    f.user.AnswerFiles({folder.file("Mine.ini")});
    d.cmdLoadSettings_Click();
    // Loading restores both the field and the Ragged option, and with it PrintJustify.
    EXPECT_EQ(Field(d.txtTop), "2.25");
    EXPECT_TRUE(d.optRagged->isChecked());
    EXPECT_FALSE(d.PrintJustify());
    f.Close();
}

TEST_F(PrintDialog, PageRangeCheckAgainstThePageCount)
{
    struct Case {
        // A book needs at least one section, so the 0-page cases open a one-section book but never
        // repaginate it.
        int pages; // 0: before any repagination
        const char *first, *last;
        const char *firstAfter, *lastAfter;
    };
    const Case cases[] = {
        {0, "", "", "1", "0"},
        {0, "2", "5", "2", "0"},
        {4, "", "", "1", "4"},
        {4, "0", "500", "1", "4"},
        {4, "6", "-2", "6", "-2"},
    };
    for (const Case& c : cases) {
        frmPrintBook& d = f.Open(SectionBook(c.pages ? c.pages : 1));
        if (c.pages)
            d.cmdReindex_Click();
        d.txtFirstPage->setText(c.first);
        d.txtLastPage->setText(c.last);
        d.optPageRange->setChecked(true);
        EXPECT_EQ(Field(d.txtFirstPage), c.firstAfter) << c.pages << " " << c.first << "-" << c.last;
        EXPECT_EQ(Field(d.txtLastPage), c.lastAfter) << c.pages << " " << c.first << "-" << c.last;
        // The last-page label shows the page count, 0 before any repagination.
        EXPECT_EQ(d.lblLastPage->text().toStdString(), std::to_string(c.pages));
        f.dialog.reset();
    }
}

// Under a locale that writes a decimal comma the dialog shows its numbers
// with "." as everywhere else, and prints exactly what it shows: the same
// sheets, texts at the same places, as under a locale with a decimal point.
TEST(PrintDialogLocale, ADecimalCommaLocaleShowsAndPrintsTheSameNumbers)
{
    // Prints a whole job under the current locale. It collects the texts shown in the fields and
    // the computed column width and usable height, each written by NumberText.
    auto print = [](std::vector<RecordingPrintDevice::Sheet>& sheets, std::map<std::string, std::string>& shown) {
        PrintFixture f;
        frmPrintBook& d = f.Open(SectionBook(4));
        for (const auto& [name, field] : {std::pair{"left", d.txtLeftPageLM}, {"right", d.txtLeftPageRM},
                                          {"top", d.txtTop}, {"bottom", d.txtBottom}, {"footer", d.txtFooter},
                                          {"spacing", d.txtLineSpacing}, {"size", d.txtFontSize},
                                          {"height", d.txtPAHeight}, {"width", d.txtPAWidth}})
            shown[name] = Field(field);
        shown["column"] = printing::NumberText(d.MaxSentenceLengthInCM());
        shown["usable height"] = printing::NumberText(d.Geometry().MaxPageHeight());
        d.cmdPrint_Click();
        sheets = f.device.sheets;
        f.dialog.reset();
    };
    std::vector<RecordingPrintDevice::Sheet> pointSheets, commaSheets;
    std::map<std::string, std::string> pointShown, commaShown;
    {
        UseLocale english("en_GB");
        print(pointSheets, pointShown);
    }
    // Removed so the second run cannot read a file the first run may have left.
    RemoveDataFile("PageSet.ini");
    {
        UseLocale german("de_DE");
        print(commaSheets, commaShown);
    }
    EXPECT_EQ(commaShown["left"], "1.9");
    EXPECT_EQ(commaShown["right"], "4.8");
    EXPECT_EQ(commaShown["top"], "1.5");
    EXPECT_EQ(commaShown["bottom"], "3.5");
    EXPECT_EQ(commaShown["spacing"], "0.1");
    EXPECT_EQ(commaShown, pointShown);
    ASSERT_EQ(commaSheets.size(), pointSheets.size());
    ASSERT_FALSE(commaSheets.empty());
    // Each text must appear at exactly the same position, not merely on the same sheet.
    for (size_t side = 0; side < commaSheets.size(); ++side) {
        ASSERT_EQ(commaSheets[side].texts.size(), pointSheets[side].texts.size()) << side;
        for (size_t i = 0; i < commaSheets[side].texts.size(); ++i) {
            const auto& comma = commaSheets[side].texts[i];
            const auto& point = pointSheets[side].texts[i];
            EXPECT_EQ(comma.text, point.text);
            EXPECT_DOUBLE_EQ(comma.x, point.x) << side << " " << comma.text;
            EXPECT_DOUBLE_EQ(comma.y, point.y) << side << " " << comma.text;
        }
    }
    // The worked example's landscape A4 booklet: half of 29.697 cm less 1.9
    // and 4.8 cm, and 11906 twips less 3.5 and 1.5 cm.
    EXPECT_EQ(commaShown["column"], "8.1485");
    EXPECT_EQ(commaShown["usable height"], "9071");
}
