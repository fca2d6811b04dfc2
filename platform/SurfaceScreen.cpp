#include "platform/SurfaceScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

SurfaceScreen::SurfaceScreen(QImage& image) : SurfacePainter(&image) {}

int SurfaceScreen::ScreenDotsPerMeter()
{
    double dpi = 96;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    if (dpi <= 0)
        dpi = 96;
    return static_cast<int>(std::nearbyint(dpi / 0.0254));
}

QImage SurfaceScreen::MakePageImage(int width, int height, uint32_t colour)
{
    QImage image(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_RGB32);
    const int dotsPerMeter = ScreenDotsPerMeter();
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(ColourFromBgr(colour));
    return image;
}
