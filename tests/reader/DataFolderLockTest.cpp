// The reader window while another program holds its data folder's lock: a
// start says once that History could not be saved and keeps the book for it,
// and a quit waits once for all of its saves and says once what it could not
// save. The waits run on a test clock, so they take no time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "platform/AppPaths.h"
#include "platform/Interaction.h"
#include "platform/Clock.h"
#include "platform/Variant.h"
#include "reader/clsRecentFiles.h"
#include "reader/ReaderShutdown.h"
#include "reader/frmMain.h"
#include "ReaderStart.h"
#include "support/FakeClock.h"
#include "support/HeldLock.h"
#include "support/Lists.h"
#include "support/TempDir.h"
#include "support/HookPump.h"

namespace {

// The program's wait for another program's lock, in milliseconds of the test
// clock, and the poll that may end it a little late.
constexpr int kOneWait = 10000;
constexpr int kPoll = 10;


std::string Data(const std::string& name) { return rt::DataFolder() + "/" + name; }

std::string FileText(const std::string& path)
{
    return QFile::exists(QString::fromStdString(path)) ? ReadBytes(path) : std::string();
}

// What the quit saved for book: History and the last book name it when saved,
// else nothing of it.
void ExpectSavedAtQuit(const std::string& book, bool saved)
{
    EXPECT_EQ(FileText(Data("recent.txt")), saved ? book + "\r\n" : "");
    cSHAREDSettings written;
    written.LoadSettings(Data("Quirelle.ini"));
    EXPECT_EQ(rt::CStr(written.sGet("LastUsedFile", rt::Variant(""))), saved ? book : "");
}

class DataFolderLock : public ReaderWindowTest {
protected:
    void TearDown() override
    {
        // Nothing kept back for History reaches the next test.
        clsRecentFiles::Instance().ClearRecentFileList();
        clsRecentFiles::SetChangeStepForTests(nullptr);
        cSHAREDSettings::SetSaveFaultForTests(nullptr);
        ReaderWindowTest::TearDown();
        QFile::remove(QString::fromStdString(Data("Quirelle.ini")));
    }

    TempDir books;
};

} // namespace

