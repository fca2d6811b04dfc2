// Book conversion throughput beside the peer tools, on the very same files:
// a generated 3 MB HTML book to book text and to plain text (html2text -nobs),
// a 3 MB RTF book to plain text (unrtf --text), the 3 MB plain text packed by
// txt2pdbdoc (compressed records) and unpacked again (txt2pdbdoc -d), and one
// member of a zip extracted into a folder (bsdtar -x, unzip), from a zip the
// archive library wrote and from one Info-ZIP's zip wrote when it is installed. Each line gives
// our best of several runs, each in a fresh process of its own as a user's
// first open meets it (the bench runs itself with --once; the conversion alone
// is timed there), our best in this warm process beside it, and the peer's
// best (a peer is a whole process, as a user runs it), in wall time and in
// processor time, their MB/s of input
// by processor time (of the packed file for PalmDOC, of
// the unpacked member for zip) and how many times faster ours is. A peer that is not
// installed is named and skipped. The files stay in the folder named on the
// first line, so other tools can be timed on the very same bytes.
// Run as: taskset -c 0 build/bench/FormatsBench
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/GeneratedBooks.h"
#include "formats/cSharedHTML.h"
#include "formats/clsPDBConv.h"
#include "formats/mSHAREDUnzip2.h"
#include "platform/AppPaths.h"
#include "platform/RtfReader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t kBookBytes = 3u * 1024u * 1024u;
constexpr int kOurRuns = 7;
constexpr int kPeerRuns = 3;

