// The settings dialog on its own: what OK hands back and commits, what Cancel
// leaves alone, the refused numbers and their messages, the page-turn speed,
// the colour bars, the default colours and the textures.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/PictureBox.h"
#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "engine/ReaderOptions.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"
#include "platform/Variant.h"
#include "reader/frmSettings.h"
#include "support/ScriptedInteraction.h"

namespace {

constexpr uint32_t kSystemPaper = 0xF0F0F0;
constexpr uint32_t kSystemInk = 0x101010;
// The four thumbnails: plain squares of colours no paper of these tests has.
constexpr uint32_t kTileColours[4] = {0x0000C0, 0x00C000, 0xC00000, 0xC0C000};

QColor Colour(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetReaderOptions();
        cSharedLang::Instance().LangID = "English";
        paper.HighlightColour = 0x778899;
        paper.PageNumberColour = 0xAABBCC;
        Options().PageSweepWidth = 2100;
    }
    void TearDown() override { ResetReaderOptions(); }

    // Opens the dialog as the reader does: values in, load, thumbnails, sample.
    frmSettings& Open()
    {
        dialog = std::make_unique<frmSettings>(kSystemPaper, kSystemInk);
        dialog->LeftBorder = 400;
        dialog->RightBorder = 400;
        dialog->TopBorder = 300;
        dialog->BottomBorder = 550;
        dialog->SentenceSpacingPercent = 10;
        dialog->Paper = paper;
        dialog->BlankDesktop = blankDesktop;
        dialog->Form_Load();
        for (int i = 0; i < 4; ++i) {
            QImage tile(40, 40, QImage::Format_RGB32);
            tile.fill(Colour(kTileColours[i]));
            dialog->SetThumbnail(i, tile);
        }
        dialog->DisplaySample();
        dialog->show();
        return *dialog;
    }
    static void Type(QLineEdit* box, const char* text) { box->setText(text); }
    // The messages shown so far.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const Question& q : user.Asked(QuestionKind::MsgBox))
            texts.push_back(q.text);
        return texts;
    }
    // The sample's colour just inside its top left corner.
    QColor SampleCorner() { return dialog->PicSample->picture().pixelColor(2, 2); }
    int VisibleRectangle()
    {
        for (int i = 0; i < 4; ++i)
            if (dialog->shapeTexture[static_cast<size_t>(i)]->isVisibleTo(dialog->Textures)) return i;
        return -1;
    }

    ScriptedInteraction user;
    // The book's paper the dialog opens on.
    PagePaper paper{0x112233, 0x445566, 1};
    bool blankDesktop = false;
    std::unique_ptr<frmSettings> dialog;
};

} // namespace

TEST_F(SettingsDialog, OkCommitsTheChoicesAndHandsThemBack)
{
    frmSettings& d = Open();
    EXPECT_FALSE(d.chkBlankDesktop->isChecked());
    d.HSRed->setValue(200); // the paper's red
    d.optInk->click();
    d.HSBlue->setValue(9);
    d.picTexture_Click(3);
    d.chkInstant->setChecked(true);
    Type(d.txtLeftBorder, "500");
    Type(d.txtRightBorder, "600");
    Type(d.txtTopBorder, "700");
    Type(d.txtBottomBorder, "800.5");
    d.cmbSpacing->setEditText("20");
    Type(d.txtPageSweepWidth, "1800");
    d.chkBlankDesktop->setChecked(true);
    d.cmdOK->click();

    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(d.bCancel);
    EXPECT_TRUE(d.ChangedBorder);
    EXPECT_TRUE(d.ChangedSpacing);
    EXPECT_EQ(dialog->Paper.PaperColour, 0x1122C8u);
    EXPECT_EQ(dialog->Paper.InkColour, 0x095566u);
    EXPECT_EQ(dialog->Paper.HighlightColour, 0x778899u);
    EXPECT_TRUE(Options().InstantPageTurn);
    EXPECT_EQ(dialog->Paper.TextureNum, 3);
    EXPECT_EQ(Options().PageSweepWidth, 1800);
    EXPECT_EQ(d.LeftBorder, 500.0f);
    EXPECT_EQ(d.BottomBorder, 800.5f);
    EXPECT_EQ(d.SentenceSpacingPercent, 20);
    EXPECT_TRUE(d.BlankDesktop);
}

