// The file selection front ends over the scripted user, and once over the real dialog.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include "core/cSharedLogging.h"
#include "platform/Interaction.h"
#include "files/cSharedFileSel.h"
#include "files/cSharedFileSelect.h"
#include "platform/AppPaths.h"
#include "support/Lists.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

const char* const kPlaceholder = "Select path then click OPEN";

} // namespace

TEST(FileSel, CancelKeepsTheResultsAndLogsOneAction)
{
    TempDir dir;
    ScriptedInteraction user;
    cSharedFileSel sel;
    sel.DefaultPath(dir.path());
    user.AnswerFiles({dir.file("first.txt")});
    sel.GetFilename();
    ASSERT_FALSE(sel.Cancelled);
    EXPECT_EQ(sel.SelectedFilename, "first.txt");
    EXPECT_EQ(sel.SelectedPath, dir.path());
    EXPECT_EQ(sel.PathPlusFilename(), dir.file("first.txt"));

    user.CancelFileDialog();
    sel.GetFilename();
    EXPECT_TRUE(sel.Cancelled);
    EXPECT_EQ(sel.SelectedFilename, "first.txt");
    EXPECT_EQ(sel.SelectedPath, dir.path());
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "User selected cancel. (20001) in DisplayDialog of module cSHAREDFileSel");

    user.CancelFileDialog();
    sel.GetOutputFile("Enter a filename", "out.txt", 0);
    EXPECT_TRUE(sel.Cancelled);
    const Question asked = user.Asked(QuestionKind::SaveFile).back();
    EXPECT_EQ(asked.title, "Enter a filename");
    EXPECT_EQ(asked.file.initialFile, "out.txt");
    EXPECT_TRUE(asked.file.overwritePrompt);
}

TEST(FileSel, FoldersAndDefaultPaths)
{
    TempDir dir;
    ScriptedInteraction user;
    {
        cSharedFileSel sel;
        sel.DefaultPath(dir.path() + "//");
        user.AnswerFiles({dir.file(kPlaceholder)});
        sel.GetPath(0);
        const Question asked = user.Asked(QuestionKind::OpenFile).back();
        EXPECT_EQ(asked.file.initialFolder, dir.path() + "/");
        EXPECT_EQ(asked.file.initialFile, kPlaceholder);
        EXPECT_FALSE(asked.file.fileMustExist);
        EXPECT_EQ(sel.SelectedPath, dir.path());
    }
    {
        // The root folder stays "/"; an empty default opens in the program folder.
        cSharedFileSel sel;
        user.AnswerFiles({std::string("/") + kPlaceholder});
        sel.GetPath(0);
        EXPECT_EQ(user.Asked(QuestionKind::OpenFile).back().file.initialFolder, rt::ProgramFolder());
        EXPECT_EQ(sel.SelectedPath, "/");
    }
    cSharedFileSelect& select = cSharedFileSelect::Instance();
    user.AnswerFiles({dir.file("sub/") + kPlaceholder});
    EXPECT_EQ(select.GetPath(dir.path()), dir.file("sub"));
    user.CancelFileDialog();
    EXPECT_EQ(select.GetPath(dir.path()), dir.path());

    // No mask: the wrapper's empty filter; a file in the root comes back whole.
    user.AnswerFiles({"/book.txt"});
    EXPECT_EQ(select.GetFile(dir.path(), ""), "/book.txt");
    EXPECT_EQ(user.Asked(QuestionKind::OpenFile).back().file.filter, "");
    user.AnswerFiles({dir.file("book.txt")});
    EXPECT_EQ(select.GetFile(dir.path(), "*.txt"), dir.file("book.txt"));
    EXPECT_EQ(user.Asked(QuestionKind::OpenFile).back().file.filter, "Files (*.txt)|*.txt");
    user.CancelFileDialog();
    EXPECT_EQ(select.GetFile(dir.path(), "*.txt"), "");

    user.AnswerFiles({dir.file("other.brn")});
    EXPECT_EQ(select.AskForFilename("Which book?", dir.file("old.brn"), "*.brn"), dir.file("other.brn"));
    const Question asked = user.Asked(QuestionKind::OpenFile).back();
    EXPECT_EQ(asked.title, "Which book?");
    EXPECT_EQ(asked.file.initialFolder, dir.path() + "/");
}

