#pragma once
// The page view: the part of the reader window that shows the open book. It
// draws the pages the open book (engine/OpenBook.h) names into eight page
// boxes in two frames with the book-edge lines around them, lays the boxes
// out, animates page turns, and runs the commands reached from keys and
// clicks (paginate, turn, navigate, search, fonts, textures, colours) on the
// book. The reader window owns the book and the view, forwards its keys to
// Form_KeyUp and implements IPageViewHost for what is its own.
//
// The view follows the book's notifications: a page set while the book is at
// rest is drawn, a closed book gives way to the welcome page, a change of the
// bar, the page mode or the chosen borders lays the view out again (as does
// a change of its own size), of the backdrop option shows or hides it, of
// the paper puts every box on the new paper and draws the shown pages again,
// and of the text options or the search term draws the shown pages again.
// What a turn or a pagination sets while it holds the book busy, it draws
// itself; a page set while the book is busy that nobody drew is drawn once
// the book is at rest.
//
// Boxes 0 and 1 show the left and right page (box 0 alone in one-page mode),
// boxes 2 and 3 are the turns' work boxes under them, boxes 4 and 5 hold the
// page or spread before (the lower cache) and boxes 6 and 7 the page or spread
// after (the higher cache). Positions and sizes are twips.
//
// Sources by concern: PageView.cpp (layout, cache boxes), PageView_draw.cpp
// (one page into a box), PageView_geometry.cpp (margins, the reading pages of
// a pagination run), PageView_turns.cpp, PageView_keys.cpp,
// PageView_search.cpp, PageView_fonts.cpp, PageView_textures.cpp; the
// navigator is frmPageNav.
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/OpenBook.h"
#include "engine/PageTable.h"
#include "engine/RaisedFlag.h"
#include "view/PageViewHost.h"
#include "engine/ShownPages.h"
#include "engine/clsPrintPage.h"
#include "engine/clsReindex.h"

class CoverPicture;
class PageBox;
class QFrame;
class QTimer;

// Coordinates of one book-edge line, in twips of the page view.
struct EdgeLine {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

class PageView : public QWidget, private OpenBookObserver, private clsPrintPage::Events {
public:
    // A recording view draws into recording surfaces (tests).
    enum class SurfaceKind { Screen, Recording };

    // The book (not owned) outlives the view.
    explicit PageView(OpenBook& book, QWidget* parent = nullptr, SurfaceKind kind = SurfaceKind::Screen);
    ~PageView() override;

    // The host (not owned); nullptr puts the quiet one back.
    void SetHost(IPageViewHost* host);
    IPageViewHost& Host() { return *host_; }

    // The open book the view draws.
    OpenBook& Book() { return book_; }
    // Whether a modal question or chooser of the reader is up: commands that
    // would open another wait or are passed over.
    bool DialogOpen() const { return dialogOpen_; }
    void SetDialogOpen(bool on) { dialogOpen_ = on; }
    // Marks a dialog open for the life of the returned flag.
    [[nodiscard]] RaisedFlag RaiseDialogOpen() { return RaisedFlag(dialogOpen_); }

    PageBox& Page(int box);
    QWidget& PageFrame(int frame);
    // Frame geometry in twips inside the page view.
    double FrameLeft(int frame) const { return frameLeft_[static_cast<size_t>(frame & 1)]; }
    double FrameTop(int frame) const { return frameTop_[static_cast<size_t>(frame & 1)]; }
    double FrameWidth(int frame) const { return frameWidth_[static_cast<size_t>(frame & 1)]; }
    double FrameHeight(int frame) const { return frameHeight_[static_cast<size_t>(frame & 1)]; }

    // Layout and the cache boxes (the book keeps which page each holds).
    // The view lays itself out: the boxes drawn for the window, the geometry
    // fitted to them and every box put on the paper (LayOut), once, as the
    // book notifies a change of the bar, the page mode or the chosen borders,
    // and as the view's own size changes. A hold gathers the changes made
    // under it into one layout when the last hold ends.
    class LayoutHold {
    public:
        explicit LayoutHold(PageView& view);
        LayoutHold(LayoutHold&& other) noexcept : view_(std::exchange(other.view_, nullptr)) {}
        LayoutHold(const LayoutHold&) = delete;
        LayoutHold& operator=(const LayoutHold&) = delete;
        LayoutHold& operator=(LayoutHold&&) = delete;
        ~LayoutHold();
        // Ends the hold without a layout (the view is going).
        void Drop();

