#pragma once
// Test seam into the page view: what a test reads or stages that the product
// never asks of the view (how many pages it drew, where it put the book-edge
// lines, the paper it tiled). Header only: the support library itself links
// no view.
#include <QImage>

#include <cstdint>

#include "view/PageView.h"

struct PageViewTestAccess {
    // How many pages were laid out and drawn so far.
    static int64_t PagesDrawn(const PageView& view) { return view.PagesDrawn; }
    // The six book-edge lines.
    static const EdgeLine& LineTop(const PageView& view) { return view.LineTop; }
    static const EdgeLine& LineHardLeft(const PageView& view) { return view.LineHardLeft; }
    static const EdgeLine& LineHardRight(const PageView& view) { return view.LineHardRight; }
    static const EdgeLine& LineLeft(const PageView& view) { return view.LineLeft; }
    static const EdgeLine& LineRight(const PageView& view) { return view.LineRight; }
    static const EdgeLine& LineBottom(const PageView& view) { return view.LineBottom; }
    // The page boxes' paper (the tiled canvas), to read or to stage.
    static QImage& HiddenTexture(PageView& view) { return view.picHiddenTex; }
    // The stub reader's one whole sheet.
    static const QImage& Sheet(const PageView& view) { return view.picTex; }
};
