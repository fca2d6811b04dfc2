// The reader starts, opens its book and ends cleanly when nothing can be
// written beside its data: a full disk, a read-only folder. Reading a book
// needs no disk space. Also: what an interrupted save or move left is cleared
// away.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "core/cSHAREDSettings.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "platform/AppPaths.h"
#include "platform/HeldFiles.h"
#include "platform/Variant.h"
#include "reader/CommandLine.h"
#include "reader/StaleSaves.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmMain.h"
#include "reader/frmPickFile.h"
#include "support/PrivateDisplay.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"
#include "ReaderStart.h"

namespace fs = std::filesystem;

namespace {

std::string Data(const std::string& name) { return rt::DataFolder() + "/" + name; }

void MakeOld(const std::string& path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

// True once the process has installed its SIGTERM handler: the reader does
// that when its start-up is over and the window shows.
bool HandlesTerm(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Waits (at most a minute) while the reader runs until it handles SIGTERM,
// which it does once its start-up is through.
bool AwaitTermHandler(const QProcess& reader)
{
    for (int i = 0; i < 1200 && reader.state() == QProcess::Running; ++i) {
        if (HandlesTerm(reader.processId()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The environment of a reader program on the data folder data, headless.
QProcessEnvironment ReaderEnvironment(const std::string& data, const TempDir& xdg)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIRELLE_HOME", QString::fromStdString(data));
    env.insert("XDG_DATA_HOME", QString::fromStdString(xdg.path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Runs the reader program on the data folder data with the arguments given
// until its start-up is through, then ends it as the system does (SIGTERM).
void RunReader(const std::string& data, const TempDir& xdg, const QStringList& arguments)
{
    QProcess reader;
    reader.setProcessEnvironment(ReaderEnvironment(data, xdg));
    reader.start(QString::fromStdString(std::string(QUIRELLE_BIN_DIR) + "/Quirelle"), arguments);
    ASSERT_TRUE(reader.waitForStarted(10000));
    ASSERT_TRUE(AwaitTermHandler(reader)) << reader.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(reader.processId()), SIGTERM);
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0);
}

class StartupDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareFirstStart(xdg, [this] { ++ended; });
        user.AcknowledgeMessages(true);
    }
    void TearDown() override { EndReaderTest(); }

    TempDir xdg;
    TempDir books;
    ScriptedInteraction user;
    int ended = 0;
};

} // namespace

// The reader program itself on a data folder that is a small file system,
// filled up or mounted read-only (in a mount namespace of its own): the
// start-up runs through, the window shows, and a close ends with exit code 0.
TEST_F(StartupDisk, ProgramOnAFullOrReadOnlyDataFolderStartsAndEndsCleanly)
{
    const std::string book = ParagraphBook(books, "Book.txt", 40);
    for (const char* mode : {"full", "read-only"}) {
        SCOPED_TRACE(mode);
        TempDir data;
        const std::string prepare = std::string(mode) == "full"
                                        ? "cat /dev/zero > \"$1/filler\" 2>/dev/null; "
                                        : "mount -o remount,ro \"$1\" || exit 77; ";
        const QString script = QString::fromStdString(
            "mount -t tmpfs -o size=256k quirelle-test \"$1\" || exit 77; " + prepare + "exec \"$2\" \"$3\"");
        QProcess reader;
        reader.setProcessEnvironment(ReaderEnvironment(data.path(), xdg));
        reader.start("unshare", {"-rm", "sh", "-c", script, "sh", QString::fromStdString(data.path()),
                                 QString::fromStdString(std::string(QUIRELLE_BIN_DIR) + "/Quirelle"),
                                 QString::fromStdString(book)});
        if (!reader.waitForStarted(10000))
            GTEST_SKIP() << "unshare is not available here";
        const bool started = AwaitTermHandler(reader);
        if (!started && reader.state() != QProcess::Running && reader.exitCode() == 77)
            GTEST_SKIP() << "no mount namespace for a small file system here";
        ASSERT_TRUE(started) << "exit code " << reader.exitCode() << "\n"
                             << reader.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(reader.processId()), SIGTERM);
        ASSERT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    }
}

// The reader's data kept where a user's read-only log.txt holds the user's
// notes (an e-book program in the user's folder keeps its data beside
// itself): each start leaves that file byte for byte, with its mode and time,
// and logs to log.quirelle.txt beside it, started afresh at each start; where
// log.txt is the reader's own log of an earlier start, it is started afresh.
TEST_F(StartupDisk, EachStartLeavesAUsersLogFileAsItIsAndStartsOnlyItsOwnLogAfresh)
{
    const std::string book = ParagraphBook(books, "Book.txt", 40);
    TempDir users, own;
    const std::string notes = users.file("log.txt");
    WriteBytes(notes, "my own notes\r\n");
    ::chmod(notes.c_str(), 0444);
    const struct utimbuf old {1000000000, 1000000000};
    ::utime(notes.c_str(), &old);
    struct stat before {};
    ASSERT_EQ(::stat(notes.c_str(), &before), 0);
    auto starts = [](const std::string& log) {
        size_t n = 0;
        for (size_t p = log.find("Log file created "); p != std::string::npos; p = log.find("Log file created ", p + 1))
            ++n;
        return n;
    };
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        RunReader(users.path(), xdg, {QString::fromStdString(book)});
        RunReader(own.path(), xdg, {QString::fromStdString(book)});
        struct stat after {};
        ASSERT_EQ(::stat(notes.c_str(), &after), 0);
        EXPECT_EQ(ReadBytes(notes), "my own notes\r\n");
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_mtime, before.st_mtime);
        for (const std::string& log : {users.file("log.quirelle.txt"), own.file("log.txt")}) {
            const std::string text = ReadBytes(log);
            EXPECT_EQ(starts(text), 1u) << log << "\n" << text;
            EXPECT_NE(text.find(", Startup\r\n"), std::string::npos) << log << "\n" << text;
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(own.file("log.quirelle.txt"))));
    }
}