    private:
        PageView* view_;
    };
    // Holds the layout for the life of the returned hold: a window whose size
    // and page mode change together is laid out once, for both. A view never
    // laid out is laid out as its last hold ends.
    [[nodiscard]] LayoutHold HoldLayout() { return LayoutHold(*this); }
    // The boxes laid out for the window (no geometry, no paper): a step of
    // the layout, and of the tests that measure it.
    void DrawBook();
    // The book's page mode as the keys 1 and 2 switch it: the reader hides
    // its bar in one-page mode and shows it with the spread; the stub reader
    // leaves its bar. The boxes are laid out once for the new mode.
    void SwitchPageMode(bool singlePage);
    // Whether the bar is hidden once the switch to that page mode is made.
    bool BarHiddenInMode(bool singlePage) const;
    void DrawSinglePageBook();
    void DrawDoublePageBook();
    void DrawLines();
    void ClearPage(int box);
    void CopyPage(int from, int to);
    void CacheHigherPages();
    void CacheLowerPages();

    // One page into a box (side 0 left, 1 right).
    void PlotOnPage(int32_t side, int32_t box, int32_t page);
    // The page or spread on the screen with its layout, or nullopt when it
    // cannot be drawn again from its text alone (no book, pagination running,
    // the cover or a picture on it).
    std::optional<ShownPages> ShownPagesNow();
    // Draws kept pages into the shown boxes and puts them on the screen, when
    // they were laid out as the book would be now (coverShown: whether the
    // book will have a cover page); answers whether it drew them.
    bool DrawKeptPages(const ShownPages& pages, bool coverShown);
    // Draws the book's first look (OpenBook::FirstLook) from the beginning of
    // its text and puts it on the screen; answers whether it drew it.
    bool ShowFirstLook(const std::string& beginning);
    // Draws the shown page or spread laid out afresh for the boxes' present
    // size from its first page's text (OpenBook::PassageLook), while a
    // pagination for another size runs; answers whether it drew it.
    bool ShowPassage();
    void PagePrinter_AddImage(int32_t PageIndex, int32_t ImageIndex, float LeftBorder, int32_t LineNumber);

    // Geometry and pagination control.
    // The page geometry from the book's chosen borders and spacing and the font.
    // Borders that leave no text column or no text height shrink until they
    // leave half the page box, and a page holds at least one line.
    void SetPageBorders();
    // Whether page box 0 keeps a text column and at least one whole line with
    // these borders (twips) and spacing (percent of the line height) in the
    // page font. Fails as the geometry does on a line height of nothing.
    bool LeavesSpaceForText(double left, double right, double top, double bottom, double spacingPercent);

    // Page turns.
    void NextPage();
    void PrevPage();
    void SinglePageNext();
    void SinglePagePrev();
    void WipeRightToLeft();
    void WipeLeftToRight();

    // Keys and mouse. Form_KeyUp takes a Qt key code and answers whether the
    // key was consumed; the mouse handlers take twips inside the box.
    bool Form_KeyUp(int key, Qt::KeyboardModifiers mods);
    // Key strokes as the window receives them. A command runs once per
    // stroke, when its key is released, with the modifiers that were held
    // when the key went down (a quick Ctrl+L may let Ctrl go first); the
    // repeats of a held key run nothing. KeyReleased answers whether the key
    // was consumed.
    void KeyPressed(int key, Qt::KeyboardModifiers mods, bool autoRepeat);
    bool KeyReleased(int key, Qt::KeyboardModifiers mods, bool autoRepeat);
    void Page_MouseDown(int box, Qt::MouseButton button, Qt::KeyboardModifiers mods, double X, double Y);
    void Page_MouseMove(int box, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, double X, double Y);
    void Page_MouseUp(int box, Qt::MouseButton button, Qt::KeyboardModifiers mods, double X, double Y,
                      const QPoint& globalPos = QPoint());