// The backdrop's box opens on the value handed in.
TEST_F(SettingsDialog, OpensOnTheBackdropHandedIn)
{
    blankDesktop = true;
    frmSettings& d = Open();
    EXPECT_TRUE(d.chkBlankDesktop->isChecked());
    d.chkBlankDesktop->setChecked(false);
    d.cmdOK->click();
    EXPECT_FALSE(d.BlankDesktop);
}

// The same numbers typed again change nothing; "Default" on a spacing of 10 neither.
TEST_F(SettingsDialog, UnchangedNumbersSetNoChangeFlag)
{
    frmSettings& d = Open();
    Type(d.txtLeftBorder, "400.0");
    Type(d.txtBottomBorder, " 5 50 ");
    d.cmdDefaultSentenceSpacing->click();
    d.cmdOK->click();
    EXPECT_FALSE(d.ChangedBorder);
    EXPECT_FALSE(d.ChangedSpacing);
    // "Default Borders" on the default borders changes no border either.
    Open();
    dialog->cmdDefaultBorders->click();
    EXPECT_EQ(dialog->txtBottomBorder->text(), "550");
    dialog->cmdOK->click();
    EXPECT_FALSE(dialog->ChangedBorder);
}

// Cancel, the Esc key and the close box commit nothing and write no key,
// also after OK refused a number with the colours, the instant turn and the
// texture already changed.
TEST_F(SettingsDialog, CancelLeavesEverythingAsItWas)
{
    user.AcknowledgeMessages(true);
    struct Case {
        const char* name;
        bool refusedFirst;
        std::function<void(frmSettings&)> close;
    };
    const Case cases[] = {
        {"Cancel", false, [](frmSettings& d) { d.cmdCancel->click(); }},
        {"Esc", false, [](frmSettings& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", false, [](frmSettings& d) { d.close(); }},
        {"Cancel after a refused OK", true, [](frmSettings& d) { d.cmdCancel->click(); }},
    };
    for (const Case& c : cases) {
        frmSettings& d = Open();
        d.HSRed->setValue(1);
        d.chkInstant->setChecked(true);
        d.picTexture_Click(0);
        d.cmdDefaultBorders->click();
        Type(d.txtLeftBorder, "1000");
        d.chkBlankDesktop->setChecked(true);
        if (c.refusedFirst) {
            Type(d.txtTopBorder, "5");
            d.cmdOK->click();
            EXPECT_TRUE(d.isVisible()) << c.name;
        }
        c.close(d);
        EXPECT_FALSE(d.isVisible()) << c.name;
        EXPECT_TRUE(d.bCancel) << c.name;
        EXPECT_FALSE(d.ChangedBorder) << c.name;
        EXPECT_EQ(d.LeftBorder, 400.0f) << c.name;
        EXPECT_EQ(dialog->Paper.PaperColour, 0x112233u) << c.name;
        EXPECT_FALSE(Options().InstantPageTurn) << c.name;
        EXPECT_EQ(dialog->Paper.TextureNum, 1) << c.name;
        EXPECT_FALSE(d.BlankDesktop) << c.name;
    }
}

TEST_F(SettingsDialog, RefusesNumbersOutOfRangeWithTheirMessage)
{
    user.AcknowledgeMessages(true);
    const std::string spacing = "Sentence spacing must be between -50 and 250 percent of line height";
    const std::string left = "Left border must be between 100 and 1000";
    const std::string bottom = "Bottom border must be between 200 and 1000";
    struct Case {
        const char* spacing;
        const char* left;
        const char* top;
        const char* bottom;
        const char* right;
        std::string message; // "" = accepted
    };
    const Case cases[] = {
        {"", "400", "300", "550", "400", ""}, // an empty spacing counts as 0
        {"abc", "400", "300", "550", "400", ""},
        {"-50", "100", "100", "200", "100", ""},
        {"250", "1000", "1000", "1000", "1000", ""},
        {"-50.5", "400", "300", "550", "400", spacing},
        {"250.01", "400", "300", "550", "400", spacing},
        {"10", "99.9", "300", "550", "400", left},
        {"10", "1000.001", "300", "550", "400", left},
        {"10", "", "300", "550", "400", left},
        {"10", "400", "99", "550", "400", "Top border must be between 100 and 1000"},
        {"10", "400", "300", "199", "400", bottom},
        {"10", "400", "300", "550", "1001", "Right border must be between 100 and 1000"},
        // Only the first refused number speaks.
        {"10", "50", "300", "199", "400", left},
        {"300", "50", "300", "199", "400", spacing},
    };
    for (const Case& c : cases) {
        paper.PaperColour = 0x112233;
        const size_t before = Messages().size();
        frmSettings& d = Open();
        d.HSRed->setValue(1);
        d.cmbSpacing->setEditText(c.spacing);
        Type(d.txtLeftBorder, c.left);
        Type(d.txtTopBorder, c.top);
        Type(d.txtBottomBorder, c.bottom);
        Type(d.txtRightBorder, c.right);
        d.cmdOK->click();
        const std::string what = std::string(c.spacing) + "/" + c.left + "/" + c.top + "/" + c.bottom + "/" + c.right;
        const std::vector<std::string> all = Messages();
        const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << what;
            EXPECT_FALSE(d.isVisible()) << what;
            EXPECT_EQ(d.LeftBorder, static_cast<float>(rt::Val(c.left))) << what;
        } else {
            ASSERT_EQ(shown.size(), 1u) << what;
            EXPECT_EQ(shown[0], c.message) << what;
            EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().style, rt::vbOKOnly) << what;
            EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().title, "") << what;
            EXPECT_TRUE(d.isVisible()) << what;
            EXPECT_EQ(d.LeftBorder, 400.0f) << what;
            EXPECT_EQ(dialog->Paper.PaperColour, 0x112233u) << what;
            // The boxes stay as typed.
            EXPECT_EQ(d.txtLeftBorder->text().toStdString(), c.left) << what;
        }
    }
}

