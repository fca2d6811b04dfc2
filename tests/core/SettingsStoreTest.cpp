// The settings store in memory: names, Booleans, defaults, removal and the
// numbered sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "core/cSharedDateSubs.h"
#include "core/cSharedLogging.h"
#include "platform/RtError.h"
#include "platform/Variant.h"
#include "support/ErrorOf.h"

using rt::Variant;

namespace {

// Each test gets a fresh store `s`, and the log trail is reset before and after it, so
// `LastTrailEntry` sees only what that test's own calls recorded.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cSharedDateSubs::Instance().TrueStr(); // the locale probe's own trail entries come first
        // The reset comes after the probe so that the probe's entries are wiped. In the other
        // order, a test expecting an empty trail could read the probe's entry instead.
        cSharedLogging::Instance().ResetForTests();
    }
    void TearDown() override { cSharedLogging::Instance().ResetForTests(); }

    // The latest trail entry is read through `CurrentAction`. The tests expect an empty string
    // when nothing was recorded since the reset.
    static std::string LastTrailEntry() { return cSharedLogging::Instance().CurrentAction(); }

    cSHAREDSettings s;
};

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndCommasAndKeepTheirFirstSpelling)
{
    s.sSet("Width", Variant(5));
    // `StoreSetting` and `sSet` replace under the same name. WIDTH matches Width, so that name
    // still counts once.
    s.StoreSetting("WIDTH", Variant(6));
    // Commas are dropped from names, so A,B is stored as AB and ab then replaces it, leaving two
    // settings in all.
    s.sSet("A,B", Variant("first"));
    s.sSet("ab", Variant("second"));
    ASSERT_EQ(s.SettingsCount(), 2);
    EXPECT_EQ(s.SettingNameByIndex(1), "Width") << "replacing keeps the position and the spelling";
    // The spelling kept is AB, the first name without its comma, not the later ab.
    EXPECT_EQ(s.SettingNameByIndex(2), "AB");
    // Positions start at 1: both 0 and one past the count give an empty name.
    EXPECT_EQ(s.SettingNameByIndex(3), "");
    EXPECT_EQ(s.SettingNameByIndex(0), "");
    EXPECT_EQ(rt::CLng(s.sGet("wIdTh")), 6);
    EXPECT_EQ(rt::CStr(s.sGet("AB")), "second");
    EXPECT_EQ(rt::CStr(s.RetrieveSetting("a,b")), "second");
    // Every comma is ignored, whether leading, doubled or trailing, but a blank is kept, so "a b"
    // is a different name.
    EXPECT_TRUE(s.IsSettingPresent(",a,,b,"));
    EXPECT_FALSE(s.IsSettingPresent("a b"));

    s.DeleteSettingByName("A,b");
    EXPECT_FALSE(s.IsSettingPresent("AB"));
    // Deleting an absent name changes nothing; only Width remains, so the count is 1.
    s.DeleteSettingByName("never there");
    EXPECT_EQ(s.SettingsCount(), 1);
    s.DeleteAllSettings();
    EXPECT_EQ(s.SettingsCount(), 0);
}

TEST_F(SettingsStoreTest, BooleansAreStoredAsWholeNumbers)
{
    s.sSet("Flag", Variant(true));
    s.sSet("Off", Variant(false));
    const Variant flag = s.sGet("flag");
    EXPECT_EQ(flag.type(), Variant::Type::Integer);
    // True is stored as the Integer -1 and false as 0, so a read gives back a number, not a
    // Boolean.
    EXPECT_EQ(rt::CInt(flag), -1);
    EXPECT_EQ(s.sGet("off").type(), Variant::Type::Integer);
    EXPECT_EQ(rt::CInt(s.sGet("off")), 0);
}

TEST_F(SettingsStoreTest, RetrievalDefaultsAndTheWordsForTrueAndFalse)
{
    s.sSet("Word", Variant(" true "));
    s.sSet("No", Variant("FALSE"));
    s.sSet("Text", Variant(" 5 "));

    EXPECT_TRUE(s.sGet("missing").IsEmpty());
    EXPECT_EQ(rt::CLng(s.sGet("missing", Variant(7))), 7);
    // The default goes through the same conversion as a stored value, so the text "false" comes
    // back as a Boolean.
    const Variant falseDefault = s.sGet("missing", Variant("false"));
    ASSERT_EQ(falseDefault.type(), Variant::Type::Boolean);
    EXPECT_FALSE(rt::CBool(falseDefault));

    // " true " matches with its blanks trimmed and its case ignored, and is returned as Boolean
    // true.
    const Variant word = s.sGet("WORD");
    ASSERT_EQ(word.type(), Variant::Type::Boolean);
    EXPECT_TRUE(rt::CBool(word));
    EXPECT_EQ(s.sGet("no").type(), Variant::Type::Boolean);
    EXPECT_EQ(rt::CStr(s.sGet("text")), " 5 ") << "other texts come back untouched, blanks included";
    // A Null default comes back as Null rather than being converted.
    EXPECT_TRUE(s.sGet("null", Variant::Null()).IsNull());
    EXPECT_EQ(LastTrailEntry(), "") << "retrieval records nothing";
}

