// Folder conversion throughput of the folder converter: a folder of generated
// HTML, RTF and PalmDOC books (about 1 MB each) converted by the converter
// window's own run, as MB/s of source bytes for the best of several runs;
// beside it, in the same run and on the very same files, html2text, unrtf
// and txt2pdbdoc -d where they are installed.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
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
#include <vector>

#include "bench/GeneratedBooks.h"
#include "converter/frmMain.h"
#include "platform/AppPaths.h"
#include "platform/Interaction.h"
#include "platform/LibraryForm.h"

namespace {

namespace fs = std::filesystem;

// Each generated book grows until it reaches at least this many bytes. HtmlBook and PalmBook check
// the size only between paragraphs or sentences, so each book ends a little over 1 MB.
constexpr size_t kBookBytes = 1024u * 1024u;
// Three books of each of the three kinds make the nine books that the whole-tree label names and
// that the final count of text files expects (3 * kBooksPerKind).
constexpr int kBooksPerKind = 3;

// Nobody sits at a benchmark: every question gets its first answer.
class NobodyAsks : public rt::IInteraction {
public:
    // Message boxes get OK. Every other answer below is empty, false or Rejected, so a run that
    // asks for a file, folder, colour, font, printer or dialog goes on as if cancelled and never
    // waits for input.
    int MsgBox(const std::string&, int, const std::string&) override { return rt::vbOK; }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    rt::FileDialogResult OpenFile(const rt::FileDialogRequest&) override { return {}; }
    rt::FileDialogResult SaveFile(const rt::FileDialogRequest&) override { return {}; }
    std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
    rt::ColorResult ChooseColor(rt::ColorRequest&) override { return {}; }
    rt::FontResult ChooseFont(const rt::FontRequest&) override { return {}; }
    bool PrintDialog(rt::PrintSettings&) override { return false; }
    bool PageSetupDialog(rt::PageSetupSettings&) override { return false; }
    int ShowModal(QDialog&) override { return QDialog::Rejected; }
    bool OpenUrl(const std::string&, std::function<void()>) override { return false; }
    bool OpenLocal(const std::string&, std::function<void()>) override { return false; }
};

// Every fifth sentence on average is wrapped in <i> and followed by an &amp; entity, so the
// converter has tags and entities to decode. All books share one rng, so the order of calls in
// main fixes which text each file gets.
std::string HtmlBook(std::mt19937& rng)
{
    std::string html = "<html><head><title>Generated</title></head><body>\n";
    while (html.size() < kBookBytes) {
        html += "<p>";
        for (int s = 0; s < 5; ++s)
            html += (rng() % 5 == 0 ? "<i>" + bench::Sentence(rng) + "</i> &amp; " : bench::Sentence(rng) + " ");
        html += "</p>\n";
    }
    return html + "</body></html>\n";
}

// A PalmDOC database with stored (uncompressed) 4096-byte text records.
std::string PalmBook(std::mt19937& rng)
{
    // About one sentence in six ends with a blank line as a paragraph break. Cutting the text into
    // 4096-byte slices leaves a shorter last record: 1,050,000 bytes gives 256 full records and
    // one of 1,424 bytes.
    std::string text;
    while (text.size() < kBookBytes)
        text += bench::Sentence(rng) + (rng() % 6 == 0 ? "\n\n" : " ");
    std::vector<std::string> records;
    for (size_t at = 0; at < text.size(); at += 4096)
        records.push_back(text.substr(at, 4096));
    return bench::PalmDatabase(records, text.size(), 1, 4096);
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns the wall-clock seconds of the fastest run. It starts at 1e300 so the first run always
// replaces it.
double Best(int runs, const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

void Report(const std::string& name, size_t bytes, double seconds)
{
    // MB here means 1,048,576 bytes: 3 MB converted in 0.5 s prints 6.0 MB/s.
    std::printf("%-40s %8.1f ms  %8.1f MB/s\n", name.c_str(), seconds * 1e3, bytes / 1048576.0 / seconds);
}

// One outside tool over files of one kind; each output goes to nothing.
void Peer(const char* tool, const QStringList& options, const std::vector<fs::path>& files, const fs::path& scratch)
{
    // An empty result means the tool is not on PATH, so it is reported as not installed instead of
    // timed.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        std::printf("%-40s not installed\n", tool);
        return;
    }
    size_t bytes = 0;
    for (const fs::path& f : files)
        bytes += fs::file_size(f);
    // Only txt2pdbdoc is given a second path, a scratch file that every decoded book overwrites.
    // The other tools write to standard output, which goes to the null device.
    const bool decodesToFile = QString(tool) == "txt2pdbdoc";
    Report(std::string(tool) + " " + options.join(' ').toStdString(), bytes, Best(3, [&] {
               for (const fs::path& f : files) {
                   QProcess process;
                   process.setStandardOutputFile(QProcess::nullDevice());
                   QStringList args = options;
                   args << QString::fromStdString(f.string());
                   if (decodesToFile)
                       args << QString::fromStdString((scratch / "peer.txt").string());
                   process.start(program, args);
                   // Waiting with no timeout puts each whole process, start-up included, into the
                   // timed figure.
                   process.waitForFinished(-1);
               }
           }));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const fs::path home = fs::temp_directory_path() / "quirelle-convert-bench";
    const fs::path books = home / "books";
    // Clearing the books tree first keeps text files from an earlier bench run out of the count of
    // files written.
    fs::remove_all(books);
    for (const char* kind : {"html", "rtf", "palm"})
        fs::create_directories(books / kind);
    qputenv("QUIRELLE_HOME", QByteArray::fromStdString(home.string()));
    QApplication app(argc, argv);
    rt::SetLibraryForm(LibraryForm::Older);
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");
    NobodyAsks nobody;
    // Installed before any converter run, so every question a run asks goes to nobody. It is
    // cleared again before nobody goes out of scope at the end of main.
    rt::SetInteraction(&nobody);

    // A fixed seed writes the same nine books on every bench run, so figures compare between runs.
    std::mt19937 rng(11);
    std::vector<fs::path> html, rtf, pdb;
    size_t total = 0;
    for (int i = 0; i < kBooksPerKind; ++i) {
        const std::string n = std::to_string(i + 1);
        html.push_back(books / "html" / ("book" + n + ".html"));
        rtf.push_back(books / "rtf" / ("book" + n + ".rtf"));
        pdb.push_back(books / "palm" / ("book" + n + ".pdb"));
        Write(html.back(), HtmlBook(rng));
        Write(rtf.back(), bench::RtfBook(rng, kBookBytes));
        Write(pdb.back(), PalmBook(rng));
        total += fs::file_size(html.back()) + fs::file_size(rtf.back()) + fs::file_size(pdb.back());
    }
    std::printf("folder %s: %d HTML, %d RTF and %d PalmDOC books, %zu bytes\n", books.string().c_str(), kBooksPerKind,
                kBooksPerKind, kBooksPerKind, total);

    recaster::frmMain window;
    window.Form_Load();
    window.chkDelete->setChecked(false);
    // One run per kind (one folder each), then one run over the whole tree.
    window.chkRecurse->setChecked(false);
    // Each kind's folder is the parent of its first file. The three timed runs each convert the
    // same folder again, and the later ones find the earlier runs' outputs already there.
    for (const auto* files : {&html, &rtf, &pdb}) {
        size_t bytes = 0;
        for (const fs::path& f : *files)
            bytes += fs::file_size(f);
        const fs::path folder = files->front().parent_path();
        window.txtPath->setText(QString::fromStdString(folder.string()));
        Report("Recaster run, " + folder.filename().string() + " (" + std::to_string(files->size()) + " books)", bytes,
               Best(3, [&] { window.cmdGo_Click(); }));
    }
    window.chkRecurse->setChecked(true);
    window.txtPath->setText(QString::fromStdString(books.string()));
    Report("Recaster run, whole tree (9 books)", total, Best(3, [&] { window.cmdGo_Click(); }));
    int written = 0;
    // The sources are .html, .rtf and .pdb, so any .txt file under the tree was written by the
    // converter. Names holding _FAILED are left out, and the bool adds 0 or 1.
    for (const auto& entry : fs::recursive_directory_iterator(books))
        written += entry.path().extension() == ".txt" && entry.path().filename().string().find("_FAILED") ==
                                                              std::string::npos;
    std::printf("text files written: %d of %d\n", written, 3 * kBooksPerKind);

    Peer("html2text", {"-nobs"}, html, home);
    Peer("unrtf", {"--text"}, rtf, home);
    Peer("txt2pdbdoc", {"-d"}, pdb, home);
    rt::SetInteraction(nullptr);
    // The exit status is 1 unless exactly nine text files were written, one for each book.
    return written == 3 * kBooksPerKind ? 0 : 1;
}
