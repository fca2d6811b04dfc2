// The settings file: its layout byte for byte, loading, the round trip, and
// the code paths of a failed save (read-only, disk full, anything else), in both
// library forms.
#include <sys/stat.h>
#include <sys/syscall.h>

#include <QDialog>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "core/cSharedDateSubs.h"
#include "core/cSharedLogging.h"
#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include "platform/HeldFiles.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"
#include "platform/Variant.h"
#include "support/DataDir.h"
#include "support/OtherProcess.h"
#include "support/ScriptedInteraction.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"
#include "support/UseLocale.h"

using rt::Variant;
using Step = cSHAREDSettings::SaveStep;

namespace {

// The full text expected for a read-only settings file; it is compared exactly.
const char* const kReadOnlyText = "Your settings file is read-only and I can't change it. Save cancelled.";

// A locale whose words for True and False are German.
class GermanWords : public IDateProbeSource {
public:
    std::string DateText(double) override { return "25.12.2001"; }
    double CurrencyFromText(const std::string&) override { return 229; }
    std::string MonthAbbreviation(int month) override { return "M" + std::to_string(month); }
    // Only the Boolean words matter here. The other answers just fill the interface.
    std::string BooleanText(bool value) override { return value ? "Wahr" : "Falsch"; }
};

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cSharedDateSubs::Instance().TrueStr();
        cSharedLogging::Instance().ResetForTests();
        // The log is written into the test's own data folder.
        cSharedLogging::Instance().OverrideLogFilename(dir.file("log.txt"));
    }
    void TearDown() override
    {
        cSHAREDSettings::SetSaveFaultForTests(nullptr);
        cSHAREDSettings::ResetForTests();
        rt::SetLibraryForm(LibraryForm::Current);
        // Every test must close each file number it opened. No temporary copy of Quirelle.ini may
        // remain, even after a failed save.
        EXPECT_EQ(rt::OpenCount(), 0) << "every file number is closed again";
        for (const QString& name : FilesIn(dir.path()))
            EXPECT_FALSE(rt::IsTemporaryOf(name.toStdString(), "Quirelle.ini")) << "no temporary file is left";
        cSharedLogging::Instance().ResetForTests();
    }

    // Makes the given step fail with `number` on its calls numbered in `failing` (1-based).
    static void FailAt(Step step, int number, std::vector<int> failing)
    {
        // The counter is shared by all copies of the hook, so calls are counted across the whole
        // save. With `failing` {1, 2}, the first two calls of that step raise and the third goes
        // through.
        auto calls = std::make_shared<int>(0);
        cSHAREDSettings::SetSaveFaultForTests([=](Step s) {
            if (s != step)
                return;
            ++*calls;
            for (int n : failing)
                if (n == *calls)
                    rt::Raise(number);
        });
    }

    // A US English locale makes numbers print with a decimal point.
    UseLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    DataDir dir;
    std::string file = dir.file("Quirelle.ini");
};

TEST_F(SettingsFileTest, LinesAreTheUpperCasedNameACommaAndThePrintedValue)
{
    cSHAREDSettings s;
    s.sSet("Width", Variant(5));
    s.sSet("Neg", Variant(-12));
    s.sSet("Big", Variant(2.5));
    s.sSet("Flag", Variant(true));
    s.sSet("Off", Variant(false));
    s.sSet("Last,Folder", Variant("/home/a b,c/"));
    s.sSet("Nothing", Variant());
    s.sSet("Nul", Variant::Null());
    s.sSet("\xfcmlaut", Variant("\xe9t\xe9"));
    ScriptedInteraction user;
    EXPECT_TRUE(s.SaveSettings(file));
    // Values print as in a Print statement: a non-negative number gets a leading blank, and every
    // number gets a trailing blank. True prints as −1 and False as 0. Commas are removed from
    // names but kept in values. Empty writes nothing after the comma, and Null writes "Null". The
    // name is upper-cased, including its non-ASCII first byte. No question is asked.
    EXPECT_EQ(ReadBytes(file), "WIDTH, 5 \r\n"
                               "NEG,-12 \r\n"
                               "BIG, 2.5 \r\n"
                               "FLAG,-1 \r\n"
                               "OFF, 0 \r\n"
                               "LASTFOLDER,/home/a b,c/\r\n"
                               "NOTHING,\r\n"
                               "NUL,Null\r\n"
                               "\xdcMLAUT,\xe9t\xe9\r\n");
    EXPECT_TRUE(user.Asked().empty());
}

