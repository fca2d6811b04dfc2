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
    // The same image with its pixels not filled yet, for a caller that writes
    // every one of them itself: a fill that the caller's drawing overwrites
    // would write each pixel twice.
    static QImage MakeUnfilledPageImage(int width, int height);
    // Fills the part of image outside its top left corner of the covered size
    // with the colour; the corner keeps its pixels (the picture drawn there
    // writes them).
    static void FillBeyond(QImage& image, QSize covered, uint32_t colour);
    // The resolution those images are made at.
    static int ScreenDotsPerMeter();
};
