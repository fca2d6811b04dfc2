#pragma once
// The open book: the record of the book the reader shows (text, page table,
// reading position, geometry, text options, cover and busy flags, the page
// each cache box holds), the pagination engine that fills its page table and
// the control of a pagination run, and the commands that decide which pages
// are shown: the reading page from a bookmark or a pagination position, go to
// a chosen page, the next or previous page or spread, the search, and the
// geometry fitted again to a new page size or font. It draws nothing and
// needs no widget: the page view draws the pages it names. The bookmark store
// is handed in; the settings store is the reader's alone.
//
// Its state is read through const accessors and changes only through its own
// operations: a setter that notifies the subscribers of what it changed, or a named
// operation (the pagination run, the geometry, the cache records, opening and
// closing the book). The text never changes while a pagination runs over it.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/KeptLayouts.h"
#include "engine/PagePaper.h"
#include "engine/PageTable.h"
#include "engine/RaisedFlag.h"
#include "engine/ShownPages.h"
#include "engine/Spread.h"
#include "engine/clsReindex.h"

class Surface;

// The bookmark store: a character position per book file.
class IBookmarkStore {
public:
    virtual ~IBookmarkStore() = default;
    virtual int32_t retrievebookmark(const std::string& file) = 0;
    virtual void storebookmark(const std::string& file, int32_t position) = 0;
};

// The bookmark store kept in memory, by file name without its folder.
class MemoryBookmarkStore : public IBookmarkStore {
public:
    int32_t retrievebookmark(const std::string& file) override;
    void storebookmark(const std::string& file, int32_t position) override;

    std::map<std::string, int32_t> bookmarks;
};

// The busy lamp's colours: red while the book is busy, orange once the
// pages being worked on are shown, green when a pagination run has ended,
// grey at rest.
enum class BookLamp { Red, Orange, Green, Grey };

// Shows lamp through the four shape steps of whoever draws it.
template <class Shapes>
void ShowLampShape(BookLamp lamp, Shapes& shapes)
{
    switch (lamp) {
    case BookLamp::Red: shapes.RedShape(); break;
    case BookLamp::Orange: shapes.OrangeShape(); break;
    case BookLamp::Green: shapes.GreenShape(); break;
    case BookLamp::Grey: shapes.NoShape(); break;
    }
}

// The font size as its label shows it.
std::string FontSizeText(double size);

// Notified of what happens to the open book. Every hook has an empty default,
// so a subscriber overrides only what it follows. A setter notifies once, and only
// when it changes what it sets; a subscriber that mirrors the book's state
// takes it from the book as it subscribes.
class OpenBookObserver {
public:
    virtual ~OpenBookObserver() = default;
    // Pagination has laid out the pages at the reading position, and the
    // current page shows it (in two-page mode it is the right-hand page of
    // the spread that holds it; PageChanged was notified first, once): the book
    // can be shown.
    virtual void BookSetUp() {}
    // The current page has changed (in two-page mode: the right-hand page of
    // the spread shown).
    virtual void PageChanged(int32_t previous, int32_t current) {}
    // The busy flag has gone up or down.
    virtual void BusyChanged(bool busy) {}
    // A pagination run: pages is -1 as it starts, then the pages counted so
    // far; finished once the run has ended, with the book's last page.
    virtual void PaginationProgress(int32_t pages, bool finished) {}
    // The busy lamp; notified at every change of step, also to the same colour
    // (a subscriber that shows it lets pending messages run).
    virtual void LampChanged(BookLamp lamp) {}
    // The reading font or its size has been set.
    virtual void FontChanged(const std::string& name, double size) {}
    // The search term has been set.
    virtual void SearchTermChanged(const std::string& term) {}
    // The text options have been set.
    virtual void JustifyChanged(bool on) {}
    virtual void IndentChanged(bool on) {}
    // The control bar has been hidden or shown, the desktop backdrop chosen
    // or dropped.
    virtual void BarHiddenChanged(bool hidden) {}
    virtual void BlankDesktopChanged(bool shown) {}
    // The book itself has changed: its text, its file, whether it is loaded
    // or whether its first page is a cover page.
    virtual void BookChanged() {}
    // The page geometry has changed: the borders or the spacing chosen, or
    // what the geometry made of them for a page box (the text area, the line
    // height, the lines on a page).
    virtual void GeometryChanged() {}
    // The page box the context menu was opened on has changed.
    virtual void ContextPageBoxChanged(int16_t box) {}
    // The page mode has changed: one page or a two-page spread (and the bar
    // with it, when SetPageMode set both): the pages are laid out anew.
    virtual void PageModeChanged(bool singlePage) {}
    // The paper colour, the ink colour or the texture has changed.
    virtual void PaperChanged() {}
    // The open book's own pages are to be shown again, in place of what a
    // load that stopped drew for the book it was loading (a kept page, a
    // first look).
    virtual void BookShownAgain() {}
};


