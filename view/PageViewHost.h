#pragma once
// What the page view needs from the reader window that hosts it and only the
// window can do: the welcome page, the window commands reached from keys and
// clicks, the window's size and its control bar's place. What the window
// shows of the book (the busy lamp, the caption during a pagination run, the
// page counter, the font size and search labels, the text option checks) it
// learns as a subscriber of the open book (OpenBookObserver), and the
// bookmark store goes to the book itself. PageViewHostDefault
// answers quietly, so the page view works and is tested without a reader
// window.
#include <QPoint>

#include <cstdint>
#include <string>

#include "engine/OpenBook.h"

class PageView;

// Sizes of the hosting window in twips that the page layouts are computed from.
struct PageViewWindowMetrics {
    double Width = 0;        // W: outer width
    double Height = 0;       // H: outer height
    double ScaleHeight = 0;  // SH: inner (client) height
    double BarWidth = 0;     // the control bar
    double BarHeight = 0;
    double CaptionHeight = 0; // T
    double FrameWidth = 0;    // F
};

class IPageViewHost {
public:
    virtual ~IPageViewHost() = default;

    // Draws the welcome page on the page boxes (no book open).
    virtual void ShowWelcomePage() = 0;

    // Window commands.
    virtual void Quit() = 0;
    virtual void Help() = 0;
    virtual void ToggleBar() = 0;
    // Switches to the page mode: the window takes its size for the mode (and
    // keeps the size of the mode left when rememberSize), then has the view
    // switch the book's mode (PageView::SwitchPageMode), which lays the pages
    // out once, and paginates the book for them.
    virtual void UpdateBookMode(bool singlePage, bool rememberSize) = 0;
    virtual void ShowBlankDesktop() = 0;
    virtual void HideBlankDesktop() = 0;
    virtual bool BlankDesktopVisible() = 0;
    virtual void ChooseFile() = 0;
    virtual void LoadFile(const std::string& filename) = 0;
    // Pops up the page context menu at a global screen position.
    virtual void PopupContextMenu(const QPoint& globalPos) = 0;
    // The font chooser: the chosen face, or defaultFont when cancelled.
    virtual std::string PickFont(const std::string& defaultFont, double currentSize) = 0;

    // The window: metrics for the layouts and the control bar's place.
    virtual PageViewWindowMetrics Metrics() = 0;
    virtual void PlaceBar(bool visible, double left, double top) = 0;
    // The boxes were laid out for a window size the book's pages were not
    // paginated for, and the relayout for it is still to come (it waits for
    // the size to be still): it runs now, unless a load, a pagination or a
    // relayout is under way. A command that shows pages of the book calls it
    // first, so the pages it shows are laid out for the boxes as they are.
    // Answers whether a relayout was pending and has run.
    virtual bool RunPendingRelayout() { return false; }
    // The program's title (title of the font size question).
    virtual std::string ProgramTitle() = 0;
    // The page or spread at the reading position, drawn when pagination
    // passed it, has been painted on the screen (once per pagination run).
    virtual void ReadingPageShown() {}
    // The page or spread at the reading position has been drawn while the
    // window is not on the screen: it shows with the window's first paint.
    // The host may wait for that paint here.
    virtual void ReadingPageOffScreen() {}
    // The window's start-up is under way (its splash is up until it ends):
    // the commands that wait for the book wait for the start-up too, so that
    // none runs under the splash.
    virtual bool StartingUp() { return false; }
};

// The page counter label through a pagination run: the pages counted so far
// in red while the run goes, the book's pages in the button text colour once
// it has ended; a new run shows the last count in red. Colours are 0x00BBGGRR.
struct PageCounterLabel {
    std::string text;
    uint32_t colour = 0;
    void Follow(int32_t pages, bool finished);
};

// The window caption through a pagination run (as PaginationProgress notifies
// it): " - Reindexing..." is added as the run starts and taken away once it
// has ended with pages counted; otherwise the caption is kept.
std::string ReindexingCaption(const std::string& caption, int32_t pages, bool finished);

// The quiet host: remembers bookmarks in memory (it is a bookmark store for
// whoever hands it to a book), takes its metrics from the page
// view's own size, follows what a window would show of the view's book (the
// lamp through its own overridable hooks, the caption, the page counter and
// the labels) in memory, and does nothing else.
class PageViewHostDefault : public IPageViewHost, public MemoryBookmarkStore, private OpenBookObserver {
public:
    explicit PageViewHostDefault(PageView* view = nullptr);
    ~PageViewHostDefault() override;
    PageViewHostDefault(const PageViewHostDefault&) = delete;
    PageViewHostDefault& operator=(const PageViewHostDefault&) = delete;

    // The busy lamp as the book notifies it: red, orange, green, grey.
    virtual void RedShape() {}
    virtual void OrangeShape() {}
    virtual void GreenShape() {}
    virtual void NoShape() {}
    void ShowWelcomePage() override {}
    void Quit() override {}
    void Help() override {}
    void ToggleBar() override {}
    // The mode switched at the view's size.
    void UpdateBookMode(bool singlePage, bool rememberSize) override;
    void ShowBlankDesktop() override { desktopVisible = true; }
    void HideBlankDesktop() override { desktopVisible = false; }
    bool BlankDesktopVisible() override { return desktopVisible; }
    void ChooseFile() override {}
    void LoadFile(const std::string&) override {}
    void PopupContextMenu(const QPoint&) override {}
    std::string PickFont(const std::string& defaultFont, double) override { return defaultFont; }

    PageViewWindowMetrics Metrics() override;
    void PlaceBar(bool, double, double) override {}
    std::string ProgramTitle() override { return "Quirelle"; }

    // What the quiet host remembers (its bookmarks: MemoryBookmarkStore).
    bool desktopVisible = false;
    std::string caption = "Quirelle";
    std::string pageCounter;
    uint32_t pageCounterColour = 0;
    std::string fontSize;
    std::string searchTerm;
    bool justifyChecked = false;
    bool indentChecked = false;

private:
    void PaginationProgress(int32_t pages, bool finished) override;
    void LampChanged(BookLamp lamp) override;
    void FontChanged(const std::string&, double size) override { fontSize = FontSizeText(size); }
    void SearchTermChanged(const std::string& term) override { searchTerm = term; }
    void JustifyChanged(bool on) override { justifyChecked = on; }
    void IndentChanged(bool on) override { indentChecked = on; }

    PageView* view_;
    PageCounterLabel counter_;
};