std::string PlainBook()
{
    std::mt19937 rng(5);
    std::string text;
    while (text.size() < kBookBytes) {
        text += bench::Sentence(rng);
        text += rng() % 6 == 0 ? "\n\n" : " ";
    }
    return text;
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A zip written by the archive library (deflated members, their sizes behind
// the data): a short note, the book to extract and another book behind it.
bool WriteZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    bool ok = archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
    for (const auto& [name, bytes] : members) {
        if (!ok)
            break;
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             archive_write_data(a, bytes.data(), bytes.size()) == static_cast<la_ssize_t>(bytes.size());
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// The best wall time and the best processor time (user and system) of runs.
struct Timing {
    double wall = 1e300;
    double cpu = 1e300;
};

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

Timing Best(int runs, const std::function<void()>& run, const std::function<void()>& before)
{
    Timing best;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before(); // not timed
        QElapsedTimer timer;
        const double cpu = ThreadSeconds();
        timer.start();
        run();
        best.wall = std::min(best.wall, timer.nsecsElapsed() / 1e9);
        best.cpu = std::min(best.cpu, ThreadSeconds() - cpu);
    }
    return best;
}

// Starts argv[0] with argv; standard output goes to the descriptor out (or
// nowhere when it is -1), standard error nowhere; closeInChild is closed in
// the new process. The process's id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int out = -1, int closeInChild = -1)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (closeInChild >= 0)
        posix_spawn_file_actions_addclose(&actions, closeInChild);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// Runs a program with its output to nothing; true when it exits with 0. Adds
// the processor time the program took to cpu.
bool Run(const std::vector<std::string>& argv, double* cpu = nullptr)
{
    const pid_t pid = Spawn(argv);
    int status = 0;
    rusage usage{};
    const bool ok = pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    if (cpu)
        *cpu += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                usage.ru_stime.tv_usec / 1e6;
    return ok;
}

std::string Installed(const char* tool) { return QStandardPaths::findExecutable(tool).toStdString(); }

double MBps(size_t bytes, double seconds) { return bytes / 1048576.0 / seconds; }

// One conversion in a process of its own: the bench runs itself with --once
// and the conversion's arguments; the new process reads its input, times the
// conversion alone and prints its wall and processor time in seconds.
Timing Fresh(const std::vector<std::string>& once, const std::function<void()>& before)
{
    Timing best;
    for (int i = 0; i < kOurRuns; ++i) {
        if (before)
            before();
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return best;
        std::vector<std::string> argv{"/proc/self/exe", "--once"};
        argv.insert(argv.end(), once.begin(), once.end());
        const pid_t pid = Spawn(argv, pipeEnds[1], pipeEnds[0]);
        close(pipeEnds[1]);
        std::string said;
        char buffer[256];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        close(pipeEnds[0]);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            continue;
        double wall = 0;
        double cpu = 0;
        if (std::sscanf(said.c_str(), "%lf %lf", &wall, &cpu) == 2) {
            best.wall = std::min(best.wall, wall);
            best.cpu = std::min(best.cpu, cpu);
        }
    }
    return best;
}

// One line: ours in fresh processes (once: the arguments of --once) and in
// this warm one, and beside them the peer's command over the same file;
// before runs untimed ahead of each run of any. On a busy machine the
// processor times are the fairer figures: a new process waits longer for a
// core than a running one.
void Compare(const char* name, size_t bytes, const std::vector<std::string>& once, const std::function<void()>& ours,
             const char* tool, std::vector<std::string> peerArgs, const std::function<void()>& before = {})
{
    const Timing our = Fresh(once, before);
    const Timing warm = Best(kOurRuns, ours, before);
    std::printf("%-22s ours %7.1f ms (cpu %7.1f) %7.1f MB/s, warm %7.1f ms (cpu %7.1f)", name, our.wall * 1e3,
                our.cpu * 1e3, MBps(bytes, our.cpu), warm.wall * 1e3, warm.cpu * 1e3);
    const std::string program = Installed(tool);
    if (program.empty()) {
        std::printf(" | %s: not installed, skipped\n", tool);
        return;
    }
    peerArgs.insert(peerArgs.begin(), program);
    bool ran = true;
    Timing peer;
    for (int i = 0; i < kPeerRuns; ++i) {
        if (before)
            before();
        double cpu = 0;
        QElapsedTimer timer;
        timer.start();
        ran = Run(peerArgs, &cpu) && ran;
        peer.wall = std::min(peer.wall, timer.nsecsElapsed() / 1e9);
        peer.cpu = std::min(peer.cpu, cpu);
    }
    std::printf(" | %-10s %7.1f ms (cpu %7.1f) %7.1f MB/s | ours %5.2fx cpu, %5.2fx wall%s\n", tool, peer.wall * 1e3,
                peer.cpu * 1e3, MBps(bytes, peer.cpu), peer.cpu / our.cpu, peer.wall / our.wall,
                ran ? "" : " (peer failed)");
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process of one conversion (--once): what, then its files. Prints the
// conversion's wall and processor time in seconds; 1 when it is unknown.
int Once(const std::vector<std::string>& a)
{
    if (a.size() < 2)
        return 1;
    const std::string& what = a[0];
    std::function<void()> convert;
    std::string input;
    if (what == "html-book" || what == "html-plain" || what == "rtf")
        input = ReadFile(a[1]);
    if (what == "html-book")
        convert = [&] { cSharedHTML::Instance().HtmlToQUIRELLEText(input); };
    else if (what == "html-plain")
        convert = [&] { cSharedHTML::Instance().HtmlToPlainText(input); };
    else if (what == "rtf")
        convert = [&] { rtf::ToPlainText(input); };
    else if (what == "pdb")
        convert = [&] { clsPDBConv().ConvertFile(a[1], true); };
    else if (what == "zip" && a.size() == 4)
        convert = [&] { mSHAREDUnzip2::UnzipSpecificFile(a[1], a[2], a[3]); };
    else
        return 1;
    QElapsedTimer timer;
    const double cpu = ThreadSeconds();
    timer.start();
    convert();
    std::printf("%.9f %.9f\n", timer.nsecsElapsed() / 1e9, ThreadSeconds() - cpu);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Large buffers are held as the reader holds them from its start.
    QCoreApplication app(argc, argv);
    const fs::path folder = fs::temp_directory_path() / "quirelle-formats-bench";
    fs::create_directories(folder);
    qputenv("QUIRELLE_HOME", QByteArray::fromStdString(folder.string()));
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");
    if (argc > 1 && std::string(argv[1]) == "--once")
        return Once(std::vector<std::string>(argv + 2, argv + argc));

    const std::string html = bench::HtmlBook(kBookBytes, 3, "<title>Generated</title><style>p { margin: 0 }</style>");
    std::mt19937 rtfRng(9);
    const std::string rtf = bench::RtfBook(rtfRng, kBookBytes);
    const std::string text = PlainBook();
    Write(folder / "book.html", html);
    Write(folder / "book.rtf", rtf);
    Write(folder / "book.txt", text);
    Write(folder / "readme.txt", "Two generated books.\r\n");
    fs::remove(folder / "book.pdb");
    const std::string packer = Installed("txt2pdbdoc");
    const bool havePdb = !packer.empty() &&
                         Run({packer, "Book", (folder / "book.txt").string(), (folder / "book.pdb").string()}) &&
                         fs::exists(folder / "book.pdb");
    const bool haveZip = WriteZip(folder / "books.zip", {{"readme.txt", "Two generated books.\r\n"},
                                                         {"book.txt", text},
                                                         {"book.html", html}});
    std::printf("files in %s: book.html %zu bytes, book.rtf %zu bytes, book.txt %zu bytes, book.pdb %s, books.zip "
                "%s\n",
                folder.string().c_str(), html.size(), rtf.size(), text.size(),
                havePdb ? "packed by txt2pdbdoc" : "not made (txt2pdbdoc missing)",
                haveZip ? "holds book.txt" : "not made");

    cSharedHTML& service = cSharedHTML::Instance();
    const std::string htmlPath = (folder / "book.html").string();
    Compare("HTML to book text", html.size(), {"html-book", htmlPath}, [&] {
        std::string work = html;
        service.HtmlToQUIRELLEText(work);
    }, "html2text", {"-nobs", htmlPath});
    Compare("HTML to plain text", html.size(), {"html-plain", htmlPath}, [&] {
        std::string work = html;
        service.HtmlToPlainText(work);
    }, "html2text", {"-nobs", htmlPath});
    Compare("RTF to plain text", rtf.size(), {"rtf", (folder / "book.rtf").string()}, [&] { rtf::ToPlainText(rtf); },
            "unrtf",
            {"--text", (folder / "book.rtf").string()});

    bool exact = true;
    if (havePdb) {
        const std::string pdbPath = (folder / "book.pdb").string();
        // MB/s of the packed file; the unpacked text loses its trailing blanks.
        Compare("PalmDOC to text", fs::file_size(pdbPath), {"pdb", pdbPath}, [&] {
            clsPDBConv reader;
            exact = reader.ConvertFile(pdbPath, true) &&
                    reader.ConvertedString == text.substr(0, text.find_last_not_of(' ') + 1);
        }, "txt2pdbdoc", {"-d", pdbPath, (folder / "peer.txt").string()});
        std::printf("PalmDOC text %s\n", exact ? "decoded exactly" : "DIFFERS from the original");
    } else {
        std::printf("%-22s skipped: txt2pdbdoc is not installed to pack the book\n", "PalmDOC to text");
    }

    // The zip the archive library wrote (sizes behind the data), and the same
    // books zipped by Info-ZIP's zip (sizes in front) when it is installed,
    // also with a member of eight books (24 MB).
    struct Zip {
        std::string name;
        std::string path;
        std::string member;
        std::string bytes;
    };
    std::vector<Zip> zips;
    if (haveZip)
        zips.push_back({"zip 3 MB, libarchive", (folder / "books.zip").string(), "book.txt", text});
    const std::string zipper = Installed("zip");
    auto infoZip = [&](const char* name, const char* zipName, const char* member, const std::string& bytes) {
        const fs::path path = folder / zipName;
        fs::remove(path);
        Write(folder / member, bytes);
        if (!zipper.empty() &&
            Run({zipper, "-q", "-j", path.string(), (folder / "readme.txt").string(), (folder / member).string()}))
            zips.push_back({name, path.string(), member, bytes});
        else
            std::printf("%-22s skipped: zip is not installed\n", name);
    };
    infoZip("zip 3 MB, Info-ZIP", "books-infozip.zip", "book.txt", text);
    std::string eight;
    for (int i = 0; i < 8; ++i)
        eight += text;
    infoZip("zip 24 MB, Info-ZIP", "big-infozip.zip", "big.txt", eight);
    const fs::path ourFolder = folder / "unzipped-ours";
    const fs::path peerFolder = folder / "unzipped-peer";
    auto fresh = [&] {
        for (const fs::path& f : {ourFolder, peerFolder}) {
            fs::remove_all(f);
            fs::create_directories(f);
        }
    };
    for (const Zip& zip : zips) {
        auto ours = [&] { return mSHAREDUnzip2::UnzipSpecificFile(zip.path, ourFolder.string(), zip.member) == 0; };
        const std::vector<std::string> once{"zip", zip.path, ourFolder.string(), zip.member};
        Compare(zip.name.c_str(), zip.bytes.size(), once, ours, "bsdtar",
                {"-xf", zip.path, "-C", peerFolder.string(), zip.member}, fresh);
        Compare(zip.name.c_str(), zip.bytes.size(), once, ours, "unzip",
                {"-qq", "-o", zip.path, zip.member, "-d", peerFolder.string()}, fresh);
        fresh();
        bool extracted = ours();
        std::ifstream in(ourFolder / zip.member, std::ios::binary);
        const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        extracted = extracted && back == zip.bytes;
        std::printf("zip member %s\n", extracted ? "extracted exactly" : "DIFFERS from the original");
        exact = exact && extracted;
    }
    return exact ? 0 : 1;
}
