#pragma once
// What a book load tells its caller while it runs: a status line at each of
// its steps, the points between steps where the program's windows may paint,
// and the stop request it asks between the pieces of its long steps. The
// caller hands it in with the load (bookloaders::LoadSteps::Report), and the
// load hands it on to the converters and the reformatter it calls; each
// member may be empty. A load calls it on the thread that runs the load.
#include <functional>
#include <string>

namespace bookloaders {

struct LoadReport {
    // One status line, already translated.
    std::function<void(const std::string& text)> Line{};
    // Between two steps: the program's windows may paint.
    std::function<void()> LetPaint{};
    // Asked between the pieces of the long steps, after LetPaint: true ends
    // the load there. Empty: the load runs to its end.
    std::function<bool()> StopRequested{};

    // Each tells its member, when it is set.
    void ReportLine(const std::string& text) const
    {
        if (Line)
            Line(text);
    }
    void Paint() const
    {
        if (LetPaint)
            LetPaint();
    }
    // Whether the load is to end here: with a stop request, the windows may
    // paint first, then it is asked; false without one.
    bool StopAsked() const;
    // The status lines alone: for a step that neither paints nor is stopped
    // between its pieces.
    LoadReport LinesOnly() const { return {.Line = Line}; }
};

} // namespace bookloaders
