// A shown window's image is made at once and its memory made present beside
// the program; the window's drawings, resizes and end wait for that, and what
// it draws is what it would draw without it.
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/WindowImage.h"
#include "support/MemoryMaps.h"

namespace {

// Paints a white background and a blue rectangle from (10,10) half the widget's size. At 900 x 700
// the blue covers x 10 to 459 and y 10 to 359, so (5,5) is white and (200,200) is blue.
class Squares : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(10, 10, width() / 2, height() / 2), QColor(0, 0, 200));
    }
};

// Gives the backing store's device as a QImage only when its devType says it is one, which makes
// the static_cast valid. It gives null when the window has no backing store or draws into another
// kind of device.
const QImage* WindowImage(QWidget& window)
{
    QPaintDevice* device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

TEST(WindowImage, AShownWindowsImageIsMadeAtItsSizeAndItsMemoryPresentBeforeItsFirstDrawing)
{
    Squares window;
    window.resize(900, 700);
    window.show();
    rt::PrepareWindowImage(window);
    const QImage* image = WindowImage(window);
    ASSERT_NE(image, nullptr);
    // The image is in device pixels, so at a device pixel ratio of 2 a 900 x 700 window needs an
    // 1800 x 1400 image.
    EXPECT_EQ(image->size(), QSize(900, 700) * window.devicePixelRatio());
    // The address is kept so the repaint below can be checked to draw into this same buffer, not
    // into a reallocated one.
    const uchar* bits = image->constBits();

    // The first drawing waits for the helper, then draws into the same image.
    window.repaint();
    EXPECT_EQ(WindowImage(window)->constBits(), bits);
    const PagesPresent pages = PagesPresentIn(bits, static_cast<size_t>(WindowImage(window)->sizeInBytes()));
    // Every page spanned by the image's bytes must count as present once the first drawing is
    // done.
    EXPECT_EQ(pages.present, pages.pages);
    const QImage drawn = window.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(drawn.pixelColor(200, 200), QColor(0, 0, 200));
}

TEST(WindowImage, AResizeAtOnceRemakesTheImageAndTheWindowDrawsWhole)
{
    // Each round uses a new width, 1000 + round. The point (990,490) stays inside the window but
    // right of the blue rectangle, which ends near x 509 to 519, and (400,200) stays inside the
    // blue.
    for (int round = 0; round < 20; ++round) {
        Squares window;
        window.resize(800, 600);
        window.show();
        rt::PrepareWindowImage(window);
        // The resize comes right after the preparation, before any drawing has happened.
        window.resize(1000 + round, 500);
        window.repaint();
        const QImage drawn = window.grab().toImage();
        ASSERT_EQ(drawn.size(), QSize(1000 + round, 500) * window.devicePixelRatio());
        EXPECT_EQ(drawn.pixelColor(990, 490), QColor(Qt::white));
        EXPECT_EQ(drawn.pixelColor(400, 200), QColor(0, 0, 200));
    }
}

TEST(WindowImage, AWindowThatEndsAtOnceWaitsForTheHelper)
{
    for (int round = 0; round < 20; ++round) {
        // The window is on the heap so it can be deleted at once after the preparation. The test
        // passes simply by finishing, hence SUCCEED.
        auto* window = new Squares;
        window->resize(1200, 900);
        window->show();
        rt::PrepareWindowImage(*window);
        delete window; // its image goes with it, after the helper
    }
    SUCCEED();
}

TEST(WindowImage, HiddenWindowsChildrenAndASecondCallAreLeftAlone)
{
    Squares hidden;
    hidden.resize(300, 200);
    rt::PrepareWindowImage(hidden);
    // No child objects appearing is what shows that nothing was attached to the window.
    EXPECT_TRUE(hidden.findChildren<QObject*>().isEmpty());

    Squares parent;
    auto* child = new Squares;
    child->setParent(&parent);
    parent.resize(300, 200);
    parent.show();
    rt::PrepareWindowImage(*child);
    EXPECT_TRUE(child->findChildren<QObject*>().isEmpty());

    // The first call on the shown top-level window may add children; the second must add none.
    rt::PrepareWindowImage(parent);
    const auto afterFirst = parent.children().size();
    rt::PrepareWindowImage(parent);
    EXPECT_EQ(parent.children().size(), afterFirst);
}

} // namespace
