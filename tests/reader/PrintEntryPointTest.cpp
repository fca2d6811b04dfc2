// The reader's Print command: the print dialog opens on the open book, a
// print to a PDF file from it holds the book's first page, and its font button
// opens the reader's font picker on the book's paper and ink.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include "core/PictureBox.h"
#include "core/cSharedLang.h"
#include "files/RuntimePrinter.h"
#include "platform/Surface.h"
#include "printing/frmPrintBook.h"
#include "reader/frmFontSel.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ReaderStart.h"

namespace {

std::string PdfText(const std::string& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-f", "1", "-l", "1", QString::fromStdString(pdf), "-"});
    p.waitForFinished(20000);
    return p.readAllStandardOutput().toStdString();
}

// A first start of the reader in English, with a scripted user who
// acknowledges messages and the PDF printer chosen; the printer chosen before
// is chosen again at the end.
struct ReaderOnPdfPrinter {
    TempDir xdg;
    ScriptedInteraction user;
    const rt::RuntimePrinter before = rt::Printer();

    ReaderOnPdfPrinter()
    {
        user.AcknowledgeMessages(true);
        PrepareFirstStart(xdg, [] {});
        cSharedLang::Instance().LangID = "English";
        rt::RuntimePrinter pdf;
        pdf.DeviceName = rt::kPdfPrinterName;
        rt::SetPrinter(pdf);
    }
    ~ReaderOnPdfPrinter() { rt::SetPrinter(before); }
};

} // namespace

TEST(PrintEntryPoint, ThePrintDialogOpensOnTheBookAndPrintsItsFirstPageToPdf)
{
    TempDir books, out;
    ReaderOnPdfPrinter start;
    ScriptedInteraction& user = start.user;
    {
        frmMain window;
        ASSERT_TRUE(window.Form_Load());
        EXPECT_FALSE(window.mnuPrint->isEnabled());
        window.SetCurrentFile(ParagraphBook(books, "Voyage.txt", 40, "sails past the northern capes"));
        window.LoadFile(window.CurrentFile());
        ASSERT_TRUE(window.mnuPrint->isEnabled());

        // No print dialog while the reader is busy with a load, a turn or a pagination.
        ReaderTestAccess::Book(window).SetBusy(true);
        window.mnuPrint_Click();
        ReaderTestAccess::Book(window).SetBusy(false);
        EXPECT_TRUE(user.Asked(QuestionKind::Modal).empty());

        std::string shot;
        user.AnswerModal([&](QDialog& shown) {
            auto* dialog = dynamic_cast<frmPrintBook*>(&shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Book: Voyage.txt  Settings file: PageSet.ini");
            const QString folder = QString(QUIRELLE_BIN_DIR) + "/../artefacts";
            QDir().mkpath(folder);
            shot = (folder + "/print_dialog.png").toStdString();
            ASSERT_TRUE(dialog->grab().save(QString::fromStdString(shot)));
            dialog->optFullPage->setChecked(true);
            dialog->optOneSide->setChecked(true);
            dialog->optPageRange->setChecked(true);
            dialog->txtFirstPage->setText("1");
            dialog->txtLastPage->setText("1");
            dialog->cmdPrint_Click();
            dialog->cmdExit_Click();
        });
        user.AnswerFiles({out.file("voyage.pdf")});
        window.mnuPrint_Click();
        EXPECT_TRUE(QFile::exists(QString::fromStdString(shot)));
        const std::string text = PdfText(out.file("voyage.pdf"));
        EXPECT_NE(text.find("Paragraph 0 sails past"), std::string::npos) << text;
        EXPECT_EQ(text.find("Paragraph 39"), std::string::npos);
        window.Quit();
    }
    EndReaderTest();
}

// Both ways to the font picker, the print dialog's font button and the
// reader's own font change, show its preview on the paper and in the ink the
// open book has at that moment: the stored ones at first, then a new paper.
TEST(PrintEntryPoint, TheFontPickerPreviewsInTheBooksPaperAndInkOnEveryRoad)
{
    TempDir books;
    ReaderOnPdfPrinter start;
    ScriptedInteraction& user = start.user;
    // Yellow paper and red ink (0x00BBGGRR), as the settings dialog stores them.
    WriteBytes(rt::DataFolder() + "/Quirelle.ini", "PAPERCOLOUR,65535\r\nINKCOLOUR,255\r\n");
    {
        frmMain window;
        ASSERT_TRUE(window.Form_Load());
        window.SetCurrentFile(ParagraphBook(books, "Voyage.txt", 40));
        window.LoadFile(window.CurrentFile());
        ASSERT_TRUE(window.BookLoaded());
        OpenBook& book = ReaderTestAccess::Book(window);
        ASSERT_EQ(book.PaperColour(), 0x00FFFFu);
        ASSERT_EQ(book.InkColour(), 0x0000FFu);

        struct Seen {
            QRgb paper = 0;
            uint32_t ink = 0;
            bool shown = false;
        };
        // Answers the picker: notes its preview's paper and ink, then cancels.
        auto readPicker = [&user](Seen& seen) {
            user.AnswerModal([&seen](QDialog& shown) {
                auto* picker = dynamic_cast<frmFontSel*>(&shown);
                ASSERT_NE(picker, nullptr);
                seen.shown = true;
                seen.paper = picker->PicPreview->picture().pixel(0, 0);
                seen.ink = picker->PicPreview->surface().ForeColor();
                picker->cmdCancel->click();
            });
        };
        const std::function<void(Seen&)> fromPrintDialog = [&](Seen& seen) {
            user.AnswerModal([](QDialog& shown) {
                auto* dialog = dynamic_cast<frmPrintBook*>(&shown);
                ASSERT_NE(dialog, nullptr);
                dialog->cmdFont->click();
                dialog->cmdExit_Click();
            });
            readPicker(seen);
            window.mnuPrint_Click();
        };
        const std::function<void(Seen&)> fromFontChange = [&](Seen& seen) {
            readPicker(seen);
            window.view->ChooseNewFont();
        };
        struct Road {
            const char* name;
            const std::function<void(Seen&)>& open;
            PagePaper paper; // set on the book before this way opens the picker
        };
        const PagePaper stored = book.Paper();
        PagePaper green = stored;
        green.PaperColour = 0x00C000;
        green.InkColour = 0x800000;
        const Road roads[] = {{"print dialog, stored paper", fromPrintDialog, stored},
                              {"font change, stored paper", fromFontChange, stored},
                              {"print dialog after a new paper", fromPrintDialog, green},
                              {"font change after a new paper", fromFontChange, green}};
        for (const Road& road : roads) {
            book.SetPaper(road.paper);
            Seen seen;
            road.open(seen);
            EXPECT_EQ(user.PendingAnswers(), 0u) << road.name;
            ASSERT_TRUE(seen.shown) << road.name;
            // Colours as 0x00BBGGRR.
            const uint32_t paper = qRed(seen.paper) | qGreen(seen.paper) << 8 | qBlue(seen.paper) << 16;
            EXPECT_EQ(paper, road.paper.PaperColour) << road.name;
            EXPECT_EQ(seen.ink, road.paper.InkColour) << road.name;
        }
        window.Quit();
    }
    EndReaderTest();
}
