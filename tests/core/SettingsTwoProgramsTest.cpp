// Two programs on one settings file, each a process of its own, as two
// readers on one data folder: a save writes back only the settings its store
// changed, whichever program saves first, removals included; a save that
// meets another program's save in the middle of its write waits for it and
// takes nothing of its half-written file; a holder that does not let go
// makes the save fail clearly and leaves the file as it was. On a file that
// does not exist yet, a default a program only read is no change of its.
#include <sys/syscall.h>

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <string>

#include "core/cSHAREDSettings.h"
#include "core/cSharedDateSubs.h"
#include "core/cSharedLogging.h"
#include "platform/HeldFiles.h"
#include "platform/Variant.h"
#include "support/OtherProcess.h"
#include "support/SystemCallFilter.h"
#include "support/ScriptedInteraction.h"
#include "support/DataDir.h"
#include "support/EnvSetting.h"
#include "support/TempDir.h"

using rt::Variant;
using Step = cSHAREDSettings::SaveStep;

namespace {

class SettingsTwoPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        cSharedLogging::Instance().ResetForTests();
        cSharedLogging::Instance().OverrideLogFilename(dir.file("log.txt"));
        // Made before the other process starts, so that it need not make it.
        cSharedDateSubs::Instance().TrueStr();
        WriteFirstFile();
    }
    void TearDown() override
    {
        cSHAREDSettings::SetSaveFaultForTests(nullptr);
        cSHAREDSettings::SetSaveWaitForTests(std::nullopt);
        cSharedLogging::Instance().ResetForTests();
    }

    // The bookmarks both programs find when they start.
    void WriteFirstFile() const { WriteBytes(file, "OLD.TXT, 10 \r\nSEEN-A.TXT, 20 \r\nSEEN-B.TXT, 30 \r\n"); }

    // Program A's changes: a new bookmark, one removed.
    static void ChangeAsA(cSHAREDSettings& store)
    {
        store.StoreSetting("a.txt", Variant(1234L));
        store.DeleteSettingByName("seen-a.txt");
    }
    // Program B's, on other names.
    static void ChangeAsB(cSHAREDSettings& store)
    {
        store.StoreSetting("b.txt", Variant(5678L));
        store.DeleteSettingByName("SEEN-B.TXT");
    }

    // What the file holds: each name and its value as read back.
    std::map<std::string, std::string> Held() const { return Held(file); }
    static std::map<std::string, std::string> Held(const std::string& path)
    {
        cSHAREDSettings back;
        back.LoadSettings(path);
        std::map<std::string, std::string> held;
        for (int i = 1; i <= back.SettingsCount(); ++i)
            held[back.SettingNameByIndex(i)] = rt::CStr(back.sGet(back.SettingNameByIndex(i)));
        return held;
    }
    // Temporary files of the settings file in its folder.
    int Temporaries() const
    {
        int count = 0;
        for (const QString& name : FilesIn(dir.path()))
            if (rt::IsTemporaryOf(name.toStdString(), "BookMarks.ini") || name.endsWith(".saving"))
                ++count;
        return count;
    }

    DataDir dir;
    std::string file = dir.file("BookMarks.ini");
    const std::map<std::string, std::string> both{{"OLD.TXT", " 10 "}, {"A.TXT", " 1234 "}, {"B.TXT", " 5678 "}};
};

TEST_F(SettingsTwoPrograms, EachSaveKeepsTheOthersChangesWhicheverSavesFirst)
{
    for (const bool otherFirst : {true, false}) {
        SCOPED_TRACE(otherFirst ? "the other program saves first" : "this program saves first");
        WriteFirstFile();
        // Both read the file before either saves.
        OtherProcess a([&](OtherProcess& self) {
            cSHAREDSettings store;
            store.LoadSettings(file);
            ChangeAsA(store);
            self.Tell();
            self.AwaitGo();
            return store.SaveSettings(file);
        });
        ASSERT_TRUE(a.AwaitTold());
        cSHAREDSettings b;
        b.LoadSettings(file);
        ChangeAsB(b);
        if (otherFirst) {
            a.Go();
            ASSERT_TRUE(a.Succeeded());
            ASSERT_TRUE(b.SaveSettings(file));
        } else {
            ASSERT_TRUE(b.SaveSettings(file));
            a.Go();
            ASSERT_TRUE(a.Succeeded());
        }
        EXPECT_EQ(Held(), both) << "either program's removal stays a removal";

        // A later save of this store brings nothing of the old file back.
        b.StoreSetting("b.txt", Variant(6000L));
        ASSERT_TRUE(b.SaveSettings(file));
        auto later = both;
        later["B.TXT"] = " 6000 ";
        EXPECT_EQ(Held(), later);
        EXPECT_EQ(Temporaries(), 0);
    }
}