class OpenBook {
public:
    static constexpr const char* kPlaceholderTerm = "Search...";

    OpenBook();
    ~OpenBook();
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;

    // The bookmark store (not owned); nullptr puts the in-memory one back.
    void SetBookmarkStore(IBookmarkStore* bookmarks);
    IBookmarkStore& Bookmarks() { return *bookmarks_; }

    // Subscribers (not owned), notified in the order they subscribed.
    void AddObserver(OpenBookObserver* observer);
    void RemoveObserver(OpenBookObserver* observer);

    // ---- the book ----
    // The book text (formats/BookText.h) and the file it came from (for an
    // archive: the archive); empty when none.
    const std::string& BookText() const { return bookText_; }
    const std::string& CurrentFile() const { return currentFile_; }
    // A book is open; false while the welcome page is shown.
    bool BookLoaded() const { return bookLoaded_; }
    // A cover page (a picture, or empty in two-page mode) is page 1.
    bool CoverShown() const { return coverShown_; }
    // The one place the text changes: refused (false, nothing changed) while
    // a pagination runs over it, since the run reads it (its helpers beside
    // it) and the page table it fills names places in it. The subscribers
    // are notified that the book changed when the text is another.
    bool SetText(std::string text);
    // A book just loaded: its text becomes the book's and the book is open
    // (its pages come from the pagination that follows). Refused as SetText;
    // the subscribers are notified once when the text or the open book changed.
    bool OpenText(std::string text);
    // The book is closed: no book is open and it has no pages; its text stays
    // for Print and Create ebook. Refused while a pagination fills the pages.
    // The subscribers are notified when a book was open or had pages.
    bool CloseBook();
    // The file the book comes from, or the one to open next, and whether it
    // has a cover page; the subscribers are notified that the book changed when either
    // changes.
    void SetCurrentFile(const std::string& file);
    void SetCoverShown(bool on);
    // A load that drew pages of the book it was loading has stopped: the
    // subscribers are notified that the open book's pages are shown again.
    void ShowBookAgain();
    // Whether a load, a page turn or a pagination is under way: the entry
    // points into the loader and the commands that take the text or its
    // pages wait.
    bool LoadingOrPaginating() const { return busy_ || Paginating(); }

    // ---- the reading position ----
    // The page table of the last pagination: PageIndex, BoldIndex,
    // ItalicIndex, UnderlineIndex and Numberpages.
    const PageTable& Pages() const { return pages_; }
    int32_t Numberpages() const { return pages_.Numberpages; }
    // The pages whose text is known whole: all of them, or while a
    // pagination still adds pages, all but the one it fills (a page is whole
    // once the next one has begun).
    int32_t WholePages() const { return Paginating() ? pages_.Numberpages - 1 : pages_.Numberpages; }
    // One-page mode: the page in box 0. Two-page mode: the right-hand page.
    int32_t CurrentPage() const { return currentPage_; }
    // A new current page (the reader moves: it ends the run of relayouts,
    // see RelayoutAnchor); subscribers are notified when it differs.
    void SetCurrentPage(int32_t page);

    // ---- the pages shown ----
    // The page or spread shown for the page mode and the current page
    // (engine/Spread.h).
    Spread ShownSpread() const { return Spread(singlePage_, currentPage_); }
    // The last page a search looked at.
    int32_t SearchPage() const { return searchPage_; }
    // Go to: shows the page, or in two-page mode the spread, that begins
    // with page first: the current page becomes Spread::CurrentPageFrom(first),
    // and subscribers see the final page once. The start of the first text
    // page shown is what the relayouts keep from then on (RelayoutAnchor).
    void ShowSpreadFrom(int32_t first);
    // Turns one page, or one spread in two-page mode, forward or back: the
    // current page becomes TurnTarget's for the page mode, so no subscriber
    // is notified of a page a turn cannot reach.
    void TurnPage(bool forward);
    // The page box the context menu was opened on.
    int16_t ContextPageBox() const { return contextPageBox_; }
    void SetContextPageBox(int16_t box);