TEST_F(SettingsStoreTest, RetrieveWithDefaultReplacesZeroAndNonNumbers)
{
    // Zero in any form gives the default without a record.
    for (const Variant& zero : {Variant(0), Variant(" 0 "), Variant(false), Variant()}) {
        s.sSet("V", zero);
        // Each of 0, " 0 ", false and the Empty value, read through `sGetWD`, gives the default
        // 99.
        EXPECT_EQ(rt::CLng(s.sGetWD("v", Variant(99))), 99) << rt::CStr(zero);
    }
    EXPECT_EQ(rt::CLng(s.RetrieveWithDefault("absent", Variant(3))), 3);
    EXPECT_EQ(LastTrailEntry(), "");

    s.sSet("V", Variant(5));
    EXPECT_EQ(rt::CLng(s.RetrieveWithDefault("V", Variant(99))), 5);
    s.sSet("V", Variant(" 12 "));
    // A numeric text comes back as the text itself, blanks kept, not as the number 12.
    EXPECT_EQ(rt::CStr(s.RetrieveWithDefault("V", Variant(99))), " 12 ");

    s.sSet("V", Variant("abc"));
    // A text that is no number also gives the default. Unlike zero, this case records a trail
    // entry naming the method and the class.
    EXPECT_EQ(rt::CLng(s.RetrieveWithDefault("V", Variant(99))), 99);
    const std::string entry = LastTrailEntry();
    EXPECT_NE(entry.find("RetrieveWithDefault"), std::string::npos) << entry;
    EXPECT_NE(entry.find("cSHAREDSettings"), std::string::npos) << entry;
}

TEST_F(SettingsStoreTest, DeletingABadPositionIsRecorded)
{
    s.sSet("a", Variant(1));
    s.sSet("b", Variant(2));
    // Position 5 with two settings is out of range: a trail entry is recorded and nothing is
    // removed.
    s.DeleteSetting(5);
    EXPECT_NE(LastTrailEntry().find("DeleteSetting"), std::string::npos);
    EXPECT_EQ(s.SettingsCount(), 2);
    // Removing position 1 takes out a, and b moves up to position 1.
    s.DeleteSetting(1);
    ASSERT_EQ(s.SettingsCount(), 1);
    EXPECT_EQ(s.SettingNameByIndex(1), "b");
}

TEST_F(SettingsStoreTest, NumberedSetsAddFindAndCloseGaps)
{
    EXPECT_EQ(s.LastIndexInSet("Books"), 0);
    // The first `AddToSet` returns 1, stores 1 under BOOKS_INDEX and the value under BOOKS_1;
    // names match in any case.
    EXPECT_EQ(s.AddToSet("Books", Variant("x")), 1);
    EXPECT_EQ(rt::CLng(s.sGet("BOOKS_INDEX")), 1);
    EXPECT_EQ(rt::CStr(s.sGet("BOOKS_1")), "x");
    // Removing the only member brings the index back to 0 and drops BOOKS_1.
    s.DeleteFromSetByValue("books", Variant("x"));
    EXPECT_EQ(rt::CLng(s.sGet("BOOKS_INDEX")), 0);
    EXPECT_FALSE(s.IsSettingPresent("BOOKS_1"));

    for (const char* v : {"a", "b", "c", "d"})
        s.AddToSet("Books", Variant(v));
    // The comparison trims blanks and ignores case, so " B " finds b.
    EXPECT_TRUE(s.ValueInSet("BOOKS", Variant(" B ")));
    EXPECT_FALSE(s.ValueInSet("BOOKS", Variant("e")));
    // Removing b at 2 moves c and d down to 2 and 3, so no gap remains and BOOKS_4 is gone.
    s.DeleteFromSetByValue("Books", Variant("B"));
    EXPECT_EQ(s.LastIndexInSet("books"), 3);
    EXPECT_EQ(rt::CStr(s.sGet("BOOKS_1")), "a");
    EXPECT_EQ(rt::CStr(s.sGet("BOOKS_2")), "c");
    EXPECT_EQ(rt::CStr(s.sGet("BOOKS_3")), "d");
    EXPECT_FALSE(s.IsSettingPresent("BOOKS_4"));
    EXPECT_EQ(s.SetCount("Books"), 3);
    EXPECT_EQ(LastTrailEntry(), "");

    // A number already in use is passed over.
    s.sSet("Books_5", Variant("taken"));
    s.sSet("Books_4", Variant("taken too"));
    // The index is 3, and numbers 4 and 5 are held by plain settings, so the new member goes to 6
    // and the index follows it there.
    EXPECT_EQ(s.AddToSet("Books", Variant("e")), 6);
    EXPECT_EQ(s.LastIndexInSet("Books"), 6);
}

TEST_F(SettingsStoreTest, SetCountWarnsAboutGapsAndDeleteASetReachesPastThem)
{
    s.sSet("S_INDEX", Variant(3));
    s.sSet("S_1", Variant("one"));
    s.sSet("S_3", Variant("three"));
    s.sSet("S_12", Variant("far beyond"));
    s.sSet("Other", Variant("kept"));
    // The index says 3, but only S_1 and S_3 exist up to it. `SetCount` gives 2 and records the
    // warning with the name as passed, in lower case.
    EXPECT_EQ(s.SetCount("s"), 2);
    EXPECT_EQ(LastTrailEntry(), "WARNING: LastIDX and Setcount not the same with setting 's'");

    // With count 2 and index 3, the reach ends at S_13, so S_12 goes, S_INDEX goes with the set,
    // and only Other remains.
    s.DeleteASet("s");
    ASSERT_EQ(s.SettingsCount(), 1) << "members up to ten beyond the count and the index go";
    EXPECT_EQ(s.SettingNameByIndex(1), "Other");
}

TEST_F(SettingsStoreTest, ASetIndexThatIsNoNumberReachesTheCaller)
{
    s.sSet("S_INDEX", Variant("many"));
    // `AddToSet` reads the index as a number. "many" raises `errTypeMismatch`, which `ErrorOf`
    // catches so the test can compare the code.
    EXPECT_EQ(ErrorOf([&] { s.AddToSet("S", Variant("x")); }), rt::errTypeMismatch);
}

} // namespace
