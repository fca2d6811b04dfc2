/*
 * These tests cover the two drawing surfaces the print engine uses: a screen surface painting into
 * a QImage and a printer surface writing a PDF. They check the conversion from pixels to twips, at
 * 1440 per inch. They check that each width the engine asks for equals Qt's own unkerned measure
 * of the CP1252 text, on both devices and in every style. They also check transparent and opaque
 * glyph backgrounds and fills that spare a corner. A final test lays out one page with
 * clsPrintPage on screen, then prints it to PDF and reads it back with pdftotext. The font tests
 * need the Liberation or DejaVu fonts, and the last test needs pdftotext.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QProcess>

#include <algorithm>
#include <vector>

#include "support/EngineFixtures.h"
#include "support/TempDir.h"
#include "engine/clsPrintPage.h"
#include "platform/Cp1252.h"
#include "platform/SurfacePrinter.h"
#include "platform/SurfaceScreen.h"

namespace {

// QRect's bottom() and right() are inclusive, so the loops visit exactly the pixels of the area.
// Any pixel whose grey value is below 128 counts as dark.
int DarkPixels(const QImage& image, QRect area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

TEST(SurfaceTest, ScreenMeasuresInTwipsAndTablesFollowTheStyles)
{
    QImage image = SurfaceScreen::MakePageImage(400, 300);
    SurfaceScreen screen(image);
    EXPECT_DOUBLE_EQ(screen.TwipsPerPixel(), 1440.0 / image.logicalDpiX());
    QImage at96(10, 10, QImage::Format_RGB32);
    at96.setDotsPerMeterX(3780); // 96 dots per inch
    at96.setDotsPerMeterY(3780);
    // 3780 dots per metre is 96.012 dots per inch, which logicalDpiX reports as 96, and 1440 / 96
    // gives 15 twips per pixel.
    EXPECT_DOUBLE_EQ(SurfaceScreen(at96).TwipsPerPixel(), 15);
    screen.SetFontName("Liberation Serif");
    screen.SetFontSize(12);
    clsFontMetrics fm;
    fm.MakeArrays(screen, "Liberation Serif", 12);
    // A 12-point "M" is roughly two thirds of 240 twips wide.
    EXPECT_GT(fm.CharWidth(false, false, "M"), 120);
    EXPECT_LT(fm.CharWidth(false, false, "M"), 260);
    EXPECT_GE(fm.CharWidth(true, false, "W"), fm.CharWidth(false, false, "W"));
    // A word's width must be exactly the sum of its letters' widths, so "MM" is twice "M".
    EXPECT_FLOAT_EQ(fm.WordWidth(false, false, "MM"), 2 * fm.CharWidth(false, false, "M"));
    // The test expects MakeArrays to leave the surface's bold and italic flags set after
    // measuring.
    EXPECT_TRUE(screen.FontBold());
    EXPECT_TRUE(screen.FontItalic());
}

// A justified line asks for its own width and then for the width of what
// follows each of its blanks, one after the other, in the style of the
// moment: each must be what the font's own measure gives for that text, on
// the screen's pictures and on paper.
TEST(SurfaceTest, TheWidthsAJustifiedLineAsksForAreTheFontsOwn)
{
    // The lines hold CP1252 accents, quotes and dashes, bytes the engine uses as style codes,
    // letter pairs that fonts often join, leading and trailing blanks, a soft hyphen, a tab and an
    // unassigned byte. The last line is built with an explicit length so that its NUL stays in the
    // string.
    const std::vector<std::string> lines = {
        "The office\x92s staff filled the affluent file with \x93""fine\x94 flowers   ",
        "   Caf\xe9 na\xefve \x96 r\xe9sum\xe9 \x85 \x80""5 \x97 \xbfQu\xe9? fi ffi ffl ",
        "Styles \x81""open \x7f and \x82shut\x83 inside \x84""a line\x85 \x86 \x87 \x88 end",
        "A soft\xadhyphen, a\ttab and a \x9d byte the code page lacks ",
        std::string("a NUL\0 inside ", 15) + "and a word",
    };
    QImage image = SurfaceScreen::MakePageImage(800, 100);
    TempDir dir;
    auto printer = SurfacePrinter::MakePdfPrinter(dir.file("widths.pdf"));
    bool anyFont = false;
    for (const char* name : {"Liberation Serif", "Liberation Sans", "DejaVu Sans", "DejaVu Serif"}) {
        if (!QFontDatabase::families().contains(name))
            continue;
        anyFont = true;
        // Bit 0 turns on bold and bit 1 turns on italic. Bit 2 selects the PDF printer instead of
        // the screen image, so the eight values cover every style on both devices.
        for (const int style : {0, 1, 2, 3, 4, 5, 6, 7}) {
            const bool onPaper = style & 4;
            QPaintDevice* device = onPaper ? static_cast<QPaintDevice*>(printer.get()) : &image;
            std::unique_ptr<SurfacePainter> made;
            if (onPaper)
                made = std::make_unique<SurfacePrinter>(*printer);
            else
                made = std::make_unique<SurfaceScreen>(image);
            SurfacePainter& surface = *made;
            surface.SetFontName(name);
            surface.SetFontSize(12);
            surface.SetFontBold(style & 1);
            surface.SetFontItalic(style & 2);
            QFont font(name);
            font.setPointSizeF(12);
            font.setBold(style & 1);
            font.setItalic(style & 2);
            font.setKerning(false);
            // Binding the font to the device gives metrics at that device's own resolution, so the
            // PDF printer and the image are each measured as the surface sees them.
            const QFontMetricsF metrics(QFont(font, device), device);
            const double twips = 1440.0 / device->logicalDpiX();
            auto own = [&](const std::string& text) {
                // The bytes are converted from CP1252 to Unicode before measuring, and the pixel
                // advance is scaled by 1440 / dpi into twips.
                return metrics.horizontalAdvance(cp1252::ToQString(text)) * twips;
            };
            for (const std::string& line : lines) {
                SCOPED_TRACE(std::string(name) + " style " + std::to_string(style) + ": " + line);
                // Widths are compared as exact doubles, so the surface must compute the very same
                // value, not an approximation of it.
                EXPECT_EQ(surface.TextWidth(line), own(line));
                for (size_t i = 0; i < line.size(); ++i) {
                    if (line[i] == ' ') {
                        EXPECT_EQ(surface.TextWidth(line.substr(i + 1)), own(line.substr(i + 1))) << i;
                    }
                }
                // The same tails again, and a text that is no tail of the line.
                EXPECT_EQ(surface.TextWidth(line.substr(line.find(' ') + 1)), own(line.substr(line.find(' ') + 1)));
                // This text is cut mid-word and is no tail of the line. Its width must still match
                // whatever widths were asked for before it.
                EXPECT_EQ(surface.TextWidth(line.substr(2)), own(line.substr(2)));
            }
        }
    }
    // The skip comes only after every family has been tried, so one installed font is enough for
    // the test to run.
    if (!anyFont)
        GTEST_SKIP() << "neither the Liberation nor the DejaVu fonts are installed";
}

TEST(SurfaceTest, ScreenDrawsGlyphsOnATransparentOrOpaqueBackground)
{
    QImage image = SurfaceScreen::MakePageImage(400, 100, 0xFFFFFF);
    {
        SurfaceScreen screen(image);
        screen.SetFontName("Liberation Sans");
        screen.SetFontSize(14);
        screen.SetBackColor(0x000000);
        screen.SetBkMode(1);
        screen.SetCurrentX(150);
        screen.SetCurrentY(150);
        screen.Print("IIII", false);
        EXPECT_GT(screen.CurrentX(), 150);
        screen.SetBkMode(2);
        screen.SetCurrentX(3000);
        screen.SetCurrentY(150);
        // Printing with true ends the line, and the test expects CurrentX to return to 0.
        screen.Print("IIII", true);
        EXPECT_DOUBLE_EQ(screen.CurrentX(), 0);
    }
    // Transparent: only the strokes are dark. Opaque: the cell is filled black.
    const int transparent = DarkPixels(image, QRect(10, 10, 60, 20));
    const int opaque = DarkPixels(image, QRect(200, 10, 60, 20));
    EXPECT_GT(transparent, 10);
    // Filling the whole cell must darken more than twice the pixels that the strokes alone do.
    EXPECT_GT(opaque, transparent * 2);
}

// A picture made to be covered in part: the corner keeps what it holds and
// every other pixel is the one a fill of the whole writes.
TEST(SurfaceTest, FillingBeyondACornerWritesTheRestAsAWholeFillWould)
{
    QImage filled(40, 30, QImage::Format_RGB32);
    filled.fill(ColourFromBgr(0x3366CC));
    // The corners cover an empty corner, zero width, zero height, a part of the picture, all of
    // it, and corners wider or taller than the picture. The last two must be clipped to the
    // picture.
    const QSize corners[] = {{0, 0}, {0, 12}, {15, 0}, {15, 12}, {40, 30}, {90, 12}, {15, 70}};
    for (const QSize corner : corners) {
        SCOPED_TRACE(::testing::Message() << corner.width() << " x " << corner.height());
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(qRgb(1, 2, 3));
        SurfaceScreen::FillBeyond(image, corner, 0x3366CC);
        int kept = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool inCorner = x < corner.width() && y < corner.height();
                kept += inCorner;
                ASSERT_EQ(image.pixel(x, y), inCorner ? qRgb(1, 2, 3) : filled.pixel(x, y)) << x << "," << y;
            }
        // Worked example: the corner 90 x 12 is clipped to 40 x 12, which keeps 480 pixels.
        EXPECT_EQ(kept, std::min(corner.width(), 40) * std::min(corner.height(), 30));
    }
}

TEST(SurfaceTest, PageDrawnOnScreenAndPrintedToPdf)
{
    // Screen: a page with a picture painted from the AddImage event.
    ScriptedHost host;
    host.AddPicture(480);
    HostScope scope(host);
    QImage image = SurfaceScreen::MakePageImage(600, 400);
    SurfaceScreen screen(image);
    screen.SetFontName("Liberation Serif");
    screen.SetFontSize(12);
    clsFontMetrics fm;
    fm.MakeArrays(screen, "Liberation Serif", 12);
    PageFormat f;
    f.Text = "Reading on paper \n [IMG=0] the end";
    f.LineWidth = 8000;
    f.LeftX = 300;
    f.TopY = 300;
    f.LinesPerPage = 20;
    // The page raises AddImage where a picture tag stands. The handler paints the picture box at
    // the given left and 300 + 300 × line twips on the same surface.
    struct Painter : clsPrintPage::Events {
        clsPrintPage* page;
        Surface* target;
        const engine::PictureBox* box;
        void AddImage(int32_t, int32_t, float left, int32_t line) override
        {
            page->PaintPictureBox(*target, *box, left, 300 + 300 * line);
        }
    } painter;
    clsPrintPage page;
    painter.page = &page;
    painter.target = &screen;
    painter.box = host.Image(0);
    page.SetEvents(&painter);
    page.DisplayPage(f, screen, fm);
    screen.End();
    EXPECT_GT(DarkPixels(image, QRect(0, 0, 600, 60)), 20);
    EXPECT_EQ(qRed(image.pixel(25, 45)), 255); // the red picture at 300, 600 twips
    EXPECT_EQ(qGreen(image.pixel(25, 45)), 0);

    // Paper: the same page printed to a PDF file reads back as text.
    TempDir dir;
    const std::string pdf = dir.file("page.pdf");
    auto printer = SurfacePrinter::MakePdfPrinter(pdf);
    {
        SurfacePrinter paper(*printer);
        EXPECT_FALSE(paper.IsPictureBox());
        paper.SetFontName("Liberation Serif");
        paper.SetFontSize(12);
        clsFontMetrics paperFM;
        paperFM.MakeArrays(paper, "Liberation Serif", 12);
        clsPrintPage printed;
        // A search term is set only for the printed copy, and the words around it must still read
        // back from the PDF.
        f.SearchTerm = "paper";
        printed.OutputPage(f, paper, paperFM);
        paper.End();
    }
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(pdf), "-"});
    // waitForFinished returns false if pdftotext cannot start or runs past 20 seconds, and the
    // assertion then stops the test.
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Reading on paper")) << out.toStdString();
    EXPECT_TRUE(out.contains("the end")) << out.toStdString();
}

} // namespace