    // ---- the busy flag and the lamp ----
    // Set while a book loads, a page turns, or pagination starts and the
    // reading position is not drawn yet.
    bool Busy() const { return busy_; }
    // Raises or lowers the busy flag; subscribers are notified when it moves.
    void SetBusy(bool on);
    // Keeps the book busy for its life and lowers the flag on every way out.
    class BusySpan {
    public:
        explicit BusySpan(OpenBook& book) : book_(book) { book_.SetBusy(true); }
        ~BusySpan() { book_.SetBusy(false); }
        BusySpan(const BusySpan&) = delete;
        BusySpan& operator=(const BusySpan&) = delete;

    private:
        OpenBook& book_;
    };
    // Notifies the subscribers that a pagination run starts.
    void PaginationStarting();
    // Notifies the subscribers of the busy lamp's colour.
    void ShowLamp(BookLamp lamp);

    // ---- the layout around the pages ----
    bool BlankDesktop() const { return blankDesktop_; } // the desktop backdrop is shown behind the reader
    bool BarHidden() const { return barHidden_; }       // the control bar is hidden
    // The subscribers are notified of each when it changes.
    void SetBlankDesktop(bool on);
    void SetBarHidden(bool on);
    // The backdrop as the settings choose it (the H key shows it for a
    // while without choosing it).
    bool BlankDesktopChosen() const { return blankDesktopChosen_; }
    // Chooses the backdrop and shows or drops it with the choice; the
    // subscribers are notified as for SetBlankDesktop.
    void ChooseBlankDesktop(bool on);
    // The one-page mode's hint has been given once, ever.
    bool SinglePageHintGiven() const { return singlePageHintGiven_; }
    void SetSinglePageHintGiven(bool on) { singlePageHintGiven_ = on; }

    // ---- the page look ----
    // One-page mode: one page box shows one page; else two show a spread.
    bool SinglePage() const { return singlePage_; }
    // The paper (the system's window colours and the second tile at first).
    const PagePaper& Paper() const { return paper_; }
    uint32_t PaperColour() const { return paper_.PaperColour; }
    uint32_t InkColour() const { return paper_.InkColour; }
    int32_t TextureNum() const { return paper_.TextureNum; }
    // The page mode; the subscribers are notified when it changes.
    void SetSinglePage(bool on);
    // The page mode and the bar at once, as a mode switch sets them: the
    // subscribers are notified once, PageModeChanged when the mode changed, else
    // BarHiddenChanged when only the bar did.
    void SetPageMode(bool singlePage, bool barHidden);
    // The paper; the subscribers are notified once when any of it changes.
    void SetPaper(const PagePaper& paper);

    // ---- the font and the text options ----
    const std::string& FontName() const { return fontName_; }
    double FontSize() const { return fontSize_; }
    bool Justify() const { return justify_; }
    bool Indented() const { return indented_; }
    // The search term (the search label's caption).
    const std::string& SearchTerm() const { return searchTerm_; }
    // The reading font: the name, and the size when it is within 6 to 48;
    // the subscribers are notified of the font now set when it changed.
    void SetFont(const std::string& name, double size);
    // The search term, the justification and the paragraph indent; the
    // subscribers are notified of each when it changes.
    void SetSearchTerm(const std::string& term);
    void SetJustify(bool on);
    void SetIndented(bool on);

    // ---- the pagination ----
    // Whether a pagination of the book is under way: from the start of
    // ReindexFile to its end, the engine's run within it. A command reached
    // from the messages it lets run before the engine starts or after the
    // engine has ended finds it paginating, as one during the run does.
    bool Paginating() const { return reindexing_ || cReindex.Paginating(); }
    // The engine's width tables, as the pages are drawn with them.
    const clsFontMetrics& WidthTables() const { return cReindex.WidthTables(); }
    // Measures the width tables of the set (clsFontMetrics's table bits) for
    // the reading font on the measuring surface.
    void MeasureWidthTables(Surface& measuring, uint8_t tables);
    // The pagination control: one run at a time, from the bookmark of the
    // open file (InitialReindex: the book has just been loaded). The book is
    // busy through the run; the subscribers are notified of the lamp (red, then
    // green), the run's start, its count and its end, and the book set up
    // once the pages at the reading position are laid out. Pending messages
    // run at its start, about once a frame while it counts, and at its end.
    void ReindexFile(bool InitialReindex);
    // Sets the page boxes and the width tables of the set (clsFontMetrics's
    // table bits) to the reading font, handed in by whoever draws the book; a
    // run calls it first when the tables its text reads were not measured for
    // the reading font (without it the tables are left as they are).
    void SetFontTables(std::function<void(uint8_t tables)> fit) { fitFontTables_ = std::move(fit); }
    // Where tables of books paginated before are kept and taken from (none:
    // every pagination runs).
    void SetKeptLayouts(const KeptLayouts* layouts) { keptLayouts_ = layouts; }
    // How many pagination runs have started.
    int64_t Paginations() const { return paginations_; }
    // Ends the pagination under way at its next step (the program is
    // closing); its pages are not kept. Nothing when none runs.
    void StopPagination();

