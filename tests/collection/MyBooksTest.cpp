// The My Books window over a temporary book folder: the folder tree, the file
// list and its previews, the name suggestions and the renames and moves, none
// of which ever replaces a file that is already there.
#include <QBuffer>
#include <QGuiApplication>
#include <QCheckBox>
#include <QTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "collection/frmMyBooks.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "support/OtherProcess.h"
#include "support/RefusedCallsRun.h"
#include "support/ScriptedInteraction.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"
#include "support/UseLocale.h"
#include "support/ZipWriter.h"

namespace {

std::string S(const QString& s) { return cp1252::FromQString(s); }

std::vector<std::string> TopLevel(QTreeWidget* tree)
{
    std::vector<std::string> texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts.push_back(S(tree->topLevelItem(i)->text(0)));
    return texts;
}

std::vector<std::string> Listed(QListWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(S(list->item(i)->text()));
    return texts;
}

// The names of the files in a folder, in byte order.
std::vector<std::string> SortedFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const QString& name : FilesIn(folder))
        names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

std::string PngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

class MyBooks : public ::testing::Test {
protected:
    MyBooks()
    {
        user.AcknowledgeMessages(true);
        cSHAREDSettings::Instance().sSet("MyBookPath", root.path());
    }
    ~MyBooks() override { cSHAREDSettings::Instance().DeleteSettingByName("MyBookPath"); }

    std::unique_ptr<frmMyBooks> Open()
    {
        auto window = std::make_unique<frmMyBooks>();
        window->TimerDisplayClicked->stop();
        return window;
    }
    void Select(frmMyBooks& w, const std::vector<int>& rows)
    {
        w.ListFiles->clearSelection();
        for (int r : rows)
            w.ListFiles->item(r)->setSelected(true);
        w.ListFiles->setCurrentRow(rows.front(), QItemSelectionModel::Select);
    }

    TempDir root;
    ScriptedInteraction user;
};

TEST_F(MyBooks, TreeSortsTopFoldersAroundTheRootAndListsItsBooksWithTheFirstPreviewed)
{
    rt::AppendWholeFile(root.file("notes.t"), "Chapter one\r\n\r\n\r\nIt was a dark night.\r\n\r\n");
    rt::AppendWholeFile(root.file("README"), "no extension: not a book");
    for (const char* folder : {"Austen, Jane", "Wells, H. G.", "Austen, Jane/Early", "Wells, H. G./Early"})
        QDir().mkpath(QString::fromStdString(root.file(folder)));
    rt::AppendWholeFile(root.file("Wells, H. G./Early/Time Machine.txt"), "x");

    auto w = Open();
    EXPECT_EQ(TopLevel(w->TreeView1), (std::vector<std::string>{"Austen, Jane", "Unsorted Books", "Wells, H. G."}));
    // Two folders of one name at different places each have their node.
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(w->TreeView1->topLevelItem(2)->childCount(), 1);
    EXPECT_EQ(S(w->TreeView1->currentItem()->text(0)), "Unsorted Books");
    EXPECT_EQ(Listed(w->ListFiles), (std::vector<std::string>{"notes.t"}));
    // The message of the first load was shown once.
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);

    w->TimerDisplayClicked_Timer();
    EXPECT_EQ(S(w->txtPreview->toPlainText()), "Chapter one\nIt was a dark night.\n");
    EXPECT_TRUE(w->cmdIsAuthor->isVisibleTo(w.get()));

    w->TreeView1->setCurrentItem(w->TreeView1->topLevelItem(2)->child(0));
    w->TreeView1_NodeClick();
    EXPECT_EQ(Listed(w->ListFiles), (std::vector<std::string>{"Time Machine.txt"}));
}

TEST_F(MyBooks, ZipPreviewListsMembersWithSizesAndShowsTheFirstPictureFromMemory)
{
    const UseLocale german("de_DE");
    MakeZip(root.file("Pictures.zip"), {{"a.txt", std::string(1536, 'a')},
                                        {"art/cover.GIF", PngBytes(30, 20)},
                                        {"back.jpg", PngBytes(7, 7)}});
    auto w = Open();
    w->ShowPreview(root.file("Pictures.zip"));
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(S(w->ListView1->topLevelItem(0)->text(1)), "1,50Kb");
    EXPECT_FALSE(w->txtPreview->isVisibleTo(w.get()));
    ASSERT_FALSE(w->Image1->pixmap().isNull());
    EXPECT_EQ(w->Image1->pixmap().size(), QSize(30, 20));
    // Nothing was extracted beside the archive.
    EXPECT_FALSE(rt::FileExists(root.file("cover.GIF")));
    EXPECT_FALSE(rt::FolderExists(root.file("art")));
}

