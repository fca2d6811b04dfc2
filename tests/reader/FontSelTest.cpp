/*
 * Tests frmFontSel, the font picker. The fixture replaces the installed-font source with a fixed
 * list through SetFontSourceForTests and removes it in TearDown, resetting reader options on both
 * sides. The tests cover which faces RecommendedAmong picks, the show-all and recommended modes,
 * and the stored recommended list, which is a Fonts count plus Font1..FontN keys. They also cover
 * what PickFont returns on OK, Cancel or close, how the preview size is rounded, and how the
 * preview is drawn. PickFont shows the dialog modally, so each call is preceded by a
 * ScriptedInteraction answer that acts on the shown picker.
 */
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "core/PictureBox.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "engine/ReaderOptions.h"
#include "platform/Surface.h"
#include "reader/frmFontSel.h"
#include "support/QtLists.h"
#include "support/ScriptedInteraction.h"

namespace {

// Gives text only when the current item is also selected; a current but unselected row counts as
// no selection.
std::string Selected(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

// True when the preview shows nothing but its background.
bool PreviewIsBlank(frmFontSel& picker)
{
    const QImage& image = picker.PicPreview->picture();
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return false;
    return true;
}

class FontSelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetReaderOptions();
        SetFonts({"Arial", "Arial Black", "Georgia", "Trebuchet MS"});
    }
    void TearDown() override
    {
        frmFontSel::SetFontSourceForTests(nullptr);
        ResetReaderOptions();
    }
    static void SetFonts(std::vector<std::string> fonts)
    {
        // The list is captured by copy, so the source keeps it after the argument is gone.
        frmFontSel::SetFontSourceForTests([fonts] { return fonts; });
    }
    // Plays the user on the shown picker: presses the button.
    static void Press(ScriptedInteraction& user, QPushButton* frmFontSel::*button)
    {
        // button is a pointer to a member; the answer casts the shown dialog back to frmFontSel
        // and clicks that member's button.
        user.AnswerModal([button](QDialog& shown) { (static_cast<frmFontSel&>(shown).*button)->click(); });
    }

    cSHAREDSettings settings;
};

TEST(FontSelRecommended, NamesAndStandInsForMissingFaces)
{
    struct Case {
        std::vector<std::string> installed;
        std::vector<std::string> recommended;
    };
    const Case cases[] = {
        // Exact names keep their letter case; name parts ignore it.
        {{"Arial", "Arial Black", "arial", "Georgia", "Trebuchet MS"}, {"Arial", "Georgia", "Trebuchet MS"}},
        {{"Palatino Linotype", "Bookman Old Style", "Comic Sans MS", "Goudy Sans ITC", "TAHOMA", "Tahoma"},
         {"Palatino Linotype", "Bookman Old Style", "Comic Sans MS", "Goudy Sans ITC", "Tahoma"}},
        // A Linux machine: the faces made to the metrics of the usual ones, in font-list order.
        {{"DejaVu Sans", "Liberation Mono", "Liberation Sans", "Liberation Serif", "Nimbus Roman"},
         {"Liberation Mono", "Liberation Sans", "Liberation Serif"}},
        {{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}, {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}},
        // The real face present: no stand-in for it.
        {{"Arial", "Liberation Sans", "Liberation Serif"}, {"Arial", "Liberation Serif"}},
        {{"Nimbus Roman"}, {}},
    };
    // Whole vectors are compared, so both the order and the letter case of each result count.
    for (const Case& c : cases)
        EXPECT_EQ(frmFontSel::RecommendedAmong(c.installed), c.recommended);
}

TEST(FontSelRecommended, ThisMachineHasSome)
{
    std::vector<std::string> installed;
    for (const QString& family : QFontDatabase::families())
        installed.push_back(family.toStdString());
    // This depends on the fonts installed on the machine running the test.
    EXPECT_FALSE(frmFontSel::RecommendedAmong(installed).empty());
}

TEST_F(FontSelTest, FirstStartShowsAllFamiliesAndOkStoresShowAll)
{
    frmFontSel picker(settings);
    // The recommended option is checked, yet with no stored list the picker is in show-all mode
    // and lists every family.
    EXPECT_TRUE(picker.optShowRecommended->isChecked());
    EXPECT_TRUE(picker.ShowAllMode());
    EXPECT_EQ(picker.lstFonts->count(), QFontDatabase::families().size());
    // Building the picker writes no settings.
    EXPECT_EQ(settings.SettingsCount(), 0) << "loading scans nothing";

    ScriptedInteraction user;
    Press(user, &frmFontSel::cmdOK);
    // The scripted OK closes the modal picker, and OK stores the show-all mode.
    picker.PickFont("No Such Face", 12);
    EXPECT_TRUE(rt::CBool(settings.sGet("ShowAllFonts")));
}