    // ---- the cache records: the lower cache is boxes 4 and 5, the higher 6 and 7 ----
    // The page each box holds (boxes 4 to 7 are used); -1 = nothing usable.
    int32_t CachedPage(int box) const { return cachedPage_[static_cast<size_t>(box)]; }
    const std::array<int32_t, 8>& CachedPages() const { return cachedPage_; }
    void ResetCache();
    void ResetLeftCache();
    void ResetRightCache();
    void SetCachedPage(int box, int32_t page);

    // ---- the geometry (twips) ----
    double PageTextWidth() const { return pageTextWidth_; }
    double PageTextHeight() const { return pageTextHeight_; }
    double ExtraLineSpacing() const { return extraLineSpacing_; }
    double SentenceSpacingPercent() const { return sentenceSpacingPercent_; }
    int16_t LinesPerPage() const { return linesPerPage_; }
    double LineHeight() const { return lineHeight_; }
    double LeftBorder() const { return leftBorder_; }
    double RightBorder() const { return rightBorder_; }
    double TopBorder() const { return topBorder_; }
    double BottomBorder() const { return bottomBorder_; }
    // The chosen borders and spacing (the settings dialog's, or the stored
    // ones read at start-up); the geometry is made from them. The borders
    // above are the chosen ones until a geometry has shrunk them to a page box.
    void SetBorders(double left, double right, double top, double bottom);
    void SetSentenceSpacingPercent(double percent);
    // Geometry: the page text area, the line height and the lines on a page
    // for a page box of this size (twips), from the chosen borders and
    // spacing and the font. box is the page box's surface (its font is set
    // to the book's) and measuring measures as it does. Borders that leave
    // no text column or no text height shrink until they leave half the page
    // box, and a page holds at least one line. Subscribers are notified once when
    // the geometry comes out other than it was.
    void SetPageBorders(double boxWidth, double boxHeight, Surface& box, Surface& measuring);
    // Whether such a page box keeps a text column and at least one whole
    // line with these borders (twips) and spacing (percent of the line
    // height) in the book's font. Fails as the geometry does on a line height
    // of nothing.
    bool LeavesSpaceForText(double left, double right, double top, double bottom, double spacingPercent,
                           double boxWidth, double boxHeight, Surface& box, Surface& measuring);

    // The page that holds a 1-based character position; -1 for position 0.
    int32_t Whichpage(int32_t position);
    // The bookmark of the open file (0 = none).
    int32_t LastBookmark();
    // The reading position from the bookmark: the page that holds it (the
    // left page of a spread), or 1. It is set for the pagination that lays
    // its pages out, so the book is busy while it moves (unless a load or a
    // pagination holds it already): no subscriber draws it from a page table
    // made for another text or size.
    void ReadBookmark();
    // Has the width tables of the set fitted unless they were measured for
    // the reading font already.
    void FitFontTables(uint8_t tables);
    // Where the current page starts: the reading position. A subscript
    // error when no page is current.
    int32_t CurrentPageStart() const;
    // The place the reader stands at, stored when the book is left: the
    // start of the current page, unless the pages shown were laid out for a
    // place that no move has left since: the bookmark the book opened at, or
    // what a run of relayouts keeps (RelayoutAnchor). So a book left unmoved
    // stores the place it was opened at or laid out again for, not the start
    // of the page that holds it in this layout, which another layout (the bar
    // or page mode another reader changed) may begin before it. A subscript
    // error when no page is current.
    int32_t PlaceReached() const;
    // Bookmarks the place reached (PlaceReached) for the open file: what a
    // reload of the book stores, as leaving it does, so that the reload
    // opens where the reader stood in this or any other layout.
    void StorePlaceReached();
    // What the first relayout of a run keeps when no move has named a place:
    // the start of the first page shown (in two-page mode the left-hand
    // page, an empty or picture cover beside the first text page not
    // counted), or for a page mode switch the start of the current page (in
    // two-page mode the right-hand page), the page that mode switch keeps.
    enum class RunStart { FirstPageShown, CurrentPage };
    // The text position a run of relayouts keeps on the screen (a new font
    // or size, a resize, the bar hidden or shown, a page mode switch, new
    // borders): every relayout of the run shows the page or spread that
    // holds it, so steps there and back (a larger font, then a smaller, one
    // page and two) come back to the same pages; taking the first page shown
    // anew at each step would move the reader back by up to a spread each
    // time. A move names it: a search the match it found, Go to the start of
    // the page gone to (the first text page shown), a bookmark jump the
    // bookmark's position, so that what the move went to stays on the
    // screen. A turn, another book or text end the run without naming a
    // place; the first relayout after them takes one as start says. Raises 9
    // when no page is shown.
    int32_t RelayoutAnchor(RunStart start = RunStart::FirstPageShown);
    // Bookmarks RelayoutAnchor for the open file, so that the next
    // pagination shows the passage the run keeps.
    void StoreRelayoutBookmark(RunStart start = RunStart::FirstPageShown);