TEST_F(MyBooks, RarPreviewListsNamesWithoutSizes)
{
    rt::WriteWholeFile(root.file("Book.rar"), rt::ReadWholeFile(std::string(QUIRELLE_FIXTURES) +
                                                                 "/archives/test_read_format_rar5_multiple_files.rar"));
    auto w = Open();
    w->ShowPreview(root.file("Book.rar"));
    ASSERT_GT(w->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(S(w->ListView1->topLevelItem(0)->text(1)), "");
    EXPECT_TRUE(w->Image1->pixmap().isNull());
}

struct NameCase {
    const char* file;
    bool sticky;
    const char* authorBefore;
    const char* author;
    const char* title;
    const char* renameTo; // "" = no suggestion
    const char* moveTo;   // below the root; "" = none
    const char* newName;
};

TEST_F(MyBooks, NamesAreSplitAndSuggestedAsTheTableSays)
{
    const NameCase cases[] = {
        {"Austen, Jane - Pride and Prejudice.txt", false, "", "Austen, Jane", "Pride and Prejudice",
         "Jane Austen - Pride and Prejudice.txt", "/Austen, Jane/Jane Austen - Pride and Prejudice.txt",
         "Austen  Jane - Pride and Prejudice.txt"},
        {"Jane_Austen-Emma.txt", false, "", "Jane Austen", "Emma", "", "/Austen, Jane/Jane Austen-Emma.txt",
         "Jane Austen - Emma.txt"},
        {"Emma.txt", false, "Jane Austen", "Jane Austen", "Emma", "", "", "Jane Austen - Emma.txt"},
        {"A - B - C.txt", false, "", "A", "B - C", "", "/A/A - B - C.txt", "A - B - C.txt"},
        {"Austen, Jane - Emma.txt", true, "Jane Austen", "Jane Austen", "Austen, Jane - Emma", "", "",
         "Jane Austen - Austen  Jane - Emma.txt"},
        {"Austen - Pride, Prejudice.txt", false, "", "Austen", "Pride, Prejudice", "", "", "Austen - Pride  Prejudice.txt"},
        {"Homer - Iliad.txt", false, "", "Homer", "Iliad", "", "/Homer/Homer - Iliad.txt", "Homer - Iliad.txt"},
    };
    auto w = Open();
    for (const NameCase& c : cases) {
        w->chkStick->setChecked(c.sticky);
        w->txtAuthor->setText(cp1252::ToQString(c.authorBefore));
        w->SuggestNames(root.file(c.file));
        SCOPED_TRACE(c.file);
        EXPECT_EQ(S(w->txtAuthor->text()), c.author);
        EXPECT_EQ(S(w->txtTitle->text()), c.title);
        EXPECT_EQ(S(w->txtExt->text()), "txt");
        EXPECT_EQ(S(w->lblAltFilename0->text()), c.renameTo);
        EXPECT_EQ(w->cmdRenameToSuggested->isVisibleTo(w.get()), *c.renameTo != 0);
        EXPECT_EQ(S(w->lblAltFilename1->text()), *c.moveTo ? root.path() + c.moveTo : std::string());
        EXPECT_EQ(w->cmdMoveHere->isVisibleTo(w.get()), *c.moveTo != 0);
        EXPECT_EQ(S(w->lblNewFilename->text()), root.path() + "/" + c.newName);
    }
}

TEST_F(MyBooks, EditingButtonsReshapeAuthorAndTitle)
{
    auto w = Open();
    auto author = [&] { return S(w->txtAuthor->text()); };
    w->txtAuthor->setText("Tolkien, J. R. R.");
    w->cmdReverseName_Click();
    EXPECT_EQ(author(), "J. R. R. Tolkien");
    w->txtAuthor->setText("Austen Jane");
    w->cmdToggleComma_Click();
    EXPECT_EQ(author(), "Austen, Jane");
    w->Command1_Click();
    EXPECT_EQ(author(), "Austen Jane");
    w->txtAuthor->setText("Pride and Prejudice");
    w->txtTitle->setText("Jane Austen");
    w->txtTitle->selectAll();
    w->cmdSelIsAuthor_Click();
    EXPECT_EQ(author(), "Jane Austen");
    EXPECT_EQ(S(w->txtTitle->text()), "Pride and Prejudice");
    w->txtAuthor->setText("something");
    w->txtTitle->setText("authorname - booktitle");
    w->cmdNextBit_Click();
    EXPECT_EQ(author(), "authorname");
    EXPECT_EQ(S(w->txtTitle->text()), "something  booktitle");
    w->cmdNextBit_Click(); // no dash left: a message, nothing changes
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().text,
              "Use this button on files in the format 'something - authorname - booktitle.txt'");
    EXPECT_EQ(author(), "authorname");
}

TEST_F(MyBooks, SetOnAllSkipsAFileWhoseNewNameIsTakenByThen)
{
    rt::WriteWholeFile(root.file("Austen J - Emma.txt"), "first");
    rt::WriteWholeFile(root.file("Emma.txt"), "second");
    auto w = Open();
    ASSERT_EQ(Listed(w->ListFiles), (std::vector<std::string>{"Austen J - Emma.txt", "Emma.txt"}));
    Select(*w, {0, 1});
    w->txtAuthor->setText("Jane Austen");
    w->cmdSetAll_Click();
    EXPECT_EQ(Listed(w->ListFiles), (std::vector<std::string>{"Jane Austen - Emma.txt", "Emma.txt"}));
    EXPECT_EQ(rt::ReadWholeFile(root.file("Jane Austen - Emma.txt")), "first");
    EXPECT_EQ(rt::ReadWholeFile(root.file("Emma.txt")), "second");
}