// Two programs start on a settings file that does not exist yet and read
// their settings with defaults; each changes a different one and writes all
// of them back as it quits. Whichever quits last, the default it only read
// does not replace the other's change, and what neither changed is written
// with its default.
TEST_F(SettingsTwoPrograms, ADefaultOnlyReadDoesNotReplaceAnotherProgramsChange)
{
    const std::string fresh = dir.file("Quirelle.ini");
    // What a program reads at its start, and writes back at its quit with
    // the one change it made.
    const auto run = [&](cSHAREDSettings& store, bool larger, bool onePage) {
        store.LoadSettings(fresh);
        const int16_t size = rt::CInt(store.sGet("FontSize", Variant("10")));
        const bool single = rt::CBool(store.sGet("SinglePageMode", Variant(false)));
        const std::string name = rt::CStr(store.sGet("FontName", Variant("Times New Roman")));
        store.sSet("SinglePageMode", Variant(single || onePage));
        store.sSet("FontSize", Variant(static_cast<int16_t>(size + (larger ? 1 : 0))));
        store.sSet("FontName", Variant(name));
    };
    const std::map<std::string, std::string> changes{
        {"SINGLEPAGEMODE", "-1 "}, {"FONTSIZE", " 11 "}, {"FONTNAME", "Times New Roman"}};
    for (const bool otherFirst : {true, false}) {
        SCOPED_TRACE(otherFirst ? "the program with the larger font quits first" : "the one-page program quits first");
        QFile::remove(QString::fromStdString(fresh));
        OtherProcess larger([&](OtherProcess& self) {
            cSHAREDSettings store;
            run(store, true, false);
            self.Tell();
            self.AwaitGo();
            return store.SaveSettings(fresh);
        });
        ASSERT_TRUE(larger.AwaitTold());
        cSHAREDSettings onePage;
        run(onePage, false, true);
        if (otherFirst) {
            larger.Go();
            ASSERT_TRUE(larger.Succeeded());
            ASSERT_TRUE(onePage.SaveSettings(fresh));
        } else {
            ASSERT_TRUE(onePage.SaveSettings(fresh));
            larger.Go();
            ASSERT_TRUE(larger.Succeeded());
        }
        EXPECT_EQ(Held(fresh), changes);
    }
}

TEST_F(SettingsTwoPrograms, ASaveThatMeetsAnotherProgramsSaveWaitsForIt)
{
    // A stops in the middle of its write: it holds the lock and its
    // temporary file, one line written.
    OtherProcess a([&](OtherProcess& self) {
        cSHAREDSettings store;
        store.LoadSettings(file);
        ChangeAsA(store);
        int lines = 0;
        cSHAREDSettings::SetSaveFaultForTests([&](Step step) {
            if (step == Step::WriteLine && ++lines == 2) {
                self.Tell();
                self.AwaitGo();
            }
        });
        return store.SaveSettings(file);
    });
    cSHAREDSettings b;
    b.LoadSettings(file);
    ChangeAsB(b);
    ASSERT_TRUE(a.AwaitTold());
    EXPECT_EQ(Temporaries(), 1) << "A's half-written file";

    bool waited = false;
    cSHAREDSettings::SetSaveFaultForTests([&](Step step) {
        if (step == Step::WaitForLock && !waited) {
            waited = true;
            a.Go(); // A finishes while B waits
        }
    });
    ScriptedInteraction user; // nothing is asked
    EXPECT_TRUE(b.SaveSettings(file));
    EXPECT_TRUE(waited) << "B found A saving";
    EXPECT_TRUE(a.Succeeded()) << "A's own save went through";
    EXPECT_TRUE(user.Asked().empty());
    EXPECT_EQ(Held(), both);
    EXPECT_EQ(Temporaries(), 0);
}

TEST_F(SettingsTwoPrograms, AHolderThatDoesNotLetGoFailsTheSaveAndTheFileStays)
{
    const std::string before = ReadBytes(file);
    OtherProcess a([&](OtherProcess& self) {
        cSHAREDSettings store;
        store.LoadSettings(file);
        ChangeAsA(store);
        cSHAREDSettings::SetSaveFaultForTests([&](Step step) {
            if (step == Step::WriteLine) {
                self.Tell();
                self.AwaitGo();
                cSHAREDSettings::SetSaveFaultForTests(nullptr);
            }
        });
        return store.SaveSettings(file);
    });
    cSHAREDSettings b;
    b.LoadSettings(file);
    ChangeAsB(b);
    ASSERT_TRUE(a.AwaitTold());

    cSHAREDSettings::SetSaveWaitForTests(std::chrono::milliseconds(50));
    {
        ScriptedInteraction user;
        std::string shown;
        user.AnswerModal([&](QDialog& window) {
            if (auto* box = window.findChild<QPlainTextEdit*>("txtError"))
                shown = box->toPlainText().toStdString();
        });
        EXPECT_FALSE(b.SaveSettings(file));
        EXPECT_EQ(shown.rfind("55 - ", 0), 0u) << shown;
        EXPECT_NE(shown.find("another program is saving BookMarks.ini"), std::string::npos) << shown;
        EXPECT_EQ(ReadBytes(file), before);
    }

    a.Go();
    ASSERT_TRUE(a.Succeeded());
    // The failed save lost nothing: the next one brings B's changes.
    ASSERT_TRUE(b.SaveSettings(file));
    EXPECT_EQ(Held(), both);
    EXPECT_EQ(Temporaries(), 0);
}

// On a file system that cannot lock the folder (NFS, some FUSE) the saves
// go on unlocked, and the log says so once for each folder in a program.
TEST_F(SettingsTwoPrograms, AFolderThatCannotBeLockedIsSaidOnce)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    TempDir other;
    const std::string otherFile = other.file("bookmarks.ini");
    OtherProcess program([&](OtherProcess&) {
        if (!RefuseSystemCalls({{__NR_flock, ENOLCK}}))
            return false;
        cSHAREDSettings store;
        store.LoadSettings(file);
        ChangeAsA(store);
        cSHAREDSettings second;
        second.StoreSetting("c.txt", Variant(1L));
        if (!store.SaveSettings(file) || !store.SaveSettings(file))
            return false;
        // The other folder is the data folder of the saves that follow.
        const EnvSetting home("QUIRELLE_HOME", other.path());
        return second.SaveSettings(otherFile) && second.SaveSettings(otherFile);
    });
    ASSERT_TRUE(program.Succeeded());
    const std::string log = ReadBytes(dir.file("log.txt"));
    for (const std::string& folder : {dir.path(), other.path()}) {
        const std::string line =
            folder + ": this file system cannot lock the folder, so saves here are not protected against another program";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "said once: " << log;
    }
}

} // namespace
