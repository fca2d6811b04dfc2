// The program's own fixed files in its data folder are removed or written anew
// by their own names, in the folder the program keeps them in, only: a user's
// file of another name beside them stays as it was, a removal asked of a name
// that is none of them removes nothing, and a fixed name in a folder of the
// user's is no fixed file. A fixed file the user made a link is written
// through the link, beside the file it leads to, and stays a link; a link
// that leads to no file yet alike; a read-only one is never changed, and the
// user is told; a save killed midway through a link leaves nothing the next
// start does not take away.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "FakeReaderWindow.h"
#include "collection/GutListing.h"
#include "collection/fSHAREDGut.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/Variant.h"
#include "printing/RecordingPrintDevice.h"
#include "printing/frmPrintBook.h"
#include "reader/ReaderSettings.h"
#include "reader/StaleSaves.h"
#include "reader/clsRecentFiles.h"
#include "reader/mSharedBookmarks.h"
#include "support/OtherProcess.h"
#include "support/RefusedCallsRun.h"
#include "support/ScriptedInteraction.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"

namespace {

// The data folder emptied of the files a case left there.
void EmptyDataFolder()
{
    QDir data(QString::fromStdString(rt::DataFolder()));
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden | QDir::System))
        data.remove(name);
}

// A settings store with one setting, saved to the file name in folder.
bool SaveSettingsTo(const std::string& folder, const std::string& name)
{
    cSHAREDSettings store;
    store.StoreSetting("Width", rt::Variant(100L));
    return store.SaveSettings(folder + "/" + name);
}