// Disabled until the variant's print form drops the zero before the decimal mark.
TEST_F(SettingsFileTest, FractionsBelowOneHaveNoZeroBeforeTheDecimalMark)
{
    cSHAREDSettings s;
    s.sSet("Frac", Variant(0.25));
    s.sSet("NegFrac", Variant(-0.5));
    ASSERT_TRUE(s.SaveSettings(file));
    // Fractions below one are expected as " .25 " and "-.5 ", with no leading zero.
    EXPECT_EQ(ReadBytes(file), "FRAC, .25 \r\nNEGFRAC,-.5 \r\n");
}

TEST_F(SettingsFileTest, LoadingSplitsAtTheFirstCommaAndSkipsLinesWithoutAName)
{
    // Lines are split at the first comma, so KEY keeps "a,b,c". Lines without a comma, or with an
    // empty or blank name, are dropped. "true" and "false" load as −1 and 0 in any case and with
    // blanks around them. A lone LF ends a line, but a lone CR stays inside the value. The last
    // line needs no line end.
    WriteBytes(file, "KEY,a,b,c\r\n"
                     "no comma at all\r\n"
                     ",starts with a comma\r\n"
                     "   ,blank name\r\n"
                     "K,1\r\n"
                     "Flag,true\r\n"
                     "F2, TRUE \r\n"
                     "Off,False\r\n"
                     "K,2\r\n"
                     "Unix,lone LF\n"
                     "Cr,keeps\ra lone CR\r\n"
                     " Spaced ,  value  \r\n"
                     "Tail,no line end");
    cSHAREDSettings s;
    s.sSet("Stale", Variant(1));
    ScriptedInteraction user;
    s.LoadSettings(file);

    // Names keep the file's spelling, not upper-cased, and the order in which they first appear,
    // so K is listed once.
    const std::vector<std::string> names = {"KEY", "K", "Flag", "F2", "Off", "Unix", "Cr", " Spaced ", "Tail"};
    ASSERT_EQ(s.SettingsCount(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(s.SettingNameByIndex(static_cast<int>(i) + 1), names[i]);
    EXPECT_FALSE(s.IsSettingPresent("Stale")) << "loading replaces the store";
    EXPECT_EQ(rt::CStr(s.sGet("key")), "a,b,c");
    EXPECT_EQ(rt::CStr(s.sGet("k")), "2") << "the last line wins, at the first line's place";
    EXPECT_EQ(s.sGet("FLAG").type(), Variant::Type::Integer);
    EXPECT_EQ(rt::CInt(s.sGet("flag")), -1);
    EXPECT_EQ(rt::CInt(s.sGet("f2")), -1);
    EXPECT_EQ(rt::CInt(s.sGet("off")), 0);
    EXPECT_EQ(rt::CStr(s.sGet("unix")), "lone LF");
    EXPECT_EQ(rt::CStr(s.sGet("cr")), "keeps\ra lone CR");
    EXPECT_EQ(rt::CStr(s.sGet(" spaced ")), "  value  ");
    EXPECT_EQ(rt::CStr(s.sGet("tail")), "no line end");
    EXPECT_TRUE(user.Asked().empty());
}

TEST_F(SettingsFileTest, TheLocalesWordsForTrueAndFalseLoadAsNumbers)
{
    GermanWords german;
    cSharedDateSubs locale(&german);
    cSHAREDSettings s(&locale);
    // The locale's words match in any case and with blanks around them, as does the English TRUE.
    // "Wahrheit" only begins with one, so it stays text. A default given as "Wahr" comes back as a
    // Boolean True rather than a number.
    WriteBytes(file, "A,wahr\r\nB, FALSCH \r\nC,TRUE\r\nD,Wahrheit\r\n");
    s.LoadSettings(file);
    EXPECT_EQ(rt::CInt(s.sGet("A")), -1);
    EXPECT_EQ(rt::CInt(s.sGet("B")), 0);
    EXPECT_EQ(rt::CInt(s.sGet("C")), -1);
    EXPECT_EQ(rt::CStr(s.sGet("D")), "Wahrheit");
    const Variant byDefault = s.sGet("missing", Variant("Wahr"));
    ASSERT_EQ(byDefault.type(), Variant::Type::Boolean);
    EXPECT_TRUE(rt::CBool(byDefault));
}

// Values come back as their printed text, not their original types: 5 reads as " 5 " and True as
// "-1 ". The file holds six settings. ValueInSet ignores case. Deleting one.txt moves two.txt to
// RECENT_1.
TEST_F(SettingsFileTest, ARoundTripKeepsOrderAndGivesBackThePrintedText)
{
    cSHAREDSettings s;
    s.sSet("Width", Variant(5));
    s.sSet("Flag", Variant(true));
    s.sSet("Title", Variant("A, B and C"));
    s.AddToSet("Recent", Variant("one.txt"));
    s.AddToSet("Recent", Variant("two.txt"));
    ASSERT_TRUE(s.SaveSettings(file));

    cSHAREDSettings back;
    back.LoadSettings(file);
    ASSERT_EQ(back.SettingsCount(), 6);
    EXPECT_EQ(back.SettingNameByIndex(1), "WIDTH");
    EXPECT_EQ(rt::CStr(back.sGet("width")), " 5 ") << "blanks included";
    EXPECT_EQ(rt::CStr(back.sGet("Flag")), "-1 ");
    EXPECT_EQ(rt::CStr(back.sGet("title")), "A, B and C");
    EXPECT_EQ(back.LastIndexInSet("recent"), 2);
    EXPECT_TRUE(back.ValueInSet("Recent", Variant("TWO.TXT")));
    back.DeleteFromSetByValue("Recent", Variant("one.txt"));
    EXPECT_EQ(rt::CStr(back.sGet("RECENT_1")), "two.txt");

    // Saving again writes what was read, unchanged.
    const std::string first = ReadBytes(file);
    cSHAREDSettings again;
    again.LoadSettings(file);
    ASSERT_TRUE(again.SaveSettings(file));
    EXPECT_EQ(ReadBytes(file), first);
}

// A missing file loads as an empty store, and an empty store saves as an empty file. A CR LF
// inside a value ends the line when saved. On reload, "first line" stays Note's value, "X,second"
// becomes its own setting, and the last part is dropped for lacking a comma, leaving two settings.
TEST_F(SettingsFileTest, EmptyStoresMissingFilesAndLineBreaksInValues)
{
    cSHAREDSettings s;
    ScriptedInteraction user;
    s.LoadSettings(dir.file("missing.ini"));
    EXPECT_EQ(s.SettingsCount(), 0);
    ASSERT_TRUE(s.SaveSettings(file));
    EXPECT_EQ(ReadBytes(file), "");

    s.sSet("Note", Variant("first line\r\nX,second\r\nthird without comma"));
    ASSERT_TRUE(s.SaveSettings(file));
    s.LoadSettings(file);
    ASSERT_EQ(s.SettingsCount(), 2) << "the break splits the setting in the file";
    EXPECT_EQ(rt::CStr(s.sGet("note")), "first line");
    EXPECT_EQ(rt::CStr(s.sGet("x")), "second");
    EXPECT_TRUE(user.Asked().empty());
}

TEST_F(SettingsFileTest, AStoreWithTheProxyPasswordIsReadableByItsOwnerOnly)
{
    cSHAREDSettings s;
    s.sSet("Width", Variant(5));
    ASSERT_TRUE(s.SaveSettings(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Bits 0044 are the group and others read bits.
    EXPECT_NE(st.st_mode & 0044, 0u) << "an ordinary settings file stays readable";

    // Once a ProxyPwd setting is present, the saved file gets mode 0600.
    s.sSet("ProxyPwd", Variant("scrambled"));
    ASSERT_TRUE(s.SaveSettings(file));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, AnInterruptedSaveLeavesTheOldFileAsItWas)
{
    WriteBytes(file, "OLD, 1 \r\n");
    cSHAREDSettings s;
    for (int i = 0; i < 5; ++i)
        s.sSet("Key" + std::to_string(i), Variant(i));

    // For each of three save steps, the first two calls raise error 57. The error window's text
    // box must start with "57 - " and name SaveSettings. The save returns false and the old file
    // keeps its bytes.
    for (Step step : {Step::WriteLine, Step::Close, Step::Replace}) {
        FailAt(step, 57, {1, 2});
        ScriptedInteraction user;
        std::string shown;
        user.AnswerModal([&](QDialog& window) {
            if (auto* box = window.findChild<QPlainTextEdit*>("txtError"))
                shown = box->toPlainText().toStdString();
        });
        EXPECT_FALSE(s.SaveSettings(file));
        EXPECT_EQ(shown.rfind("57 - ", 0), 0u) << shown;
        EXPECT_NE(shown.find(" in SaveSettings"), std::string::npos) << shown;
        EXPECT_EQ(ReadBytes(file), "OLD, 1 \r\n");
    }
}

// The program's own settings file that its owner made read-only, or one in a
// folder where nothing can be made (the tests may run as root, whom a
// folder's mode does not stop, so the step is made to fail), is never changed
// nor made writable: the user is told at once, with no title and an OK
// button, and the file keeps its bytes and its mode. (A file the user named
// in a dialog is made writable and saved again: UserNamedTarget's tests.)
TEST_F(SettingsFileTest, AReadOnlySettingsFileOfOursIsToldAndNeverMadeWritable)
{
    // Runs twice: once with a file of mode 0444, and once with a Create step made to fail with a
    // path/file access error. Both runs must ask the same single question and never reach
    // MakeReadWrite. Each must try Create once and keep the file's bytes and mode.
    for (const bool readOnlyFile : {true, false}) {
        SCOPED_TRACE(readOnlyFile ? "a read-only file" : "nothing can be made in its folder");
        WriteBytes(file, "OLD, 1 \r\n");
        ::chmod(file.c_str(), readOnlyFile ? 0444 : 0644);
        std::vector<Step> steps;
        // Every step the save reports through the fault hook is recorded, so the steps can be
        // counted afterwards.
        cSHAREDSettings::SetSaveFaultForTests([&](Step step) {
            steps.push_back(step);
            if (!readOnlyFile && step == Step::Create)
                rt::Raise(rt::errPathFileAccess);
        });
        cSHAREDSettings s;
        s.sSet("New", Variant(2));
        ScriptedInteraction user;
        user.AnswerMsgBox(rt::vbOK);
        EXPECT_FALSE(s.SaveSettings(file));
        ASSERT_EQ(user.Asked().size(), 1u);
        const Question& q = user.Asked()[0];
        EXPECT_EQ(q.text, kReadOnlyText);
        EXPECT_EQ(q.title, "");
        EXPECT_EQ(rt::MsgBoxButtons(q.style), rt::vbOKOnly);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::MakeReadWrite), 0) << "never made writable";
        EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::Create), 1) << "tried once";
        EXPECT_EQ(ReadBytes(file), "OLD, 1 \r\n");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, readOnlyFile ? 0444u : 0644u);
        // The hook is removed before `steps`, which it holds by reference, goes out of scope at
        // the end of this iteration.
        cSHAREDSettings::SetSaveFaultForTests(nullptr);
    }
}