    // Go to page: the page to show for the number chosen in the navigator
    // (ownNumbers: the navigator showed each page's own number in one-page
    // mode), kept within the book; in two-page mode the left page.
    int32_t GotoTarget(int32_t chosen, bool singlePage, bool ownNumbers) const;
    // The current page after a turn forward or back: one page in one-page
    // mode, within the book; one spread in two-page mode, or no move when
    // there is no spread that way.
    int32_t TurnTarget(bool forward, bool singlePage) const;

    // Search: the first page after (forward) or the last page before the
    // current one that holds term, ignoring letter case. Found, it becomes
    // the current page and the match is what the relayouts keep from then on
    // (RelayoutAnchor); SearchPage keeps the last page looked at.
    bool FindMatch(const std::string& term, bool forward);

    // Kept pages: the page or spread the book shows now as text that can be
    // drawn again before its book is paginated, with the styles open at each
    // page's start; nullopt when it cannot be drawn again from its text alone
    // (no book, pagination running, the cover page or a picture on it). Its
    // Layout is left for whoever draws it to fill in (LayoutKey).
    std::optional<ShownPages> ShownPagesNow() const;
    // Page (1 to the page count) as the book draws it now: its text (none for
    // the cover page) and the styles open at its start.
    ShownPages::Side ShownSide(int32_t page) const;
    // The first look: the first page or spread of a book opened at its start,
    // laid out from the beginning of its text alone (as the whole text will
    // begin) while the rest still loads, with the cover page as a side of
    // its own (Page 1, no text). A quiet pagination of the beginning: the
    // book, its pages and its subscribers are left as they are. nullopt when
    // the beginning does not reach past the spread, holds a picture, or a
    // pagination is running. Layout is left to whoever draws it, as above.
    std::optional<ShownPages> FirstLook(const std::string& beginning);
    // The passage look: the page or spread that begins with page first of
    // the page table, laid out afresh from its text for the geometry set now,
    // with the styles open at its start, while a pagination for another page
    // size is still under way. Sides past the end of the text stay empty.
    // nullopt when first is not a whole page yet, the passage holds a
    // picture, or the width tables it reads are not measured.
    std::optional<ShownPages> PassageLook(int32_t first);
    // The font, geometry, page mode and text options, with the sizes of the
    // two shown page boxes (twips): what decides where pages fall and how
    // they are drawn, as one comparable string (coverShown: whether the book
    // has a cover page).
    std::string LayoutKey(bool coverShown, double box0Width, double box0Height, double box1Width,
                          double box1Height) const;