    // Commands that cannot run while a load, a turn or a pagination holds the
    // book wait for it in the order they came and run once it has ended and
    // the window's start-up is over (IPageViewHost::StartingUp); a quit and a
    // turn within the pages already laid out run at once.
    // Whether a command now has to wait, and how many are waiting.
    bool CommandsWait() const;
    size_t WaitingCommands() const { return waiting_.size(); }
    // Forgets the waiting commands (the program is closing).
    void DropWaitingCommands();
    // Whether a turn that way runs now: the book is at rest, or it is being
    // paginated with its reading pages on the screen, laid out for the page
    // size they are shown in, and the pages the turn brings whole already (a
    // page is whole once the next one has begun).
    bool TurnRunsNow(bool forward) const;

    // Go to page (the page navigator).
    void GotoPage();

    // Search.
    void GetSearchTerm();
    void FindNext();
    void FindPrev();
    bool FindMatch(const std::string& find, bool forward);

    // Fonts and text options. SetFont gives the book and its page boxes the
    // font; the width tables (clsFontMetrics's set of them) follow when a
    // pagination asks for them.
    void SetFont(const std::string& name, double size);
    void FitFontTables(uint8_t tables);
    void ChangeFontSize(int32_t newSize, bool force);
    void ChangeFontStyle(const std::string& newFontName);
    void ChooseNewFont();
    void GetNewFontSize();
    void SetJustify(bool flag);
    void SetIndent(bool flag);
    void cmdBiggerFont_Click();
    void cmdSmallerFont_Click();
    void Label1_Click();
    void lblFontSize_Click();
    void mnuSelectFont_Click();
    void mnuSetFontSize_Click();
    void mnuJustified_Click();
    void mnuIndentParagraphs_Click();

    // Textures, colours and cover.
    void LoadTextures();
    // Tiles the current texture over target, made screen-sized.
    void TileTexture(QImage& target);
    // Tiles the current texture into picHiddenTex, the page boxes' paper:
    // the screen-sized canvas cut to what the boxes and frames cover now (its
    // pixels are the canvas's own there). A layout that makes the frames
    // larger tiles it afresh to their size (CoverBoxesWithTexture).
    void TileHiddenTexture();
    void SetTexture(int box);
    void RetextureAllPages();
    // The boxes whose background is not the paper SetTexture gives take it;
    // the others keep theirs (a layout has erased every box on it already).
    void RetextureChangedPages();
    void SetPageColours();
    void ShowCover();
    void HideCover();
    // The cover picture (the reader window loads it with the book).
    void SetCoverPicture(const QImage& picture);
    // After a page mode switch: a book without a cover picture has its empty
    // cover page in two-page mode only, where it keeps the first text page on
    // the right, as the book was given it when it loaded in that mode. The
    // stub reader's books have no cover page in either mode.
    void FitCoverPageToMode();
    bool CoverVisible() const;
    QPoint CoverPosition() const; // twips inside box 0
    // Texture tile i (0 to 3) as loaded; a null picture when it was not.
    const QImage& Tile(int i) const { return picTile[static_cast<size_t>(i)]; }
    // The desktop backdrop follows its option again (the H key shows or hides
    // it against the option); the stub reader has no backdrop.
    void ShowOrHideBackdrop();

    // Draws the shown page or spread again (text options, search).
    void RedrawShownPages();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The view's own size or its window's has changed: it lays itself out for it.
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct PageViewTestAccess; // tests read the edge lines, the counts and the paper

    bool dialogOpen_ = false;
    int16_t LastMarkedLine = 0;
    // How many pages were laid out and drawn so far (a turn served from the
    // cache lays out none but the refilled cache pages).
    int64_t PagesDrawn = 0;
    // The six book-edge lines.
    EdgeLine LineTop, LineHardLeft, LineHardRight, LineLeft, LineRight, LineBottom;
    // The tiles and the tiled canvas; the stub reader's one whole sheet.
    std::array<QImage, 4> picTile;
    QImage picHiddenTex;
    QImage picTex;