TEST_F(FontSelTest, ShowRecommendedScansOnceAndListsSorted)
{
    frmFontSel picker(settings);
    // The source changes after construction, and the scan happens on switching to recommended.
    // Arial Black is left out, the other three are stored in source order, and the list is sorted
    // with its first entry selected.
    SetFonts({"Trebuchet MS", "Arial Black", "Georgia", "Arial"});
    // Checking show-all first makes the later check of recommended a real change.
    picker.optShowAll->setChecked(true);
    picker.optShowRecommended->setChecked(true);

    EXPECT_FALSE(picker.ShowAllMode());
    EXPECT_EQ(rt::CLng(settings.sGet("Fonts")), 3);
    EXPECT_EQ(rt::CStr(settings.sGet("Font1")), "Trebuchet MS") << "keys in font-list order";
    EXPECT_EQ(rt::CStr(settings.sGet("Font2")), "Georgia");
    EXPECT_EQ(rt::CStr(settings.sGet("Font3")), "Arial");
    EXPECT_EQ(Entries(picker.lstFonts), (std::vector<std::string>{"Arial", "Georgia", "Trebuchet MS"}));
    EXPECT_EQ(Selected(picker.lstFonts), "Arial");

    // Filling again reads the stored list without scanning.
    SetFonts({});
    picker.optShowRecommended_Click();
    EXPECT_EQ(picker.lstFonts->count(), 3);
}

TEST_F(FontSelTest, RescanReplacesTheStoredListAndDoesNothingInShowAll)
{
    // Four stored names make the picker start in recommended mode.
    settings.sSet("Fonts", 4);
    for (int n = 1; n <= 4; ++n)
        settings.sSet("Font" + std::to_string(n), "Old " + std::to_string(n));
    frmFontSel picker(settings);
    EXPECT_FALSE(picker.ShowAllMode());
    EXPECT_EQ(picker.lstFonts->count(), 4);

    // The rescan stores the three recommended faces from the source and removes the key left over
    // from the longer list.
    picker.cmdRescan->click();
    EXPECT_EQ(rt::CLng(settings.sGet("Fonts")), 3);
    EXPECT_FALSE(settings.IsSettingPresent("Font4")) << "the keys of the earlier scan are gone";
    EXPECT_EQ(Entries(picker.lstFonts), (std::vector<std::string>{"Arial", "Georgia", "Trebuchet MS"}));

    // In show-all mode a rescan leaves the stored list as it was, whatever the source now holds.
    picker.optShowAll->setChecked(true);
    SetFonts({"Verdana"});
    picker.cmdRescan->click();
    EXPECT_EQ(rt::CLng(settings.sGet("Fonts")), 3);
    EXPECT_EQ(rt::CStr(settings.sGet("Font1")), "Arial");
}

TEST_F(FontSelTest, StoredCountBeyondTheKeysGivesTheNamesPresent)
{
    // The count says 4, but Font2 is empty and Font3 is missing, so only the two names present are
    // listed, sorted.
    settings.sSet("Fonts", 4);
    settings.sSet("Font1", "Georgia");
    settings.sSet("Font2", "");
    settings.sSet("Font4", "Arial");
    frmFontSel picker(settings);
    EXPECT_EQ(Entries(picker.lstFonts), (std::vector<std::string>{"Arial", "Georgia"}));
}

TEST_F(FontSelTest, PickFontSelectsTheFontOrKeepsTheEarlierSelection)
{
    settings.sSet("Fonts", 2);
    settings.sSet("Font1", "Georgia");
    settings.sSet("Font2", "Arial");
    frmFontSel picker(settings);
    ScriptedInteraction user;

    Press(user, &frmFontSel::cmdOK);
    EXPECT_EQ(picker.PickFont("Georgia", 12), "Georgia");

    // Not in the list (and case counts): the earlier selection stays; OK returns it.
    Press(user, &frmFontSel::cmdOK);
    // "georgia" does not match "Georgia", so the selection from the last pick remains.
    EXPECT_EQ(picker.PickFont("georgia", 12), "Georgia");
    Press(user, &frmFontSel::cmdOK);
    EXPECT_EQ(picker.PickFont("Courier New", 12), "Georgia");
    // Cancel returns the font passed in; so does a close from the title bar.
    Press(user, &frmFontSel::cmdCancel);
    EXPECT_EQ(picker.PickFont("Courier New", 12), "Courier New");
    // Closing from the title bar returns the font passed in and unloads the window.
    user.AnswerModal([](QDialog& shown) { shown.close(); });
    EXPECT_EQ(picker.PickFont("Courier New", 12), "Courier New");
    EXPECT_FALSE(picker.IsLoaded());

    // OK with nothing selected gives the empty text.
    Press(user, &frmFontSel::cmdOK);
    user.AnswerModal([](QDialog& shown) {
        auto& p = static_cast<frmFontSel&>(shown);
        p.lstFonts->clearSelection();
        p.cmdOK->click();
    });
    // Picking loads the window again and selects Arial, which is in the list.
    EXPECT_EQ(picker.PickFont("Arial", 12), "Arial") << "the window loaded again on the next pick";
    EXPECT_TRUE(picker.IsLoaded());
    EXPECT_EQ(picker.PickFont("Arial", 12), "");
}

