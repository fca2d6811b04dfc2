#pragma once
// The pagination engine: splits a book text into pages for one font, line
// width, line height and number of lines per page, word by word with the
// width tables, and records where every page starts and which styles are
// open there. The page renderer draws the lines a page holds as the same run
// lays them out (LayOutPage): what is counted is what is drawn.
// One pass over the text; every search moves forward with the scan, so the
// cost grows with the length of the text and never with its square. Its
// tables are kept between openings of a book (engine/KeptLayouts): a change
// to what a run makes of its inputs raises kLayoutRules there.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PageTable.h"
#include "engine/clsFontMetrics.h"

class clsReindex {
public:
    // Receivers of the engine's progress.
    class Events {
    public:
        virtual ~Events() = default;
        // The page holding the reading position and three more pages are
        // recorded, or pagination has ended.
        virtual void PassedPage(int32_t CurrentLoc) {}
        virtual void FinishedReindex() {}
        // Progress: CurrentLoc is the page count.
        virtual void CurrentPage(int32_t CurrentLoc) {}
    };

    // Whether a run is in progress: from the start of NewReindexFile (or
    // TakeKeptTable) until the run's last count is told, and never after a
    // run has left by any way. Only the run itself moves it.
    bool Paginating() const { return paginating_; }
    // Ends the run under way, or the next one, at its next word without
    // telling its end (asked from the messages a run lets run); Stopped says
    // whether the last run ended so, its table cut short.
    void Stop() { stopAsked_ = true; }
    bool Stopped() const { return stopped_; }
    // The width tables of every measurement; the owner builds them for the
    // font that will draw the text before paginating: measured on a surface
    // (clsFontMetrics::MakeArrays) or given whole.
    const clsFontMetrics& WidthTables() const { return cFM; }
    void MakeWidthTables(Surface& Page, const std::string& FontName, double FontSize,
                         uint8_t tables = clsFontMetrics::kAllTables)
    {
        cFM.MakeArrays(Page, FontName, FontSize, tables);
    }
    void SetWidthTables(const clsFontMetrics& tables) { cFM = tables; }

    void SetEvents(Events* events) { events_ = events; }

    // Paginates FileString into Table (whose Numberpages gives the first text
    // page). An initial run (the first of a freshly loaded text) puts spacer
    // lines for the pictures into the text. Indent is not used: the paragraph
    // indent is always reserved, so switching it needs no new pagination.
    void NewReindexFile(std::string& FileString, bool InitialReindex, PageTable& Table, bool Indent,
                        int32_t CurrentLoc, double MaxSentenceLength, int32_t LinesPerPage,
                        double LineHeight);

    // Takes a table laid out before from the same inputs (KeptLayouts) in
    // place of a run, and tells the receivers what the end of a run tells them.
    void TakeKeptTable(PageTable kept, PageTable& Table, int32_t CurrentLoc);

    // How a long text's run is shared out: worker threads record pieces of
    // about pieceBytes each ahead of the run (which takes the same pages
    // from them as it would make itself). No workers: one thread does all.
    struct Spread {
        size_t pieceBytes = 0;
        unsigned workers = 0;
        bool bySize = false; // the workers rt::WorkersFor gives the text instead
    };
    static constexpr size_t kPieceBytes = 512 * 1024;
    // Pieces of kPieceBytes, and the workers rt::WorkersFor gives the text.
    static Spread DefaultSpread();
    void SetSpread(Spread spread) { spread_ = spread; }

    // One line of a page as pagination counts it: the page's text from
    // position From up to To (1-based, To not included), and whether the line
    // begins with the paragraph indent.
    struct PageLine {
        int64_t From;
        int64_t To;
        bool Indented;
    };
    // A line a run counted, with the page it counted for.
    struct CountedLine {
        int32_t page;
        PageLine line;
    };
    // The lines pagination counts for one page, found by the same run over the
    // page's text (engine/PageSlice: its own characters and the separator
    // that closes them), started in the styles open at the page's start: the
    // lines the page renderer draws. goesOn: the book text goes on behind the
    // page (every page but the last), so the page's last word ends where the
    // page ends and its last line is the line in progress there.
    static std::vector<PageLine> LayOutPage(std::string pageText, bool goesOn, const std::array<bool, 3>& open,
                                            const clsFontMetrics& fm, double lineWidth, int32_t linesPerPage);

    static constexpr int32_t kInitialCapacity = 6000;
    // The stub reader starts smaller.
    static constexpr int32_t kOlderCapacity = 2000;

private:
    struct Run;
    struct Piece;
    struct PieceMarks;
    // What a run lays the text out for.
    struct Measures {
        double maxSentenceLength;
        int32_t linesPerPage;
        double lineHeight;
        int32_t currentLoc;
    };
    // A line a worker closed: where a page it closes starts (looked up by the
    // worker where it had just read the text: the separator in front of the
    // text the next page opens with, 0 for none, and that text's first
    // character, taken when the separator is not past the closed page's
    // start), and whether the line ends the word's placing (the run tells its
    // progress there).
    struct LineMark {
        int32_t pageStart; // a spread run's text is shorter than INT32_MAX
        int32_t ownStart;
        bool wordEnds;
    };
    // The last style codes of each kind committed before line number line.
    struct StyleMark {
        size_t line;
        std::array<int8_t, 3> codes;
    };
    static constexpr int64_t kNoStop = INT64_MAX;

    // Places words from r's scan place until the text ends or the scan
    // reaches stopAt at a word's end. Record: a worker's run, which closes
    // no pages but marks its lines.
    template <bool Record>
    void Words(Run& r, const clsFontMetrics& fm, const Measures& m, int64_t stopAt);
    void Progress(Run& r, const Measures& m);
    void SpreadRun(Run& r, const Measures& m, const std::vector<int64_t>& starts, unsigned workers);
    bool RecordPiece(const Piece& piece, PieceMarks& marks, std::string& text, const clsFontMetrics& fm,
                     const Measures& m);
    void Replay(Run& r, const PieceMarks& marks, const Measures& m);
    // Closes the page in progress; the next one starts at start, past the
    // closed page's start. A start equal to it closes nothing: the page's
    // lines hold none of the text, and it counts its lines afresh.
    void AddPage(Run& r, int64_t start);
    // The end of a run: the page count, the reading position's page (unless
    // it was passed on the way) and the end are told.
    void EndRun(const PageTable& Table, int32_t CurrentLoc, bool passed);
    void AddLines(Run& r, int64_t position, int32_t count);
    std::string NewLines(int32_t count) const;
    void Pump();

    friend struct ReindexTestAccess; // tests stand a run in for the flag, and read its lines
    // Where a run tells every line it counts (tests compare them with the
    // lines LayOutPage makes of each page); null for none.
    std::vector<CountedLine>* countedLines_ = nullptr;

    clsFontMetrics cFM;
    Events* events_ = nullptr;
    bool paginating_ = false;
    bool stopAsked_ = false;
    bool stopped_ = false;
    bool spacers_ = false;
    Spread spread_ = DefaultSpread();
};