// Rename To, Set On All and Remove text leave a file whose new name is taken,
// or is no name at all, as it is, and their one message after the batch names
// each such file and why; the other files get their new names.
TEST_F(MyBooks, ABatchOfRenamesNamesEachFileWhoseNewNameCannotBeHad)
{
    struct Row {
        const char* command;
        std::vector<std::string> files;
        std::vector<int> selected;
        std::function<void(frmMyBooks&)> run;
        std::vector<std::string> after;
        std::string said;
    };
    const Row rows[] = {
        {"Rename To",
         {"Cy Dee - Four.txt", "Dee, Cy - Four.txt", "Dee, Cy - Three.txt"},
         {1, 2},
         [](frmMyBooks& w) { w.cmdRenameToSuggested_Click(); },
         {"Cy Dee - Four.txt", "Cy Dee - Three.txt", "Dee, Cy - Four.txt"},
         "Dee, Cy - Four.txt: Cy Dee - Four.txt already exists."},
        {"Set On All",
         {"Cy Dee - Four.txt", "Dee - Four.txt", "Five.txt", "Four.txt"},
         {1, 2, 3},
         [](frmMyBooks& w) {
             w.txtAuthor->setText("Cy Dee");
             w.cmdSetAll_Click();
         },
         {"Cy Dee - Five.txt", "Cy Dee - Four.txt", "Dee - Four.txt", "Four.txt"},
         "Dee - Four.txt: Cy Dee - Four.txt already exists.\nFour.txt: Cy Dee - Four.txt already exists."},
        {"Set On All, an author with a folder in it",
         {"Four.txt"},
         {0},
         [](frmMyBooks& w) {
             w.txtAuthor->setText("AC/DC");
             w.cmdSetAll_Click();
         },
         {"Four.txt"},
         "Four.txt: AC/DC - Four.txt is not a file name."},
        {"Remove text",
         {"Book.txt", "xxBook.txt", "xxOther.txt"},
         {0},
         [](frmMyBooks& w) {
             w.txtToRemove->setText("xx");
             w.cmdRemoveText_Click();
         },
         {"Book.txt", "Other.txt", "xxBook.txt"},
         "xxBook.txt: Book.txt already exists."},
        {"Remove text, the whole name",
         {"Book.txt", "Other.txt"},
         {0},
         [](frmMyBooks& w) {
             w.txtToRemove->setText("BOOK.TXT");
             w.cmdRemoveText_Click();
         },
         {"Book.txt", "Other.txt"},
         "Book.txt: nothing of its name would be left."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        TempDir shelf;
        cSHAREDSettings::Instance().sSet("MyBookPath", shelf.path());
        for (const std::string& name : row.files)
            rt::WriteWholeFile(shelf.file(name), name);
        auto w = Open();
        ASSERT_EQ(Listed(w->ListFiles), row.files);
        Select(*w, row.selected);
        const size_t asked = user.Asked(QuestionKind::MsgBox).size();
        row.run(*w);
        const std::vector<Question> said = user.Asked(QuestionKind::MsgBox);
        ASSERT_EQ(said.size(), asked + 1);
        EXPECT_EQ(said.back().text, "These files kept their names:\n\n" + row.said);
        EXPECT_EQ(SortedFilesIn(shelf.path()), row.after);
        for (const std::string& name : row.files)
            if (rt::FileExists(shelf.file(name)))
                EXPECT_EQ(rt::ReadWholeFile(shelf.file(name)), name);
    }
}

TEST_F(MyBooks, MoveToAnAuthorFolderSelectsTheNeighbourAndNeverReplacesUnasked)
{
    for (const char* name : {"Austen, Jane - Emma.txt", "B.txt", "Wells, H. G. - Kipps.txt"})
        rt::WriteWholeFile(root.file(name), name);
    auto w = Open();
    Select(*w, {2});
    w->ShowPreview(root.file("Wells, H. G. - Kipps.txt"));
    w->cmdMoveHere_Click();
    EXPECT_EQ(rt::ReadWholeFile(root.file("Wells, H. G./H. G. Wells - Kipps.txt")), "Wells, H. G. - Kipps.txt");
    EXPECT_EQ(Listed(w->ListFiles), (std::vector<std::string>{"Austen, Jane - Emma.txt", "B.txt"}));
    EXPECT_EQ(w->ListFiles->currentRow(), 1);

    // A target that exists is replaced only when the user says OK.
    QDir().mkpath(QString::fromStdString(root.file("Austen, Jane")));
    rt::WriteWholeFile(root.file("Austen, Jane/Jane Austen - Emma.txt"), "kept");
    Select(*w, {0});
    w->ShowPreview(root.file("Austen, Jane - Emma.txt"));
    user.AnswerMsgBox(rt::vbCancel);
    w->cmdMoveHere_Click();
    EXPECT_EQ(rt::ReadWholeFile(root.file("Austen, Jane/Jane Austen - Emma.txt")), "kept");
    EXPECT_TRUE(rt::FileExists(root.file("Austen, Jane - Emma.txt")));
}

// Move To joins the author folder to the root with one slash, whether the
// root is typed with its closing slash or without: the target shown, the
// move's message and the file moved name the same folder.
TEST_F(MyBooks, MoveToPutsOneSlashBetweenTheRootAndTheAuthorFolder)
{
    struct Case {
        const char* book;
        const char* moved; // the name in the author folder
    };
    const Case cases[] = {
        {"Tom Tiny - Big.txt", "Tom Tiny - Big.txt"},  // the author's given name first
        {"Tiny, Tom - Big.txt", "Tom Tiny - Big.txt"}, // the surname first: the suggested name
    };
    for (const std::string closing : {"", "/"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.book) + ", the root typed with \"" + closing + "\" at its end");
            TempDir shelf;
            cSHAREDSettings::Instance().sSet("MyBookPath", shelf.path() + closing);
            const std::string book = shelf.file(c.book);
            const std::string folder = shelf.path() + "/Tiny, Tom";
            rt::WriteWholeFile(book, "a book");
            auto w = Open();
            Select(*w, {0});
            w->ShowPreview(book);
            EXPECT_EQ(S(w->lblAltFilename1->text()), folder + "/" + c.moved);
            // The book gone before the move: the message names the folder.
            const std::string away = shelf.file("away");
            ASSERT_TRUE(QFile::rename(QString::fromStdString(book), QString::fromStdString(away)));
            w->cmdMoveHere_Click();
            EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().text,
                      "Cannot move " + std::string(c.book) + " to " + folder + ": " + std::strerror(ENOENT) + ".");
            ASSERT_TRUE(QFile::rename(QString::fromStdString(away), QString::fromStdString(book)));
            w->cmdMoveHere_Click();
            EXPECT_EQ(rt::ReadWholeFile(folder + "/" + c.moved), "a book");
        }
    }
}