// Borders the page cannot hold are refused even inside their ranges.
TEST_F(SettingsDialog, RefusesBordersThatLeaveNoText)
{
    user.AcknowledgeMessages(true);
    frmSettings& d = Open();
    std::vector<double> asked;
    d.LeavesSpaceForText = [&](double l, double r, double t, double b, double s) {
        asked = {l, r, t, b, s};
        return l + r < 1500;
    };
    Type(d.txtLeftBorder, "800");
    Type(d.txtRightBorder, "900");
    d.cmbSpacing->setEditText("30");
    d.cmdOK->click();
    EXPECT_EQ(asked, (std::vector<double>{800, 900, 300, 550, 30}));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "These borders and this line spacing leave no room for text on the page");
    EXPECT_EQ(d.RightBorder, 400.0f);
    Type(d.txtRightBorder, "600");
    d.cmdOK->click();
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(d.RightBorder, 600.0f);
}

// The box's number taken to the nearest whole number, halves to the even one,
// then kept within 500 to 2500; also while instant turns switch the box off.
TEST_F(SettingsDialog, PageTurnSpeedIsRoundedAndClamped)
{
    struct Case {
        const char* typed;
        bool instant;
        int32_t stored;
    };
    const Case cases[] = {
        {"", false, 500},         {"fast", false, 500},    {"3000", false, 2500},  {"1500.5", false, 1500},
        {"1501.5", false, 1502},  {"2499.5", false, 2500}, {"2498.5", false, 2498}, {"700.5", true, 700},
        {" 1 2 34 ", false, 1234}, {"1.2E3", false, 1200}, {"&H5DC", false, 1500}, {"-900", true, 500},
        {"1E400", false, 2100},   // too large to read: the speed stays
    };
    for (const Case& c : cases) {
        Options().PageSweepWidth = 2100;
        frmSettings& d = Open();
        d.chkInstant->setChecked(c.instant);
        EXPECT_EQ(d.txtPageSweepWidth->isEnabled(), !c.instant);
        Type(d.txtPageSweepWidth, c.typed);
        d.cmdOK->click();
        EXPECT_EQ(Options().PageSweepWidth, c.stored) << c.typed;
    }
}

TEST(SettingsDialogNumbers, ValReadsTheNumberATextBeginsWith)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"400", 400},   {" 4 0\t0\n", 400}, {"12abc", 12},     {"-3.5", -3.5}, {".5", 0.5},
        {"1E3", 1000},  {"2.5e-1", 0.25},  {"7E", 7},         {"1.2.3", 1.2}, {"abc", 0},
        {"", 0},        {"&HFF", 255},     {"&hffff", -1},    {"&O17", 15},   {"&H10000", 65536},
        {"+8", 8},      {"1,5", 1},        {"- 4", -4},     {"&H0FFFF", 65535}, {"1e-400", 0},
        {"0.000e-330", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::Val(c.text), c.value) << '"' << c.text << '"';
    EXPECT_THROW(rt::Val("1e400"), rt::RtError);
    EXPECT_THROW(rt::Val("&H100000000"), rt::RtError);
    for (double v : {400.0, 0.1, -12.75, 1e21})
        EXPECT_EQ(rt::Val(frmSettings::NumberText(v)), v);
    EXPECT_EQ(frmSettings::NumberText(400.0f), "400");
    EXPECT_EQ(frmSettings::NumberText(400.1f), "400.1");
}

