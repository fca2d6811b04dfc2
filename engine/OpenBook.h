#pragma once
// The open book: the record of the book the reader shows (text, page table,
// reading position, geometry, text options, cover and busy flags, the page
// each cache box holds), the pagination engine that fills its page table and
// the control of a pagination run, and the commands that decide which pages are shown: the reading page from
// a bookmark or a pagination position, go to a chosen page, the next or
// previous page or spread, the search, and the geometry fitted again to a
// new page size or font. It draws nothing and needs no widget: the page view
// draws the pages it names. The settings and bookmark stores are handed in.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/KeptLayouts.h"
#include "engine/PageTable.h"
#include "engine/ShownPages.h"
#include "engine/clsReindex.h"

class Surface;

// Raises a flag for the life of the object and lowers it on every way out.
class RaisedFlag {
public:
    explicit RaisedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RaisedFlag() { flag_ = false; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

private:
    bool& flag_;
};

// The settings store ("" = absent).
class IBookSettings {
public:
    virtual ~IBookSettings() = default;
    virtual std::string sGet(const std::string& key, const std::string& defaultValue) = 0;
    virtual void sSet(const std::string& key, const std::string& value) = 0;
};

// The bookmark store: a character position per book file.
class IBookmarkStore {
public:
    virtual ~IBookmarkStore() = default;
    virtual int32_t retrievebookmark(const std::string& file) = 0;
    virtual void storebookmark(const std::string& file, int32_t position) = 0;
};

// Both stores kept in memory; bookmarks by file name without its folder.
class MemoryBookStores : public IBookSettings, public IBookmarkStore {
public:
    std::string sGet(const std::string& key, const std::string& defaultValue) override;
    void sSet(const std::string& key, const std::string& value) override { settings[key] = value; }
    int32_t retrievebookmark(const std::string& file) override;
    void storebookmark(const std::string& file, int32_t position) override;

    std::map<std::string, std::string> settings;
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

// Told what happens to the open book. Every hook has an empty default, so a
// subscriber overrides only what it follows.
class OpenBookObserver {
public:
    virtual ~OpenBookObserver() = default;
    // Pagination has laid out the pages at the reading position, and the
    // current page is the page that holds it (in two-page mode the left page
    // of its spread): the book can be shown.
    virtual void BookSetUp() {}
    // The current page has changed.
    virtual void PageChanged(int32_t previous, int32_t current) {}
    // The busy flag has gone up or down.
    virtual void BusyChanged(bool busy) {}
    // A pagination run: pages is -1 as it starts, then the pages counted so
    // far; finished once the run has ended, with the book's last page.
    virtual void PaginationProgress(int32_t pages, bool finished) {}
    // The busy lamp; told at every change of step, also to the same colour
    // (a subscriber that shows it lets pending messages run).
    virtual void LampChanged(BookLamp lamp) {}
    // The reading font or its size has been set.
    virtual void FontChanged(const std::string& name, double size) {}
    // The search term has been set.
    virtual void SearchTermChanged(const std::string& term) {}
    // The text options have been set.
    virtual void JustifyChanged(bool on) {}
    virtual void IndentChanged(bool on) {}
};

class OpenBook {
public:
    static constexpr const char* kPlaceholderTerm = "Search...";

    OpenBook();
    ~OpenBook();
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;

    // The stores (not owned); nullptr puts the in-memory ones back.
    void SetStores(IBookSettings* settings, IBookmarkStore* bookmarks);
    IBookSettings& Settings() { return *settings_; }
    IBookmarkStore& Bookmarks() { return *bookmarks_; }

    bool BlankDesktop = false; // the desktop backdrop is shown behind the reader
    bool BarHidden = false;    // the control bar is hidden
    double PageTextWidth = 0;
    double PageTextHeight = 0;
    bool Justify = true;
    bool Indented = true;
    double ExtraLineSpacing = 0;
    double SentenceSpacingPercent = 10;
    int16_t LinesPerPage = 0;
    double LineHeight = 0;
    std::string BookText;
    // PageIndex, BoldIndex, ItalicIndex, UnderlineIndex and Numberpages.
    PageTable Pages;
    int16_t ContextPageBox = 0;
    double FontSize = 10;
    std::string FontName = "Times New Roman";
    // One-page mode: the page in box 0. Two-page mode: the right-hand page.
    int32_t CurrentPage = 1;
    int32_t SearchPage = 0;
    std::string CurrentFile;
    bool BookLoaded = false;
    bool CoverShown = false;
    double LeftBorder = 400;
    double RightBorder = 400;
    double TopBorder = 300;
    double BottomBorder = 550;
    // Set while a book loads, a page turns, or pagination starts and the
    // reading position is not drawn yet.
    bool Busy = false;
    // The page each box holds (boxes 4 to 7 are used); -1 = nothing usable.
    std::array<int32_t, 8> CachedPage{-1, -1, -1, -1, -1, -1, -1, -1};