// The calls a FAT file system through FUSE refuses: the rename that refuses
// to replace, and hard links.
std::vector<RefusedCall> FatRefuses()
{
    std::vector<RefusedCall> refused = {{__NR_renameat2, EINVAL}, {__NR_linkat, EPERM}};
#ifdef __NR_link
    refused.push_back({__NR_link, EPERM});
#endif
    return refused;
}

// On a file system with neither a rename that refuses to replace nor hard
// links (the calls are refused in another process, as such a file system
// answers them), Move To, Rename and a rename in place each say why the file
// stays, and Move To takes back the author folder it made.
TEST_F(MyBooks, WithoutANoReplaceRenameMovesAndRenamesSayWhyAndLeaveNoFolder)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    const std::string book = root.file("Wells, H. G. - Kipps.txt");
    rt::WriteWholeFile(book, "kipps");
    auto w = Open();
    Select(*w, {0});
    w->ShowPreview(book);
    TempDir out;
    OtherProcess other([&](OtherProcess&) {
        if (!RefuseSystemCalls(FatRefuses()))
            return false;
        const size_t asked = user.Asked(QuestionKind::MsgBox).size();
        w->cmdMoveHere_Click();
        std::ofstream(out.file("folder")) << QDir(QString::fromStdString(root.file("Wells, H. G."))).exists();
        w->txtAuthor->setText("H. G. Wells");
        w->txtTitle->setText("Kipps");
        w->txtExt->setText("txt");
        w->cmdRename_Click();
        const bool renamed = w->ListFiles_AfterLabelEdit(w->ListFiles->item(0), "Kipps.txt");
        std::ofstream said(out.file("said"));
        const std::vector<Question> messages = user.Asked(QuestionKind::MsgBox);
        for (size_t i = asked; i < messages.size(); ++i)
            said << messages[i].text << "\n";
        return !renamed;
    });
    EXPECT_TRUE(other.Succeeded());
    const std::string why = ": this file system cannot rename without replacing.\n";
    EXPECT_EQ(ReadBytes(out.file("said")),
              "Cannot move Wells, H. G. - Kipps.txt to " + root.file("Wells, H. G.") + why +
                  "Cannot rename Wells, H. G. - Kipps.txt to H. G. Wells - Kipps.txt" + why +
                  "Cannot rename Wells, H. G. - Kipps.txt to Kipps.txt" + why);
    EXPECT_EQ(ReadBytes(out.file("folder")), "0") << "the folder is gone before the message";
    EXPECT_EQ(QDir(QString::fromStdString(root.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList {"Wells, H. G. - Kipps.txt"});
    EXPECT_EQ(rt::ReadWholeFile(book), "kipps");
}

// A move that fails after making its author folder takes back only that
// folder, and only while it is empty; a folder that was there stays.
TEST_F(MyBooks, AFailedMoveTakesBackOnlyAnEmptyFolderItMade)
{
    const std::string book = root.file("Wells, H. G. - Kipps.txt");
    rt::WriteWholeFile(book, "kipps");
    auto w = Open();
    Select(*w, {0});
    w->ShowPreview(book);
    // The book goes away before the move: the move fails after the folder is made.
    for (const bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere);
        if (folderThere)
            QDir().mkpath(QString::fromStdString(root.file("Wells, H. G.")));
        const std::string kept = root.file("kept.txt");
        ASSERT_TRUE(QFile::rename(QString::fromStdString(book), QString::fromStdString(kept)));
        w->cmdMoveHere_Click();
        EXPECT_EQ(QDir(QString::fromStdString(root.file("Wells, H. G."))).exists(), folderThere);
        EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().text,
                  "Cannot move Wells, H. G. - Kipps.txt to " + root.file("Wells, H. G.") + ": " +
                      std::strerror(ENOENT) + ".");
        ASSERT_TRUE(QFile::rename(QString::fromStdString(kept), QString::fromStdString(book)));
    }
}

