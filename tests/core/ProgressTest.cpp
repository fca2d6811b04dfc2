/*
 * Checks how cSharedProgress draws a progress bar under a fake clock. It looks at three things:
 * pixels in picture boxes, prints and calls on a recording surface, and what the window system
 * shows. It also checks the trail entry left for a widget that is not a picture box. All boxes
 * share one redraw time, so SetUp forces a draw at timer 50000 and then moves the timer to 60000,
 * leaving each test a full interval before its first call.
 */
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/PictureBox.h"
#include "core/cSharedLogging.h"
#include "core/cSharedProgress.h"
#include "platform/SurfaceRecording.h"
#include "support/FakeClock.h"

namespace {

// The bar's fill colour. Any other colour at a probed pixel counts as unfilled.
QRgb Bar() { return qRgb(128, 255, 128); }

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.now = 45000.5;
        // The logging trail is cleared so that CurrentAction shows only what the current test
        // recorded.
        cSharedLogging::Instance().ResetForTests();
        box.resize(200, 20);
        other.resize(200, 20);
        // Move the shared redraw time past anything earlier tests left.
        clock.timer = 50000;
        // A forced draw ignores the throttle, so it sets the shared redraw time whatever earlier
        // tests left.
        progress.ShowProgressStringForced(&box, 0, 1, "x");
        clock.timer = 60000;
    }
    // The colour near the top edge at a fraction of the width (clear of the text).
    static QRgb At(PictureBox& b, double fraction)
    {
        // In a 200-wide box, fraction 0.2 reads column int(0.2 × 199) = 39 on row 1.
        return b.picture().pixel(static_cast<int>(fraction * (b.width() - 1)), 1);
    }

    FakeClock clock;
    PictureBox box;
    PictureBox other;
    cSharedProgress& progress = cSharedProgress::Instance();
};

// 25 of 100 fills a quarter of the width: column 39 is bar-coloured, column 59 is not. The 50%
// call 0.1 s later is skipped. The 100% call draws anyway because it is the final value.
TEST_F(ProgressTest, RedrawsAtMostEveryFifteenHundredthsButNeverLosesTheEnd)
{
    progress.ShowProgressString(&box, 25, 100, "book.txt");
    EXPECT_EQ(At(box, 0.2), Bar());
    EXPECT_NE(At(box, 0.3), Bar());

    clock.timer += 0.1;
    progress.ShowProgressString(&box, 50, 100, "book.txt");
    EXPECT_NE(At(box, 0.4), Bar()); // throttled

    progress.ShowProgressString(&box, 100, 100, "book.txt");
    EXPECT_EQ(At(box, 0.95), Bar()); // the final value always draws

    // 0.16 s later the interval has passed. The 10% draw repaints the whole box, so the full bar
    // at column 39 is gone.
    clock.timer += 0.16;
    progress.ShowProgressString(&box, 10, 100, "");
    EXPECT_NE(At(box, 0.2), Bar());
}

// The redraw time is shared by all boxes, not kept per box. A draw on `box` 0.05 s earlier holds
// back the draw on `other`, and only the forced call gets through.
TEST_F(ProgressTest, OneRedrawClockForEveryBox)
{
    progress.ShowProgressString(&box, 1, 2, "a");
    clock.timer += 0.05;
    progress.ShowProgressString(&other, 1, 2, "b");
    EXPECT_NE(At(other, 0.25), Bar());
    progress.ShowProgressStringForced(&other, 1, 2, "b");
    EXPECT_EQ(At(other, 0.25), Bar());
}

TEST_F(ProgressTest, TheClockPassingMidnightDoesNotStopRedraws)
{
    // From 86399.95 to 0.02 the timer goes backwards. The draw must go through instead of waiting
    // for the timer to pass the old value.
    clock.timer = 86399.95;
    progress.ShowProgressString(&box, 1, 4, "");
    clock.timer = 0.02;
    progress.ShowProgressString(&box, 3, 4, "");
    EXPECT_EQ(At(box, 0.7), Bar());
}

TEST_F(ProgressTest, FractionsAndTheirTexts)
{
    struct Case {
        double current, max;
        std::string text, printed;
        double filled; // share of the width in the bar colour
    };
    const Case cases[] = {
        {0.5, 0, "", "50%", 0.5},     // a maximum of 0 takes the value itself
        {0.456, 1, "", "46%", 0.456},
        {0, 10, "", "0%", 0},
        {-3, 10, "", "0%", 0},
        {15, 10, "", "150%", 1.5},
        {5, 10, "Copying", "Copying", 0.5},
    };
    // Each case uses a fresh 3000 by 300 recording surface and moves the timer a full second, so
    // no case is throttled. The printed text is the given text, or else the rounded percentage:
    // 0.456 of 1 prints "46%", 15 of 10 prints "150%", and −3 prints "0%". A FillRect call appears
    // only when some bar is filled.
    for (const Case& c : cases) {
        SurfaceRecording surface;
        surface.scaleWidth = 3000;
        surface.scaleHeight = 300;
        clock.timer += 1;
        progress.ShowProgressString(surface, c.current, c.max, c.text);
        ASSERT_EQ(surface.prints.size(), 1u) << c.printed;
        EXPECT_EQ(surface.prints[0].text, c.printed);
        // The text is centred across the width: x = (3000 − text width) / 2.
        EXPECT_DOUBLE_EQ(surface.prints[0].x, (3000 - surface.TextWidth(c.printed)) / 2);
        bool fill = false;
        for (const std::string& call : surface.calls)
            fill = fill || call.rfind("FillRect", 0) == 0;
        EXPECT_EQ(fill, c.filled > 0) << c.printed;
    }
}

