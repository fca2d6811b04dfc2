// The print geometry, the sheet view and the positions of footer numbers and
// pictures, checked against the worked examples with a recording printer.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/RtError.h"
#include "printing/PrintGeometry.h"
#include "printing/RecordingPrintDevice.h"
#include "printing/SheetView.h"
#include "support/UseLocale.h"

using printing::Field;
using printing::PrintGeometry;

namespace {

// Landscape A4 with the Paperback margins; the sample text measures 253 twips.
struct Sheet {
    RecordingPrintDevice device;
    std::map<Field, std::string> fields{{Field::LeftMargin, "1.9"}, {Field::RightMargin, "4.8"},
                                        {Field::Top, "1.5"},        {Field::Bottom, "3.5"},
                                        {Field::Footer, "2.8"},     {Field::LineSpacing, "0.1"},
                                        {Field::BackOffset, "1"}};
    bool fullPage = false;
    PrintGeometry geometry{device, [this](Field f) { return fields[f]; }, [this] { return fullPage; }};

    Sheet()
    {
        device.SetOrientation(2);
        static_cast<SurfaceRecording&>(device.Out()).lineHeightTwips = 253;
    }
};

} // namespace

TEST(PrintGeometry, WorkedExampleOfTheLandscapeA4Booklet)
{
    Sheet s;
    EXPECT_EQ(s.geometry.PaperWidthTwips(), 16838);
    EXPECT_EQ(s.geometry.PaperHeightTwips(), 11906);
    EXPECT_DOUBLE_EQ(s.geometry.PaperWidth(), 29.697);
    EXPECT_DOUBLE_EQ(s.geometry.PaperHeight(), 20.998);
    EXPECT_DOUBLE_EQ(s.geometry.MaxSentenceLengthInCM(), 8.1485);
    EXPECT_DOUBLE_EQ(PrintGeometry::CmToTwips(8.1485), 4620.1995);
    EXPECT_DOUBLE_EQ(PrintGeometry::CmToTwips(1.9), 1077.3);
    EXPECT_DOUBLE_EQ(s.geometry.MaxPageHeight(), 9071);
    EXPECT_DOUBLE_EQ(s.geometry.SentenceSpacing(), 5.67);
    EXPECT_DOUBLE_EQ(s.geometry.LineHeight(), 258.67);
    EXPECT_EQ(s.geometry.LinesPerPage(), 34);
    // Full page takes the whole sheet width less the margins.
    s.fullPage = true;
    EXPECT_DOUBLE_EQ(s.geometry.MaxSentenceLengthInCM(), 29.697 - 6.7);
}

TEST(PrintGeometry, LinesPerPageRoundsTheQuotientLessOneHalfToEven)
{
    // Lines 200 twips high; the bottom margin leaves a usable height of 200 x quotient.
    struct Case {
        const char* bottom;
        double quotient;
        int32_t lines;
    };
    const Case cases[] = {
        {"8.476190476190", 35.5, 34},
        {"8.123456790123", 36.5, 36},
        {"20.645502645503", 1, 0},
    };
    for (const Case& c : cases) {
        Sheet s;
        static_cast<SurfaceRecording&>(s.device.Out()).lineHeightTwips = 200;
        s.fields[Field::LineSpacing] = "0";
        s.fields[Field::Top] = "0";
        s.fields[Field::Bottom] = c.bottom;
        ASSERT_DOUBLE_EQ(s.geometry.MaxPageHeight(), 200 * c.quotient);
        EXPECT_EQ(s.geometry.LinesPerPage(), c.lines) << c.quotient;
    }
}

TEST(PrintGeometry, UnreadableFieldsAndAZeroLineHeight)
{
    Sheet s;
    s.fields[Field::LeftMargin] = "";
    EXPECT_DOUBLE_EQ(s.geometry.MaxSentenceLengthInCM(), 14.8485 - 4.8);
    s.fields[Field::LineSpacing] = "wide";
    EXPECT_DOUBLE_EQ(s.geometry.SentenceSpacing(), 0);
    // A line height of 0: the division fails and the page holds no lines.
    s.fields[Field::LineSpacing] = "0";
    static_cast<SurfaceRecording&>(s.device.Out()).lineHeightTwips = 0;
    EXPECT_EQ(s.geometry.LinesPerPage(), 0);
}

// Both readings take "." as the decimal mark whatever the locale: under a
// decimal-comma locale 1.5 is 1.5 cm for the usable height and the view
// alike, while 1,5 is 1 cm for the height and no number for the view, which
// then shows no read-out rather than another value than the one printed.
TEST(PrintGeometry, UnderADecimalCommaLocaleTheReadingsTakeThePoint)
{
    UseLocale german("de_DE");
    Sheet s;
    s.geometry.SetRatios(0.4167, 0.0042);
    EXPECT_DOUBLE_EQ(s.geometry.MaxPageHeight(), 11906 - (1984.5 + 850.5));
    EXPECT_DOUBLE_EQ(s.geometry.MaxSentenceLengthInCM(), 8.1485);
    EXPECT_DOUBLE_EQ(s.geometry.SentenceSpacing(), 5.67);
    printing::SheetViewInput in{"1.9", "4.8", "1.5", "2.8", true};
    printing::SheetView v = printing::ComputeSheetView(s.geometry, in, [&] { return 34; });
    ASSERT_TRUE(v.paHeight && v.top);
    EXPECT_DOUBLE_EQ(*v.paHeight, 16.7);

    s.fields[Field::Top] = "1,5";
    s.fields[Field::LeftMargin] = "1,9";
    s.fields[Field::RightMargin] = "4,8";
    s.fields[Field::LineSpacing] = "0,1";
    // Leading-number reading: 1 cm top, 1 cm left, 4 cm right.
    EXPECT_DOUBLE_EQ(s.geometry.MaxPageHeight(), 11906 - (1984.5 + 567));
    EXPECT_DOUBLE_EQ(s.geometry.MaxSentenceLengthInCM(), 14.8485 - 5);
    EXPECT_DOUBLE_EQ(s.geometry.SentenceSpacing(), 0);
    in = {"1,9", "4,8", "1,5", "2.8", true};
    v = printing::ComputeSheetView(s.geometry, in, [&] { return 34; });
    EXPECT_FALSE(v.top);
    EXPECT_FALSE(v.paHeight);
}