TEST_F(SettingsFileTest, AFullDiskAsksRetryOrCancel)
{
    WriteBytes(file, "OLD, 1 \r\n");
    cSHAREDSettings s;
    s.sSet("A", Variant("x"));
    s.sSet("B", Variant("y"));
    // The drive part comes from rt::DriveOnly, and a CR separates the two sentences.
    const std::string question = "You've run out of disk space on drive " +
                                 rt::DriveOnly(file) +
                                 ":\rPlease clear some space and then click Retry, else click Cancel to abort.";
    {
        // Write calls 2 and 3 fail with a full disk. The answer Retry leads to the second failure
        // and a second question, which Cancel ends. The old file survives throughout.
        FailAt(Step::WriteLine, rt::errDiskFull, {2, 3});
        ScriptedInteraction user;
        user.AnswerMsgBox(rt::vbRetry);
        user.AnswerMsgBox(rt::vbCancel);
        EXPECT_FALSE(s.SaveSettings(file));
        ASSERT_EQ(user.Asked().size(), 2u) << "asked again after a retry that failed";
        EXPECT_EQ(user.Asked()[0].text, question);
        EXPECT_EQ(user.Asked()[0].title, "");
        EXPECT_EQ(rt::MsgBoxButtons(user.Asked()[0].style), rt::vbRetryCancel);
        EXPECT_EQ(ReadBytes(file), "OLD, 1 \r\n");
    }
    {
        // One failed Close followed by Retry ends in a saved file with the new settings.
        FailAt(Step::Close, rt::errDiskFull, {1});
        ScriptedInteraction user;
        user.AnswerMsgBox(rt::vbRetry);
        EXPECT_TRUE(s.SaveSettings(file));
        EXPECT_EQ(ReadBytes(file), "A,x\r\nB,y\r\n");
    }
}

