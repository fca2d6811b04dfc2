// Printing through a real CUPS queue as a user's printer would: the queue
// "QuirellePDF" of the cups-pdf back-end, which the test script sets up, turns
// the job into a PDF file in the user's PDF folder. Without the queue the
// test is skipped.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QThread>

#include "PrintFixture.h"

namespace {

const char* kQueue = "QuirellePDF";

std::string Command(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput().toStdString();
}

// The folders cups-pdf writes into: the user's PDF folder, or its folder for
// jobs without a known user.
QStringList OutputFolders()
{
    return {QDir::homePath() + "/PDF", "/var/spool/cups-pdf/ANONYMOUS"};
}

QString NewestPdfAfter(const QDateTime& start)
{
    QString best;
    QDateTime bestTime = start;
    for (const QString& folder : OutputFolders())
        for (const QFileInfo& f : QDir(folder).entryInfoList({"*.pdf"}, QDir::Files))
            if (f.lastModified() >= bestTime) {
                best = f.filePath();
                bestTime = f.lastModified();
            }
    return best;
}

// The glyphs on one page of a PDF file.
int Glyphs(const QString& pdf, int page)
{
    const QString text = QString::fromStdString(
        Command("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"}));
    int glyphs = 0;
    for (const QChar c : text)
        glyphs += c.isSpace() ? 0 : 1;
    return glyphs;
}

// Prints two sections one a side on the current printer.
void PrintTwoSections()
{
    PrintFixture f;
    frmPrintBook& d = f.Open(SectionBook(2), "/books/Tale.txt", true);
    EXPECT_EQ(d.lblCurrentPrinter->text().toStdString(), rt::Printer().DeviceName);
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    d.cmdPrint_Click();
    f.Close();
}

} // namespace

TEST(Cups, ABookPrintedOnTheCupsPdfQueueComesBackAsItsPages)
{
    if (!QPrinterInfo::availablePrinterNames().contains(kQueue))
        GTEST_SKIP() << "no CUPS queue " << kQueue;
    const rt::RuntimePrinter before = rt::Printer();
    rt::RuntimePrinter queue;
    queue.DeviceName = kQueue;
    rt::SetPrinter(queue);
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    PrintTwoSections();
    // The same job written straight into a PDF file, to compare with.
    TempDir folder;
    rt::RuntimePrinter file;
    file.DeviceName = rt::kPdfPrinterName;
    file.OutputFile = folder.file("direct.pdf");
    rt::SetPrinter(file);
    PrintTwoSections();
    rt::SetPrinter(before);
    // cups-pdf writes the file once the job has passed through the queue.
    QString pdf;
    QElapsedTimer waited;
    waited.start();
    while (pdf.isEmpty() && waited.elapsed() < 30000) {
        QThread::msleep(200);
        pdf = NewestPdfAfter(start);
        if (!pdf.isEmpty() && Command("pdfinfo", {pdf}).find("Pages:") == std::string::npos)
            pdf.clear();
    }
    ASSERT_FALSE(pdf.isEmpty()) << "cups-pdf wrote no file";
    const std::string info = Command("pdfinfo", {pdf});
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 2) << info;
    // The queue's PostScript step keeps the glyphs but not their letters, and
    // its small footer digit comes back as a glyph pdftotext does not report:
    // each page holds the glyphs of its section's text.
    const QString direct = QString::fromStdString(folder.file("direct.pdf"));
    EXPECT_NE(Command("pdftotext", {direct, "-"}).find("Section2"), std::string::npos);
    const int section = static_cast<int>(std::string("Section1openswithafewwordsonitspage.").size());
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(Glyphs(direct, page), section + 1) << page;
        EXPECT_GE(Glyphs(pdf, page), section) << page;
        EXPECT_LE(Glyphs(pdf, page), section + 1) << page;
    }
    QFile::remove(pdf);
}
