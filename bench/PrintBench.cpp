// Printing a large book: the print dialog's repagination of a 3 MB book for
// the printer (width tables measured on the printer, then the engine), and a
// print job writing 200 pages one a side into a PDF file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <random>
#include <string>

#include "bench/GeneratedBooks.h"
#include "files/RuntimePrinter.h"
#include "printing/frmPrintBook.h"

namespace {

// One temporary folder for the whole run, made on the first call and kept until exit; it holds
// both PDF files and, through main, the reader's data folder.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Makes the PDF printer the current printer, writing into file; each benchmark calls it before
// building its dialog.
void UsePdf(const std::string& file)
{
    rt::RuntimePrinter pdf;
    pdf.DeviceName = rt::kPdfPrinterName;
    pdf.OutputFile = file;
    rt::SetPrinter(pdf);
}

void BM_RepaginateForPrinter(benchmark::State& state)
{
    const std::string book = bench::Prose(3 << 20);
    UsePdf(Folder().filePath("reindex.pdf").toStdString());
    frmPrintBook dialog;
    dialog.ShowPrintForm(book, "/books/Bench.txt");
    // Every iteration repaginates the same book, so bytes processed are iterations times its size:
    // 3 × 3,145,728 = 9,437,184.
    for (auto _ : state) {
        dialog.cmdReindex_Click();
        benchmark::DoNotOptimize(dialog.Pages().Numberpages);
    }
    state.counters["pages"] = dialog.Pages().Numberpages;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(book.size()));
}

void BM_Print200PagesToPdf(benchmark::State& state)
{
    const std::string book = bench::Prose(1 << 20);
    const std::string file = Folder().filePath("print.pdf").toStdString();
    UsePdf(file);
    frmPrintBook dialog;
    dialog.ShowPrintForm(book, "/books/Bench.txt");
    // The options are chosen once; each iteration writes the range 1 to 200 again before printing.
    dialog.optFullPage->setChecked(true);
    dialog.optOneSide->setChecked(true);
    dialog.optPageRange->setChecked(true);
    for (auto _ : state) {
        dialog.txtFirstPage->setText("1");
        dialog.txtLastPage->setText("200");
        dialog.cmdPrint_Click();
    }
    // The requested range, not a count read back from the job.
    state.counters["pages"] = 200;
}

} // namespace

BENCHMARK(BM_RepaginateForPrinter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Print200PagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUIRELLE_HOME", Folder().path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