    // The book's notifications. BookSetUp: the reading pages drawn once pagination has
    // passed them.
    void BookSetUp() override;
    void PageChanged(int32_t previous, int32_t current) override;
    void BusyChanged(bool busy) override;
    void BookChanged() override;
    void BarHiddenChanged(bool hidden) override;
    void PageModeChanged(bool singlePage) override;
    void PaperChanged() override;
    void BookShownAgain() override;
    // The layout: the textures loaded and tiled the first time, the boxes
    // laid out for the window, the geometry fitted to them and every box put
    // on the paper; the pagination for them is the reader window's to ask for.
    void LayOut();
    // Lays the view out now, or once the holds end; nothing before the first
    // layout, which a hold's end or the start of a stand-alone view brings.
    void Relayout();
    void EndLayoutHold();
    int layoutHolds_ = 0;
    bool layoutDue_ = false;
    // The window's size (width, height, inner height) the boxes were last laid out for.
    std::array<double, 3> laidOutFor_{};
    std::array<double, 3> WindowSize();
    // The textures were loaded (LoadTextures) for the first layout; the
    // stub reader's sheet, the number of the sheet loaded (-2: none).
    bool texturesLoaded_ = false;
    int32_t sheetLoaded_ = -2;
    // How many times the boxes were laid out (DrawBook).
    int64_t Layouts = 0;
    // Each box takes the book's paper and ink as the view subscribes.
    void TakePaperColours();
    void BlankDesktopChanged(bool shown) override;
    void GeometryChanged() override;
    // The text options and the search term move no line break: the shown
    // pages are drawn again with them.
    void SearchTermChanged(const std::string&) override { TextOptionsChanged(); }
    void JustifyChanged(bool) override { TextOptionsChanged(); }
    void IndentChanged(bool) override { TextOptionsChanged(); }
    void TextOptionsChanged();
    // The boxes have been laid out once (DrawBook).
    bool laidOut_ = false;
    // The current page was set while the book was busy and the shown pages
    // have not been drawn for it since.
    bool pageUndrawn_ = false;
    // Draws the shown pages for the current page, when the book has pages.
    void DrawCurrentPage();
    // A book was open when the book last notified a change.
    bool bookOpen_ = false;
    // The view fits the geometry itself (SetPageBorders).
    bool fittingGeometry_ = false;
    // A turn is under way: it draws the pages it turns to, also after a
    // failing step has lowered the busy flag.
    bool turning_ = false;
    // The boxes were laid out again while a turn let messages run (the
    // window was resized): the page table's pages were laid out for the old
    // boxes, so the turn moves and draws nothing more and ends at once on the
    // page it was going to (EndRelaidTurn).
    bool relaidInTurn_ = false;
    // Ends a turn whose boxes were laid out again: the boxes are laid out
    // for the window as it is now, the caches emptied, and the page or spread
    // turned to laid out afresh for the boxes from its first page's text
    // (ShowPassage); the relayout's pagination brings the book's own pages.
    void EndRelaidTurn();
    // The page printer's event.
    void AddImage(int32_t PageIndex, int32_t ImageIndex, float LeftBorder, int32_t LineNumber) override
    {
        PagePrinter_AddImage(PageIndex, ImageIndex, LeftBorder, LineNumber);
    }

