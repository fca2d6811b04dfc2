// Repagination for the printer and what the jobs put on a page besides the
// text: pictures at their lines and footer numbers below the column.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "PrintFixture.h"
#include "engine/EngineHost.h"

namespace {

// The open book's pictures: one picture 3000 twips wide and 600 high.
class OnePicture : public engine::IEngineHost {
public:
    OnePicture()
    {
        box.Picture = QImage(200, 40, QImage::Format_RGB32);
        box.Picture.fill(Qt::blue);
        box.Width = 3000;
        box.Height = 600;
        engine::SetHost(this);
    }
    ~OnePicture() override { engine::SetHost(nullptr); }
    int ImageCount() const override { return 1; }
    const engine::PictureBox* Image(int index) const override { return index == 0 ? &box : nullptr; }
    void ShowMessage(const std::string&, const std::string&) override {}
    engine::PictureBox box;
};

SurfaceRecording& Recorder(PrintFixture& f) { return static_cast<SurfaceRecording&>(f.device.Out()); }

} // namespace

TEST(PrintPages, RepaginationOfAOnePageTextAndAgainWithTheSameTables)
{
    PrintFixture f;
    frmPrintBook& d = f.Open("One short page of text.");
    EXPECT_EQ(d.Pages().Numberpages, 0);
    d.cmdReindex_Click();
    EXPECT_EQ(d.Pages().Numberpages, 1);
    EXPECT_EQ(d.Pages().StartOf(1), 1);
    EXPECT_EQ(d.lblStatus->text().toStdString(), "1");
    EXPECT_EQ(d.lblLastPage->text().toStdString(), "1");
    EXPECT_FALSE(d.Reindexing());
    const int measured = Recorder(f).widthMeasurements;
    d.cmdReindex_Click();
    EXPECT_EQ(Recorder(f).widthMeasurements, measured);
    EXPECT_EQ(d.Pages().Numberpages, 1);
    // Another size measures the tables again, and the field shows the size in use.
    d.txtFontSize->setText("12");
    d.cmdReindex_Click();
    EXPECT_GT(Recorder(f).widthMeasurements, measured);
    EXPECT_EQ(f.device.Out().FontSize(), 12);
}

TEST(PrintPages, APictureStandsCentredOnTheColumnAtItsLine)
{
    OnePicture pictures;
    PrintFixture f;
    std::string text = SectionBook(1);
    text += booktext::kBreakToken;
    text += "[IMG=0]";
    text += booktext::kBreakToken;
    text += "After the picture.";
    frmPrintBook& d = f.Open(text);
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    d.cmdPrint_Click();
    ASSERT_EQ(f.device.sheets.size(), 1u);
    EXPECT_EQ(f.device.sheets[0].pictures, 1);
    ASSERT_EQ(Recorder(f).pictures.size(), 1u);
    const PageFormat& page = d.CurrentPageFormat();
    const double column = printing::PrintGeometry::CmToTwips(d.MaxSentenceLengthInCM());
    EXPECT_FLOAT_EQ(static_cast<float>(Recorder(f).pictures[0].x), static_cast<float>(page.LeftX + (column - 3000) / 2));
    // Below the section's line, the one line before its tag.
    EXPECT_FLOAT_EQ(static_cast<float>(Recorder(f).pictures[0].y), static_cast<float>(1 * page.LineHeight + page.TopY));
}

TEST(PrintPages, FooterNumbersAreCentredOnTheirColumnAndLowerOnBacks)
{
    PrintFixture f;
    frmPrintBook& d = f.Open(SectionBook(12));
    d.optFullPage->setChecked(true);
    d.optOneSide->setChecked(true);
    d.optPageRange->setChecked(true);
    d.txtFirstPage->setText("9");
    d.txtLastPage->setText("10");
    d.cmdPrint_Click();
    ASSERT_EQ(f.device.sheets.size(), 2u);
    auto footer = [&](size_t side) { return f.device.sheets[side].texts.front(); };
    const double column = printing::PrintGeometry::CmToTwips(d.MaxSentenceLengthInCM());
    const double left = printing::PrintGeometry::CmToTwips(1.9 - 0.3);
    // "9" is one character of 100 twips on the recorder, "10" two.
    EXPECT_EQ(footer(0).text, "9");
    EXPECT_NEAR(footer(0).x, left + (column - 100) / 2, 1e-6);
    EXPECT_EQ(footer(1).text, "10");
    EXPECT_NEAR(footer(1).x, left + (column - 200) / 2, 1e-6);
    // Footer 2.8 cm above the paper's edge; the second page of the run counts as a back.
    EXPECT_NEAR(footer(0).y, static_cast<float>(11906 - 1587.6 - 240), 1e-3);
    EXPECT_NEAR(footer(1).y - footer(0).y, 56.7, 1e-3);
    // The page text keeps its own size after the number's 8 points.
    EXPECT_EQ(f.device.Out().FontSize(), 11);
}
