// Real printing through QPrinter into PDF files, read back with poppler's
// pdfinfo and pdftotext (crops in points of the landscape A4 page, 842 x 595).
#include <gtest/gtest.h>

#include <QProcess>
#include <QLabel>
#include <QRadioButton>

#include "PrintFixture.h"

namespace {

std::string Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput().toStdString();
}

int PdfPages(const std::string& pdf)
{
    const std::string info = Run("pdfinfo", {QString::fromStdString(pdf)});
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The text of one page, or of a rectangle of it.
std::string PdfText(const std::string& pdf, int page, int x = -1, int y = 0, int w = 0, int h = 0)
{
    QStringList args{"-f", QString::number(page), "-l", QString::number(page)};
    if (x >= 0)
        args << "-x" << QString::number(x) << "-y" << QString::number(y) << "-W" << QString::number(w) << "-H"
             << QString::number(h);
    args << QString::fromStdString(pdf) << "-";
    return Run("pdftotext", args);
}

std::string Trimmed(std::string s)
{
    std::erase_if(s, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return s;
}

class PdfPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        before = rt::Printer();
        rt::RuntimePrinter pdf;
        pdf.DeviceName = rt::kPdfPrinterName;
        pdf.OutputFile = out.file("book.pdf");
        rt::SetPrinter(pdf);
    }
    void TearDown() override { rt::SetPrinter(before); }

    frmPrintBook& Open(int sections) { return f.Open(SectionBook(sections), "/books/Tale.txt", true); }
    std::string Pdf() const { return out.file("book.pdf"); }

    TempDir out;
    rt::RuntimePrinter before;
    PrintFixture f;
};

} // namespace

TEST_F(PdfPrint, OneSideFivePagesMakeFiveSheetsAndLinesStayInTheirColumn)
{
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "justified words wander along ";
    std::string text = SectionBook(4);
    text += booktext::kBreakToken;
    text += booktext::kPageBreak;
    text += booktext::kBreakToken;
    text += "Section5 " + words;
    frmPrintBook& d = f.Open(text, "/books/Tale.txt", true);
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    d.cmdPrint_Click();
    ASSERT_EQ(d.Pages().Numberpages, 5);
    EXPECT_EQ(PdfPages(Pdf()), 5);
    for (int page = 1; page <= 5; ++page)
        EXPECT_NE(PdfText(Pdf(), page).find("Section" + std::to_string(page)), std::string::npos) << page;
    // The column: left margin 1.9 cm less the page offset 0.3 cm, 22.997 cm wide: it ends
    // at 697 points; nothing of the justified lines reaches past it.
    EXPECT_NE(Trimmed(PdfText(Pdf(), 5, 40, 30, 660, 300)).find("justified"), std::string::npos);
    EXPECT_EQ(Trimmed(PdfText(Pdf(), 5, 700, 30, 142, 440)), "");
}

TEST_F(PdfPrint, TenPageBookletFillsSixSidesWithSevenAndOneFirst)
{
    frmPrintBook& d = Open(10);
    // The PDF writer has one side only: the job asks before it prints.
    f.user.AnswerMsgBox(rt::vbYes);
    d.cmdPrint_Click();
    EXPECT_EQ(PdfPages(Pdf()), 6);
    // Footer numbers: 2.8 cm above the bottom edge of each half.
    EXPECT_EQ(Trimmed(PdfText(Pdf(), 1, 0, 480, 421, 115)), "7");
    EXPECT_EQ(Trimmed(PdfText(Pdf(), 1, 421, 480, 421, 115)), "1");
    EXPECT_NE(PdfText(Pdf(), 1, 0, 0, 421, 480).find("Section7"), std::string::npos);
    EXPECT_NE(PdfText(Pdf(), 1, 421, 0, 421, 480).find("Section1"), std::string::npos);
    EXPECT_EQ(Trimmed(PdfText(Pdf(), 6, 0, 480, 421, 115)), "6");
    EXPECT_EQ(Trimmed(PdfText(Pdf(), 6, 421, 480, 421, 115)), "12");
}

TEST_F(PdfPrint, TwoUpHalvesCarryTheSameTextAndNoBlankSheetFollows)
{
    frmPrintBook& d = Open(3);
    d.optTwoUp->setChecked(true);
    d.cmdPrint_Click();
    EXPECT_EQ(PdfPages(Pdf()), 3);
    for (int page = 1; page <= 3; ++page) {
        const std::string left = Trimmed(PdfText(Pdf(), page, 0, 0, 421, 595));
        const std::string right = Trimmed(PdfText(Pdf(), page, 421, 0, 421, 595));
        EXPECT_NE(left.find("Section" + std::to_string(page)), std::string::npos) << page;
        EXPECT_EQ(left, right) << page;
    }
}

TEST_F(PdfPrint, WithoutAFileTheUserNamesItAndCancelPrintsNothing)
{
    rt::RuntimePrinter pdf = rt::Printer();
    pdf.OutputFile.clear();
    rt::SetPrinter(pdf);
    frmPrintBook& d = Open(2);
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    f.user.CancelFileDialog();
    d.cmdPrint_Click();
    f.user.AnswerFiles({out.file("named.pdf")});
    d.cmdPrint_Click();
    EXPECT_EQ(PdfPages(out.file("named.pdf")), 2);
    EXPECT_EQ(f.user.Asked(QuestionKind::SaveFile).size(), 2u);
}

// Printing to a file chosen in the system's print dialog: the name given
// there is the file printed, and no second dialog asks for one.
TEST_F(PdfPrint, PrintToFileInThePrinterDialogAsksForTheNameOnce)
{
    rt::RuntimePrinter pdf = rt::Printer();
    pdf.OutputFile.clear();
    rt::SetPrinter(pdf);
    frmPrintBook& d = Open(3);
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    f.user.AnswerPrint([&](rt::PrintSettings& s) {
        // What Qt's dialog reports for its "Print to File (PDF)" entry.
        s.printerName.clear();
        s.printToFile = true;
        s.outputFile = out.file("chosen.pdf");
        return true;
    });
    d.cmdChoosePrinter_Click();
    EXPECT_EQ(d.lblCurrentPrinter->text().toStdString(), rt::kPdfPrinterName);
    d.cmdPrint_Click();
    EXPECT_TRUE(f.user.Asked(QuestionKind::SaveFile).empty());
    EXPECT_EQ(PdfPages(out.file("chosen.pdf")), 3);
    EXPECT_NE(Trimmed(PdfText(out.file("chosen.pdf"), 2)).find("Section2"), std::string::npos);
}