// What the other process was asked after asked questions, one a line.
void WriteMessagesSince(const ScriptedInteraction& user, size_t asked, const std::string& path)
{
    std::ofstream said(path);
    const std::vector<Question> messages = user.Asked(QuestionKind::MsgBox);
    for (size_t i = asked; i < messages.size(); ++i)
        said << messages[i].text << "\n";
}

// Move To onto an existing name on a FAT file system through FUSE. The file
// the user agreed to replace goes only as the book takes its name; when even
// the replacing rename is refused, both files stay and the message says why.
TEST_F(MyBooks, MoveToOverAConfirmedFileOnFatReplacesItOnlyByTheMove)
{
#ifndef __NR_renameat
    GTEST_SKIP() << "a replacing rename here is the call the filter refuses";
#else
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    struct Row {
        const char* name;
        int renameRefused; // errno of the replacing rename, 0: it works
        bool moved;
        const char* said;
    };
    const Row rows[] = {
        {"the replacing rename works", 0, true, "Destination file already exists. Overwrite?\n"},
        {"the replacing rename is refused", EACCES, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir shelf;
        cSHAREDSettings::Instance().sSet("MyBookPath", shelf.path());
        const std::string book = shelf.file("Wells, H. G. - Kipps.txt");
        const std::string target = shelf.file("Wells, H. G./H. G. Wells - Kipps.txt");
        rt::WriteWholeFile(book, "kipps");
        QDir().mkpath(QString::fromStdString(shelf.file("Wells, H. G.")));
        rt::WriteWholeFile(target, "the old kipps");
        auto w = Open();
        Select(*w, {0});
        w->ShowPreview(book);
        TempDir out;
        OtherProcess other([&](OtherProcess&) {
            std::vector<RefusedCall> refused = FatRefuses();
            if (row.renameRefused != 0) {
                refused.push_back({__NR_renameat, row.renameRefused});
#ifdef __NR_rename
                refused.push_back({__NR_rename, row.renameRefused});
#endif
            }
            if (!RefuseSystemCalls(refused))
                return false;
            const size_t asked = user.Asked(QuestionKind::MsgBox).size();
            user.AnswerMsgBox(rt::vbOK);
            w->cmdMoveHere_Click();
            WriteMessagesSince(user, asked, out.file("said"));
            std::ofstream(out.file("listed")) << w->ListFiles->count();
            return true;
        });
        EXPECT_TRUE(other.Succeeded());
        const std::string said =
            row.said ? row.said
                     : "Destination file already exists. Overwrite?\nCannot move Wells, H. G. - Kipps.txt to " +
                           shelf.file("Wells, H. G.") + ": " + std::strerror(row.renameRefused) + ".\n";
        EXPECT_EQ(ReadBytes(out.file("said")), said);
        EXPECT_EQ(rt::ReadWholeFile(target), row.moved ? "kipps" : "the old kipps");
        EXPECT_EQ(rt::FileExists(book), !row.moved);
        EXPECT_EQ(ReadBytes(out.file("listed")), row.moved ? "0" : "1");
        EXPECT_EQ(QDir(QString::fromStdString(shelf.file("Wells, H. G.")))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList {"H. G. Wells - Kipps.txt"});
    }
#endif
}

// Move To into an author folder on another file system, one that has neither
// hard links nor a rename that refuses to replace (a FAT through FUSE): onto
// a free name the move is refused with the reason a move on that disk gives,
// and nothing of it stays there; onto a name whose file the user agreed to
// replace, the whole copy takes that name and only then the source goes.
TEST_F(MyBooks, MoveToOntoAFatOnAnotherDiskSaysWhyOrReplacesOnlyWhenWhole)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "onto a confirmed name" : "onto a free name");
        auto disk = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quirelle-XXXXXX"));
        struct stat here {}, there {};
        if (!disk->isValid() || ::stat(root.path().c_str(), &here) != 0 ||
            ::stat(disk->path().toStdString().c_str(), &there) != 0 || here.st_dev == there.st_dev)
            GTEST_SKIP() << "no second file system";
        const std::string folder = disk->path().toStdString();
        TempDir shelf;
        cSHAREDSettings::Instance().sSet("MyBookPath", shelf.path());
        ASSERT_EQ(::symlink(folder.c_str(), shelf.file("Wells, H. G.").c_str()), 0);
        const std::string book = shelf.file("Wells, H. G. - Kipps.txt");
        rt::WriteWholeFile(book, "kipps");
        if (taken)
            rt::WriteWholeFile(folder + "/H. G. Wells - Kipps.txt", "the old kipps");
        auto w = Open();
        Select(*w, {0});
        w->ShowPreview(book);
        TempDir out;
        OtherProcess other([&](OtherProcess&) {
            // The move between the disks is refused by the kernel itself; on
            // the FAT, the copy can take its name only by a link.
            std::vector<RefusedCall> refused = {{__NR_linkat, EPERM}};
#ifdef __NR_link
            refused.push_back({__NR_link, EPERM});
#endif
            if (!RefuseSystemCalls(refused))
                return false;
            const size_t asked = user.Asked(QuestionKind::MsgBox).size();
            if (taken)
                user.AnswerMsgBox(rt::vbOK);
            w->cmdMoveHere_Click();
            WriteMessagesSince(user, asked, out.file("said"));
            return true;
        });
        EXPECT_TRUE(other.Succeeded());
        const QStringList onDisk =
            QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (taken) {
            EXPECT_EQ(ReadBytes(out.file("said")), "Destination file already exists. Overwrite?\n");
            EXPECT_EQ(rt::ReadWholeFile(folder + "/H. G. Wells - Kipps.txt"), "kipps");
            EXPECT_FALSE(rt::FileExists(book));
            EXPECT_EQ(onDisk, QStringList {"H. G. Wells - Kipps.txt"});
        } else {
            EXPECT_EQ(ReadBytes(out.file("said")), "Cannot move Wells, H. G. - Kipps.txt to " +
                                                         shelf.file("Wells, H. G.") +
                                                         ": this file system cannot rename without replacing.\n");
            EXPECT_EQ(rt::ReadWholeFile(book), "kipps");
            EXPECT_TRUE(onDisk.isEmpty()) << onDisk.join(", ").toStdString();
        }
    }
}