    // The reader goes to a bookmark at CurrentLoc: shown as a pagination
    // shows its reading position (ShowReadingPosition); as any move it ends
    // the run of relayouts, and CurrentLoc is what the relayouts keep from
    // then on (RelayoutAnchor).
    void cReindex_PassedPage(int32_t CurrentLoc);

private:
    // The pagination engine's events, passed on to the subscribers.
    struct EngineEvents : clsReindex::Events {
        explicit EngineEvents(OpenBook& book) : book_(book) {}
        void PassedPage(int32_t CurrentLoc) override { book_.ShowReadingPosition(CurrentLoc); }
        void FinishedReindex() override { book_.cReindex_FinishedReindex(); }
        void CurrentPage(int32_t CurrentLoc) override { book_.cReindex_CurrentPage(CurrentLoc); }
        OpenBook& book_;
    };
    void cReindex_FinishedReindex();
    // Pagination has passed the reading position CurrentLoc: the page or
    // spread that holds it is shown (the current page becomes the spread's
    // CurrentPageFrom(SpreadStart(its page)), notified once), and the
    // subscribers are notified that the book is set up. The book is busy
    // until then (a load or a pagination holds it already, else it is held
    // here): the subscriber that sets the book up draws its pages. The run
    // of relayouts goes on: this is where it shows its position.
    void ShowReadingPosition(int32_t CurrentLoc);
    // The current page becomes page without ending the run of relayouts.
    void ShowPage(int32_t page);
    // Ends the run of relayouts: the next one takes its position anew.
    void EndRelayoutRun()
    {
        relayoutAnchor_ = -1;
        anchorIsPlace_ = false;
    }
    // The start of the first page shown that holds text: in two-page mode
    // the left-hand page, the cover beside the first text page passed over.
    // Raises 9 when no page is shown.
    int32_t FirstShownTextStart() const;
    // Lays text out quietly from a table whose first page is firstPage and
    // takes the sides from page firstPage on, numbered from number; whole:
    // the text runs to the book's end, so its last page is whole too.
    std::optional<ShownPages> QuietLook(std::string text, int32_t firstPage, int32_t number, bool whole) const;
    void cReindex_CurrentPage(int32_t CurrentLoc);
    template <class F>
    void Tell(F&& hook);
    // Runs body with the book busy, unless a load or a pagination holds it.
    template <class F>
    void HeldBusy(F&& body);
    // What the geometry sets, as one comparable value.
    struct Geometry {
        std::array<double, 4> chosen;
        double left, right, top, bottom, textWidth, textHeight, lineHeight, extraSpacing, spacingPercent;
        int16_t lines;
        bool operator==(const Geometry&) const = default;
    };
    Geometry CurrentGeometry() const;
    // Notifies GeometryChanged when the geometry is no longer before.
    void TellGeometryUnless(const Geometry& before);
    friend struct OpenBookTestAccess; // tests set up pages and texts as a run would leave them

    bool blankDesktop_ = false;
    bool blankDesktopChosen_ = false;
    bool singlePageHintGiven_ = false;
    bool barHidden_ = false;
    double pageTextWidth_ = 0;
    double pageTextHeight_ = 0;
    bool justify_ = true;
    bool indented_ = true;
    double extraLineSpacing_ = 0;
    double sentenceSpacingPercent_ = 10;
    int16_t linesPerPage_ = 0;
    double lineHeight_ = 0;
    std::string bookText_;
    PageTable pages_;
    int16_t contextPageBox_ = 0;
    double fontSize_ = 10;
    std::string fontName_ = "Times New Roman";
    int32_t currentPage_ = 1;
    int32_t searchPage_ = 0;
    std::string currentFile_;
    bool bookLoaded_ = false;
    bool coverShown_ = false;
    double leftBorder_ = 400;
    double rightBorder_ = 400;
    double topBorder_ = 300;
    double bottomBorder_ = 550;
    // The chosen borders: left, right, top, bottom.
    std::array<double, 4> chosenBorders_{400, 400, 300, 550};
    bool singlePage_ = false;
    PagePaper paper_;
    bool busy_ = false;
    std::array<int32_t, 8> cachedPage_{-1, -1, -1, -1, -1, -1, -1, -1};
    int64_t paginations_ = 0;
    bool reindexing_ = false; // ReindexFile is under way
    std::string searchTerm_ = kPlaceholderTerm;
    // The position the run of relayouts keeps (RelayoutAnchor); -1 when no
    // run goes on and no move has named one.
    int32_t relayoutAnchor_ = -1;
    // The anchor is the place the book is left at (PlaceReached): the
    // bookmark the book opened at, or what a relayout has laid the pages out
    // for, with no move since. An anchor a move named, before any relayout,
    // leaves the start of the page moved to as that place.
    bool anchorIsPlace_ = false;
    // The pagination engine; it answers whether a run is going on.
    clsReindex cReindex;

    EngineEvents engineEvents_{*this};
    std::function<void(uint8_t tables)> fitFontTables_;
    const KeptLayouts* keptLayouts_ = nullptr;
    // When the page count last let pending messages run.
    double lastCountPump_ = -1e9; // rt::Clock().Steady() at the last pump
    std::vector<OpenBookObserver*> observers_;
    MemoryBookmarkStore memoryBookmarks_;
    IBookmarkStore* bookmarks_ = &memoryBookmarks_;
};
