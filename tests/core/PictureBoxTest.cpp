// A picture box shows its drawing where it was drawn: on the screen pixel for
// pixel, and in place when the box grows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QResizeEvent>

#include "core/PictureBox.h"
#include "platform/Surface.h"

namespace {

// Every pixel of its own colour, so that a drawing one pixel off shows.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 7, (x * 11 + y * 3) % 256));
    return image;
}

TEST(PictureBox, ShowsItsDrawingInPlace)
{
    PictureBox box;
    box.resize(40, 30);
    box.show();
    QCoreApplication::processEvents();
    Surface& surface = box.surface();
    surface.PaintPicture(Pattern(40, 30), 0, 0, surface.ScaleWidth(), surface.ScaleHeight());
    const QImage drawn = box.picture().convertToFormat(QImage::Format_RGB32);

    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), drawn.size());
    EXPECT_EQ(shown, drawn);

    const QSize old = box.size();
    box.resize(60, 45);
    QResizeEvent event(box.size(), old);
    QCoreApplication::sendEvent(&box, &event);
    const QImage grown = box.picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grown.size(), QSize(60, 45));
    EXPECT_EQ(grown.copy(0, 0, 40, 30), drawn);
}

} // namespace