TEST_F(FontSelTest, PreviewSizeRoundsHalfToEvenAndKeepsItsValueOnBadText)
{
    settings.sSet("Fonts", 1);
    settings.sSet("Font1", "Arial");
    frmFontSel picker(settings);
    ScriptedInteraction user;
    struct Step {
        rt::Variant size;
        std::int32_t expected;
    };
    // The first "abc" gives 0 because there is no earlier value. 10.5 gives 10 and "11.5" gives 12
    // (half to even), the second "abc" keeps 12, " 9 " is trimmed to 9, and 0 gives 0.
    const Step steps[] = {{rt::Variant("abc"), 0}, {10.5, 10}, {rt::Variant("11.5"), 12}, {rt::Variant("abc"), 12},
                          {rt::Variant(" 9 "), 9}, {0, 0}};
    for (const Step& step : steps) {
        Press(user, &frmFontSel::cmdCancel);
        picker.PickFont("Arial", step.size);
        EXPECT_EQ(picker.PreviewSize(), step.expected) << step.size.ToText();
    }
    Press(user, &frmFontSel::cmdCancel);
    // The bad text is logged, and the current action names where it happened.
    cSharedLogging::Instance().ResetForTests();
    picker.PickFont("Arial", "abc");
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("in PickFont of module frmFontSel"), std::string::npos);
}

TEST_F(FontSelTest, PreviewShowsTheNameOnlyWithASizeAndTakesTheReaderColours)
{
    // An empty source leaves the recommended list empty.
    SetFonts({});
    frmFontSel picker(settings);
    picker.optShowAll->setChecked(true);
    picker.optShowRecommended->setChecked(true);
    EXPECT_EQ(picker.lstFonts->count(), 0) << "no recommended face installed";

    ScriptedInteraction user;
    Press(user, &frmFontSel::cmdCancel);
    picker.PickFont("Arial", 0);
    // With no face selected, the preview writes its message even though the size is 0.
    EXPECT_FALSE(PreviewIsBlank(picker)) << "\"No font selected\" is written";

    // A selected face with no size yet: the box stays empty.
    picker.optShowAll->setChecked(true);
    // The size is still 0 from the last pick, so selecting a face draws nothing.
    picker.lstFonts->setCurrentRow(0);
    EXPECT_TRUE(PreviewIsBlank(picker));
    Press(user, &frmFontSel::cmdCancel);
    picker.PickFont(picker.lstFonts->item(0)->text().toStdString(), 14);
    EXPECT_FALSE(PreviewIsBlank(picker));
    EXPECT_EQ(picker.PicPreview->surface().FontSize(), 14);

    // Black ink and paper leave the box's colours; other colours are taken.
    const std::uint32_t ink = picker.PicPreview->surface().ForeColor();
    // Black ink leaves the box's own foreground.
    picker.InkColour = 0;
    picker.ShowFontPreview();
    EXPECT_EQ(picker.PicPreview->surface().ForeColor(), ink);
    picker.InkColour = 0x0000FF;
    picker.PaperColour = 0x00FFFF;
    picker.ShowFontPreview();
    EXPECT_EQ(picker.PicPreview->surface().ForeColor(), 0x0000FFu);
    // The paper value is read with red in the low byte: 0x00FFFF gives red 0xFF, green 0xFF, blue
    // 0x00.
    EXPECT_EQ(picker.PicPreview->picture().pixel(0, 0), qRgb(0xFF, 0xFF, 0x00));
}

TEST_F(FontSelTest, AFaceTheBoxCannotTakeShowsInvalidFont)
{
    settings.sSet("Fonts", 1);
    settings.sSet("Font1", "Uninstalled Face");
    frmFontSel picker(settings);
    ScriptedInteraction user;
    Press(user, &frmFontSel::cmdOK);
    // A face that is not installed is still returned, but the preview falls back to Times New
    // Roman and still draws text.
    EXPECT_EQ(picker.PickFont("Uninstalled Face", 12), "Uninstalled Face");
    EXPECT_EQ(picker.PicPreview->surface().FontName(), "Times New Roman");
    EXPECT_FALSE(PreviewIsBlank(picker));
}

TEST_F(FontSelTest, StoredShowAllLoadsEveryFamily)
{
    // A stored show-all setting wins over the stored recommended list.
    settings.sSet("ShowAllFonts", true);
    settings.sSet("Fonts", 1);
    settings.sSet("Font1", "Arial");
    frmFontSel picker(settings);
    EXPECT_TRUE(picker.optShowAll->isChecked());
    EXPECT_TRUE(picker.ShowAllMode());
    EXPECT_EQ(picker.lstFonts->count(), QFontDatabase::families().size());
    EXPECT_EQ(Selected(picker.lstFonts), "") << "no entry selected in the full list";
}

} // namespace