// Each option shows its colour on the bars, and loading the bars never stores
// into a colour: bars set by the dialog report no change, so their change
// handling does not run inside itself. A moved bar changes one component of
// the selected colour.
TEST_F(SettingsDialog, ColourBarsEditTheSelectedColourOnly)
{
    frmSettings& d = Open();
    QSignalSpy red(d.HSRed, &QScrollBar::valueChanged);
    QSignalSpy green(d.HSGreen, &QScrollBar::valueChanged);
    QSignalSpy blue(d.HSBlue, &QScrollBar::valueChanged);
    struct Case {
        QRadioButton* frmSettings::*option;
        uint32_t colour;
    };
    const Case cases[] = {{&frmSettings::optInk, 0x445566},
                          {&frmSettings::optHL, 0x778899},
                          {&frmSettings::optPageNum, 0xAABBCC},
                          {&frmSettings::optPaper, 0x112233}};
    for (const Case& c : cases) {
        (d.*c.option)->click();
        EXPECT_EQ(d.HSRed->value(), static_cast<int>(c.colour & 0xFF));
        EXPECT_EQ(d.HSGreen->value(), static_cast<int>((c.colour >> 8) & 0xFF));
        EXPECT_EQ(d.HSBlue->value(), static_cast<int>((c.colour >> 16) & 0xFF));
    }
    EXPECT_EQ(red.count() + green.count() + blue.count(), 0);
    EXPECT_EQ(d.NewPaperColour, 0x112233u);
    EXPECT_EQ(d.NewInkColour, 0x445566u);
    EXPECT_EQ(d.NewHLColour, 0x778899u);
    EXPECT_EQ(d.NewPNColour, 0xAABBCCu);

    d.optHL->click();
    d.HSGreen->triggerAction(QAbstractSlider::SliderPageStepAdd); // + 10
    d.HSBlue->setValue(255);
    EXPECT_EQ(d.NewHLColour, 0xFF9299u);
    EXPECT_EQ(d.NewPaperColour, 0x112233u);
    EXPECT_EQ(d.NewInkColour, 0x445566u);
    EXPECT_EQ(d.NewPNColour, 0xAABBCCu);
    EXPECT_EQ(green.count(), 1);
    EXPECT_EQ(blue.count(), 1);
    EXPECT_EQ(red.count(), 0);
    // The sample shows the paper behind the text.
    d.chkTextured->setChecked(false);
    d.optPaper->click();
    d.HSGreen->setValue(0xEE);
    EXPECT_EQ(SampleCorner(), Colour(0x11EE33));
}

TEST_F(SettingsDialog, DefaultColoursKeepTheTextureAndSwitchInstantTurnsOff)
{
    Options().InstantPageTurn = true;
    frmSettings& d = Open();
    EXPECT_FALSE(d.txtPageSweepWidth->isEnabled());
    d.picTexture_Click(2);
    d.optInk->click();
    d.cmdDefaults->click();
    EXPECT_EQ(d.NewPaperColour, kSystemPaper);
    EXPECT_EQ(d.NewInkColour, kSystemInk);
    EXPECT_EQ(d.NewHLColour, 0x00B000u);
    EXPECT_EQ(d.NewPNColour, 0x808080u);
    EXPECT_EQ(d.HSRed->value(), 0x10); // the bars follow the selected (ink) colour
    EXPECT_EQ(d.NewTextureNum, 2);
    EXPECT_FALSE(d.chkInstant->isChecked());
    EXPECT_TRUE(d.txtPageSweepWidth->isEnabled());
    d.cmdOK->click();
    EXPECT_EQ(dialog->Paper.HighlightColour, 0x00B000u);
    EXPECT_EQ(dialog->Paper.PageNumberColour, 0x808080u);
    EXPECT_EQ(dialog->Paper.TextureNum, 2);
    EXPECT_FALSE(Options().InstantPageTurn);
}

