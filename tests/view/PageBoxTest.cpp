// A page box on screen: what is drawn on it reaches the screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "PageViewFixture.h"
#include "view/PageViewBox.h"
#include "platform/Surface.h"

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A 200 x 200 pixel page box in a shown 300 x 300 window.
class ShownBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 300);
        box.SetWidth(200 * PageBox::TwipsPerPixel());
        box.SetHeight(200 * PageBox::TwipsPerPixel());
        window.show();
    }
    QWidget window;
    PageBox box{0, false, &window};
};

TEST_F(ShownBox, TextDrawnAfterARepaintIsRepaintedToo)
{
    QCoreApplication::processEvents();

    PaintCounter counter;
    box.installEventFilter(&counter);
    // An erase and the repaint it asks for run before the page's text is drawn.
    box.Erase();
    QCoreApplication::processEvents();
    const int afterErase = counter.paints;
    ASSERT_GT(afterErase, 0);

    box.surface().Print("Paragraph one", true);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, afterErase);
}

// A page's layout takes the box's surface, lets messages run (a repaint of
// the erased box among them), then prints: the print reaches the screen too.
TEST_F(ShownBox, PrintsOnASurfaceTakenBeforeARepaintReachTheScreen)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box.Erase();
    Surface& page = box.surface();
    QCoreApplication::processEvents();
    page.Print("Paragraph one", true);
    QCoreApplication::processEvents();

    const QImage screen = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = box.Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), box.size());
    EXPECT_TRUE(screen.copy(box.geometry()) == drawn);
}

// Setting the font or the colours through the surface changes no pixel and
// repaints nothing; what is drawn afterwards is repainted.
TEST_F(ShownBox, TakingTheSurfaceToSetItUpRepaintsNothing)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box.surface().Print("Paragraph one", true);
    QCoreApplication::processEvents();
    PaintCounter counter;
    box.installEventFilter(&counter);
    box.surface().SetFontName("Liberation Serif");
    box.surface().SetFontSize(14);
    box.surface().SetForeColor(0x0000FF);
    box.surface().SetBackColor(0xEEEEEE);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    box.surface().Print("Paragraph two", true);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

