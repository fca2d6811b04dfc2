#pragma once
// Whether a page box shows the welcome page: its maker's address is the one
// line drawn in blue.
#include <QColor>
#include <QImage>

#include "view/PageViewBox.h"

inline bool ShowsWelcomePage(PageBox& box)
{
    const QImage image = box.Image().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) return true;
        }
    return false;
}