    int32_t Numberpages() const { return Pages.Numberpages; }

    // Subscribers (not owned), told in the order they subscribed.
    void AddObserver(OpenBookObserver* observer);
    void RemoveObserver(OpenBookObserver* observer);
    // A new current page; subscribers are told when it differs.
    void SetCurrentPage(int32_t page);
    // Raises or lowers the busy flag; subscribers are told when it moves.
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
    // Tells the subscribers that a pagination run starts.
    void PaginationStarting();
    // Tells the subscribers the busy lamp's colour.
    void ShowLamp(BookLamp lamp);

    // The reading font: the name, and the size when it is within 6 to 48;
    // the subscribers are told the font now set.
    void SetFont(const std::string& name, double size);
    // The search term, the justification and the paragraph indent; the
    // subscribers are told each.
    void SetSearchTerm(const std::string& term);
    void SetJustify(bool on);
    void SetIndented(bool on);

    // The pagination engine; its Reindexing flag is the pagination-running flag.
    clsReindex cReindex;
    // The pagination control: one run at a time, from the bookmark of the
    // open file (InitialReindex: the book has just been loaded). The book is
    // busy through the run; the subscribers are told the lamp (red, then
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
    int64_t Paginations = 0;
    // The search term (the search label's caption).
    std::string SearchTerm = kPlaceholderTerm;

    // The cache records: the lower cache is boxes 4 and 5, the higher 6 and 7.
    void ResetCache();
    void ResetLeftCache();
    void ResetRightCache();
    void SetCachedPage(int box, int32_t page);

    // Geometry: the page text area, the line height and the lines on a page
    // for a page box of this size (twips), from the stored borders and
    // spacing and the font. box is the page box's surface (its font is set
    // to the book's) and measuring measures as it does. Borders that leave
    // no text column or no text height shrink until they leave half the page
    // box, and a page holds at least one line.
    void SetPageBorders(double boxWidth, double boxHeight, Surface& box, Surface& measuring);
    // Whether such a page box keeps a text column and at least one whole
    // line with these borders (twips) and spacing (percent of the line
    // height) in the book's font. Fails as the geometry does on a line height
    // of nothing.
    bool LeavesRoomForText(double left, double right, double top, double bottom, double spacingPercent,
                           double boxWidth, double boxHeight, Surface& box, Surface& measuring);

    // The page that holds a 1-based character position; -1 for position 0.
    int32_t Whichpage(int32_t position);
    // The bookmark of the open file (0 = none).
    int32_t LastBookmark();
    // The reading position from the bookmark: the page that holds it (the
    // left page of a spread), or 1.
    void ReadBookmark();
    // Has the width tables of the set fitted unless they were measured for
    // the reading font already.
    void FitFontTables(uint8_t tables);
    // Where the current page starts: the reading position. A subscript
    // error when no page is current.
    int32_t CurrentPageStart() const;
    // Bookmarks the start of the current page for the open file.
    void StoreBookmarkHere();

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
    // the current page; SearchPage keeps the last page looked at.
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
    // How many pages are shown at once: one in one-page mode, else two.
    size_t ShownSides() const;
    // The font, geometry, page mode and text options, with the sizes of the
    // two shown page boxes (twips): what decides where pages fall and how
    // they are drawn, as one comparable string (coverShown: whether the book
    // has a cover page).
    std::string LayoutKey(bool coverShown, double box0Width, double box0Height, double box1Width,
                          double box1Height) const;

    // Pagination has passed the reading position CurrentLoc (or the reader
    // goes to a bookmark): its page becomes the current page, and the
    // subscribers are told the book is set up.
    void cReindex_PassedPage(int32_t CurrentLoc);

private:
    // The pagination engine's events, passed on to the subscribers.
    struct EngineEvents : clsReindex::Events {
        explicit EngineEvents(OpenBook& book) : book_(book) {}
        void PassedPage(int32_t CurrentLoc) override { book_.cReindex_PassedPage(CurrentLoc); }
        void FinishedReindex() override { book_.cReindex_FinishedReindex(); }
        void CurrentPage(int32_t CurrentLoc) override { book_.cReindex_CurrentPage(CurrentLoc); }
        OpenBook& book_;
    };
    void cReindex_FinishedReindex();
    void cReindex_CurrentPage(int32_t CurrentLoc);
    template <class F>
    void Tell(F&& hook);

    EngineEvents engineEvents_{*this};
    std::function<void(uint8_t tables)> fitFontTables_;
    const KeptLayouts* keptLayouts_ = nullptr;
    // When the page count last let pending messages run.
    double lastCountPump_ = -1e9; // rt::Clock().Steady() at the last pump
    std::vector<OpenBookObserver*> observers_;
    MemoryBookStores memoryStores_;
    IBookSettings* settings_ = &memoryStores_;
    IBookmarkStore* bookmarks_ = &memoryStores_;
};