// Move To onto another disk that has no room for the book: the move's copy
// meets the disk's answer (the calls are refused in another process, as such
// a disk answers them), and the message names that cause; the book stays,
// and nothing of the move stays on the disk.
TEST_F(MyBooks, MoveToOntoADiskWithoutRoomSaysSo)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    for (const int full : {ENOSPC, EDQUOT}) {
        SCOPED_TRACE(std::strerror(full));
        TempDir shelf;
        cSHAREDSettings::Instance().sSet("MyBookPath", shelf.path());
        const std::string book = shelf.file("Tom Tiny - Big.txt");
        rt::WriteWholeFile(book, "a big book");
        auto w = Open();
        Select(*w, {0});
        w->ShowPreview(book);
        TempDir out;
        OtherProcess other([&](OtherProcess&) {
            // The rename answers as between two disks; the copy's flush as a
            // disk that took the bytes and has no room to keep them.
            if (!RefuseSystemCalls({{__NR_renameat2, EXDEV}, {__NR_fsync, full}}))
                return false;
            const size_t asked = user.Asked(QuestionKind::MsgBox).size();
            w->cmdMoveHere_Click();
            WriteMessagesSince(user, asked, out.file("said"));
            return true;
        });
        EXPECT_TRUE(other.Succeeded());
        EXPECT_EQ(ReadBytes(out.file("said")), "Cannot move Tom Tiny - Big.txt to " + shelf.file("Tiny, Tom") +
                                                     ": " + std::strerror(full) + ".\n");
        EXPECT_EQ(rt::ReadWholeFile(book), "a big book");
        EXPECT_EQ(FilesIn(shelf.path()), QStringList {"Tom Tiny - Big.txt"});
        EXPECT_FALSE(QDir(QString::fromStdString(shelf.file("Tiny, Tom"))).exists());
    }
}

// Move To into a books folder where no author folder can be made (a
// read-only folder: its calls are refused in another process, as such a
// folder refuses them, for the tests may run as root, whom a folder's mode
// does not stop): the message names that step and its cause, not the move's;
// the book stays, and nothing is made.
TEST_F(MyBooks, MoveToIntoAReadOnlyBooksFolderSaysTheFolderCouldNotBeMade)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    const std::string book = root.file("Tom Tiny - Big.txt");
    rt::WriteWholeFile(book, "a book");
    auto w = Open();
    Select(*w, {0});
    w->ShowPreview(book);
    std::vector<RefusedCall> refused = {{__NR_mkdirat, EACCES}};