TEST(PrintGeometry, PlainReadingAndNumberText)
{
    UseLocale german("de_DE");
    struct Case {
        const char* text;
        std::optional<double> value; // nothing: no number
    } cases[] = {
        {"1.5", 1.5}, {" -3 ", -3}, {"+.1", 0.1}, {"2E2", 200}, {"7d-1", 0.7}, {"12", 12},
        {"1,5", std::nullopt}, {"1.000,5", std::nullopt}, {"", std::nullopt}, {"5x", std::nullopt},
        {"1.2.3", std::nullopt}, {"E5", std::nullopt}, {"1E", std::nullopt}, {"&H10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.value) {
            EXPECT_DOUBLE_EQ(printing::PlainNumber(c.text), *c.value);
        } else {
            EXPECT_THROW(printing::PlainNumber(c.text), rt::RtError);
        }
    }
    EXPECT_EQ(printing::NumberText(1.9), "1.9");
    EXPECT_EQ(printing::NumberText(0.1), "0.1");
    EXPECT_EQ(printing::NumberText(-3), "-3");
    EXPECT_EQ(printing::NumberText(8.1485), "8.1485");
    EXPECT_EQ(printing::NumberText(0), "0");
    EXPECT_EQ(printing::NumberText(1e20), "1E+20");
}

TEST(SheetView, WorkedExampleOfThe600DpiPrinter)
{
    Sheet s;
    s.geometry.SetRatios(0.4167, 0.0042);
    EXPECT_DOUBLE_EQ(s.geometry.PixelsPerTwip(), 0.4167);
    EXPECT_DOUBLE_EQ(s.geometry.CmPerPixel(), 0.0042);
    printing::SheetViewInput in{"1.9", "4.8", "1.5", "2.8", true};
    const printing::SheetView v = printing::ComputeSheetView(s.geometry, in, [&] { return s.geometry.LinesPerPage(); });
    EXPECT_DOUBLE_EQ(v.scaleWidth, 4999.524);
    EXPECT_DOUBLE_EQ(v.scaleHeight, 7070.714);
    ASSERT_TRUE(v.zoom && v.left && v.width && v.top && v.height && v.paHeight && v.paWidth);
    EXPECT_NEAR(*v.zoom, 1.41415, 0.00001);
    EXPECT_NEAR(*v.left, 639.73, 0.01);
    EXPECT_NEAR(*v.width, 2743.62, 0.01);
    EXPECT_NEAR(*v.top, 505.05, 0.01);
    EXPECT_NEAR(*v.height, 5182.55, 0.01);
    EXPECT_DOUBLE_EQ(*v.paHeight, 16.7);
    EXPECT_DOUBLE_EQ(*v.paWidth, 8.15);
    // The back starts the blocks at the right margin.
    in.showingFront = false;
    const printing::SheetView back = printing::ComputeSheetView(s.geometry, in, [&] { return 34; });
    EXPECT_NEAR(*back.left, 1616.17, 0.01);
}

TEST(SheetView, BeforeThePrinterValuesAreReadThePixelStepsFail)
{
    Sheet s;
    printing::SheetViewInput in{"1.9", "4.8", "1.5", "2.8", true};
    const printing::SheetView v = printing::ComputeSheetView(s.geometry, in, [&] { return 34; });
    EXPECT_FALSE(v.zoom);
    EXPECT_FALSE(v.left);
    EXPECT_DOUBLE_EQ(s.geometry.TwipsToPixels(1000), 0);
    // The read-outs need no pixels.
    EXPECT_TRUE(v.paHeight);
}

TEST(PrintedPage, FooterNumberAndPicturePositions)
{
    // A footer of 2.8 cm on a page 11906 twips high; a number 100 twips wide and 200 high.
    const printing::Point front =
        printing::FooterNumberPosition(11906, 2.8, 8.1485, 1077.3, 100, 200, true, PrintGeometry::CmToTwips(0.1));
    EXPECT_NEAR(front.y, 11906 - 1587.6 - 200, 0.001);
    EXPECT_NEAR(front.x, (4620.1995 - 100) / 2 + 1077.3, 1e-9);
    const printing::Point back =
        printing::FooterNumberPosition(11906, 2.8, 8.1485, 1077.3, 100, 200, false, PrintGeometry::CmToTwips(0.1));
    EXPECT_NEAR(back.y - front.y, 56.7, 0.001);
    const printing::Point higher =
        printing::FooterNumberPosition(11906, 2.8, 8.1485, 1077.3, 100, 200, false, PrintGeometry::CmToTwips(-0.2));
    EXPECT_NEAR(higher.y - front.y, -113.4, 0.001);

    const printing::Point picture = printing::PicturePosition(1077.3, 8.1485, 3000, 5, 258.67, 850.5);
    EXPECT_FLOAT_EQ(static_cast<float>(picture.x), 1887.39975f);
    EXPECT_FLOAT_EQ(static_cast<float>(picture.y), 2143.85f);
}