TEST(FileSel, OutputNamesGetThePatternsExtension)
{
    TempDir dir;
    ScriptedInteraction user;
    struct Case {
        std::string typed;
        std::string result;
    };
    const Case cases[] = {
        {dir.file("notes"), dir.file("notes.TXT")},
        {dir.file("notes.txt"), dir.file("notes.txt")},
        {dir.file("notes.TxT"), dir.file("notes.TxT")},
        {dir.file("old.txt.d/notes"), dir.file("old.txt.d/notes")},
    };
    for (const Case& c : cases) {
        user.AnswerFiles({c.typed});
        EXPECT_EQ(cSharedFileSelect::Instance().GetOutputFilename("Save as", dir.path(), "notes", "*.txt"), c.result)
            << c.typed;
        EXPECT_EQ(user.Asked(QuestionKind::SaveFile).back().file.filter, "Files (*.txt)|*.TXT");
    }
    user.CancelFileDialog();
    EXPECT_EQ(cSharedFileSelect::Instance().GetOutputFilename("Save as", dir.path(), "notes", "*.txt"), "");
}

TEST(FileSel, SeveralFilesComeBackAsFullPaths)
{
    TempDir dir;
    ScriptedInteraction user;
    cSharedFileSelect& select = cSharedFileSelect::Instance();
    user.AnswerFiles({dir.file("one.txt")});
    EXPECT_EQ(Items(select.GetFiles(dir.path(), "*.txt")), std::vector<std::string>{dir.file("one.txt")});
    EXPECT_TRUE(user.Asked(QuestionKind::OpenFile).back().file.multiSelect);
    user.AnswerFiles({dir.file("b.txt"), dir.file("a.txt")});
    EXPECT_EQ(Items(select.GetFiles(dir.path(), "")),
              (std::vector<std::string>{dir.file("b.txt"), dir.file("a.txt")}));
    user.CancelFileDialog();
    EXPECT_EQ(select.GetFiles(dir.path(), "").Count(), 0);
}

// The real file dialog, played by a timer: the "*.TXT" filter shows book.txt,
// the dialog accepts it, and a second dialog is cancelled.
TEST(FileSel, RealFileDialogAcceptAndCancel)
{
    TempDir dir;
    WriteBytes(dir.file("book.txt"), "text");
    WriteBytes(dir.file("other.pdf"), "pdf");
    std::vector<std::string> shown;
    bool accept = true;
    QTimer driver;
    QElapsedTimer waited;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Play the user only once the dialog runs its own event loop: closing it
        // while it is still being shown would leave that loop waiting.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || QThread::currentThread()->loopLevel() == 0)
            return;
        // A dialog that will not take the answer is closed, so the test fails rather than waits.
        if (!accept || waited.elapsed() > 10000) {
            dialog->reject();
            return;
        }
        // Wait for the folder listing, then read what the list shows.
        auto* view = dialog->findChild<QAbstractItemView*>("listView");
        if (view && view->model() && view->model()->rowCount(view->rootIndex()) == 0 && waited.elapsed() < 5000)
            return;
        shown.clear();
        if (view && view->model())
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                shown.push_back(view->model()->index(r, 0, view->rootIndex()).data().toString().toStdString());
        // Typed into the name box, as a user would (selecting a file leaves a focused box alone).
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QStringLiteral("book.txt"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // This test plays the user on Qt's own dialog, not on the scripted stand-in.
    rt::IInteraction* scripted = rt::SetInteraction(nullptr);
    waited.start();
    driver.start();
    EXPECT_EQ(cSharedFileSelect::Instance().GetFile(dir.path(), "*.TXT"), dir.file("book.txt"));
    EXPECT_EQ(shown, std::vector<std::string>{"book.txt"});
    accept = false;
    EXPECT_EQ(cSharedFileSelect::Instance().GetFile(dir.path(), "*.TXT"), "");
    driver.stop();
    rt::SetInteraction(scripted);
}