// Dark pixels (the text's ink) in the columns [from, to) of the box.
int InkIn(PictureBox& b, int from, int to)
{
    // Counts pixels with a grey level below 100 in every row of the given columns.
    int ink = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < b.picture().height(); ++y)
            ink += qGray(b.picture().pixel(x, y)) < 100 ? 1 : 0;
    return ink;
}

// Each text is longer than the 360-wide box allows. It must still leave ink, but none in the two
// outermost columns at either edge, so nothing runs off the box. Fitting these texts must not
// change the box's font size for later prints.
TEST_F(ProgressTest, ALongStatusTextIsNeverCutAtTheBoxEdges)
{
    const std::string texts[] = {
        "Update check failed. Visit quirelle.example.org to update this program manually.",
        "Downloading http://mirror.example.org/dirs/GUTINDEX.ALL.iso-8859-1.zip: 512 KB of 9 MB read",
        "OneVeryLongWordWithoutAnyBlankThatCannotBeSplitAcrossTwoLinesAtAll.txt",
    };
    PictureBox status;
    status.resize(360, 22);
    const double size = status.surface().FontSize();
    for (const std::string& text : texts) {
        // The timer moves a second before each text, so no draw is skipped by the throttle.
        clock.timer += 1;
        progress.ShowProgressString(&status, 0, 100, text);
        const int width = status.picture().width();
        EXPECT_GT(InkIn(status, 0, width), 50) << text;
        EXPECT_EQ(InkIn(status, 0, 2), 0) << text;
        EXPECT_EQ(InkIn(status, width - 2, width), 0) << text;
    }
    clock.timer += 1;
    progress.ShowProgressString(&status, 0, 100, "Checking");
    EXPECT_DOUBLE_EQ(status.surface().FontSize(), size) << "the box keeps its font size";

    // A message printed over the cleared box, as the update window shows its failures.
    progress.PrintCentered(&status, texts[0], true);
    EXPECT_EQ(InkIn(status, 0, 2), 0);
    EXPECT_EQ(InkIn(status, status.picture().width() - 2, status.picture().width()), 0);
}

TEST_F(ProgressTest, PrintCenteredClearsFirstAndKeepsTheInk)
{
    // PrintCentered with true must issue a Cls call and print in the foreground colour set
    // beforehand. The text is centred vertically at (300 − text height) / 2.
    SurfaceRecording surface;
    surface.scaleWidth = 3000;
    surface.scaleHeight = 300;
    surface.SetForeColor(0x123456);
    progress.PrintCentered(surface, "Downloaded 5", true, 0, 0);
    ASSERT_FALSE(surface.calls.empty());
    EXPECT_NE(std::find(surface.calls.begin(), surface.calls.end(), "Cls"), surface.calls.end());
    ASSERT_EQ(surface.prints.size(), 1u);
    EXPECT_EQ(surface.prints[0].colour, 0x123456u);
    EXPECT_DOUBLE_EQ(surface.prints[0].y, (300 - surface.TextHeight("Downloaded 5")) / 2);
}

// What the window system shows of a box: the window's painted pixels (on the
// offscreen platform, its backing store), not the box's own image.
QImage OnScreen(QWidget& w)
{
    // Pending events are processed first, so repaints reach the window before it is grabbed.
    QCoreApplication::processEvents();
    return w.screen()->grabWindow(w.winId()).toImage();
}

// The bar is read from the grabbed window rather than the box's image. A redraw of the image that
// never reaches the screen would therefore fail here. Each step moves the timer a second so it is
// not throttled.
TEST_F(ProgressTest, ABarOnScreenRepaintsAsItsValueMoves)
{
    PictureBox shown;
    shown.resize(200, 20);
    shown.show();
    // Waiting until the window is exposed means it has painted pixels to grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const auto barAt = [](const QImage& image, double fraction) {
        return image.pixel(static_cast<int>(fraction * (image.width() - 1)), 1) == Bar();
    };
    clock.timer += 1;
    progress.ShowProgressString(&shown, 25, 100, "");
    const QImage quarter = OnScreen(shown);
    ASSERT_EQ(quarter.width(), 200);
    EXPECT_TRUE(barAt(quarter, 0.2));
    EXPECT_FALSE(barAt(quarter, 0.5));

    clock.timer += 1;
    progress.ShowProgressString(&shown, 75, 100, "");
    const QImage threeQuarters = OnScreen(shown);
    EXPECT_TRUE(barAt(threeQuarters, 0.5));
    EXPECT_TRUE(barAt(threeQuarters, 0.7));
    EXPECT_FALSE(barAt(threeQuarters, 0.9));

    clock.timer += 1;
    progress.ShowProgressString(&shown, 10, 100, "");
    EXPECT_FALSE(barAt(OnScreen(shown), 0.5)) << "a value moving back clears the bar";
}

// A plain QWidget has no picture to draw on. The call records error 438 in the logging trail
// instead of drawing.
TEST_F(ProgressTest, AWidgetThatIsNoPictureBoxIsRecorded)
{
    QWidget plain;
    progress.ShowProgressString(&plain, 1, 2, "x");
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(),
              "Object doesn't support this property or method (438) in ShowProgressString of module "
              "modProgressIndicator");
}

} // namespace