// A write over the user's share of the disk (the call is refused in another
// process, as such a disk answers it) is a full disk: the save asks Retry or
// Cancel, never calls the file read-only, and the file stays as it was.
TEST_F(SettingsFileTest, AWriteOverTheUsersShareOfTheDiskIsAFullDisk)
{
    if (!WriteRefusalAvailable())
        GTEST_SKIP() << "no refused write here: no filter for this processor, or a sanitizer's runtime";
    WriteBytes(file, "OLD, 1 \r\n");
    // Writes are refused with EDQUOT only in the child process. The child succeeds only if the
    // save fails after exactly one full-disk question. The parent then finds the old file
    // unchanged.
    OtherProcess other([&](OtherProcess&) {
        cSHAREDSettings s;
        s.sSet("A", Variant("x"));
        ScriptedInteraction user;
        user.AnswerMsgBox(rt::vbCancel);
        if (!RefuseSystemCalls({{__NR_write, EDQUOT}}))
            return false;
        const bool saved = s.SaveSettings(file);
        const std::vector<Question> asked = user.Asked();
        return !saved && asked.size() == 1 && asked[0].text.rfind("You've run out of disk space on drive ", 0) == 0;
    });
    EXPECT_TRUE(other.Succeeded()) << "asked about a full disk";
    EXPECT_EQ(ReadBytes(file), "OLD, 1 \r\n");
}