TEST(OwnFixedFiles, EachLeavesAUsersFileOfAnotherNameAlone)
{
    const std::string users[] = {"recent.txt.bak", "Recent.txt", "log.txt.old", "Quirelle.ini~", "notes.txt"};
    const std::string data = rt::DataFolder();
    const struct {
        const char* what;
        const char* fixed;
        bool fixedStays;
        std::function<void()> run;
    } cases[] = {
        {"Clear History", "recent.txt", false, [&] { clsRecentFiles(data).ClearRecentFileList(); }},
        {"the log started afresh", "log.txt", true,
         [&] { cSharedLogging::Instance().LogToFile(data + "/log.txt", "Startup", true); }},
        {"a settings save", "Quirelle.ini", true, [&] { ASSERT_TRUE(SaveSettingsTo(data, "Quirelle.ini")); }},
        {"an own fixed file asked by a user's name", "notes.txt", true,
         [&] {
             EXPECT_FALSE(cSharedFileSubs::Instance().EraseFile(data + "/notes.txt",
                                                                cSharedFileSubs::EraseReason::OwnFixedFile));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyDataFolder();
        WriteBytes(data + "/" + c.fixed, "ours\r\n");
        for (const std::string& name : users)
            if (name != c.fixed)
                WriteBytes(data + "/" + name, "the user's " + name);
        c.run();
        EXPECT_EQ(QFile::exists(QString::fromStdString(data + "/" + c.fixed)), c.fixedStays);
        for (const std::string& name : users) {
            if (name != c.fixed) {
                EXPECT_EQ(ReadBytes(data + "/" + name), "the user's " + name);
            }
        }
    }
    cSharedLogging::Instance().ResetForTests();
    EmptyDataFolder();
}

// A fixed file's name in a folder of the user's is the user's file: Clear
// History asked of that folder leaves it.
TEST(OwnFixedFiles, AFixedNameInAFolderOfTheUsersIsNoFixedFile)
{
    TempDir mine;
    WriteBytes(mine.file("recent.txt"), "the user's list");
    clsRecentFiles(mine.path()).ClearRecentFileList();
    EXPECT_EQ(ReadBytes(mine.file("recent.txt")), "the user's list");
    EXPECT_EQ(FilesIn(mine.path()), QStringList{"recent.txt"});
}

// Each fixed file the user made a link to a file of the user's elsewhere is
// written by its own writer through the link: the file behind the link holds
// the new version, written in its own folder, and the link stays a link to
// it; nothing else is left in either folder.
TEST(OwnFixedFiles, AFixedFileMadeALinkIsWrittenThroughToTheFileBehindIt)
{
    const std::string data = rt::DataFolder();
    const struct {
        const char* name;
        const char* written; // a text the new version holds
        std::function<void()> write;
    } cases[] = {
        {"Quirelle.ini", "WIDTH, 100", [&] { ASSERT_TRUE(SaveSettingsTo(data, "Quirelle.ini")); }},
        {"PageSet.ini", "WIDTH, 100", [&] { ASSERT_TRUE(SaveSettingsTo(data, "PageSet.ini")); }},
        {"BookMarks.ini", "42",
         [&] {
             mSharedBookmarks::ResetForTests();
             mSharedBookmarks::storebookmark(data + "/book.txt", 42);
             mSharedBookmarks::savebookmarks();
         }},
        {"recent.txt", "/books/Kipps.txt", [&] { clsRecentFiles(data).AddToRecentFileList("/books/Kipps.txt"); }},
        {"GutFiles.txt", "a.txt",
         [&] {
             WriteBytes(data + "/ls-R", "./etext05:\r\na.txt\r\n");
             gutcat::ParseLSLR(data);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyDataFolder();
        TempDir mine;
        const std::string own = mine.file(std::string("my-") + c.name);
        WriteBytes(own, "the user's file\r\n");
        const std::string link = data + "/" + c.name;
        ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
        c.write();
        const QFileInfo asked(QString::fromStdString(link));
        EXPECT_TRUE(asked.isSymLink()) << "the link stays";
        EXPECT_EQ(asked.symLinkTarget(), QString::fromStdString(own));
        EXPECT_NE(ReadBytes(own).find(c.written), std::string::npos) << ReadBytes(own);
        EXPECT_EQ(FilesIn(mine.path()), QStringList{QString::fromStdString(std::string("my-") + c.name)})
            << "the new version takes the file's place in its own folder";
        for (const QString& name : FilesIn(data))
            EXPECT_FALSE(name.contains("quirelle-tmp")) << name.toStdString();
        mSharedBookmarks::ResetForTests();
    }
    EmptyDataFolder();
}

// "Regen Catalogue", Yes: the catalogue made again from the listing in
// folder and an empty title index there.
void RegenCatalogueIn(const std::string& folder, ScriptedInteraction& user)
{
    WriteBytes(folder + "/ls-R", "./etext05:\r\na.txt\r\n");
    WriteBytes(folder + "/GUTINDEX.ALL", "");
    fSHAREDGut gut;
    user.AnswerMsgBox(rt::vbYes);
    gut.cmdRegenCatalogue_Click();
}

// The permission bits of the file at path, through a link.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The names in folder that carry our temporary marker.
QStringList MarkedNames(const std::string& folder)
{
    QStringList marked;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.contains("quirelle-tmp"))
            marked << name;
    return marked;
}

// Every fixed file by its own writer, as the program writes it, whatever
// stands at its name: a link that leads to no file yet (its folder there) is
// kept, and the file it names is made in its own folder; a read-only file,
// behind a link or plain in the data folder, keeps its bytes and its mode, and
// the user is told once ("read-only ... Save cancelled.", naming it); a save
// killed midway through a link (in another process, at the call that makes
// the new version safe on the disk before it takes the file's place) leaves
// the user's file whole, and the next start's tidy takes away the temporary
// file beside it and our record of it, and nothing else: a user's file there
// whose name has the same form stays.
TEST(OwnFixedFiles, EveryFixedFileKeepsItsLinkAndItsOwnersReadOnlyFile)
{
    const std::string data = rt::DataFolder();
    const std::string settingsText = "Your settings file is read-only and I can't change it. Save cancelled.";
    const struct {
        const char* name;
        const char* written; // a text the new version holds
        const std::string told;
        std::function<void(ScriptedInteraction& user)> write;
    } cases[] = {
        {"Quirelle.ini", "WIDTH, 100", settingsText, [&](ScriptedInteraction&) { SaveSettingsTo(data, "Quirelle.ini"); }},
        {"PageSet.ini", "WIDTH, 100", settingsText, [&](ScriptedInteraction&) { SaveSettingsTo(data, "PageSet.ini"); }},
        {"BookMarks.ini", "42", "Your bookmarks file is read-only and I can't change it. Save cancelled.",
         [&](ScriptedInteraction&) {
             mSharedBookmarks::ResetForTests();
             mSharedBookmarks::storebookmark(data + "/book.txt", 42);
             mSharedBookmarks::savebookmarks();
         }},
        // A book opened, then the quit, which writes what the list kept back.
        {"recent.txt", "/books/Kipps.txt", "Your History file is read-only and I can't change it. Save cancelled.",
         [&](ScriptedInteraction&) {
             clsRecentFiles::Instance().MoveToNewest("/books/Kipps.txt");
             reader::ReaderState state;
             state.SettingsFile = data + "/settings-of-the-quit.ini";
             FakeReaderWindow window;
             cSHAREDSettings store;
             reader::StoreSettings(state, window, store);
         }},
        // The catalogue made again from the listing and the index there.
        {"GutFiles.txt", "a.txt", "Your catalogue file is read-only and I can't change it. Save cancelled.",
         [&](ScriptedInteraction& user) { RegenCatalogueIn(data, user); }},
    };
    enum class Stands { LinkToNothingYet, LinkToReadOnlyFile, ReadOnlyFile, SaveKilledThroughLink };
    for (const auto& c : cases) {
        for (const Stands stands : {Stands::LinkToNothingYet, Stands::LinkToReadOnlyFile, Stands::ReadOnlyFile,
                                    Stands::SaveKilledThroughLink}) {
            SCOPED_TRACE(std::string(c.name) + ", case " + std::to_string(static_cast<int>(stands)));
            EmptyDataFolder();
            mSharedBookmarks::ResetForTests();
            TempDir mine;
            const std::string own = mine.file(std::string("my-") + c.name);
            const std::string link = data + "/" + c.name;
            const std::string before = "the user's file\r\n";
            if (stands == Stands::ReadOnlyFile) {
                WriteBytes(link, before);
                ::chmod(link.c_str(), 0444);
            } else {
                ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
            }
            if (stands == Stands::LinkToReadOnlyFile || stands == Stands::SaveKilledThroughLink)
                WriteBytes(own, before);
            if (stands == Stands::LinkToReadOnlyFile)
                ::chmod(own.c_str(), 0444);
            // A user's file beside the link's file in the form of a temporary file of ours.
            const std::string usersLookAlike = mine.file(std::string(".my-") + c.name + ".quirelle-tmp-abc123");
            WriteBytes(usersLookAlike, "the user's own");

            if (stands == Stands::SaveKilledThroughLink) {
                if (!SystemCallFilterAvailable())
                    GTEST_SKIP() << "no system-call filter for this processor";
                OtherProcess other([&](OtherProcess&) {
                    ScriptedInteraction quiet;
                    quiet.AcknowledgeMessages(true);
                    RefuseSystemCalls({{__NR_fdatasync, kEndsTheProcess}, {__NR_fsync, kEndsTheProcess}});
                    c.write(quiet);
                    return true;
                });
                EXPECT_FALSE(other.Succeeded()) << "the save was killed midway";
                EXPECT_EQ(MarkedNames(mine.path()).size(), 2) << "the temporary file beside the link's file";
                reader::RemoveStaleSaveFiles({data}, "");
                EXPECT_EQ(ReadBytes(own), before);
                EXPECT_EQ(MarkedNames(mine.path()), QStringList{QFileInfo(QString::fromStdString(usersLookAlike)).fileName()});
                EXPECT_EQ(ReadBytes(usersLookAlike), "the user's own");
                EXPECT_TRUE(MarkedNames(data).isEmpty()) << "our record of it is gone too";
                EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
                continue;
            }

            ScriptedInteraction user;
            user.AcknowledgeMessages(true);
            c.write(user);
            const std::vector<std::string> messages = user.MessagesSince(0);
            const auto told = std::count(messages.begin(), messages.end(), c.told);
            if (stands == Stands::ReadOnlyFile) {
                EXPECT_FALSE(QFileInfo(QString::fromStdString(link)).isSymLink());
                EXPECT_EQ(ReadBytes(link), before);
                EXPECT_EQ(ModeOf(link), 0444u) << "never made writable";
                EXPECT_EQ(told, 1) << "told once";
            } else {
                const QFileInfo asked(QString::fromStdString(link));
                EXPECT_TRUE(asked.isSymLink()) << "the link stays";
                EXPECT_EQ(asked.symLinkTarget(), QString::fromStdString(own));
                if (stands == Stands::LinkToNothingYet) {
                    EXPECT_NE(ReadBytes(own).find(c.written), std::string::npos) << "made in its own folder";
                    EXPECT_EQ(told, 0);
                } else {
                    EXPECT_EQ(ReadBytes(own), before);
                    EXPECT_EQ(ModeOf(own), 0444u) << "never made writable";
                    EXPECT_EQ(told, 1) << "told once";
                }
            }
            EXPECT_EQ(MarkedNames(mine.path()), QStringList{QFileInfo(QString::fromStdString(usersLookAlike)).fileName()});
            EXPECT_TRUE(MarkedNames(data).isEmpty());
        }
    }
    mSharedBookmarks::ResetForTests();
    EmptyDataFolder();
}

// What may stand at a fixed file's name that a write cannot pass.
enum class Refuses { LinkIntoMissingFolder, ReadOnlyFile, LinkToReadOnlyFile };

// Puts at link (a fixed file's name in the data folder) what refuses a
// write: a link into a folder that is not there (own names a file in it), a
// read-only file, or a link to the read-only file own.
void PutRefusal(Refuses refuses, const std::string& link, const std::string& own, const std::string& before)
{
    switch (refuses) {
    case Refuses::LinkIntoMissingFolder:
        ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
        break;
    case Refuses::ReadOnlyFile:
        WriteBytes(link, before);
        ::chmod(link.c_str(), 0444);
        break;
    case Refuses::LinkToReadOnlyFile:
        WriteBytes(own, before);
        ::chmod(own.c_str(), 0444);
        ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
        break;
    }
}

// Nothing the write could not pass was changed: the link stays, the
// read-only file keeps its bytes and its mode, the missing folder was not
// made; no temporary file is left.
void ExpectUntouched(Refuses refuses, const std::string& link, const std::string& own, const std::string& before)
{
    const std::string file = refuses == Refuses::ReadOnlyFile ? link : own;
    EXPECT_EQ(QFileInfo(QString::fromStdString(link)).isSymLink(), refuses != Refuses::ReadOnlyFile) << link;
    if (refuses == Refuses::LinkIntoMissingFolder) {
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(rt::PathOnly(own)))) << "no folder made";
    } else {
        EXPECT_EQ(ReadBytes(file), before) << file;
        EXPECT_EQ(ModeOf(file), 0444u) << "never made writable";
    }
    EXPECT_TRUE(MarkedNames(rt::DataFolder()).isEmpty());
}

// The quit saves the settings, the bookmarks and the History entry of a book
// opened, and tells the user once of all it could not save, with the real
// reason: a link into a folder that is not there names that folder; a
// read-only file, plain or behind a link, is said read-only and never
// changed; a full disk is asked about once (Cancel). History is named with
// the others.
TEST(OwnFixedFiles, TheQuitNamesEveryFileItCannotSaveWithItsReason)
{
    const std::string data = rt::DataFolder();
    const std::string before = "the user's file\r\n";
    const char* const names[] = {"Quirelle.ini", "BookMarks.ini", "recent.txt"};
    // A book opened (its History entry kept back when it cannot be written),
    // then the quit; what the user was asked, one a line.
    auto openAndQuit = [&](bool askedAboutTheDisk) {
        ScriptedInteraction user;
        user.AcknowledgeMessages(true);
        if (askedAboutTheDisk)
            user.AnswerMsgBox(rt::vbCancel);
        mSharedBookmarks::ResetForTests();
        clsRecentFiles::Instance().MoveToNewest("/books/Kipps.txt");
        reader::ReaderState state;
        state.SettingsFile = data + "/Quirelle.ini";
        FakeReaderWindow window;
        cSHAREDSettings store;
        mSharedBookmarks::storebookmark(data + "/book.txt", 42);
        reader::StoreSettings(state, window, store);
        std::string asked;
        for (const Question& q : user.Asked())
            asked += q.text + "\n";
        return asked;
    };
    const struct {
        const char* what;
        std::optional<Refuses> refuses; // none: a full disk
    } cases[] = {
        {"a link into a missing folder", Refuses::LinkIntoMissingFolder},
        {"a read-only file", Refuses::ReadOnlyFile},
        {"a link to a read-only file", Refuses::LinkToReadOnlyFile},
        {"a full disk", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyDataFolder();
        TempDir mine;
        const std::string missing = mine.file("missing");
        auto own = [&](const char* name) { return missing + "/my-" + name; };
        if (!c.refuses) {
            if (!WriteRefusalAvailable())
                continue;
            for (const char* name : names)
                WriteBytes(data + "/" + name, before);
            const std::optional<std::string> asked = TextWithCallsRefused({{__NR_write, ENOSPC}}, [&] { return openAndQuit(true); });
            EXPECT_EQ(asked, "You've run out of disk space on drive " + rt::DriveOnly(data + "/Quirelle.ini") + ", " +
                                 rt::DriveOnly(data + "/BookMarks.ini") + " and " +
                                 rt::DriveOnly(data + "/recent.txt") +
                                 ":\rPlease clear some space and then click Retry, else click Cancel to abort.\n");
            for (const char* name : names)
                EXPECT_EQ(ReadBytes(data + "/" + name), before) << name;
            continue;
        }
        if (*c.refuses == Refuses::LinkToReadOnlyFile) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(missing)));
        }
        for (const char* name : names)
            PutRefusal(*c.refuses, data + "/" + name, own(name), before);
        const std::string asked = openAndQuit(false);
        EXPECT_EQ(asked, *c.refuses == Refuses::LinkIntoMissingFolder
                             ? "Your settings, bookmarks and History files can't be saved: the folder " + missing +
                                   " does not exist. Save cancelled.\n"
                             : std::string("Your settings, bookmarks and History files are read-only and I can't "
                                           "change them. Save cancelled.\n"));
        for (const char* name : names)
            ExpectUntouched(*c.refuses, data + "/" + name, own(name), before);
        // The History entry kept back goes once the list can be written.
        EmptyDataFolder();
        EXPECT_EQ(clsRecentFiles::Instance().SaveKept(), cSHAREDSettings::SaveOutcome::Saved);
    }
    mSharedBookmarks::ResetForTests();
    EmptyDataFolder();
}

