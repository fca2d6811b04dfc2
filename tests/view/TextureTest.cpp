// Texture tiles from the program folder, the tiled canvas, plain paper and
// the cover picture.
#include <gtest/gtest.h>

#include <cmath>

#include "PageViewFixture.h"
#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "platform/RtError.h"
#include "support/TestProgram.h"
#include "support/TempDir.h"
#include "support/ViewTestAccess.h"

namespace {

// A program folder holding the named tiles, each a small picture of its colour.
class TileFolder {
public:
    explicit TileFolder(std::initializer_list<int> tiles)
    {
        for (int n : tiles) {
            QImage tile(20, 10, QImage::Format_RGB32);
            tile.fill(QColor(n * 40, 100, 200));
            // Tile n is filled with red 40·n, so each tile number gives a different fill colour,
            // and its bottom-right pixel is black.
            tile.setPixelColor(19, 9, Qt::black); // the last column and row are never used
            tile.save(QString::fromStdString(dir.file("Tile" + std::to_string(n) + ".jpg")), "PNG");
        }
        // LoadTextures reads the tiles from the program folder, which now points here until the
        // destructor restores the test program's folder.
        rt::SetProgramFolder(dir.path());
    }
    ~TileFolder() { RestoreTestProgramFolder(); }
    TempDir dir;
};

TEST(Textures, LoadingStopsQuietlyAtTheFirstMissingTile)
{
    PageViewFixture f;
    // Tile 3 is left out, so loading Tile(2) finds no file; Tile4 exists but is never reached,
    // which is why Tile(3) stays null too.
    TileFolder folder({1, 2, 4});
    cSharedLogging::Instance().ResetForTests(); // an empty trail, so the marker is not flushed away
    cSharedLogging::Instance().AddAction("marker");
    f.view.LoadTextures();
    EXPECT_FALSE(f.view.Tile(0).isNull());
    EXPECT_FALSE(f.view.Tile(1).isNull());
    EXPECT_TRUE(f.view.Tile(2).isNull());
    EXPECT_TRUE(f.view.Tile(3).isNull());
    // The marker is still the current action, so the missing tile was not logged, and
    // TexturesUnavailable stays false.
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "marker");
    EXPECT_FALSE(Options().TexturesUnavailable);
}

TEST(Textures, TilingCoversTheScreenWithAbuttingTiles)
{
    PageViewFixture f;
    TileFolder folder({1, 2});
    f.view.LoadTextures();
    SetTextureNum(f.book, 1);
    f.view.TileTexture(PageViewTestAccess::HiddenTexture(f.view));
    const QImage& canvas = PageViewTestAccess::HiddenTexture(f.view);
    ASSERT_GT(canvas.width(), 100);
    // The texture number 1 picks Tile(1). Probes 18/19 and 8/9 sit on either side of the first
    // seam, and 57, 95 and 45 are whole multiples of the step, so each probe falls on a tile's
    // first pixels.
    const QColor tile = f.view.Tile(1).pixelColor(0, 0);
    // Steps of 19 x 9 pixels: the tile's black corner never shows.
    for (int x : {0, 18, 19, 57, 95})
        for (int y : {0, 8, 9, 45})
            EXPECT_EQ(canvas.pixelColor(x, y), tile) << x << "," << y;

    // A texture number of -1 means plain paper, so there is no tile to lay and tiling raises
    // rt::RtError.
    SetTextureNum(f.book, -1);
    EXPECT_THROW(f.view.TileTexture(PageViewTestAccess::HiddenTexture(f.view)), rt::RtError);
}

