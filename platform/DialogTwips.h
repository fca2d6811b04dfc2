#pragma once
// The dialogs' layouts are given in twips, at 15 twips to the pixel.
#include <QWidget>

#include <cmath>

namespace rt {

inline int Px(int twips) { return static_cast<int>(std::nearbyint(twips / 15.0)); }

inline void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

} // namespace rt