// Clear History, Erase All Bookmarks and the print window's Exit each name
// the file they could not write, with its reason, once: a read-only file,
// plain or behind a link, stays as it was (Clear History neither deletes nor
// empties it, and the list still holds its books); a link into a missing
// folder names that folder (Clear History finds no list there to clear).
TEST(OwnFixedFiles, EachSaveOutsideTheQuitNamesItsFileAndItsReason)
{
    const std::string data = rt::DataFolder();
    const std::string before = "/books/Kipps.txt\r\n";
    RecordingPrintDevice device;
    const struct {
        const char* name;
        const char* what; // as the message names it
        std::function<void(ScriptedInteraction& user)> run;
    } cases[] = {
        {"recent.txt", "History", [&](ScriptedInteraction&) { clsRecentFiles(data).ClearRecentFileList(); }},
        {"BookMarks.ini", "bookmarks",
         [&](ScriptedInteraction&) {
             mSharedBookmarks::ResetForTests();
             mSharedBookmarks::eraseallbookmarks();
         }},
        {"PageSet.ini", "print settings",
         [&](ScriptedInteraction&) {
             frmPrintBook dialog(nullptr, &device);
             dialog.ShowPrintForm("A short book.", "/books/Tale.txt");
             dialog.cmdExit_Click();
         }},
        // The catalogue made again from the listing there.
        {"GutFiles.txt", "catalogue",
         [&](ScriptedInteraction& user) { RegenCatalogueIn(data, user); }},
    };
    for (const auto& c : cases) {
        for (const Refuses refuses : {Refuses::LinkIntoMissingFolder, Refuses::ReadOnlyFile, Refuses::LinkToReadOnlyFile}) {
            SCOPED_TRACE(std::string(c.name) + ", case " + std::to_string(static_cast<int>(refuses)));
            EmptyDataFolder();
            TempDir mine;
            const std::string folder = refuses == Refuses::LinkIntoMissingFolder ? mine.file("missing") : mine.path();
            const std::string own = folder + "/my-" + c.name;
            const std::string link = data + "/" + c.name;
            PutRefusal(refuses, link, own, before);
            ScriptedInteraction user;
            user.AcknowledgeMessages(true);
            c.run(user);
            // The messages of what was not saved.
            std::vector<std::string> refusals;
            for (const std::string& message : user.MessagesSince(0))
                if (message.ends_with("Save cancelled."))
                    refusals.push_back(message);
            std::vector<std::string> told;
            if (refuses != Refuses::LinkIntoMissingFolder)
                told.push_back(std::string("Your ") + c.what + " file is read-only and I can't change it. Save cancelled.");
            else if (std::string(c.name) != "recent.txt")
                told.push_back(std::string("Your ") + c.what + " file can't be saved: the folder " + folder +
                               " does not exist. Save cancelled.");
            EXPECT_EQ(refusals, told);
            ExpectUntouched(refuses, link, own, before);
            if (std::string(c.name) == "recent.txt" && refuses != Refuses::LinkIntoMissingFolder) {
                clsRecentFiles list(data);
                list.LoadRecentFilelist();
                EXPECT_EQ(list.RecentFiles().Count(), 1) << "the list still holds its books";
            }
        }
    }
    mSharedBookmarks::ResetForTests();
    EmptyDataFolder();
}

} // namespace
