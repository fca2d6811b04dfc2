// Compile throughput of the book compiler: a generated 3 MB HTML book
// compiled into a BRN book through the compiler window's own compile (input
// read, HTML to book text, the book writer, the file renamed into place).
// Prints MB/s of the HTML input for the best of several runs, and, for scale,
// html2text on the very same file when it is installed.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "compiler/frmMain.h"
#include "bench/GeneratedBooks.h"
#include "platform/AppPaths.h"

namespace {

constexpr size_t kBookBytes = 3u * 1024u * 1024u;

double Best(const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

void Report(const char* name, size_t bytes, double seconds)
{
    std::printf("%-34s %8.1f ms  %8.1f MB/s\n", name, seconds * 1e3, bytes / 1048576.0 / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quirelle-compile-bench";
    std::filesystem::create_directories(folder);
    qputenv("QUIRELLE_HOME", QByteArray::fromStdString(folder.string()));
    QApplication app(argc, argv);
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");

    const std::string html = bench::HtmlBook(kBookBytes, 7);
    const std::filesystem::path input = folder / "book.html";
    std::ofstream(input, std::ios::binary).write(html.data(), static_cast<std::streamsize>(html.size()));
    std::printf("input %s: %zu bytes\n", input.string().c_str(), html.size());

    pressling::frmMain window;
    window.txtTitle->setText("Generated");
    window.txtAuthor->setText("Bench");
    window.txtBookFile->setText(QString::fromStdString(input.string()));
    window.txtOutputFile->setText(QString::fromStdString((folder / "book.brn").string()));
    bool ok = true;
    Report("Pressling compile (HTML to BRN)", html.size(), Best([&] {
               try {
                   window.CompileBook();
               } catch (...) {
                   ok = false;
               }
           }));
    std::printf("book.brn: %lld bytes%s\n", static_cast<long long>(std::filesystem::file_size(folder / "book.brn")),
                ok ? "" : " (a compile FAILED)");

    const QString peer = QStandardPaths::findExecutable("html2text");
    if (peer.isEmpty()) {
        std::printf("html2text is not installed: no peer figure\n");
        return ok ? 0 : 1;
    }
    Report("html2text (HTML to plain text)", html.size(), Best([&] {
               QProcess process;
               process.setStandardOutputFile(QProcess::nullDevice());
               process.start(peer, {"-nobs", QString::fromStdString(input.string())});
               process.waitForFinished(-1);
           }));
    return ok ? 0 : 1;
}
