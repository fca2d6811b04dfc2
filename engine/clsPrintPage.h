#pragma once
// The page renderer: turns one page's slice of the book text into the lines
// pagination counted for it (clsReindex::LayOutPage breaks them, by the run
// that found the page starts; clsPrintPage_layout.cpp stores them) and draws
// them onto a page box or the printer, justified, indented, styled and with
// the search term highlighted on screen (clsPrintPage.cpp).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Surface;
class clsFontMetrics;

#include "engine/EngineHost.h"

// One page to draw. Flags are -1 for true and 0 for false; lengths and
// positions are twips of the output surface.
struct PageFormat {
    int16_t Side = 0;         // 0 left-hand page box, 1 right-hand
    int16_t PageBox = 0;      // target page box, handed to AddImage
    std::string Text;         // the page's slice of the book text
    bool TextGoesOn = false;  // the book text goes on behind the slice (every page but the last)
    int16_t Justify = 0;
    int16_t Indent = 0;       // 0 removes the three-blank paragraph indent
    int16_t StartBold = 0;    // styles open at the start of the page
    int16_t StartItalic = 0;
    int16_t StartUnderline = 0;
    double LineWidth = 0;
    double LeftX = 0;
    double TopY = 0;
    double LineHeight = 0;    // line pitch; not read by the renderer
    int16_t LinesPerPage = 0; // the line store holds LinesPerPage + 10 lines
    double ExtraLineSpacing = 0;
    std::string SearchTerm;   // empty, blanks only or "Search Term" means none
    uint32_t HighlightColour = 0x00B000; // of the search term, on the screen
};

class clsPrintPage {
public:
    // Receives every picture tag of the page during the layout, before any
    // line is drawn: picture ImageIndex, to be placed below LineNumber lines.
    class Events {
    public:
        virtual ~Events() = default;
        virtual void AddImage(int32_t PageIndex, int32_t ImageIndex, float LeftBorder, int32_t LineNumber) = 0;
    };

    void SetEvents(Events* events) { events_ = events; }

    // Paints the picture box's picture onto Page with its top left corner at
    // x, y at its own size. A failure shows "Printer Error!".
    void PaintPictureBox(Surface& Page, const engine::PictureBox& Box, float x, float y);
    // Screen entry: lets pending window messages run once, then lays the page
    // out and draws it into the box.
    void DisplayPage(const PageFormat& Format, Surface& OutputBox, const clsFontMetrics& FM);
    // Print entry: the same, without processing window messages.
    void OutputPage(const PageFormat& Format, Surface& OutputSurface, const clsFontMetrics& FM);
    // Draws the lines already in the store onto the printer again.
    void PrintPage(const PageFormat& Format, Surface& Printer);

    // The lines of the last layout (index 1 to LineCount; lines beyond the
    // store's LinesPerPage + 10 were not kept).
    const std::vector<std::string>& Lines() const { return lines_; }
    int32_t LineCount() const { return lineCount_; }

    // Lays the page out into the line store without drawing it.
    void LayOut(const PageFormat& Format, Surface& OutputSurface, const clsFontMetrics& FM);

    // Layout steps, public for the page view and for tests.
    void SetupFormatting(const PageFormat& Format);
    void StoreSentences(const PageFormat& Format, const clsFontMetrics& FM);
    void PrintSentences(const PageFormat& Format);
    void NewPrintLine(const PageFormat& Format, std::string& Line);
    // The text without the codes 128 to 136.
    static std::string Cleaned(std::string_view Text);
    // The gap per blank that brings the rest of a line to its right edge.
    double CalcSlice(double CurrentX, const std::string& Rest, double LineWidth, double LeftX);

private:
    template <class StepFn>
    void LayOutSteps(const PageFormat& Format, const clsFontMetrics& FM, bool draw, StepFn step);
    void CreateLineStore(const PageFormat& Format);
    void StoreLine(const std::string& line);

    Events* events_ = nullptr;
    Surface* output_ = nullptr;
    bool justify_ = false;
    std::string searchTerm_;
    uint32_t highlightColour_ = 0x00B000;
    std::vector<std::string> lines_;
    int32_t lineCount_ = 0;
};