// The same in this process, where the page can be looked at: every file the
// reader writes beside its data is a folder in the way, so each write fails
// as on a read-only folder. The book opens and shows; the quit saves nothing
// and still ends the program.
TEST_F(StartupDisk, BookOpensWhenNothingCanBeWrittenBesideTheData)
{
    static const char* const kInTheWay[] = {"log.txt", "Quirelle.ini", "Quirelle.ini.saving", "recent.txt",
                                            "BookMarks.ini", "BookMarks.ini.saving", "Temp"};
    struct Clear {
        ~Clear()
        {
            for (const char* name : kInTheWay)
                QDir(QString::fromStdString(Data(name))).removeRecursively();
        }
    } clear;
    for (const char* name : kInTheWay) {
        QFile::remove(QString::fromStdString(Data(name)));  // left by an earlier test of this program
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Data(name))));
    }
    const std::string book = ParagraphBook(books, "Fenced In.txt", 60);
    reader::SetProgramCommandLine("\"" + book + "\"");
    frmMain window;
    window.resize(700, 500);
    ASSERT_TRUE(window.Form_Load());
    EXPECT_EQ(window.CurrentFile(), book);
    EXPECT_TRUE(window.BookLoaded());
    EXPECT_GT(ReaderTestAccess::Book(window).Numberpages(), 2);
    window.Quit();
    EXPECT_EQ(ended, 1);
}