// Textured or plain paper: which rectangle shows, what the sample shows, what OK stores.
TEST_F(SettingsDialog, TexturesAndPlainPaper)
{
    struct Case {
        const char* name;
        int32_t opened;
        bool unavailable;
        std::function<void(frmSettings&)> user;
        Qt::CheckState box;
        int rectangle;  // -1 none
        bool textured;  // the sample shows the chosen tile
        int32_t stored;
    };
    auto untick = [](frmSettings& d) { d.chkTextured->setChecked(false); };
    const Case cases[] = {
        {"opened textured", 1, false, [](frmSettings&) {}, Qt::Checked, 1, true, 1},
        {"opened plain", -1, false, [](frmSettings&) {}, Qt::Unchecked, -1, false, -1},
        {"unticked", 1, false, untick, Qt::Unchecked, -1, false, -1},
        // Ticked again: the texture of the opening, not the thumbnail clicked last.
        {"ticked again", 1, false,
         [&](frmSettings& d) {
             d.picTexture_Click(3);
             untick(d);
             d.chkTextured->setChecked(true);
         },
         Qt::Checked, 1, true, 1},
        {"ticked from plain", -1, false, [](frmSettings& d) { d.chkTextured->setChecked(true); }, Qt::Checked, 0,
         true, 0},
        // A thumbnail clicked on plain paper: the rectangle moves, the sample stays plain.
        {"thumbnail on plain", -1, false, [](frmSettings& d) { d.picTexture_Click(2); }, Qt::Unchecked, 2, false,
         2},
        {"thumbnail clicked", 1, false,
         [](frmSettings& d) { QTest::mouseClick(d.picTexture[3], Qt::LeftButton); }, Qt::Checked, 3, true, 3},
        {"textures unavailable", 0, true, [](frmSettings& d) { d.picTexture_Click(1); }, Qt::PartiallyChecked, 1,
         false, 1},
        // A number from an edited settings file: no rectangle, stored back unchanged.
        {"edited number", 7, false, [](frmSettings&) {}, Qt::Checked, -1, false, 7},
    };
    for (const Case& c : cases) {
        paper.TextureNum = c.opened;
        Options().TexturesUnavailable = c.unavailable;
        frmSettings& d = Open();
        if (c.opened == 7) {
            EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("in DisplaySample of module frmSettings"),
                      std::string::npos);
        }
        c.user(d);
        EXPECT_EQ(d.chkTextured->checkState(), c.box) << c.name;
        EXPECT_EQ(d.chkTextured->isEnabled(), !c.unavailable) << c.name;
        EXPECT_EQ(VisibleRectangle(), c.rectangle) << c.name;
        const QColor corner = SampleCorner();
        if (c.textured)
            EXPECT_EQ(corner, Colour(kTileColours[c.stored])) << c.name;
        else
            EXPECT_EQ(corner, Colour(0x112233)) << c.name;
        d.cmdOK->click();
        EXPECT_EQ(dialog->Paper.TextureNum, c.stored) << c.name;
    }
}

// The stub reader's dialog: no line spacing, no backdrop (their values come
// back as they went in), and its failures logged under the lower-case names.
TEST_F(SettingsDialog, StubReaderFormHasNoSpacingAndNoBackdrop)
{
    struct OlderForm {
        OlderForm() { rt::SetLibraryForm(LibraryForm::Older); }
        ~OlderForm() { rt::SetLibraryForm(LibraryForm::Current); }
    } older;
    paper.TextureNum = 9;
    frmSettings& d = Open();
    const std::string logged = cSharedLogging::Instance().CurrentAction();
    EXPECT_FALSE(d.Frame5->isVisibleTo(&d));
    EXPECT_FALSE(d.chkBlankDesktop->isVisibleTo(&d));
    d.cmbSpacing->setEditText("999");
    d.txtLeftBorder->setText("500");
    d.chkBlankDesktop->setChecked(true);
    d.cmdOK->click();
    EXPECT_NE(logged.find("sub displaysample"), std::string::npos) << logged;
    EXPECT_TRUE(d.ChangedBorder);
    EXPECT_FALSE(d.ChangedSpacing);
    EXPECT_EQ(d.SentenceSpacingPercent, 10);
    EXPECT_FALSE(d.BlankDesktop);
}
