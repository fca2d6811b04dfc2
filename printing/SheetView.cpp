/*
 * Computes the sheet preview's numbers one guarded step at a time, so a failing step leaves only
 * its own value, and those computed from it, empty.
 */
#include "printing/SheetView.h"

#include "platform/Guard.h"
#include "printing/PrintGeometry.h"

namespace printing {

SheetView ComputeSheetView(const PrintGeometry& g, const SheetViewInput& in,
                           const std::function<int32_t()>& linesPerPage)
{
    auto step = [](auto&& body) { rt::Guard("DisplayPages", "frmPrintBook", body); };
    SheetView v;
    step([&] {
        v.scaleWidth = g.CmToPixels(g.PaperHeight());
        v.scaleHeight = g.CmToPixels(g.PaperWidth());
    });
    double w = 0;
    step([&] {
        w = g.CmToPixels(PlainNumber(in.leftMargin)) + g.CmToPixels(g.MaxSentenceLengthInCM()) +
            g.CmToPixels(PlainNumber(in.rightMargin));
    });
    step([&] {
        // A zero width raises error 11, so zoom stays empty; the later steps read zoom.value(),
        // which throws when it is empty.
        if (w == 0)
            rt::Raise(11, "Division by zero");
        v.zoom = static_cast<float>(v.scaleWidth) / w;
    });
    step([&] {
        // On the back side, the left edge uses the right margin field.
        const double margin = PlainNumber(in.showingFront ? in.leftMargin : in.rightMargin);
        v.left = v.zoom.value() * g.CmToPixels(margin);
    });
    step([&] { v.width = v.zoom.value() * g.CmToPixels(g.MaxSentenceLengthInCM()); });
    step([&] { v.top = v.zoom.value() * g.CmToPixels(PlainNumber(in.top)); });
    step([&] {
        const int32_t lines = linesPerPage();
        v.height = v.zoom.value() * g.TwipsToPixels(g.LineHeight() * lines);
    });
    step([&] {
        // E.g. paper 29.7 cm high with top 2 and footer 1.5 gives 26.2.
        v.paHeight = RoundTo(PrintGeometry::TwipsToCm(g.PaperHeightTwips()) - PlainNumber(in.top) -
                                 PlainNumber(in.footer),
                             2);
    });
    step([&] { v.paWidth = RoundTo(g.MaxSentenceLengthInCM(), 2); });
    step([&] { v.footerPixels = g.CmToPixels(PlainNumber(in.footer)); });
    return v;
}

} // namespace printing
