#pragma once
// Twips to pixels and back for the reader's windows: 15 twips to the pixel at
// 96 dots per inch, the screen's own resolution otherwise.
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace reader {

inline double TwipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

inline int Px(double twips) { return static_cast<int>(std::nearbyint(twips / TwipsPerPixel())); }
inline double Twips(int pixels) { return pixels * TwipsPerPixel(); }

} // namespace reader