TEST_F(SettingsFileTest, TheOlderStoreKeepsNamesSortedAndWritesTrueAndFalse)
{
    // In the older form, names are stored upper-cased, without commas and sorted. A later set in
    // another case replaces the value, so ALPHA ends False. Booleans stay Booleans and print as
    // True and False.
    rt::SetLibraryForm(LibraryForm::Older);
    cSHAREDSettings s;
    s.sSet("zeta", Variant(1));
    s.sSet("Alpha", Variant(true));
    s.sSet("mid,dle", Variant(false));
    s.sSet("ALPHA", Variant(false));
    s.sSet("beta", Variant("b"));
    EXPECT_EQ(s.SettingNameByIndex(1), "ALPHA");
    EXPECT_EQ(s.sGet("alpha").type(), Variant::Type::Boolean) << "Booleans stay Booleans";
    ASSERT_TRUE(s.SaveSettings(file));
    EXPECT_EQ(ReadBytes(file), "ALPHA,False\r\nBETA,b\r\nMIDDLE,False\r\nZETA, 1 \r\n");

    // b,1 then B,2 keep the first value, while the later b,4 replaces it. Names come out sorted as
    // A, B, C, FLAG, and " true " loads as a Boolean True.
    WriteBytes(file, "b,1\r\nB,2\r\na,x\r\nFLAG, true \r\nc,3\r\nb,4\r\n");
    s.LoadSettings(file);
    ASSERT_EQ(s.SettingsCount(), 4);
    EXPECT_EQ(s.SettingNameByIndex(1), "A");
    EXPECT_EQ(s.SettingNameByIndex(2), "B");
    EXPECT_EQ(s.SettingNameByIndex(3), "C");
    EXPECT_EQ(s.SettingNameByIndex(4), "FLAG");
    const Variant flag = s.sGet("flag");
    ASSERT_EQ(flag.type(), Variant::Type::Boolean);
    EXPECT_TRUE(rt::CBool(flag));
    ASSERT_TRUE(s.SaveSettings(file));
    EXPECT_EQ(ReadBytes(file), "A,x\r\nB,4\r\nC,3\r\nFLAG,True\r\n")
        << "of two consecutive equal names the first wins; a later repeat replaces it";
}

