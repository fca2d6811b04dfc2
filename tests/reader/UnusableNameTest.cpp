// A book whose name the code page cannot spell (Cyrillic here): the command
// line, a drop and the chooser say so plainly and open nothing; the next
// book opens.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <functional>

#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/UnusableName.h"
#include "reader/CommandLine.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmMain.h"
#include "reader/frmPickFile.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ReaderStart.h"

namespace {

// Fixture that reloads the recent-file history and adds two ways to reach a load besides the
// command line: through the chooser and by a drop; `books` is a temporary folder for the test's
// files.
class UnusableName : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        // Runs after the base set-up, so the chooser built later sees the history now stored in
        // the data folder.
        clsRecentFiles::Instance().LoadRecentFilelist();
    }
    // The Load command with the box of the chooser holding `typed`.
    void Type(const QString& typed)
    {
        user.AnswerModal([this, typed](QDialog& shown) {
            auto& chooser = dynamic_cast<frmPickFile&>(shown);
            // With no rows in the list, the typed name is queued as the answer to a file request
            // instead, as cp1252 bytes, and events are pumped so that the request is served.
            if (chooser.lstFiles->count() == 0) {
                user.AnswerFiles({cp1252::FromQString(typed)});
                QCoreApplication::processEvents();
                return;
            }
            chooser.txtCurrentFile->setText(typed);
            chooser.cmdOK->click();
        });
        window->cmdLoad->click();
    }
    void Drop(const QString& path)
    {
        // Wraps the path as one local-file URL, the form a drop delivers, and hands it to the
        // page's drop handler.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        window->Page_OLEDragDrop(0, &data);
    }

    TempDir books;
};

} // namespace

TEST_F(UnusableName, IsSaidByEveryEntryPointAndOpensNothing)
{
    const QString name = QString::fromStdString(books.path()) + QStringLiteral("/\u041A\u043D\u0438\u0433\u0430.txt");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Some words of a book whose name is spelt in Cyrillic letters.");
    file.close();
    // The expected message, converted the same way as the recorded messages so that the two
    // compare as std::string.
    const std::string said = cp1252::FromQString(rt::UnusableNameMessage(name));
    const std::string open = ParagraphBook(books, "Open.txt", 40);

    struct EntryPoint {
        const char* name;
        std::function<void()> reach;
        bool startsTheWindow;
    };
    // Only the command-line entry starts the window itself, so it cannot have a book open first;
    // the other two start the window and open `open` first, and that book must survive the
    // refusal.
    const EntryPoint entryPoints[] = {
        {"named on the command line",
         [&] {
             reader::SetProgramCommandLine(cp1252::FromQString(name), name);
             StartWindow();
         },
         true},
        {"dropped on a page", [&] { Drop(name); }, false},
        {"typed into the chooser", [&] { Type(name); }, false},
    };
    for (const EntryPoint& entry : entryPoints) {
        SCOPED_TRACE(entry.name);
        if (!entry.startsTheWindow) {
            StartWindow();
            window->SetCurrentFile(open);
            window->LoadFile(open);
            ASSERT_TRUE(window->BookLoaded());
        }
        // Counts the message boxes asked so far; MessagesSince(before) must then hold exactly
        // `said`.
        const size_t before = user.Asked(QuestionKind::MsgBox).size();
        entry.reach();
        ASSERT_TRUE(window);
        EXPECT_EQ(user.MessagesSince(before), std::vector<std::string>{said});
        if (entry.startsTheWindow) {
            EXPECT_EQ(window->CurrentFile(), "");
            EXPECT_FALSE(window->BookLoaded());
        } else {
            EXPECT_EQ(window->CurrentFile(), open) << "the open book stays";
            EXPECT_TRUE(window->BookLoaded());
        }
        EXPECT_FALSE(window->Busy());
        EXPECT_FALSE(window->DialogOpen());

        // A book with a name the code page holds opens afterwards.
        const std::string next = ParagraphBook(books, "Next.txt", 40);
        Type(QString::fromStdString(next));
        EXPECT_EQ(window->CurrentFile(), next);
        // rfind with position 0 succeeds only at the start, so this checks that the caption begins
        // with "Next.txt (".
        EXPECT_EQ(window->Caption().rfind("Next.txt (", 0), 0u) << window->Caption();
        // Still one message, so the successful load added none.
        EXPECT_EQ(user.MessagesSince(before).size(), 1u);

        // Drops the window, the command line and the stored history, so that one entry point's
        // state does not carry into the next.
        window.reset();
        reader::SetProgramCommandLine("");
        QFile::remove(QString::fromStdString(rt::DataFolder() + "/recent.txt"));
        clsRecentFiles::Instance().LoadRecentFilelist();
    }
}

TEST(UnusableArguments, AreKeptAsTheSystemSpellsThem)
{
    QByteArray cyrillic = QStringLiteral("/books/\u041A\u043D\u0438\u0433\u0430.txt").toUtf8();
    QByteArray plain = QByteArrayLiteral("/books/Caf\xC3\xA9.txt");
    // Plain char arrays because argv-style entries must be mutable char*.
    char program[] = "Quirelle";
    char* usable[] = {program, plain.data()};
    char* unusable[] = {program, cyrillic.data()};
    EXPECT_EQ(reader::UnusableArguments(2, usable), QString());
    // The UTF-8 pair C3 A9 comes back as the single cp1252 byte E9, while the Cyrillic argument is
    // reported in full because no cp1252 byte holds it.
    EXPECT_EQ(reader::JoinArguments(2, usable), "/books/Caf\xE9.txt");
    EXPECT_EQ(reader::UnusableArguments(2, unusable), QStringLiteral("/books/\u041A\u043D\u0438\u0433\u0430.txt"));
}