#ifdef __NR_mkdir
    refused.push_back({__NR_mkdir, EACCES});
#endif
    const std::optional<std::string> said = TextWithCallsRefused(refused, [&] {
        const size_t asked = user.Asked(QuestionKind::MsgBox).size();
        w->cmdMoveHere_Click();
        return user.Asked(QuestionKind::MsgBox).size() == asked + 1 ? user.Asked(QuestionKind::MsgBox).back().text : "";
    });
    EXPECT_EQ(said, "Cannot move Tom Tiny - Big.txt: the folder " + root.file("Tiny, Tom") +
                        " could not be made: " + std::strerror(EACCES) + ".");
    EXPECT_EQ(rt::ReadWholeFile(book), "a book");
    EXPECT_EQ(QDir(QString::fromStdString(root.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList {"Tom Tiny - Big.txt"});
}

// On a file system without a rename that refuses to replace, each batch of
// renames (Rename To, Set On All, Remove text) ends with one message that
// names the files that kept their names and why, a file whose new name is
// taken among them.
TEST_F(MyBooks, ABatchOfRenamesNamesTheFilesThatKeptTheirNames)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    const char* names[] = {"Austen, Jane - Emma (old).txt", "Emma.txt", "Kipps (old).txt", "Kipps .txt",
                           "Wells, H. G. - Kipps.txt"};
    for (const char* name : names)
        rt::WriteWholeFile(root.file(name), name);
    auto w = Open();
    ASSERT_EQ(Listed(w->ListFiles), std::vector<std::string>(std::begin(names), std::end(names)));
    TempDir out;
    OtherProcess other([&](OtherProcess&) {
        if (!RefuseSystemCalls(FatRefuses()))
            return false;
        const size_t asked = user.Asked(QuestionKind::MsgBox).size();
        Select(*w, {0, 4});
        w->cmdRenameToSuggested_Click();
        Select(*w, {1, 2});
        w->txtAuthor->setText("Jane Austen");
        w->cmdSetAll_Click();
        w->txtToRemove->setText("(OLD)");
        w->cmdRemoveText_Click();
        WriteMessagesSince(user, asked, out.file("said"));
        return true;
    });
    EXPECT_TRUE(other.Succeeded());
    const std::string why = ": this file system cannot rename without replacing.";
    EXPECT_EQ(ReadBytes(out.file("said")),
              "These files kept their names:\n\nAusten, Jane - Emma (old).txt" + why + "\nWells, H. G. - Kipps.txt" +
                  why + "\n" + "These files kept their names:\n\nEmma.txt" + why + "\nKipps (old).txt" + why +
                  "\n" + "These files kept their names:\n\nAusten, Jane - Emma (old).txt" + why +
                  "\nKipps (old).txt: Kipps .txt already exists.\n");
    for (const char* name : names)
        EXPECT_EQ(rt::ReadWholeFile(root.file(name)), name);
}

TEST_F(MyBooks, RenamesRefuseAnExistingNameAndChangeOnlyTheFileName)
{
    rt::WriteWholeFile(root.file("Emma (OLD).txt"), "one");
    rt::WriteWholeFile(root.file("Jane Austen - Emma.txt"), "two");
    rt::WriteWholeFile(root.file("x (old).txt"), "three");
    auto w = Open();
    Select(*w, {0});
    w->txtAuthor->setText("Jane Austen");
    w->txtTitle->setText("Emma");
    w->txtExt->setText("txt");
    w->cmdRename_Click();
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().text, "New filename already exists");
    EXPECT_EQ(rt::ReadWholeFile(root.file("Jane Austen - Emma.txt")), "two");

    // In place: an existing name, a name with a folder in it, then a free name.
    QListWidgetItem* item = w->ListFiles->item(0);
    EXPECT_FALSE(w->ListFiles_AfterLabelEdit(item, "Jane Austen - Emma.txt"));
    EXPECT_FALSE(w->ListFiles_AfterLabelEdit(item, "../Emma.txt"));
    EXPECT_TRUE(w->ListFiles_AfterLabelEdit(item, "emma (OLD).txt"));
    EXPECT_EQ(rt::ReadWholeFile(root.file("emma (OLD).txt")), "one");

    // Remove text works on every listed name, whatever its case.
    w->txtToRemove->setText("(old)");
    w->cmdRemoveText_Click();
    EXPECT_EQ(Listed(w->ListFiles), (std::vector<std::string>{"emma .txt", "Jane Austen - Emma.txt", "x .txt"}));
}

TEST_F(MyBooks, ReadHandsBackTheFileAndOnlyExitStoresTheRoot)
{
    rt::WriteWholeFile(root.file("Book.txt"), "text");
    auto w = Open();
    w->txtBookPath->setText("/somewhere/else");
    w->cmdRead_Click();
    EXPECT_EQ(w->SelectedFile, root.file("Book.txt"));
    EXPECT_EQ(rt::CStr(cSHAREDSettings::Instance().sGet("MyBookPath", "")), root.path());
    w->cmdExit_Click();
    EXPECT_EQ(w->SelectedFile, "");
    EXPECT_EQ(rt::CStr(cSHAREDSettings::Instance().sGet("MyBookPath", "")), "/somewhere/else");
}