// A layout leaves every box on its paper at its new size, and an erase puts
// it back; a window made larger a little at a time tiles the paper once.
TEST(Textures, ThePagesPaperIsTheCanvasCutToTheBoxesAlsoAfterTheyGrow)
{
    PageViewFixture f(400, 300);
    TileFolder folder({1, 2});
    f.view.LoadTextures();
    SetTextureNum(f.book, 1);
    f.view.TileHiddenTexture();
    f.view.RetextureAllPages();
    QImage canvas;
    // A fresh image tiled in full serves as the reference canvas for every box below.
    f.view.TileTexture(canvas);
    EXPECT_LT(PageViewTestAccess::HiddenTexture(f.view).width(), canvas.width()) << "only what the boxes cover";
    // Boxes 0–7 are checked as laid out, then again after an Erase. Each box's image must equal
    // the canvas cut at the box's own rectangle from the origin, and the first differing pixel is
    // kept for the failure message.
    auto paperIsCanvas = [&](const char* when) {
        for (int b = 0; b < 16; ++b) {
            PageBox& box = f.view.Page(b % 8);
            if (b >= 8)
                box.Erase();
            const QImage drawn = box.Image().convertToFormat(QImage::Format_RGB32);
            ASSERT_LE(drawn.width(), canvas.width());
            const QImage cut = canvas.copy(drawn.rect());
            int differ = 0;
            QPoint first;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (drawn.pixel(x, y) != cut.pixel(x, y) && differ++ == 0)
                        first = QPoint(x, y);
            EXPECT_EQ(differ, 0) << when << (b >= 8 ? ", erased" : ", as laid out") << ", box " << b % 8
                                 << ": first at " << first.x() << "," << first.y() << " of " << drawn.width() << "x"
                                 << drawn.height();
        }
    };
    paperIsCanvas("at first");
    f.view.resize(760, 560);
    f.view.DrawBook();
    paperIsCanvas("grown");
    // The cache key identifies the image data; if it is unchanged after ten growth steps of 6×4
    // pixels (up to 820×600), the paper was not tiled again.
    const qint64 paper = PageViewTestAccess::HiddenTexture(f.view).cacheKey();
    for (int step = 1; step <= 10; ++step) {
        f.view.resize(760 + 6 * step, 560 + 4 * step);
        f.view.DrawBook();
    }
    EXPECT_EQ(PageViewTestAccess::HiddenTexture(f.view).cacheKey(), paper) << "tiled again while growing";
    paperIsCanvas("grown step by step");
    f.view.resize(300, 200);
    f.view.DrawBook();
    paperIsCanvas("shrunk");
}

TEST(Textures, PlainPaperOrTheCanvasOnEveryBox)
{
    PageViewFixture f;
    // Any non-null hidden texture gives each box a picture; SetPageColours copies the paper's back
    // and fore colours onto all eight boxes.
    PageViewTestAccess::HiddenTexture(f.view) = QImage(50, 50, QImage::Format_RGB32);
    f.book.SetPaper({0x80FFFF, 0x400000, 2});
    f.view.SetPageColours();
    for (int b = 0; b < 8; ++b) {
        EXPECT_TRUE(f.view.Page(b).HasPicture()) << b;
        EXPECT_EQ(f.view.Page(b).surface().BackColor(), 0x80FFFFu);
        EXPECT_EQ(f.view.Page(b).surface().ForeColor(), 0x400000u);
    }
    SetTextureNum(f.book, -1);
    f.view.RetextureAllPages();
    for (int b = 0; b < 8; ++b)
        EXPECT_FALSE(f.view.Page(b).HasPicture()) << b;
}

TEST(Textures, CoverIsCentredAndCutEvenly)
{
    PageViewFixture f;
    const double w = f.view.Page(0).Width();
    const double h = f.view.Page(0).Height();
    // The picture is 40×20 pixels larger than the box size divided by 15. At 15 units per pixel it
    // overhangs by about 300 units on each side, so the centred x position is negative.
    QImage big(static_cast<int>(w / 15) + 40, static_cast<int>(h / 15) + 20, QImage::Format_RGB32);
    f.view.SetCoverPicture(big);
    f.view.ShowCover(); // no cover in this book: nothing
    EXPECT_FALSE(f.view.CoverVisible());
    // ShowCover only shows the picture once the book says its cover is shown.
    f.book.SetCoverShown(true);
    f.view.ShowCover();
    EXPECT_TRUE(f.view.CoverVisible());
    EXPECT_EQ(f.view.CoverPosition(), QPoint(static_cast<int>(std::nearbyint((w - big.width() * 15) / 2)),
                                              static_cast<int>(std::nearbyint((h - big.height() * 15) / 2))));
    EXPECT_LT(f.view.CoverPosition().x(), 0);
    f.view.HideCover();
    EXPECT_FALSE(f.view.CoverVisible());
}

} // namespace
