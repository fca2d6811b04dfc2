// A book that is not where an entry point looks for it: every entry point
// says so by its path, forgets it as the book to reopen where it was that, and
// leaves every entry point working for the next book.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <functional>

#include "view/PageView.h"
#include "platform/AppPaths.h"
#include "reader/CommandLine.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmMain.h"
#include "reader/frmPickFile.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ReaderStart.h"

namespace {

class MissingBook : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        clsRecentFiles::Instance().LoadRecentFilelist();
    }
    // The Load command with the chooser answered by `answer`.
    void Choose(const std::function<void(frmPickFile&)>& answer)
    {
        user.AnswerModal([answer](QDialog& shown) { answer(dynamic_cast<frmPickFile&>(shown)); });
        window->cmdLoad->click();
    }
    // The path given to the chooser: typed into its box, or, when it has no
    // history and opens the file dialog by itself, chosen there.
    void Type(const std::string& path)
    {
        Choose([this, path](frmPickFile& chooser) {
            if (chooser.lstFiles->count() == 0) {
                user.AnswerFiles({path});
                QCoreApplication::processEvents();
                return;
            }
            chooser.Filename(path);
            chooser.cmdOK->click();
        });
    }
    void OpenBook(const std::string& path)
    {
        window->SetCurrentFile(path);
        window->LoadFile(path);
        ASSERT_TRUE(window->BookLoaded());
    }

    TempDir books;
};

} // namespace

TEST_F(MissingBook, IsSaidForgottenAndTheNextBookOpensByEveryEntryPoint)
{
    const std::string missing = books.file("Missing.txt");
    const std::string moved = books.file("Moved.txt");
    struct EntryPoint {
        const char* name;
        // Reaches the missing book; answers the path the message names.
        std::function<std::string()> reach;
        // The entry point forgets the book as the current file (else the open one stays).
        bool forgotten;
    };
    const EntryPoint entryPoints[] = {
        {"named on the command line",
         [&] {
             reader::SetProgramCommandLine(missing);
             StartWindow();
             return missing;
         },
         true},
        {"the last book, reopened at start",
         [&] {
             WriteBytes(rt::DataFolder() + "/Quirelle.ini", "LASTUSEDFILE," + missing + "\r\n");
             StartWindow();
             return missing;
         },
         true},
        {"the open book, reloaded after it was moved away",
         [&] {
             StartWindow();
             OpenBook(ParagraphBook(books, "Moved.txt", 40));
             QFile::remove(QString::fromStdString(moved));
             QTest::keyPress(window.get(), Qt::Key_L, Qt::ControlModifier);
             QTest::keyRelease(window.get(), Qt::Key_L, Qt::ControlModifier);
             return moved;
         },
         true},
        {"a history entry gone while the chooser is up",
         [&] {
             StartWindow();
             OpenBook(ParagraphBook(books, "Moved.txt", 40));
             OpenBook(ParagraphBook(books, "Open.txt", 40));
             Choose([&](frmPickFile& chooser) {
                 QCoreApplication::processEvents();
                 QFile::remove(QString::fromStdString(moved));
                 chooser.lstFiles->setCurrentRow(1);
                 chooser.lstFiles_DblClick();
             });
             return moved;
         },
         false},
        {"a path typed into the chooser",
         [&] {
             StartWindow();
             OpenBook(ParagraphBook(books, "Open.txt", 40));
             Type(missing);
             return missing;
         },
         false},
    };
    for (const EntryPoint& entry : entryPoints) {
        SCOPED_TRACE(entry.name);
        const size_t before = user.Asked(QuestionKind::MsgBox).size();
        const std::string said = entry.reach();
        ASSERT_TRUE(window);
        EXPECT_EQ(user.MessagesSince(before), std::vector<std::string>{"This file cannot be found:\r\n" + said});
        if (entry.forgotten) {
            EXPECT_EQ(window->CurrentFile(), "");
            EXPECT_FALSE(window->BookLoaded());
            EXPECT_EQ(window->Caption(), "Quirelle");
            // The bar as the welcome page has it: no page count, no word count.
            EXPECT_EQ(window->lblPageNum->text().toStdString(), "");
            EXPECT_EQ(window->cmdAbout->toolTip().toStdString(), "");
        } else {
            EXPECT_EQ(window->CurrentFile(), books.file("Open.txt")) << "the open book stays";
            EXPECT_TRUE(window->BookLoaded());
        }
        EXPECT_FALSE(window->Busy());
        EXPECT_FALSE(window->DialogOpen());

        // The next book opens through the chooser, by a typed path and from the history.
        const std::string next = ParagraphBook(books, "Next.txt", 40);
        Type(next);
        EXPECT_TRUE(window->BookLoaded());
        EXPECT_EQ(window->CurrentFile(), next);
        EXPECT_EQ(window->Caption().rfind("Next.txt (", 0), 0u) << window->Caption();
        const std::string other = ParagraphBook(books, "Other.txt", 40);
        OpenBook(other);
        Choose([](frmPickFile& chooser) {
            QCoreApplication::processEvents();
            chooser.lstFiles->setCurrentRow(1);
            chooser.lstFiles_DblClick();
        });
        EXPECT_EQ(window->CurrentFile(), next);
        EXPECT_EQ(user.MessagesSince(before).size(), 1u);

        window.reset();
        reader::SetProgramCommandLine("");
        QFile::remove(QString::fromStdString(rt::DataFolder() + "/Quirelle.ini"));
        QFile::remove(QString::fromStdString(rt::DataFolder() + "/recent.txt"));
        clsRecentFiles::Instance().LoadRecentFilelist();
    }
}
