/*
 * Paints into a QImage through the shared painter surface. It also makes page images at the
 * screen's logical resolution, either filled with a colour or left unfilled. FillBeyond paints
 * only the part of an image outside a top-left area that a picture will cover.
 */
#include "platform/SurfaceScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

SurfaceScreen::SurfaceScreen(QImage& image) : SurfacePainter(&image) {}

int SurfaceScreen::ScreenDotsPerMeter()
{
    double dpi = 96;
    // The screen is only asked for when a QGuiApplication runs and has a primary screen.
    // Otherwise, or when it reports a resolution of zero or less, 96 dpi is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    if (dpi <= 0)
        dpi = 96;
    // For example, 96 / 0.0254 = 3779.5, which rounds to 3780 dots per meter.
    return static_cast<int>(std::nearbyint(dpi / 0.0254));
}

QImage SurfaceScreen::MakePageImage(int width, int height, uint32_t colour)
{
    QImage image = MakeUnfilledPageImage(width, height);
    image.fill(ColourFromBgr(colour));
    return image;
}

QImage SurfaceScreen::MakeUnfilledPageImage(int width, int height)
{
    // A size of zero or less becomes one pixel.
    QImage image(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_RGB32);
    const int dotsPerMeter = ScreenDotsPerMeter();
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

void SurfaceScreen::FillBeyond(QImage& image, QSize covered, uint32_t colour)
{
    // The covered size is clamped into the image and kept non-negative.
    covered = covered.boundedTo(image.size()).expandedTo(QSize(0, 0));
    if (covered.isEmpty() || image.format() != QImage::Format_RGB32) {
        image.fill(ColourFromBgr(colour));
        return;
    }
    // The pixel QImage::fill writes for the colour in this format.
    const QRgb pixel = ColourFromBgr(colour).rgba() | 0xFF000000u;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Rows inside the covered height are filled from the covered width onward, and rows below
        // it are filled whole. For example, with a 100×50 image and 60×30 covered, rows 0 to 29
        // get columns 60 to 99 and rows 30 to 49 get all 100 columns.
        const int from = y < covered.height() ? covered.width() : 0;
        std::fill(line + from, line + width, pixel);
    }
}
