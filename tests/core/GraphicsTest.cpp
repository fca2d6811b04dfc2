/*
 * Checks the shared graphics helpers that report window metrics in twips, size windows and
 * drop-downs, freeze repainting and copy, stretch or rotate images. A metric source set on the
 * singleton replaces the platform's pixel metrics, so each expected twip value can be traced by
 * hand. Memory contexts and bitmaps are plain integer handles; selecting a handle into a context
 * changes the image the context reports.
 */
#include <QComboBox>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

#include "core/cSharedGraphicsAPI.h"

namespace {

using Metric = cSharedGraphicsAPI::Metric;

class GraphicsTest : public ::testing::Test {
protected:
    // Every twip figure below is pixels times 15, so the whole suite stops at once if that scale
    // differs.
    void SetUp() override { ASSERT_DOUBLE_EQ(cSharedGraphicsAPI::TwipsPerPixel(false), 15.0); }
    // The singleton outlives each test, so an injected metric source must be cleared or it would
    // leak into later tests.
    void TearDown() override { api.SetMetricSource({}); }
    void MetricsAre(int pixels)
    {
        // Every metric the API asks for reports the same pixel count.
        api.SetMetricSource([pixels](Metric) { return pixels; });
    }
    cSharedGraphicsAPI& api = cSharedGraphicsAPI::Instance();
};

TEST_F(GraphicsTest, MetricsComeInTwips)
{
    QWidget form;
    MetricsAre(19);
    // 19 pixels times 15 gives 285 twips.
    EXPECT_EQ(api.WindowTitleHeight(&form), 285);
    EXPECT_EQ(api.hWindowFrameWidth(&form), 285);
    EXPECT_EQ(api.BorderThickness(&form), api.FrameThickness(&form));
    api.SetMetricSource({});
    EXPECT_GT(api.vScrollBarWidth(&form), 0);
    // With the platform's own metrics, the result must still be a whole number of pixels expressed
    // in twips.
    EXPECT_EQ(api.vScrollBarWidth(&form) % 15, 0);
}

TEST_F(GraphicsTest, AdjustWindowHeightGrowsOnlyForTallTitles)
{
    QWidget form;
    form.resize(200, 100);
    api.SetMetricSource([](Metric m) { return m == Metric::CaptionHeight ? 18 : 0; }); // 270 twips
    api.AdjustWindowHeight(&form);
    // A 270-twip caption leaves the form's height unchanged.
    EXPECT_EQ(form.height(), 100);
    MetricsAre(21); // 315 twips: 39 over, 2.6 pixels
    api.AdjustWindowHeight(&form);
    // The 2.6-pixel excess raises the height from 100 to 103.
    EXPECT_EQ(form.height(), 103);
}

TEST_F(GraphicsTest, DropdownShowsWhatFitsBelowTheCombo)
{
    QWidget form;
    form.resize(400, 800);
    QComboBox combo(&form);
    combo.setGeometry(10, 20, 100, 28); // items of 20 pixels = 300 twips
    for (int i = 0; i < 8; ++i)
        combo.addItem(QString::number(i));
    const int before = combo.maxVisibleItems();
    api.SetDropdownHeight(&form, &combo, 5000);
    EXPECT_EQ(combo.maxVisibleItems(), before); // eight items: nothing done
    for (int i = 8; i < 20; ++i)
        combo.addItem(QString::number(i));
    // Space: 20 + 28 pixels used above = 720 twips; 12 items need 3600.
    api.SetDropdownHeight(&form, &combo, 720 + 12 * 300 + 100);
    // 12 items fit, and the 100 spare twips are too few for a 13th item, which needs 300.
    EXPECT_EQ(combo.maxVisibleItems(), 12);
    // There is room for 40 items, but the count is held to the 20 the combo has.
    api.SetDropdownHeight(&form, &combo, 720 + 40 * 300);
    EXPECT_EQ(combo.maxVisibleItems(), 20);
}

TEST_F(GraphicsTest, OneFrozenWindowAndNullThaws)
{
    QWidget a, b;
    EXPECT_TRUE(api.LockWindowUpdate(&a));
    EXPECT_FALSE(a.updatesEnabled());
    // Only one window can be frozen at a time: the second request fails and leaves b repainting.
    EXPECT_FALSE(api.LockWindowUpdate(&b));
    EXPECT_TRUE(b.updatesEnabled());
    // Passing null unfreezes whichever window is frozen.
    EXPECT_TRUE(api.LockWindowUpdate(nullptr));
    EXPECT_TRUE(a.updatesEnabled());
}

TEST_F(GraphicsTest, BlitsCopyAndStretch)
{
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(Qt::red);
    source.setPixel(3, 3, qRgb(0, 0, 255));
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    // A 2 by 2 block is copied from (2,2) to (2,2), so source (3,3) lands on target (3,3) and
    // target (4,4) is left white.
    api.BitBlt(target, 2, 2, 2, 2, source, 2, 2, cSharedGraphicsAPI::SRCCOPY);
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(4, 4), qRgb(255, 255, 255));
    // Scaling 4 by 4 up to 8 by 8 doubles each pixel: source (3,3) covers target (6..7, 6..7), and
    // target (5,5) comes from source (2,2), which is red.
    EXPECT_EQ(api.StretchBlt(target, 0, 0, 8, 8, source, 0, 0, 4, 4, cSharedGraphicsAPI::SRCCOPY), 1);
    EXPECT_EQ(target.pixel(7, 7), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(5, 5), qRgb(255, 0, 0));
}

TEST_F(GraphicsTest, MemoryContextsSelectBitmaps)
{
    const std::int32_t dc = api.CreateCompatibleDC(0);
    ASSERT_NE(api.Picture(dc), nullptr);
    // A new memory context starts with a 1 by 1 picture.
    EXPECT_EQ(api.Picture(dc)->size(), QSize(1, 1));
    QImage page(30, 20, QImage::Format_RGB32);
    const std::int32_t bmp = api.CreateBitmap(page);
    // SelectObject returns the handle it displaces, so selecting that handle back returns the
    // bitmap.
    const std::int32_t stock = api.SelectObject(dc, bmp);
    EXPECT_NE(stock, 0);
    EXPECT_EQ(api.Picture(dc)->size(), QSize(30, 20));
    EXPECT_EQ(api.SelectObject(dc, stock), bmp);
    EXPECT_EQ(api.DeleteDC(dc), 1);
    // Once the context is deleted, its handle no longer resolves to a picture.
    EXPECT_EQ(api.Picture(dc), nullptr);
}

TEST_F(GraphicsTest, RotatingByHalfATurnMirrorsBothWays)
{
    QImage source(10, 6, QImage::Format_RGB32);
    source.fill(Qt::white);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    QImage dest(10, 6, QImage::Format_RGB32);
    dest.fill(Qt::white);
    // A half turn sends (x,y) to (w-1-x, h-1-y), so (0,0) lands on (9,5) in a 10 by 6 image.
    api.RotatePictureBox(source, dest, M_PI);
    EXPECT_EQ(dest.pixel(9, 5), qRgb(0, 0, 0));
    EXPECT_EQ(dest.pixel(0, 0), qRgb(255, 255, 255));
}

} // namespace
