#pragma once
// A page box on screen: paints into a QImage at the image's resolution.
#include <QImage>

#include "platform/SurfacePainter.h"

class SurfaceScreen : public SurfacePainter {
public:
    // image must outlive the surface; call End() (or destroy the surface)
    // before reading it.
    explicit SurfaceScreen(QImage& image);
    bool IsPictureBox() const override { return true; }

    // An image of the given size in pixels at the screen's resolution (96
    // dots per inch when no screen is known), filled with the colour.
    static QImage MakePageImage(int width, int height, uint32_t colour = 0xFFFFFF);
    // The resolution those images are made at.
    static int ScreenDotsPerMeter();
};