TEST_F(SettingsFileTest, TheOlderProgramsOneStoreAndTheConverterWithoutSettings)
{
    rt::SetLibraryForm(LibraryForm::Older);
    // The older program's module store starts unused again, so the first save below has nothing to
    // write.
    cSHAREDSettings::ResetForTests();
    WriteBytes(file, "ZOOM, 3 \r\n");
    mSHAREDSettings::SaveSettings(file);
    EXPECT_EQ(ReadBytes(file), "ZOOM, 3 \r\n") << "a save before the store was first used writes nothing";

    mSHAREDSettings::LoadSettings(file);
    EXPECT_EQ(rt::CStr(mSHAREDSettings::sGet("zoom")), " 3 ");
    mSHAREDSettings::sSet("Auto", Variant(true));
    // What the shared services keep in the program's store is saved with it.
    cSHAREDSettings::Instance().sSet("DefaultPath", Variant("/books/"));
    mSHAREDSettings::SaveSettings(file);
    EXPECT_EQ(ReadBytes(file), "AUTO,True\r\nDEFAULTPATH,/books/\r\nZOOM, 3 \r\n");

    // With settings switched off, reads give Empty, sets are not kept, and saving leaves the file
    // alone.
    mSHAREDSettings::SetKeepsSettings(false);
    mSHAREDSettings::sSet("Other", Variant(1));
    EXPECT_TRUE(mSHAREDSettings::sGet("zoom").IsEmpty());
    mSHAREDSettings::SaveSettings(file);
    mSHAREDSettings::SetKeepsSettings(true);
    EXPECT_EQ(ReadBytes(file), "AUTO,True\r\nDEFAULTPATH,/books/\r\nZOOM, 3 \r\n");
    // Other was never stored, so it reads as Empty, not Null.
    EXPECT_FALSE(mSHAREDSettings::sGet("Other").IsNull());
    EXPECT_TRUE(mSHAREDSettings::sGet("Other").IsEmpty());
}

} // namespace
