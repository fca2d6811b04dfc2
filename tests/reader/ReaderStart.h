#pragma once
// The state a reader-window test starts from: a first start (no settings,
// bookmarks or recent list), the build's program folder, file types
// registered into a private XDG folder, and a process end the test observes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QResizeEvent>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "core/mSHAREDRegistry.h"
#include "view/PageView.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "reader/CommandLine.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

inline void PrepareFirstStart(const TempDir& xdg, std::function<void()> processEnd)
{
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(xdg.path()));
    registry::SetRefreshDatabases(false);
    rt::SetProgramFolder(QUIRELLE_BIN_DIR);
    reader::SetProgramCommandLine("");
    frmMain::SetProcessEndForTests(std::move(processEnd));
    // The automatic update check would ask its first-run question 5 s after start.
    frmMain::SetAutomaticUpdateCheckForTests(false);
    ResetReaderOptions();
    mSharedBookmarks::ResetForTests();
    for (const char* name : {"Quirelle.ini", "BookMarks.ini", "recent.txt"})
        QFile::remove(QString::fromStdString(rt::DataFolder() + "/" + name));
}

inline void EndReaderTest()
{
    frmMain::SetProcessEndForTests(nullptr);
    reader::SetProgramCommandLine("");
    rt::SetProgramFolder(QUIRELLE_BIN_DIR);
    mSharedBookmarks::ResetForTests();
    ResetReaderOptions();
}

// A plain-text book of numbered paragraphs, written into folder.
inline std::string ParagraphBook(const TempDir& folder, const std::string& name, int paragraphs,
                                 const std::string& words = "holds words")
{
    std::string text;
    for (int i = 0; i < paragraphs; ++i)
        text += "Paragraph " + std::to_string(i) + " " + words + " enough to fill a line or two of the page.\r\n\r\n";
    WriteBytes(folder.file(name), text);
    return folder.file(name);
}

// The window resized as a window manager does it: new size, then the event.
inline void ResizeWindow(frmMain& window, int width, int height)
{
    const QSize old = window.size();
    window.resize(width, height);
    QResizeEvent event(window.size(), old);
    QCoreApplication::sendEvent(&window, &event);
    QCoreApplication::processEvents();
}

// Lets the deferred relayout run: until its timer has stopped and no pagination runs.
inline void SettleWindow(frmMain& window)
{
    QElapsedTimer clock;
    clock.start();
    while ((window.TimerRunResize->isActive() || ReaderTestAccess::Book(window).Paginating()) &&
           clock.elapsed() < 10000)
        QTest::qWait(20);
}

// A new reader window started and resized to 700 x 500 pixels,
// with the book at path opened and paginated; false when either failed.
inline bool OpenInNewWindow(std::unique_ptr<frmMain>& window, const std::string& path)
{
    window = std::make_unique<frmMain>();
    if (!window->Form_Load())
        return false;
    ResizeWindow(*window, 700, 500);
    SettleWindow(*window);
    window->SetCurrentFile(path);
    window->LoadFile(path);
    SettleWindow(*window);
    return window->BookLoaded();
}

// A reader-window test from a first start, messages acknowledged, the process
// ends counted; a window the test made is gone before the start is undone.
class ReaderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareFirstStart(xdg, [this] { ++ended; });
        user.AcknowledgeMessages(true);
    }
    void TearDown() override
    {
        window.reset();
        EndReaderTest();
    }
    // A reader window of 700 x 500 pixels, started.
    void StartWindow()
    {
        window = std::make_unique<frmMain>();
        window->resize(700, 500);
        ASSERT_TRUE(window->Form_Load());
    }
    // The book at path opened in a new window, turned to a later spread by
    // a bookmark jump to ReadPlace.
    void ReadLaterSpread(const std::string& path)
    {
        ASSERT_TRUE(OpenInNewWindow(window, path));
        ASSERT_GT(Pages().Numberpages, 20);
        readPlace_ = Pages().PageIndex[12] + 5;
        ReaderTestAccess::Book(*window).cReindex_PassedPage(readPlace_);
    }
    // The place ReadLaterSpread went to: what relayouts keep on the screen
    // until the reader moves.
    int32_t ReadPlace() const { return readPlace_; }
    const PageTable& Pages() { return ReaderTestAccess::Book(*window).Pages(); }
    // The text position at the start of the first page shown.
    int32_t FirstShown()
    {
        int32_t page = ReaderTestAccess::Book(*window).CurrentPage();
        if (!ReaderTestAccess::Book(*window).SinglePage() && page % 2 == 0) page -= 1;
        return Pages().PageIndex[static_cast<size_t>(page)];
    }
    // Whether the page or spread shown holds the text at position.
    bool Shows(int32_t position)
    {
        const PageTable& t = Pages();
        const int32_t last = ReaderTestAccess::Book(*window).CurrentPage();
        const int32_t first = ReaderTestAccess::Book(*window).SinglePage() || last % 2 == 1 ? last : last - 1;
        const bool after = t.PageIndex[static_cast<size_t>(first)] <= position;
        const bool before = last >= t.Numberpages || position < t.PageIndex[static_cast<size_t>(last + 1)];
        return after && before;
    }

    TempDir xdg;
    ScriptedInteraction user;
    std::unique_ptr<frmMain> window;
    int ended = 0;

private:
    int32_t readPlace_ = 0;
};
