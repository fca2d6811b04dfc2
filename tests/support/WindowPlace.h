#pragma once
// Where a program window stands on its screen.
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

// Whether the window, frame included, lies wholly on its screen's available
// area, centred on it. A window manager's frame is allowed for as slack: the
// offscreen platform draws none, and the window counts one of its own.
inline ::testing::AssertionResult CentredWhollyOnScreen(const QWidget& window, int slack = 16)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QPoint off = frame.center() - area.center();
    if (area.contains(frame) && std::abs(off.x()) <= slack && std::abs(off.y()) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << frame.width() << "x" << frame.height() << " at " << frame.x()
                                         << "," << frame.y() << " on the area " << area.width() << "x"
                                         << area.height() << " at " << area.x() << "," << area.y();
}
