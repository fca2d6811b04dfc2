#pragma once
// Test seam into the page view: what a test reads or stages that the product
// never asks of the view (how many pages it drew, where it put the book-edge
// lines, the paper it tiled). Header only: the support library itself links
// no view.
#include <QImage>

#include <cstdint>
#include <string>

#include "view/PageView.h"
#include "view/PageViewBox.h"

struct PageViewTestAccess {
    // How many pages were laid out and drawn so far.
    static int64_t PagesDrawn(const PageView& view) { return view.PagesDrawn; }
    // How many times the boxes were laid out.
    static int64_t Layouts(const PageView& view) { return view.Layouts; }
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
    // The font, geometry, page mode and text options with the boxes' sizes
    // as they are now (the geometry fitted to the boxes first).
    static std::string LayoutNow(PageView& view) { return view.LayoutKey(view.Book().CoverShown()); }
    // Whether the shown boxes hold pages as the view last drew them from
    // their text (kept or passage pages), with the same sides in the same
    // layout, untouched since.
    static bool ShowsDrawnPages(PageView& view, const ShownPages& pages)
    {
        if (!view.keptDrawing_)
            return false;
        const PageView::KeptDrawing& drawn = *view.keptDrawing_;
        if (drawn.Pages.Sides != pages.Sides || drawn.Pages.Layout != pages.Layout)
            return false;
        for (size_t b = 0; b < pages.Sides.size() && b < drawn.Changes.size(); ++b)
            if (drawn.Changes[b] != view.Page(static_cast<int>(b)).Changes())
                return false;
        return true;
    }
};