// A box just laid out shows its back colour wherever nothing has been drawn
// on it yet, whichever way the first drawing reaches it.
TEST_F(ShownBox, ABoxJustLaidOutShowsItsBackColourAroundTheFirstDrawing)
{
    const double tpp = PageBox::TwipsPerPixel();
    PageBox source{1, false, &window};
    source.SetWidth(50 * tpp);
    source.SetHeight(40 * tpp);
    source.surface().FillRect(0, 0, 50 * tpp, 40 * tpp, 0x0000FF);
    const struct {
        const char* way;
        std::function<void(PageBox&)> draw;
        QRgb inside; // at 10, 10
    } cases[] = {
        {"printed on", [&](PageBox& b) { b.surface().FillRect(0, 0, 20 * tpp, 20 * tpp, 0x00FF00); }, qRgb(0, 255, 0)},
        {"copied to", [&](PageBox& b) { b.CopyFrom(source); }, qRgb(255, 0, 0)},
        {"inverted", [&](PageBox& b) { b.InvertRect(0, 0, 20 * tpp, 20 * tpp); }, qRgb(0, 0, 0)},
        {"looked at", [&](PageBox&) {}, qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        PageBox fresh{2, false, &window};
        fresh.SetWidth(120 * tpp);
        fresh.SetHeight(90 * tpp);
        c.draw(fresh);
        const QImage shown = fresh.Image();
        ASSERT_EQ(shown.size(), QSize(120, 90));
        EXPECT_EQ(shown.pixel(10, 10), c.inside);
        for (const QPoint at : {QPoint(60, 10), QPoint(10, 60), QPoint(119, 89)})
            EXPECT_EQ(shown.pixel(at), qRgb(255, 255, 255)) << at.x() << "," << at.y();
    }
}

// Boxes of one size start out alike and an erase shows when something needs
// its pixels: what each box shows is still its own drawing, and an erase
// shows the colour and background picture the box had when it was erased.
TEST_F(ShownBox, EachBoxShowsItsOwnDrawingAndErasesAsItStoodThen)
{
    PageBox other{1, false, &window};
    other.SetWidth(200 * PageBox::TwipsPerPixel());
    other.SetHeight(200 * PageBox::TwipsPerPixel());
    const double tpp = PageBox::TwipsPerPixel();
    box.Erase();
    other.Erase();
    box.surface().FillRect(0, 0, 50 * tpp, 50 * tpp, 0x0000FF);
    EXPECT_EQ(box.Image().pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(other.Image().pixel(10, 10), qRgb(255, 255, 255));

    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    box.surface().SetBackColor(0x00FF00);
    box.SetPicture(picture);
    // Changed after the erase: neither reaches the erased pixels.
    box.surface().SetBackColor(0xFFFFFF);
    QImage wider(120, 60, QImage::Format_RGB32);
    wider.fill(qRgb(255, 0, 255));
    box.WidenPicture(wider);
    // Laid out wider before anything looked: the erased part stays as it was.
    box.SetWidth(260 * tpp);
    const QImage shown = box.Image();
    ASSERT_EQ(shown.width(), 260);
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(100, 10), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(10, 100), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(230, 10), qRgb(255, 255, 255));
    EXPECT_EQ(other.Image().pixel(10, 10), qRgb(255, 255, 255));
}

// A box erased while its size is held (a layout) is erased at the size the
// hold ends with: the back colour and picture of the erase fill the new size,
// and nothing of the old drawing stays, whether the box grows or shrinks, and
// however often it is laid out before anything looks at it.
TEST_F(ShownBox, AnEraseWhileTheSizeIsHeldIsOfTheNewSize)
{
    const double tpp = PageBox::TwipsPerPixel();
    QImage picture(240, 240, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    const std::vector<int> layouts[] = {{260}, {120}, {260, 120}, {120, 260}, {150, 250, 260}};
    for (const std::vector<int>& sides : layouts) {
        const int side = sides.back();
        SCOPED_TRACE(::testing::Message() << sides.size() << " layouts to " << side);
        box.ClearPicture();
        box.surface().FillRect(0, 0, 200 * tpp, 200 * tpp, 0x0000FF);
        ASSERT_EQ(box.Image().pixel(10, 10), qRgb(255, 0, 0));
        box.surface().SetBackColor(0x00FF00);
        box.SetPicture(picture);
        for (const int s : sides) {
            box.HoldSize(true);
            box.Erase();
            box.SetWidth(s * tpp);
            box.SetHeight(s * tpp);
            box.HoldSize(false);
        }
        box.surface().SetBackColor(0xFFFFFF);
        const QImage shown = box.Image();
        ASSERT_EQ(shown.size(), QSize(side, side));
        EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 255));
        EXPECT_EQ(shown.pixel(side - 30, 10), qRgb(0, 0, 255));
        // Beyond the picture, the back colour of the erase.
        EXPECT_EQ(shown.pixel(side - 1, side - 1), side > 240 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
        box.SetWidth(200 * tpp);
        box.SetHeight(200 * tpp);
    }
}

// Once a book's pages are drawn every box has an image of its own; the last
// box that still shared a blank then keeps the blank itself, not a copy.
TEST(PageBox, TheLastBoxThatSharesABlankKeepsIt)
{
    OpenBook book;
    PageView view(book, nullptr, PageView::SurfaceKind::Screen);
    RecordingHost host(&view);
    ASSERT_TRUE(ShowOnScreen(view, host, false));
    std::map<const uchar*, int> sharers;
    for (int b = 0; b < 8; ++b)
        ++sharers[view.Page(b).Image().constBits()];
    ASSERT_LT(sharers.size(), 8u) << "boxes of one size share their blank";
    const QImage blank = view.Page(2).Image().copy();

    LoadAndPaginate(view, NumberedWords(3000));
    std::set<const uchar*> own;
    for (int b = 0; b < 8; ++b)
        own.insert(view.Page(b).Image().constBits());
    EXPECT_EQ(own.size(), 8u);
    int kept = 0;
    for (const auto& [bits, count] : sharers)
        kept += static_cast<int>(own.count(bits));
    EXPECT_EQ(kept, 1);
    // The boxes no page was drawn in still show the blank.
    EXPECT_EQ(view.Page(2).Image(), blank);
    EXPECT_EQ(view.Page(3).Image(), blank);
    ResetReaderOptions();
}

// A page view on screen with a book of numbered words, page 1 drawn in box 0.
class ScreenView {
public:
    ScreenView() : view(book, nullptr, PageView::SurfaceKind::Screen), host(&view)
    {
        ResetReaderOptions();
        Options().InstantPageTurn = true;
        SetTextureNum(view.Book(), -1);
        view.SetHost(&host);
        view.resize(648, 466);
        view.Book().SetBarHidden(true);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.DrawBook();
        LoadAndPaginate(view, NumberedWords(3000));
        view.ClearPage(0);
        view.PlotOnPage(0, 0, 1);
        QCoreApplication::processEvents();
    }
    ~ScreenView() { ResetReaderOptions(); }

    // Where box b (0 or 1) stands in the window and the part of it its frame
    // lets be seen, in screen pixels: worked out from the frame's and the
    // box's places in twips, not asked of the widgets.
    QRect Place(int b)
    {
        const PageBox& box = view.Page(b);
        return QRect(FrameRect(b).topLeft() + QPoint(Px(box.Left()), Px(box.Top())),
                     QSize(box.PixelWidth(), box.PixelHeight()));
    }
    QRect Seen(int b) { return Place(b) & FrameRect(b); }

    // The window as the screen holds it: its backing store.
    QImage OnScreen()
    {
        QCoreApplication::processEvents();
        return view.screen()->grabWindow(view.winId()).toImage();
    }
    // The window drawn afresh from its widgets.
    QImage Rendered() { return view.grab().toImage(); }

    // The part of a picture of the window over the seen part of box b, and
    // the box's own drawing over the same part, as image pixels.
    QImage Shown(const QImage& window, int b = 0)
    {
        return Cutout(window, Seen(b), view.Page(b).PixelRatio());
    }
    QImage Drawn(int b = 0)
    {
        return Cutout(view.Page(b).Image(), Seen(b).translated(-Place(b).topLeft()), view.Page(b).PixelRatio());
    }

    OpenBook book;
    PageView view;
    RecordingHost host;

private:
    static int Px(double twips) { return static_cast<int>(std::nearbyint(twips / PageBox::TwipsPerPixel())); }
    QRect FrameRect(int b)
    {
        return QRect(QPoint(Px(view.FrameLeft(b)), Px(view.FrameTop(b))), view.PageFrame(b).size());
    }
    static QImage Cutout(const QImage& picture, const QRect& part, double ratio)
    {
        const QRect pixels(part.topLeft() * ratio, part.size() * ratio);
        QImage copy = picture.convertToFormat(QImage::Format_RGB32).copy(pixels);
        copy.setDevicePixelRatio(1);
        return copy;
    }
};

// Page 1 of a spread carries no number: its text is the last thing drawn,
// after its layout let messages run.
TEST(PageBox, TheScreenShowsWhatWasDrawnPixelForPixel)
{
    ScreenView f;
    const QImage drawn = f.Drawn();
    ASSERT_EQ(drawn.size(), QSize(f.view.Page(0).PixelWidth(), f.view.Page(0).PixelHeight()));
    EXPECT_TRUE(f.Shown(f.OnScreen()) == drawn);
}

// The turns move and narrow the boxes in their frames, to the left of the
// frame's edge too: wherever a box stands, the screen shows its drawing there.
TEST(PageBox, AMovedBoxShowsItsDrawingWhereItStands)
{
    ScreenView f;
    f.view.ClearPage(1);
    f.view.PlotOnPage(1, 1, 2);
    const double full = f.view.FrameWidth(0);
    const struct {
        int box;
        double left;
        double width;
    } cases[] = {{0, 0, full}, {1, 0, full}, {0, 1500, full - 1500}, {1, 0, 2000}, {1, -1200, full}, {0, 300, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "box " << c.box << " at " << c.left << ", " << c.width << " wide");
        PageBox& box = f.view.Page(c.box);
        box.SetWidth(c.width);
        box.SetLeft(c.left);
        const QImage drawn = f.Drawn(c.box);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_TRUE(f.Shown(f.OnScreen(), c.box) == drawn);
    }
}

// Share of the 2 x 2 pixel blocks holding ink whose pixels differ: a page
// drawn at the screen's resolution has detail inside such blocks; a page drawn
// at half of it and enlarged has none.
double DetailInsideBlocks(const QImage& image)
{
    int inked = 0;
    int detailed = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb a = image.pixel(x, y), b = image.pixel(x + 1, y), c = image.pixel(x, y + 1),
                       d = image.pixel(x + 1, y + 1);
            const bool ink = qGray(a) < 200 || qGray(b) < 200 || qGray(c) < 200 || qGray(d) < 200;
            if (!ink)
                continue;
            ++inked;
            if (a != b || a != c || a != d)
                ++detailed;
        }
    }
    return inked ? static_cast<double>(detailed) / inked : 0;
}

