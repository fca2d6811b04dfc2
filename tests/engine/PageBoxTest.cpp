// A page box on screen: what is drawn on it reaches the screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QWidget>

#include "PageViewFixture.h"
#include "engine/PageViewBox.h"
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

TEST(PageBox, TextDrawnAfterARepaintIsRepaintedToo)
{
    QWidget window;
    window.resize(300, 300);
    PageBox box(0, false, &window);
    box.SetWidth(200 * PageBox::TwipsPerPixel());
    box.SetHeight(200 * PageBox::TwipsPerPixel());
    window.show();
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

// A page view on screen with a book of numbered words, page 1 drawn in box 0.
class ScreenView {
public:
    ScreenView() : view(nullptr, PageView::SurfaceKind::Screen), host(&view)
    {
        ResetReaderOptions();
        Options().InstantPageTurn = true;
        Options().TextureNum = -1;
        view.SetHost(&host);
        view.resize(648, 466);
        view.OpenBook.BarHidden = true;
        view.show();
        view.DrawBook();
        LoadAndPaginate(view, NumberedWords(3000));
        view.ClearPage(0);
        view.PlotOnPage(0, 0, 1);
        QCoreApplication::processEvents();
    }
    ~ScreenView() { ResetReaderOptions(); }

    // What the screen shows of box 0, as the box's own image pixels.
    QImage Shown()
    {
        QImage shown = view.Page(0).grab().toImage().convertToFormat(QImage::Format_RGB32);
        shown.setDevicePixelRatio(1);
        return shown;
    }
    QImage Drawn()
    {
        QImage drawn = view.Page(0).Image().convertToFormat(QImage::Format_RGB32);
        drawn.setDevicePixelRatio(1);
        return drawn;
    }

    PageView view;
    RecordingHost host;
};

TEST(PageBox, TheScreenShowsWhatWasDrawnPixelForPixel)
{
    ScreenView f;
    const QImage drawn = f.Drawn();
    ASSERT_EQ(drawn.size(), QSize(f.view.Page(0).PixelWidth(), f.view.Page(0).PixelHeight()));
    EXPECT_TRUE(f.Shown() == drawn);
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
            pages = f.view.OpenBook.Numberpages();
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
    EXPECT_TRUE(f.Shown() == drawn);
    EXPECT_GT(DetailInsideBlocks(drawn), 0.3);
    EXPECT_EQ(f.view.OpenBook.Numberpages(), expectedPages.toInt());
}

} // namespace
