#pragma once
// The schematic view of one sheet side: a picture per half of the sheet in a
// user scale of printer pixels (across: the paper height, down: the paper
// width, so a landscape sheet shows one half per picture), the text block as
// a rectangle enlarged by the zoom factor, and the height and width
// read-outs. Pure arithmetic over the print geometry.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace printing {

class PrintGeometry;

struct SheetViewInput {
    // Field texts, read with the plain reading.
    std::string leftMargin, rightMargin, top, footer;
    bool showingFront = true;
};

struct SheetView {
    // The user scale of both pictures.
    double scaleWidth = 0;
    double scaleHeight = 0;
    // Each value stays empty when its step failed.
    std::optional<double> zoom, left, width, top, height;
    std::optional<double> paHeight, paWidth; // cm, two decimals
    std::optional<double> footerPixels;      // the footer distance in the scale
};

// Steps 2 to 10 of the view; linesPerPage also refreshes the dialog's
// read-out. A failing step is recorded under "DisplayPages".
SheetView ComputeSheetView(const PrintGeometry& geometry, const SheetViewInput& in,
                           const std::function<int32_t()>& linesPerPage);

} // namespace printing