// What a save that was cut short leaves goes at the next start, in the data
// folder and its folders of kept reading pages and layouts, and so does a
// folder of ours in its temporary folder with the book an ended reader put
// there, which no History names; the user's own files stay, whatever their
// names (the data folder may be the user's home, its Temp the user's own
// folder: "x.quirelle-backup", the forms earlier builds left, a file of a
// member's name, a folder of ours the user put a file into), and so does a
// save still being made.
TEST_F(StartupDisk, StaleSaveFilesGoAtTheNextStart)
{
    const std::string temp = rt::DataFolder() + "/Temp";
    QDir().mkpath(QString::fromStdString(temp));
    const std::string pages = Data("ReadingPages");
    const std::string layouts = Data("Layouts");
    for (const std::string& folder : {pages, layouts})
        QDir().mkpath(QString::fromStdString(folder));
    const std::string endedReaders = temp + "/.quirelle-tmp-F0ld3r";
    const std::string downloads = Data("Downloads");
    QDir().mkpath(QString::fromStdString(downloads));
    const std::vector<std::string> stale = {downloads + "/.book.txt.quirelle-tmp-Ab3xZ9",Data(".recent.txt.quirelle-tmp-Ab3xZ9"),
                                            Data(".Quirelle.ini.quirelle-tmp-Ab3xZ9"),
                                            Data(".quirelle-tmp-q1W2e3"),
                                            temp + "/.quirelle-tmp-q1W2e3",
                                            endedReaders + "/Member.txt",
                                            endedReaders + "/.quirelle-tmp-Ab3xZ9",
                                            pages + "/.5f0c2a9e.page.quirelle-tmp-Ab3xZ9",
                                            layouts + "/.9f3a77c0.layout.quirelle-tmp-Ab3xZ9"};
    // recent.txt.v1-bak: a copy the user made of the list, six characters after the dot.
    const std::string usersFolder = temp + "/.quirelle-tmp-Us3rs1";
    // A folder of an earlier build does not say whose it is: any data
    // folder's History may open it.
    const std::string earlierBuilds = temp + "/.quirelle-tmp-0ldB1d";
    const std::vector<std::string> kept = {downloads + "/book.txt",
                                           downloads + "/book.txt.quirelle-backup",
                                           earlierBuilds + "/Member.txt",Data("recent.txt.bak"),
                                           Data("recent.txt.Ab3x"),
                                           Data("recent.txt.v1-bak"),
                                           Data("recent.txt.backup"),
                                           Data("recent.txt.Ab3xZ9"),
                                           Data("notes.saving"),
                                           Data(".ini.saving"),
                                           Data("Quirelle.ini.saving"),
                                           Data("BookMarks.ini.saving"),
                                           Data("Quirelle.ini.quirelle-backup"),
                                           Data("x.quirelle-backup"),
                                           Data("recent.txt.quirelle-Ab3xZ9"),
                                           Data(".quirelle-q1W2e3"),
                                           temp + "/draft.quirelle-copy01",
                                           temp + "/.quirelle-new-q1W2e3",
                                           temp + "/.quirelle-probe-1",
                                           temp + "/mine.txt",
                                           temp + "/page.html",
                                           temp + "/mine.doc",
                                           temp + "/temp_12345.html",
                                           temp + "/Member.txt",
                                           usersFolder + "/Member.txt",
                                           usersFolder + "/notes.txt",
                                           pages + "/notes.txt",
                                           pages + "/5f0c2a9e.page.Ab3xZ9",
                                           layouts + "/9f3a77c0.layout.backup"};
    QDir().mkpath(QString::fromStdString(endedReaders));
    QDir().mkpath(QString::fromStdString(usersFolder));
    QDir().mkpath(QString::fromStdString(earlierBuilds));
    // The ended reader's folder says it is this data folder's.
    WriteBytes(endedReaders + "/.quirelle-folder",
               "Quirelle folder record\ndata=" + rt::DataFolder() + "\narchive=/books/a.zip\nmember=Member.txt\n");
    for (const std::string& path : stale) {
        WriteBytes(path, "half a save");
        MakeOld(path);
    }
    for (const std::string& path : kept) {
        WriteBytes(path, "not ours");
        MakeOld(path);
    }
    const std::string fresh = Data(".recent.txt.quirelle-tmp-Fresh1");
    WriteBytes(fresh, "another reader is saving right now");
    // A save being made holds its file, as its writer does (a lock of
    // another open file description).
    const int saving = ::open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(saving, 0);
    ASSERT_EQ(::flock(saving, LOCK_EX | LOCK_NB), 0);

    frmMain window;
    ASSERT_TRUE(window.Form_Load());
    for (const std::string& path : stale)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_FALSE(fs::exists(endedReaders));
    for (const std::string& path : kept)
        EXPECT_EQ(ReadBytes(path), "not ours") << path;
    EXPECT_TRUE(fs::exists(fresh));
    ::close(saving);
    for (const std::string& path : kept)
        fs::remove(path);
    fs::remove(usersFolder);
    fs::remove(earlierBuilds);
    fs::remove(fresh);
}

namespace {

// The member of a book opened from an archive that the recent list of the
// data folder names last, by its file name.
std::string MemberInHistory(const std::string& data, const std::string& name)
{
    clsRecentFiles history(data);
    history.LoadRecentFilelist();
    std::string member;
    for (const std::string& entry : history.RecentFiles())
        if (entry.ends_with("/" + name)) member = entry;
    return member;
}

} // namespace

// A book opened from an archive stays in History across starts of the
// program: the member the recent list names, under its own name in a folder
// of ours in the temporary folder, is still there at the next start, after
// its tidy and after the next archive's extraction.
TEST_F(StartupDisk, ABookFromAnArchiveStaysInHistoryAcrossARestart)
{
    TempDir data;
    MakeZip(books.file("first.zip"), {{"First.txt", "The first book, from an archive."}});
    MakeZip(books.file("second.zip"), {{"Second.txt", "The second book, from another."}});
    const auto start = [&](const std::string& book) { RunReader(data.path(), xdg, {QString::fromStdString(book)}); };
    start(books.file("first.zip"));
    const std::string member = MemberInHistory(data.path(), "First.txt");
    ASSERT_EQ(ReadBytes(member), "The first book, from an archive.");
    const std::string folder = member.substr(0, member.rfind('/'));
    EXPECT_EQ(folder.substr(0, folder.rfind('/')), data.file("Temp"));
    EXPECT_TRUE(rt::IsQuirelleTemporary(folder.substr(folder.rfind('/') + 1))) << member;
    start(books.file("second.zip"));
    EXPECT_EQ(ReadBytes(MemberInHistory(data.path(), "Second.txt")), "The second book, from another.");
    EXPECT_EQ(ReadBytes(member), "The first book, from an archive.") << "History names it";
}