// A start whose book cannot reach History because another program holds the
// data folder's lock waits once, says so once and shows the book in History;
// the quit then writes it once the lock is free, or, with the lock still
// held, waits once for all its saves and says once what it could not save.
TEST_F(DataFolderLock, AStartUnderTheLockSaysSoOnceAndTheQuitWaitsOnce)
{
    struct Case {
        const char* what;
        bool heldAtQuit;
        std::vector<std::string> toldAtQuit;
        int waitedAtQuit;
    } cases[] = {
        {"the lock freed before the quit", false, {}, 0},
        {"the lock still held at the quit", true,
         {"Your settings, bookmarks and History could not be saved because another program is saving them."},
         kOneWait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ended = 0;
        for (const char* name : {"Quirelle.ini", "BookMarks.ini", "recent.txt"})
            QFile::remove(QString::fromStdString(Data(name)));
        const std::string book = ParagraphBook(books, "Locked.txt", 40);
        reader::SetProgramCommandLine("\"" + book + "\"");
        std::optional<HeldLock> other(std::in_place, rt::DataFolder());
        const size_t before = user.Asked().size();
        {
            FakeClock clock;
            StartWindow();
            EXPECT_GE(clock.Slept(), kOneWait) << "the start waited for the lock";
            EXPECT_LE(clock.Slept(), kOneWait + kPoll) << "once";
        }
        ASSERT_TRUE(window->BookLoaded());
        EXPECT_EQ(user.MessagesSince(before),
                  std::vector<std::string>{"History could not be saved because another program is saving it. "
                                           "Locked.txt will be added to it when you open another book or quit."});
        clsRecentFiles::Instance().LoadRecentFilelist();
        EXPECT_EQ(Items(clsRecentFiles::Instance().RecentFiles()), std::vector<std::string>{book})
            << "History offers the book";

        if (!c.heldAtQuit) other.reset();
        const size_t atQuit = user.Asked().size();
        {
            FakeClock clock;
            window->Quit();
            EXPECT_GE(clock.Slept(), c.waitedAtQuit);
            EXPECT_LE(clock.Slept(), c.waitedAtQuit + kPoll) << "one wait for all of the quit's saves";
        }
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(user.MessagesSince(atQuit), c.toldAtQuit);
        EXPECT_EQ(user.Asked().size(), atQuit + c.toldAtQuit.size()) << "nothing else is shown";
        other.reset();
        ExpectSavedAtQuit(book, !c.heldAtQuit);
        window.reset();
        clsRecentFiles::Instance().ClearRecentFileList();
    }
}

// A quit taken while a book is paginated under another program's lock waits
// once: the book's History entry, which the load writes after the quit has
// ended its pagination, waits no second time and adds no second message.
TEST_F(DataFolderLock, AQuitDuringALoadWaitsOnceForAllItsSaves)
{
    StartWindow();
    ResizeWindow(*window, 700, 500);
    SettleWindow(*window);
    const std::string book = ParagraphBook(books, "Long.txt", 6000);
    HeldLock other(rt::DataFolder());
    const size_t before = user.Asked().size();
    std::optional<FakeClock> clock;
    bool quit = false;
    {
        HookPump pump([&] {
            if (quit || !window->Paginating()) return;
            quit = true;
            clock.emplace();
            window->Quit();
        });
        window->SetCurrentFile(book);
        window->LoadFile(book);
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(ended, 1);
    EXPECT_GE(clock->Slept(), kOneWait);
    EXPECT_LE(clock->Slept(), kOneWait + kPoll) << "one wait for all of the quit's saves";
    EXPECT_EQ(user.MessagesSince(before),
              std::vector<std::string>{
                  "Your settings and bookmarks could not be saved because another program is saving them."});
    EXPECT_EQ(FileText(Data("recent.txt")), "");
}

namespace {

// The message box as the user meets it: a modal window over the reader while
// it is up, whose event loop takes the input waiting; Qt hands none of it to
// the reader window behind the box.
void WhileABoxIsUp(QWidget& behind, const std::function<void()>& user)
{
    QDialog box(&behind);
    box.setModal(true);
    box.show();
    QCoreApplication::processEvents();
    user();
    QCoreApplication::processEvents();
    box.hide();
}

// A widget as a failure names it: its name, else its class.
std::string NameOf(const QWidget& widget)
{
    return widget.objectName().isEmpty() ? widget.metaObject()->className() : widget.objectName().toStdString();
}

// The windows on the screen beside the reader window.
std::vector<std::string> ShownBeside(const QWidget& window)
{
    std::vector<std::string> shown;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->isVisible()) shown.push_back(NameOf(*top));
    return shown;
}

// The controls of a window that draw all of their area themselves (the page
// boxes): a repaint of the window leaves them out, since its copy of their
// look is whole. Records which of them painted since the last Clear.
class OpaquePaints : public QObject {
public:
    explicit OpaquePaints(const QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    void Clear() { painted_.clear(); }
    // The visible ones that did not paint.
    std::vector<std::string> NotPainted() const
    {
        std::vector<std::string> missing;
        for (const QWidget* control : window_.findChildren<QWidget*>())
            if (control->isVisible() && control->testAttribute(Qt::WA_OpaquePaintEvent) && !painted_.contains(control))
                missing.push_back(NameOf(*control));
        return missing;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted_.insert(watched);
        return false;
    }

private:
    const QWidget& window_;
    QSet<const QObject*> painted_;
};

// A key the user presses while the program is busy: the window system hands
// it to the reader window at the next look at the event queue, whoever looks.
void PressWhileBusy(frmMain& window, Qt::Key key)
{
    QTimer::singleShot(0, &window, [&window, key] { QTest::keyClick(window.windowHandle(), key); });
}

} // namespace

// A quit asked while a book's History entry waits for another program's lock
// on the data folder (the start's book, or one opened later), or while the
// message about it is up, is not lost: the message is said, and once it is
// answered the program quits, its saves waiting once together for the lock
// (or not at all once it is free). While they wait nothing stays on the
// screen but the window, drawn again where the message was, and the quit
// does not say again that History could not be saved.
TEST_F(DataFolderLock, AQuitAskedWhileHistoryWaitsForTheLockFollowsItsMessage)
{
    const std::string historyTold = "History could not be saved because another program is saving it. "
                                    "Asked.txt will be added to it when you open another book or quit.";
    const std::string quitTold = "Your settings and bookmarks could not be saved because another program is saving them.";
    struct Case {
        const char* what;
        int qsDuringTheWait;
        // What the user does while the message is up.
        std::function<void(frmMain&)> whileTold;
        bool heldAtQuit;
        std::vector<std::string> toldAtQuit;
        int waitedAtQuit;
    } cases[] = {
        {"Q during the wait, the lock still held at the quit", 1, nullptr, true, {quitTold}, kOneWait},
        {"Q during the wait, the lock freed while the message is up", 1, nullptr, false, {}, 0},
        {"Q twice during the wait", 2, nullptr, true, {quitTold}, kOneWait},
        {"Q while the message is up", 0,
         [](frmMain&) { QTest::keyClick(QApplication::activeModalWidget()->windowHandle(), Qt::Key_Q); }, true,
         {quitTold}, kOneWait},
        {"the close box while the message is up", 0,
         [](frmMain& w) { w.CloseFromOutside(reader::CloseByUser); }, true, {quitTold}, kOneWait},
    };
    for (const bool atStart : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(atStart ? "the start's book" : "a book opened later");
            SCOPED_TRACE(c.what);
            ended = 0;
            for (const char* name : {"Quirelle.ini", "BookMarks.ini", "recent.txt"})
                QFile::remove(QString::fromStdString(Data(name)));
            const std::string book = ParagraphBook(books, "Asked.txt", 40);
            reader::SetProgramCommandLine(atStart ? "\"" + book + "\"" : "");
            std::optional<HeldLock> other(std::in_place, rt::DataFolder());
            window = std::make_unique<frmMain>();
            window->resize(700, 500);
            if (!atStart) {
                ASSERT_TRUE(window->Form_Load());
                window->show();
            }
            bool pressed = false;
            clsRecentFiles::SetChangeStepForTests([&](clsRecentFiles::ChangeStep step) {
                if (step != clsRecentFiles::ChangeStep::WaitForLock || std::exchange(pressed, true))
                    return;
                for (int i = 0; i < c.qsDuringTheWait; ++i) PressWhileBusy(*window, Qt::Key_Q);
            });
            const size_t before = user.Asked().size();
            FakeClock clock;
            int sleptAtAnswer = -1;
            OpaquePaints paints(*window);
            user.AnswerMsgBox(rt::vbOK, [&] {
                WhileABoxIsUp(*window, [&] {
                    if (c.whileTold) c.whileTold(*window);
                    if (!c.heldAtQuit) other.reset();
                });
                EXPECT_EQ(ended, 0) << "the quit follows the answer";
                sleptAtAnswer = clock.Slept();
                paints.Clear();
            });
            // The screen as the quit's saves begin to wait for the lock.
            std::optional<std::vector<std::string>> shownAtQuitWait;
            std::vector<std::string> notPaintedAtQuitWait;
            cSHAREDSettings::SetSaveFaultForTests([&](cSHAREDSettings::SaveStep step) {
                if (step != cSHAREDSettings::SaveStep::WaitForLock || shownAtQuitWait) return;
                shownAtQuitWait = ShownBeside(*window);
                notPaintedAtQuitWait = paints.NotPainted();
            });
            if (atStart) {
                EXPECT_TRUE(window->Form_Load());
            } else {
                window->SetCurrentFile(book);
                window->LoadFile(book);
            }
            clsRecentFiles::SetChangeStepForTests(nullptr);
            cSHAREDSettings::SetSaveFaultForTests(nullptr);
            // The answer's user acts on this round's window and lock only.
            ASSERT_EQ(user.PendingAnswers(), 0u) << "the message was said";
            EXPECT_TRUE(pressed) << "the load waited for the lock";
            EXPECT_TRUE(window->Closing()) << "the program ends here";
            EXPECT_EQ(ended, 1) << "one quit";
            EXPECT_GE(sleptAtAnswer, kOneWait) << "the load waited for the lock";
            EXPECT_LE(sleptAtAnswer, kOneWait + kPoll) << "once";
            EXPECT_GE(clock.Slept() - sleptAtAnswer, c.waitedAtQuit);
            EXPECT_LE(clock.Slept() - sleptAtAnswer, c.waitedAtQuit + kPoll) << "one wait for all of the quit's saves";
            EXPECT_EQ(shownAtQuitWait.has_value(), c.heldAtQuit) << "the quit's saves waited for the lock";
            if (shownAtQuitWait) {
                EXPECT_EQ(*shownAtQuitWait, std::vector<std::string>{}) << "nothing else on the screen while the quit waits";
                EXPECT_EQ(notPaintedAtQuitWait, std::vector<std::string>{}) << "the window drew again where the message was";
            }
            std::vector<std::string> told{historyTold};
            told.insert(told.end(), c.toldAtQuit.begin(), c.toldAtQuit.end());
            EXPECT_EQ(user.MessagesSince(before), told);
            EXPECT_EQ(user.Asked().size(), before + told.size()) << "nothing else is shown";
            other.reset();
            ExpectSavedAtQuit(book, !c.heldAtQuit);
            window.reset();
            clsRecentFiles::Instance().ClearRecentFileList();
        }
    }
}