// On a screen of device pixel ratio 2 the page boxes draw at that ratio; the
// pagination and the screen's view of the page stay what they were. The check
// runs in a second run of this program with the scale factor set.
TEST(PageBox, PagesAreDrawnAtTheScreensPixelRatio)
{
    const QByteArray expectedPages = qgetenv("QUIRELLE_PAGES_AT_RATIO_1");
    if (expectedPages.isEmpty()) {
        int pages = 0;
        {
            ScreenView f;
            ASSERT_EQ(f.view.Page(0).PixelRatio(), 1.0);
            pages = f.book.Numberpages();
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", "2");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUIRELLE_PAGES_AT_RATIO_1", QString::number(pages));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=PageBox.PagesAreDrawnAtTheScreensPixelRatio"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    ScreenView f;
    PageBox& box = f.view.Page(0);
    ASSERT_EQ(box.devicePixelRatioF(), 2.0);
    EXPECT_EQ(box.PixelRatio(), 2.0);
    const QImage drawn = f.Drawn();
    EXPECT_EQ(drawn.size(), QSize(box.PixelWidth() * 2, box.PixelHeight() * 2));
    // The offscreen platform keeps only part of a scaled window in its
    // backing store: the window is drawn afresh instead.
    EXPECT_TRUE(f.Shown(f.Rendered()) == drawn);
    EXPECT_GT(DetailInsideBlocks(drawn), 0.3);
    EXPECT_EQ(f.book.Numberpages(), expectedPages.toInt());
}

} // namespace
