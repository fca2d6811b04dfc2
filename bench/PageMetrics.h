#pragma once
// The width tables of the reader's default page font (Liberation Serif, 10
// points), measured on a screen page box. Needs a QGuiApplication.
#include <QImage>

#include "engine/clsFontMetrics.h"
#include "platform/SurfaceScreen.h"

namespace bench {

inline clsFontMetrics PageFontMetrics()
{
    QImage image = SurfaceScreen::MakePageImage(10, 10);
    SurfaceScreen screen(image);
    screen.SetFontName("Liberation Serif");
    screen.SetFontSize(10);
    clsFontMetrics fm;
    fm.MakeArrays(screen, "Liberation Serif", 10);
    screen.End();
    return fm;
}

} // namespace bench
