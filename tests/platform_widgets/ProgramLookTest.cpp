#include <QIcon>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ProgramLook.h"

namespace {

TEST(ProgramLook, EveryWindowCarriesTheSuiteIconDrawnAtEachSize)
{
    rt::ApplyProgramLook();
    QWidget window; // a window that sets no icon of its own shows the program's
    ASSERT_FALSE(window.windowIcon().isNull());
    for (int size : {16, 32, 48, 256}) {
        const QImage picture = rt::ProgramIcon().pixmap(size, size).toImage();
        ASSERT_EQ(picture.width(), size);
        int opaque = 0;
        int light = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = picture.pixel(x, y);
                opaque += qAlpha(pixel) == 255 ? 1 : 0;
                light += qGray(pixel) > 200 ? 1 : 0;
            }
        EXPECT_GT(opaque, size * size / 2) << size; // a tile, not an empty picture
        EXPECT_GT(light, size * size / 10) << size; // and the pages on it
    }
}

} // namespace