// Names the code page cannot spell are left out of the tree and the lists;
// each scan says once how many were left out and why, counting book files (by
// their extension) and folders, not other files.
TEST_F(MyBooks, AScanSaysOnceHowManyNamesItLeftOut)
{
    const QString base = QString::fromStdString(root.path());
    auto make = [&](const char* utf8Name, bool folder) {
        const QString path = base + "/" + QString::fromUtf8(utf8Name);
        if (folder)
            ASSERT_TRUE(QDir().mkpath(path));
        else
            WriteBytes(path.toStdString(), "text");
    };
    make("Good.txt", false);
    make("\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0.txt", false); // Cyrillic
    make("\xE6\x97\xA5\xE6\x9C\xAC.rtf", false);                 // CJK
    make("\xD0\x9F\xD0\xB8\xD1\x81\xD1\x8C\xD0\xBC\xD0\xBE.jpg", false); // no book: not counted
    make("\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8", true);
    make("\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8/Inside.txt", false); // behind the folder: not counted again
    make("Austen", true);
    make("Austen/\xC3\x89mma.txt", false); // the code page spells it
    make("Austen/\xCE\xA9mega.html", false);

    const std::string said = "3 books and 1 folder were left out: their names use characters this program cannot "
                             "handle. Rename them and scan again.";
    auto w = Open();
    EXPECT_EQ(user.MessagesSince(0),
              (std::vector<std::string>{said, "This feature is not complete. You can use it, but expect bugs."}));
    EXPECT_EQ(TopLevel(w->TreeView1), (std::vector<std::string>{"Austen", "Unsorted Books"}));
    EXPECT_EQ(Listed(w->ListFiles), (std::vector<std::string>{"Good.txt"}));
    w->TreeView1->setCurrentItem(w->TreeView1->topLevelItem(0));
    w->TreeView1_NodeClick();
    EXPECT_EQ(Listed(w->ListFiles), (std::vector<std::string>{"\xC9mma.txt"}));
    EXPECT_EQ(user.MessagesSince(2), std::vector<std::string>{}) << "a folder's listing says nothing";

    struct Step {
        const char* removed; // then a scan
        std::string said;
    } steps[] = {
        {"\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8",
         "3 books were left out: their names use characters this program cannot handle. Rename the files and scan "
         "again."},
        {"\xE6\x97\xA5\xE6\x9C\xAC.rtf", "2 books were left out: their names use characters this program cannot "
                                             "handle. Rename the files and scan again."},
        {"Austen/\xCE\xA9mega.html",
         "1 book was left out: its name uses characters this program cannot handle. Rename the file and scan again."},
        {"\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0.txt", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.removed);
        const QString removed = base + "/" + QString::fromUtf8(step.removed);
        ASSERT_TRUE(QFile::remove(removed) || QDir(removed).removeRecursively());
        const size_t before = user.Asked(QuestionKind::MsgBox).size();
        w->cmdScan_Click();
        EXPECT_EQ(user.MessagesSince(before),
                  step.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{step.said});
    }
    make("\xD0\x9A\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB8", true);
    const size_t before = user.Asked(QuestionKind::MsgBox).size();
    w->cmdScan_Click();
    EXPECT_EQ(user.MessagesSince(before),
              (std::vector<std::string>{"1 folder was left out: its name uses characters this program cannot handle. "
                                        "Rename the folder and scan again."}));
}

} // namespace

namespace {

// On a real display (the xcb platform, under Xvfb) the window with a text
// preview is kept as a picture in the build's artefacts.
TEST_F(MyBooks, WindowWithAPreviewIsDrawnWhole)
{
    QDir().mkpath(QString::fromStdString(root.file("Austen, Jane")));
    rt::WriteWholeFile(root.file("Austen, Jane - Pride and Prejudice.txt"),
                       "It is a truth universally acknowledged, that a single man in possession of a good fortune, "
                       "must be in want of a wife.\r\n\r\nHowever little known the feelings or views of such a man "
                       "may be on his first entering a neighbourhood, this truth is so well fixed in the minds of the "
                       "surrounding families, that he is considered the rightful property of some one or other of "
                       "their daughters.\r\n");
    auto w = Open();
    w->TimerDisplayClicked_Timer();
    w->show();
    QCoreApplication::processEvents();
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.size(), w->size() * w->devicePixelRatio());
    EXPECT_TRUE(w->txtPreview->toPlainText().startsWith("It is a truth"));
    if (QGuiApplication::platformName() == "xcb") {
        const QString folder = QString::fromUtf8(QUIRELLE_BIN_DIR) + "/../artefacts";
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + "/MyBooks.png"));
    }
}

} // namespace
