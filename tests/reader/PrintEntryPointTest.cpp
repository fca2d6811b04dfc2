// The reader's Print command: the print dialog opens on the open book, and a
// print to a PDF file from it holds the book's first page.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QRadioButton>

#include "core/cSharedLang.h"
#include "files/RuntimePrinter.h"
#include "printing/frmPrintBook.h"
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

} // namespace

TEST(PrintEntryPoint, ThePrintDialogOpensOnTheBookAndPrintsItsFirstPageToPdf)
{
    TempDir xdg, books, out;
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    PrepareFirstStart(xdg, [] {});
    cSharedLang::Instance().LangID = "English";
    const rt::RuntimePrinter before = rt::Printer();
    rt::RuntimePrinter pdf;
    pdf.DeviceName = rt::kPdfPrinterName;
    rt::SetPrinter(pdf);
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
    rt::SetPrinter(before);
    EndReaderTest();
}