// The book opened from History out of the temporary folder is the last book
// even once History is cleared: the next start's tidy leaves it there and the
// start opens it. A member that nothing opens again still goes. The first,
// second and last starts are the reader program's; the one between, where
// the user opens the book from History and clears History, is a window of
// this test on the same data folder.
TEST_F(StartupDisk, TheLastBookFromTheTemporaryFolderOpensAtTheNextStartAfterClearHistory)
{
    MakeZip(books.file("first.zip"), {{"Cleared.txt", "The first book, from an archive."}});
    MakeZip(books.file("second.zip"), {{"Cleared.txt", "The second book, of the same name."}});
    RunReader(rt::DataFolder(), xdg, {QString::fromStdString(books.file("first.zip"))});
    const std::string member = MemberInHistory(rt::DataFolder(), "Cleared.txt");
    RunReader(rt::DataFolder(), xdg, {QString::fromStdString(books.file("second.zip"))});
    const std::string other = MemberInHistory(rt::DataFolder(), "Cleared.txt");
    ASSERT_NE(member, other);
    ASSERT_EQ(ReadBytes(member), "The first book, from an archive.");
    ASSERT_EQ(ReadBytes(other), "The second book, of the same name.");
    const auto lastBook = [] {
        cSHAREDSettings settings;
        settings.LoadSettings(Data("Quirelle.ini"));
        return rt::CStr(settings.sGet("LastUsedFile", rt::Variant("")));
    };
    {
        frmMain window;
        window.resize(700, 500);
        ASSERT_TRUE(window.Form_Load());
        // Load: the first member from History.
        user.AnswerModal([&](QDialog& shown) {
            auto& chooser = dynamic_cast<frmPickFile&>(shown);
            QCoreApplication::processEvents();
            // Both members keep their name; the older one is below the newer.
            const QList<QListWidgetItem*> found = chooser.lstFiles->findItems("Cleared.txt", Qt::MatchExactly);
            ASSERT_EQ(found.size(), 2);
            chooser.lstFiles->setCurrentItem(found[1]);
            chooser.lstFiles_DblClick();
        });
        window.cmdLoad->click();
        ASSERT_EQ(window.CurrentFile(), member);
        // Load again: Clear History, Yes, Cancel.
        user.AnswerModal([&](QDialog& shown) {
            auto& chooser = dynamic_cast<frmPickFile&>(shown);
            QCoreApplication::processEvents();
            chooser.cmdClear->click();
            chooser.cmdCancel->click();
        });
        user.AnswerMsgBox(rt::vbYes);
        window.cmdLoad->click();
        ASSERT_FALSE(fs::exists(Data("recent.txt")));
        window.Quit();
        ASSERT_EQ(ended, 1);
    }
    ASSERT_EQ(lastBook(), member);

    RunReader(rt::DataFolder(), xdg, {});
    EXPECT_EQ(ReadBytes(member), "The first book, from an archive.");
    const std::string log = ReadBytes(Data("log.txt"));
    EXPECT_NE(log.find(member + " present"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot find"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(other.substr(0, other.rfind('/')))) << "neither History nor the last book names it";
    fs::remove_all(member.substr(0, member.rfind('/')));
}

// What moves of My Books cut short by the end of their process left goes at
// the next start, in the My Books folder and the author folders below it; the
// staging file of a move that another reader is making right now stays, and
// so do files that only look alike.
TEST_F(StartupDisk, StagingFilesOfEndedMovesGoAtTheNextStart)
{
    const std::string author = books.file("Austen, Jane");
    QDir().mkpath(QString::fromStdString(author));
    const std::vector<std::string> dead = {books.file(".Emma.txt.quirelle-tmp-Ab3xZ9"),
                                           author + "/.Austen, Jane - Emma.txt.quirelle-tmp-q1W2e3"};
    const std::vector<std::string> kept = {books.file("Emma.txt.moving"), author + "/.Emma.txt.Ab3xZ9",
                                           books.file(".Emma.txt.moving.Ab3xZ9"), author + "/Emma.txt.quirelle-backup"};
    for (const std::string& path : dead)
        WriteBytes(path, "half a book");
    for (const std::string& path : kept)
        WriteBytes(path, "the user's");
    const std::string held = author + "/.Austen, Jane - Persuasion.txt.quirelle-tmp-H0ld3r";
    WriteBytes(held, "another reader is moving it right now");
    const int lock = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    WriteBytes(Data("Quirelle.ini"), "MyBookPath," + books.path() + "\r\n");

    frmMain window;
    ASSERT_TRUE(window.Form_Load());
    for (const std::string& path : dead)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(held));
    ::close(lock);
}

// The reader program on an X display, driven as a user drives it: a book
// read and turned, Load, a file its loader refuses typed into the chooser,
// and while the refusal is shown the main window's close button (the close
// answers the message, which only informs). The reader quits in order: the
// log ends with "Shutdown", and the settings and bookmarks are written with
// the book that stays open as the one to reopen, at its page.
TEST_F(StartupDisk, ACloseBehindARefusalQuitsInOrder)
{
    std::string why;
    const std::unique_ptr<PrivateDisplay> display = PrivateDisplay::Start(why);
    if (!display)
        GTEST_SKIP() << why;
    TempDir data;
    // Asked already: no question about update checks comes up meanwhile.
    WriteBytes(data.file("Quirelle.ini"), "AskedAboutAutoUpdates,True\r\nDisableAutoUpdateCheck,True\r\n");
    const std::string book = ParagraphBook(books, "Small.txt", 200);
    const std::string refused = books.file("notpalm.pdb");
    WriteBytes(refused, "Only a text, named as a Palm book: a Palm database's head would name its type where "
                        "these words stand.\r\n");

    QProcess reader;
    reader.setProcessEnvironment(display->ForPrograms(ReaderEnvironment(data.path(), xdg)));
    reader.start(QString::fromStdString(std::string(QUIRELLE_BIN_DIR) + "/Quirelle"), {QString::fromStdString(book)});
    ASSERT_TRUE(reader.waitForStarted(10000));
    struct End {
        QProcess& reader;
        ~End()
        {
            if (reader.state() != QProcess::NotRunning) {
                reader.kill();
                reader.waitForFinished();
            }
        }
    } end{reader};
    ASSERT_TRUE(AwaitTermHandler(reader)) << reader.readAllStandardError().toStdString();

    const std::optional<std::uint32_t> main = display->AwaitWindow("^Small\\.txt \\(");
    ASSERT_TRUE(main);
    const QString mainId = QString::number(*main);
    ASSERT_TRUE(display->XdoTool({"windowfocus", "--sync", mainId}));
    ASSERT_TRUE(display->XdoTool({"key", "--delay", "100", "Right", "Right", "l"}));
    const std::optional<std::uint32_t> chooser = display->AwaitWindow("^Choose a file to read$");
    ASSERT_TRUE(chooser);
    // The chooser's fixed layout (twips of its 6480 x 4200): the path box
    // across its width at 2910-3240 down, OK at 5160-6330 across and
    // 3600-4020 down.
    ASSERT_TRUE(display->ClickAt(*chooser, 3240.0 / 6480, 3075.0 / 4200));
    ASSERT_TRUE(display->XdoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(display->XdoTool({"type", "--delay", "10", QString::fromStdString(refused)}));
    ASSERT_TRUE(display->ClickAt(*chooser, 5745.0 / 6480, 3810.0 / 4200));
    // The refusal's message, shown modally over the reader.
    ASSERT_TRUE(display->AwaitWindow("^Quirelle$", true));
    ASSERT_NE(ReadBytes(data.file("log.txt")).find("Refused " + refused + ": Sorry, I don't recognise PDB format"),
              std::string::npos);

    ASSERT_TRUE(display->AskToClose(*main));
    ASSERT_TRUE(reader.waitForFinished(30000)) << ReadBytes(data.file("log.txt"));
    EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reader.exitCode(), 0);
    const std::string log = ReadBytes(data.file("log.txt"));
    EXPECT_NE(log.find("Shutdown", log.find("Refused " + refused)), std::string::npos) << log;
    cSHAREDSettings settings;
    settings.LoadSettings(data.file("Quirelle.ini"));
    EXPECT_EQ(rt::CStr(settings.sGet("LastUsedFile", rt::Variant(""))), book);
    const std::string bookmarks = ReadBytes(data.file("BookMarks.ini"));
    const size_t kept = bookmarks.find("SMALL.TXT,");
    ASSERT_NE(kept, std::string::npos) << bookmarks;
    EXPECT_GT(std::stol(bookmarks.substr(kept + 10)), 0) << "the page turned to";
}