    // After a new font or size: new page borders, then the welcome page when
    // no book is open, else a bookmark here and a new pagination; each step
    // guarded under proc.
    void RepaginateForNewFont(const char* proc);
    void SetFrameWidth(int frame, double twips);
    // Once the frames have their new size, before the boxes take it: the
    // boxes' paper covers the frames, so the boxes are erased on paper of
    // their new size.
    void CoverBoxesWithTexture();
    QSize TextureNeeded();
    void TileTextureSized(QImage& target, QSize size);
    void SetFrameHeight(int frame, double twips);
    void SetFrameLeft(int frame, double twips);
    void PlaceFrame(int frame);
    void PlaceBar(const PageViewWindowMetrics& m);
    void SizeBoxesToFrame(const char* proc);
    // One page's text into a box, with the styles open at its start.
    // goesOn: the book text goes on behind the page's text.
    void PlotText(int32_t side, int32_t box, int32_t page, std::string text, bool goesOn,
                  const std::array<bool, 3>& styles);
    // Box 0 shows the cover picture for page 1 of a book with a cover and
    // hides it behind any other page.
    void PlaceCover(int32_t box, int32_t page);
    // What DrawKeptPages last put in the shown boxes, with what it was drawn
    // in and each box's count of changes right after.
    struct KeptDrawing {
        ShownPages Pages;
        bool CoverShown = false;
        std::string SearchTerm;
        std::array<uint32_t, 5> Paper{};
        std::array<uint64_t, 2> Changes{};
    };
    // The colours and the texture pages are drawn in.
    std::array<uint32_t, 5> PaperAndInk() const;
    // Whether box still shows page as drawing it now would (layout: the
    // layout key now): the same text and styles at the same place, laid out
    // and drawn alike, and the box untouched since.
    bool StillShows(const KeptDrawing& drawn, const std::string& layout, int box, int32_t page);
    std::optional<KeptDrawing> keptDrawing_;
    // Font, geometry, page mode and text options: what decides where pages
    // fall and how they are drawn, as one comparable string.
    std::string LayoutKey(bool coverShown);
    void MakeBoxImagesOwn();
    void Freeze();
    void Release();
    void PumpMessages();
    void Pause();
    // While it lives, the shown page boxes (0 and 1) paint the drawing they
    // showed as it began (PageBox::HoldShownDrawing): the pages drawn again
    // under it, whose drawing lets messages run, reach the screen whole.
    class ShownDrawingHold {
    public:
        explicit ShownDrawingHold(PageView& view);
        ShownDrawingHold(const ShownDrawingHold&) = delete;
        ShownDrawingHold& operator=(const ShownDrawingHold&) = delete;
        ~ShownDrawingHold();

    private:
        PageView& view_;
    };
    // Repaints the shown page boxes at once, and tells the host when their
    // drawing has reached the screen.
    void ShowDrawnPages();
    void BoxShown();
    int unshownBoxes_ = 0;
    bool repainting_ = false;
    // Copies page p from cache box k into box b when the cache holds it, else
    // draws it; logged: a debug line says which.
    void PutPage(int32_t p, int b, int k, int32_t side, bool logged = false);
    // The two-page turn, forward or back.
    void Sweep(bool forward);
    void SweepMotion(bool forward, int32_t c, int32_t n, int32_t right, const char* procedure);
    // Runs a turn now when it can; else it waits while the book is held, and
    // is passed over when it leads nowhere.
    void Turn(bool forward);
    // Queues command until the book is free; the timer runs one at a time.
    void RunWhenFree(std::function<void()> command);
    void RunWaitingCommand();
    std::deque<std::function<void()>> waiting_;
    QTimer* waitingTimer_ = nullptr;
    // The page geometry was set for a new page size while a pagination for
    // the old one runs: the pages it lays out are not those of the boxes.
    bool geometryAheadOfRun_ = false;
    void PaginationProgress(int32_t pages, bool finished) override;
    void InvertLine(int box, int32_t line);
    // The modifiers held when each key now down was pressed.
    std::map<int, Qt::KeyboardModifiers> keysDown_;
    int32_t LineAt(double Y) const;

    OpenBook& book_;
    PageViewHostDefault quietHost_;
    IPageViewHost* host_;
    std::array<QFrame*, 2> frames_{};
    std::array<double, 2> frameLeft_{};
    std::array<double, 2> frameTop_{};
    std::array<double, 2> frameWidth_{};
    std::array<double, 2> frameHeight_{};
    double barTop_ = -1;
    std::array<PageBox*, 8> boxes_{};
    CoverPicture* coverPic_ = nullptr;
    QImage cover_;
    clsPrintPage* PagePrinter = nullptr;
};
