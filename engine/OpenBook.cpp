// The open book: cache records, geometry, the reading position from a
// bookmark, the page commands' arithmetic and the search.
#include "engine/OpenBook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/PageSlice.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "formats/BookText.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Surface.h"

namespace {

const char* kModule = "frmMain";

std::string BookmarkKey(const std::string& file)
{
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// The spacing as the geometry takes it: 0 means the default, and the rest is
// kept within -50 to 250 percent.
double SpacingPercent(double stored)
{
    if (stored == 0)
        return 10;
    return std::clamp(stored, -50.0, 250.0);
}

// The height of a line in the font the measuring surface holds, in its plain
// face: the width tables leave the surface bold italic, and in some fonts
// (DejaVu Serif) that face is taller, which would make the line height, and
// every layout made with it, depend on whether the tables were just measured.
double PlainLineHeight(Surface& measuring)
{
    measuring.SetFontBold(false);
    measuring.SetFontItalic(false);
    measuring.SetFontUnderline(false);
    return measuring.TextHeight("hg^,!");
}

// How many lines of lineHeight fit into height (twips, both taken to whole twips).
int16_t LinesFitting(double height, double lineHeight)
{
    const double h = std::nearbyint(height);
    const double line = std::nearbyint(lineHeight);
    if (line == 0)
        rt::Raise(rt::errDivisionByZero);
    const double lines = std::trunc(h / line);
    if (lines < -32768 || lines > 32767)
        rt::Raise(rt::errOverflow);
    return static_cast<int16_t>(lines);
}

// Two opposite borders that leave no space between them (a hand-edited
// settings file, a font grown after the borders were chosen) shrink in
// proportion until they leave half the page box.
void ShrinkBorders(double& first, double& second, double box)
{
    const double total = first + second;
    if (box - total > 0 || total <= 0)
        return;
    const double scale = std::max(0.0, box / 2) / total;
    first *= scale;
    second *= scale;
}

} // namespace

std::string FontSizeText(double size)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", size);
    return buf;
}

int32_t MemoryBookmarkStore::retrievebookmark(const std::string& file)
{
    const auto it = bookmarks.find(BookmarkKey(file));
    return it == bookmarks.end() ? 0 : it->second;
}

void MemoryBookmarkStore::storebookmark(const std::string& file, int32_t position)
{
    if (!file.empty())
        bookmarks[BookmarkKey(file)] = position;
}

OpenBook::OpenBook()
{
    paper_.PaperColour = SystemWindowColour();
    paper_.InkColour = SystemWindowTextColour();
    pages_.Numberpages = 0; // no book paginated yet
    ResetCache();
    cReindex.SetEvents(&engineEvents_);
}

OpenBook::~OpenBook() { cReindex.SetEvents(nullptr); }

template <class F>
void OpenBook::Tell(F&& hook)
{
    // A subscriber may leave while it is notified; the others are still notified.
    const std::vector<OpenBookObserver*> observers = observers_;
    for (OpenBookObserver* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            hook(*o);
}

template <class F>
void OpenBook::HeldBusy(F&& body)
{
    if (LoadingOrPaginating()) {
        body();
        return;
    }
    BusySpan busy(*this);
    body();
}

OpenBook::Geometry OpenBook::CurrentGeometry() const
{
    return {chosenBorders_,   leftBorder_,  rightBorder_,      topBorder_,              bottomBorder_,  pageTextWidth_,
            pageTextHeight_,  lineHeight_,  extraLineSpacing_, sentenceSpacingPercent_, linesPerPage_};
}

void OpenBook::TellGeometryUnless(const Geometry& before)
{
    if (!(CurrentGeometry() == before))
        Tell([](OpenBookObserver& o) { o.GeometryChanged(); });
}

void OpenBook::AddObserver(OpenBookObserver* observer)
{
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void OpenBook::RemoveObserver(OpenBookObserver* observer)
{
    std::erase(observers_, observer);
}

void OpenBook::SetCurrentPage(int32_t page)
{
    EndRelayoutRun();
    ShowPage(page);
}

void OpenBook::ShowPage(int32_t page)
{
    const int32_t previous = currentPage_;
    currentPage_ = page;
    if (previous != page)
        Tell([&](OpenBookObserver& o) { o.PageChanged(previous, page); });
}

void OpenBook::SetBusy(bool on)
{
    if (busy_ == on)
        return;
    busy_ = on;
    Tell([&](OpenBookObserver& o) { o.BusyChanged(on); });
}

bool OpenBook::SetText(std::string text)
{
    if (Paginating())
        return false;
    if (text == bookText_)
        return true;
    bookText_ = std::move(text);
    EndRelayoutRun();
    Tell([](OpenBookObserver& o) { o.BookChanged(); });
    return true;
}

bool OpenBook::OpenText(std::string text)
{
    if (Paginating())
        return false;
    if (text == bookText_ && bookLoaded_)
        return true;
    bookText_ = std::move(text);
    bookLoaded_ = true;
    EndRelayoutRun();
    Tell([](OpenBookObserver& o) { o.BookChanged(); });
    return true;
}

bool OpenBook::CloseBook()
{
    if (Paginating())
        return false;
    if (!bookLoaded_ && pages_.Numberpages == 0)
        return true;
    bookLoaded_ = false;
    pages_.Numberpages = 0;
    EndRelayoutRun();
    Tell([](OpenBookObserver& o) { o.BookChanged(); });
    return true;
}

void OpenBook::SetCurrentFile(const std::string& file)
{
    if (file == currentFile_)
        return;
    currentFile_ = file;
    EndRelayoutRun();
    Tell([](OpenBookObserver& o) { o.BookChanged(); });
}

void OpenBook::SetCoverShown(bool on)
{
    if (on == coverShown_)
        return;
    coverShown_ = on;
    Tell([](OpenBookObserver& o) { o.BookChanged(); });
}

void OpenBook::SetBlankDesktop(bool on)
{
    if (on == blankDesktop_)
        return;
    blankDesktop_ = on;
    Tell([&](OpenBookObserver& o) { o.BlankDesktopChanged(on); });
}

void OpenBook::ChooseBlankDesktop(bool on)
{
    blankDesktopChosen_ = on;
    SetBlankDesktop(on);
}

void OpenBook::SetBarHidden(bool on)
{
    if (on == barHidden_)
        return;
    barHidden_ = on;
    Tell([&](OpenBookObserver& o) { o.BarHiddenChanged(on); });
}

void OpenBook::ShowBookAgain() { Tell([](OpenBookObserver& o) { o.BookShownAgain(); }); }

void OpenBook::SetSinglePage(bool on) { SetPageMode(on, barHidden_); }

void OpenBook::SetPageMode(bool singlePage, bool barHidden)
{
    const bool modeChanged = singlePage != singlePage_;
    const bool barChanged = barHidden != barHidden_;
    singlePage_ = singlePage;
    barHidden_ = barHidden;
    if (modeChanged)
        Tell([&](OpenBookObserver& o) { o.PageModeChanged(singlePage); });
    else if (barChanged)
        Tell([&](OpenBookObserver& o) { o.BarHiddenChanged(barHidden); });
}

void OpenBook::SetPaper(const PagePaper& paper)
{
    if (paper == paper_)
        return;
    paper_ = paper;
    Tell([](OpenBookObserver& o) { o.PaperChanged(); });
}

void OpenBook::ShowSpreadFrom(int32_t first)
{
    SetCurrentPage(ShownSpread().CurrentPageFrom(first));
    // Go to names the place it went to; a page the table does not hold yet
    // (the book is being paginated) names none, and the run SetCurrentPage
    // ended stays ended.
    try {
        relayoutAnchor_ = FirstShownTextStart();
    } catch (...) {
    }
}

void OpenBook::TurnPage(bool forward) { SetCurrentPage(TurnTarget(forward, singlePage_)); }

void OpenBook::SetContextPageBox(int16_t box)
{
    if (box == contextPageBox_)
        return;
    contextPageBox_ = box;
    Tell([&](OpenBookObserver& o) { o.ContextPageBoxChanged(box); });
}

void OpenBook::PaginationStarting()
{
    Tell([](OpenBookObserver& o) { o.PaginationProgress(-1, false); });
}

void OpenBook::ShowLamp(BookLamp lamp)
{
    Tell([&](OpenBookObserver& o) { o.LampChanged(lamp); });
}

void OpenBook::SetFont(const std::string& name, double size)
{
    const double newSize = size >= 6 && size <= 48 ? size : fontSize_;
    if (name == fontName_ && newSize == fontSize_)
        return;
    fontName_ = name;
    fontSize_ = newSize;
    Tell([&](OpenBookObserver& o) { o.FontChanged(fontName_, fontSize_); });
}

void OpenBook::SetSearchTerm(const std::string& term)
{
    if (term == searchTerm_)
        return;
    searchTerm_ = term;
    Tell([&](OpenBookObserver& o) { o.SearchTermChanged(searchTerm_); });
}

void OpenBook::SetJustify(bool on)
{
    if (on == justify_)
        return;
    justify_ = on;
    Tell([&](OpenBookObserver& o) { o.JustifyChanged(on); });
}

void OpenBook::SetIndented(bool on)
{
    if (on == indented_)
        return;
    indented_ = on;
    Tell([&](OpenBookObserver& o) { o.IndentChanged(on); });
}

void OpenBook::ReindexFile(bool InitialReindex)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("ReindexFile", "sub reindexfile"), kModule, body); };
    // One run at a time on the one engine.
    if (Paginating())
        return;
    const RaisedFlag reindexing(reindexing_);
    ++paginations_;
    ResetCache();
    BusySpan busy(*this);
    step([&] { ShowLamp(BookLamp::Red); });
    step([&] { rt::Pump().ProcessEvents(); });
    int32_t position = 0;
    step([&] { position = LastBookmark(); });
    // A book opened at its bookmark stands there until the reader moves
    // (PlaceReached): the page that holds it in this layout may begin
    // before it.
    if (InitialReindex && position > 0) {
        relayoutAnchor_ = static_cast<int32_t>(std::min<int64_t>(position, std::max<size_t>(bookText_.size(), 1)));
        anchorIsPlace_ = true;
    }
    step([&] { pages_.Numberpages = coverShown_ ? 2 : 1; });
    step([&] { PaginationStarting(); });
    step([&] { rt::Pump().ProcessEvents(); });
    // The width tables must be those of the reading font before the run
    // starts: tables first built while the run draws the reading position
    // would leave every page before it measured with zero widths.
    uint8_t tables = clsFontMetrics::kAllTables;
    step([&] {
        tables = clsFontMetrics::TablesFor(bookText_);
        FitFontTables(tables);
    });
    step([&] {
        // A book opened again, laid out before from the same text, tables and
        // measures, takes the table it had; the first pagination of a loaded
        // book is kept for the next time (later ones, at every change of the
        // layout, are not).
        const std::string key = keptLayouts_ && InitialReindex
                                    ? KeptLayouts::Key({bookText_, cReindex.WidthTables(), pages_.Numberpages,
                                                        InitialReindex, pageTextWidth_, linesPerPage_, lineHeight_,
                                                        tables})
                                    : std::string();
        if (std::optional<PageTable> kept = key.empty() ? std::nullopt : keptLayouts_->Recall(key, bookText_.size())) {
            cReindex.TakeKeptTable(std::move(*kept), pages_, position);
            return;
        }
        // The width tables are remade only for another font or size; a run
        // that drew with other ones than it began with is not kept. (Nothing
        // else it reads can change while it runs: the text of a book without
        // pictures is left as it is, and the measures are its arguments.)
        const std::string fontName = cReindex.WidthTables().FontName();
        const float fontSize = cReindex.WidthTables().FontSize();
        cReindex.NewReindexFile(bookText_, InitialReindex, pages_, indented_, position, pageTextWidth_, linesPerPage_,
                                lineHeight_);
        if (!key.empty() && !cReindex.Stopped() && cReindex.WidthTables().FontName() == fontName &&
            cReindex.WidthTables().FontSize() == fontSize)
            keptLayouts_->Keep(key, pages_);
    });
    SetBusy(false);
    step([&] { ShowLamp(BookLamp::Green); });
}

void OpenBook::StopPagination()
{
    if (Paginating())
        cReindex.Stop();
}

void OpenBook::cReindex_CurrentPage(int32_t CurrentLoc)
{
    Tell([&](OpenBookObserver& o) { o.PaginationProgress(CurrentLoc - 1, false); });
    if (CurrentLoc - 1 < 0)
        return;
    // Messages run about once a frame: often enough for the count to follow
    // on the screen and the window to answer, seldom enough to cost a long
    // book's pagination little.
    const double now = rt::Clock().Steady();
    if (now - lastCountPump_ >= 0.015 || now < lastCountPump_) {
        lastCountPump_ = now;
        rt::Guard(modSubs::ProcName("cReindex_CurrentPage", "sub creindex_currentpage"), kModule,
                  [] { rt::Pump().ProcessEvents(); });
    }
}

void OpenBook::cReindex_FinishedReindex()
{
    const int32_t last = Numberpages() - 1;
    Tell([&](OpenBookObserver& o) { o.PaginationProgress(last, true); });
    if (last >= 0)
        rt::Guard(modSubs::ProcName("cReindex_FinishedReindex", "sub creindex_finishedreindex"), kModule,
                  [] { rt::Pump().ProcessEvents(); });
}

void OpenBook::cReindex_PassedPage(int32_t CurrentLoc)
{
    // The bookmark is what the relayouts keep from now on; a turn taken
    // while the page is shown ends that run as any turn does.
    relayoutAnchor_ = std::max(CurrentLoc, 0);
    anchorIsPlace_ = false;
    ShowReadingPosition(CurrentLoc);
}

void OpenBook::ShowReadingPosition(int32_t CurrentLoc)
{
    HeldBusy([&] {
        rt::Guard(modSubs::ProcName("cReindex_PassedPage", "sub creindex_passedpage"), kModule, [&] {
            int32_t page = Whichpage(CurrentLoc);
            if (page > Numberpages())
                page = Numberpages();
            if (page <= 0)
                page = 1;
            const Spread spread = ShownSpread();
            ShowPage(spread.CurrentPageFrom(spread.SpreadStart(page)));
        });
        Tell([](OpenBookObserver& o) { o.BookSetUp(); });
    });
}

void OpenBook::SetBookmarkStore(IBookmarkStore* bookmarks) { bookmarks_ = bookmarks ? bookmarks : &memoryBookmarks_; }

void OpenBook::ResetCache()
{
    ResetLeftCache();
    ResetRightCache();
}

void OpenBook::ResetLeftCache() { cachedPage_[4] = cachedPage_[5] = -1; }
void OpenBook::ResetRightCache() { cachedPage_[6] = cachedPage_[7] = -1; }

void OpenBook::SetCachedPage(int box, int32_t page) { cachedPage_[static_cast<size_t>(box)] = page; }

void OpenBook::SetBorders(double left, double right, double top, double bottom)
{
    const Geometry before = CurrentGeometry();
    chosenBorders_ = {left, right, top, bottom};
    leftBorder_ = left;
    rightBorder_ = right;
    topBorder_ = top;
    bottomBorder_ = bottom;
    TellGeometryUnless(before);
}

void OpenBook::SetSentenceSpacingPercent(double percent)
{
    const Geometry before = CurrentGeometry();
    sentenceSpacingPercent_ = percent;
    TellGeometryUnless(before);
}

void OpenBook::MeasureWidthTables(Surface& measuring, uint8_t tables)
{
    cReindex.MakeWidthTables(measuring, fontName_, fontSize_, tables);
}

void OpenBook::SetPageBorders(double boxWidth, double boxHeight, Surface& box, Surface& measuring)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("SetPageBorders", "sub setpageborders"), kModule, body); };
    const Geometry before = CurrentGeometry();
    leftBorder_ = chosenBorders_[0];
    rightBorder_ = chosenBorders_[1];
    topBorder_ = chosenBorders_[2];
    bottomBorder_ = chosenBorders_[3];
    // The pagination needs a text column and at least one line on a page.
    step([&] { ShrinkBorders(leftBorder_, rightBorder_, boxWidth); });
    step([&] { ShrinkBorders(topBorder_, bottomBorder_, boxHeight); });
    step([&] { pageTextWidth_ = boxWidth - (leftBorder_ + rightBorder_); });
    step([&] { pageTextHeight_ = boxHeight - (topBorder_ + bottomBorder_); });
    step([&] {
        if (box.FontName() != fontName_)
            box.SetFontName(fontName_);
        if (static_cast<float>(box.FontSize()) != static_cast<float>(fontSize_))
            box.SetFontSize(fontSize_);
    });
    step([&] { lineHeight_ = PlainLineHeight(measuring); });
    // The stub reader has no spacing setting: its extra spacing is always a
    // tenth of the line height.
    const bool older = modSubs::OlderForm();
    if (!older) {
        step([&] { sentenceSpacingPercent_ = SpacingPercent(sentenceSpacingPercent_); });
    }
    step([&] {
        extraLineSpacing_ = older ? lineHeight_ / 10 : lineHeight_ / 100 * sentenceSpacingPercent_;
        lineHeight_ = lineHeight_ + extraLineSpacing_;
    });
    // A line taller than the text height still makes a page of one line.
    step([&] { linesPerPage_ = std::max<int16_t>(1, LinesFitting(pageTextHeight_, lineHeight_)); });
    TellGeometryUnless(before);
}

bool OpenBook::LeavesSpaceForText(double left, double right, double top, double bottom, double spacingPercent,
                                 double boxWidth, double boxHeight, Surface& box, Surface& measuring)
{
    if (boxWidth - (left + right) <= 0)
        return false;
    if (box.FontName() != fontName_)
        box.SetFontName(fontName_);
    if (static_cast<float>(box.FontSize()) != static_cast<float>(fontSize_))
        box.SetFontSize(fontSize_);
    const double bare = PlainLineHeight(measuring);
    const double extra = modSubs::OlderForm() ? bare / 10 : bare / 100 * SpacingPercent(spacingPercent);
    return LinesFitting(boxHeight - (top + bottom), bare + extra) >= 1;
}

int32_t OpenBook::Whichpage(int32_t position)
{
    int32_t result = -1;
    rt::Guard(modSubs::ProcName("Whichpage", "function whichpage"), kModule, [&] {
        if (position == 0)
            return;
        const PageTable& t = pages_;
        const int32_t n = t.Numberpages;
        if (n > t.UBound())
            rt::Raise(rt::errSubscript);
        for (int32_t p = 1; p <= n; ++p) {
            if (t.PageIndex[static_cast<size_t>(p)] > position) {
                result = p - 1;
                return;
            }
        }
        result = n;
    });
    return result;
}

int32_t OpenBook::LastBookmark()
{
    // The reader passes a failure to the caller; the stub reader logs it here.
    int32_t position = 0;
    modSubs::GuardInOlderForm("function lastbookmark", kModule,
                              [&] { position = bookmarks_->retrievebookmark(currentFile_); });
    return position;
}

void OpenBook::ReadBookmark()
{
    HeldBusy([&] {
        rt::Guard(modSubs::ProcName("ReadBookmark", "sub readbookmark"), kModule, [&] {
            const int32_t position = LastBookmark();
            if (position == 0) {
                SetCurrentPage(1);
                return;
            }
            int32_t page = Whichpage(position);
            if (page > Numberpages())
                page = Numberpages();
            if (page == 0)
                page = 1;
            SetCurrentPage(Spread::OddPageOfPair(page));
        });
    });
}

int32_t OpenBook::PlaceReached() const
{
    return anchorIsPlace_ && relayoutAnchor_ >= 0 ? relayoutAnchor_ : CurrentPageStart();
}

int32_t OpenBook::CurrentPageStart() const
{
    // A last spread with a left page only stands on the page past the end:
    // the reading position is that left page.
    const int32_t n = Numberpages();
    return pages_.StartOf(currentPage_ > n && n >= 1 ? n : currentPage_);
}

void OpenBook::StorePlaceReached() { bookmarks_->storebookmark(currentFile_, PlaceReached()); }

int32_t OpenBook::FirstShownTextStart() const
{
    const PageTable& t = pages_;
    const int32_t n = Numberpages();
    const Spread spread = ShownSpread();
    // A search that stops on page 1 in two-page mode shows it on the right,
    // with no page on its left: the first page shown is page 1.
    const int32_t first = std::max(spread.FirstShownPage(), 1);
    if (first > t.UBound() || first > n)
        rt::Raise(rt::errSubscript);
    // The cover beside the first text page is not what the reader reads.
    const bool coverBeside = first == 1 && spread.ShownSides() == 2 && coverShown_ && n >= 2;
    return t.PageIndex[static_cast<size_t>(coverBeside ? 2 : first)];
}

int32_t OpenBook::RelayoutAnchor(RunStart start)
{
    // The pages are laid out again for it: it is the place from now on.
    anchorIsPlace_ = true;
    if (relayoutAnchor_ >= 0)
        return relayoutAnchor_;
    relayoutAnchor_ = start == RunStart::CurrentPage ? CurrentPageStart() : FirstShownTextStart();
    return relayoutAnchor_;
}

void OpenBook::StoreRelayoutBookmark(RunStart start)
{
    bookmarks_->storebookmark(currentFile_, RelayoutAnchor(start));
}

int32_t OpenBook::GotoTarget(int32_t chosen, bool singlePage, bool ownNumbers) const
{
    int32_t p = chosen;
    const int32_t n = Numberpages();
    if (singlePage && !ownNumbers)
        p += 1; // the page that carries the chosen number
    if (p > n)
        p = n;
    if (!singlePage && p % 2 == 0)
        p += 1;
    if (p < 1)
        p = 1;
    return p;
}

int32_t OpenBook::TurnTarget(bool forward, bool singlePage) const
{
    const int32_t c = currentPage_;
    const int32_t n = Numberpages();
    if (singlePage) {
        if (forward)
            return c + 1 > n ? n : c + 1;
        return c - 1 > 0 ? c - 1 : 1;
    }
    if (forward)
        return c < n ? c + 2 : c;
    return c - 3 > 0 ? c - 2 : c;
}

namespace {

// Page of a pagination of text, as it is drawn.
ShownPages::Side SideOf(const std::string& text, const PageTable& table, int32_t page, bool coverPage)
{
    ShownPages::Side side;
    side.Page = page;
    if (!coverPage)
        side.Text = engine::LaidOutPageText(text, table, page);
    side.Bold = table.BoldIndex[static_cast<size_t>(page)] != 0;
    side.Italic = table.ItalicIndex[static_cast<size_t>(page)] != 0;
    side.Underline = table.UnderlineIndex[static_cast<size_t>(page)] != 0;
    side.GoesOn = page < table.Numberpages;
    return side;
}

} // namespace

ShownPages::Side OpenBook::ShownSide(int32_t page) const
{
    return SideOf(bookText_, pages_, page, page == 1 && coverShown_);
}

std::optional<ShownPages> OpenBook::ShownPagesNow() const
{
    if (!bookLoaded_ || Paginating() || Numberpages() < 1)
        return std::nullopt;
    ShownPages shown;
    const Spread spread = ShownSpread();
    for (int s = 0; s < static_cast<int>(spread.ShownSides()); ++s) {
        const int32_t page = spread.SpreadPage(currentPage_, s);
        ShownPages::Side side;
        if (page < 1 || (page == 1 && coverShown_))
            return std::nullopt;
        if (page <= Numberpages()) {
            side = ShownSide(page);
            if (side.Text.find(booktext::kPictureTag) != std::string::npos)
                return std::nullopt;
        }
        shown.Sides.push_back(std::move(side));
    }
    return shown;
}

void OpenBook::FitFontTables(uint8_t tables)
{
    if (!cReindex.WidthTables().Holds(fontName_, fontSize_, tables) && fitFontTables_)
        fitFontTables_(tables);
}

std::optional<ShownPages> OpenBook::FirstLook(const std::string& beginning)
{
    if (Paginating() || beginning.find(booktext::kPictureTag) != std::string::npos)
        return std::nullopt;
    FitFontTables(clsFontMetrics::TablesFor(beginning));
    return QuietLook(beginning, coverShown_ ? 2 : 1, 1, false);
}

std::optional<ShownPages> OpenBook::PassageLook(int32_t first)
{
    const PageTable& t = pages_;
    // The cover page, or the spread it opens, is laid out as the first look
    // is, from the text's start.
    const int32_t textPage = coverShown_ ? 2 : 1;
    const bool opening = first >= 1 && first <= textPage;
    if (!opening && (first < 1 || first > WholePages() || first > t.UBound()))
        return std::nullopt;
    // Enough text for a spread and the two pages that show where it ends, at
    // any page size the screen allows.
    constexpr size_t kPassageBytes = 256 * 1024;
    const size_t at = opening ? 0 : static_cast<size_t>(std::max<int32_t>(t.StartOf(first), 1)) - 1;
    if (at >= bookText_.size())
        return std::nullopt;
    std::string text;
    if (!opening) {
        const size_t f = static_cast<size_t>(first);
        if (t.BoldIndex[f]) text += booktext::kBoldOn;
        if (t.ItalicIndex[f]) text += booktext::kItalicOn;
        if (t.UnderlineIndex[f]) text += booktext::kUnderlineOn;
    }
    text.append(bookText_, at, kPassageBytes);
    if (text.find(booktext::kPictureTag) != std::string::npos)
        return std::nullopt;
    // A pagination's workers read the width tables: they are not remade here.
    if (!cReindex.WidthTables().Holds(fontName_, fontSize_, clsFontMetrics::TablesFor(text)))
        return std::nullopt;
    const bool toTheEnd = at + kPassageBytes >= bookText_.size();
    return QuietLook(std::move(text), opening ? textPage : 1, opening ? 1 : first, toTheEnd);
}

std::optional<ShownPages> OpenBook::QuietLook(std::string text, int32_t firstPage, int32_t number, bool whole) const
{
    // An engine of its own, with the book's width tables and no receivers.
    clsReindex look;
    look.SetWidthTables(cReindex.WidthTables());
    PageTable table;
    table.Numberpages = firstPage;
    look.NewReindexFile(text, true, table, indented_, 0, pageTextWidth_, linesPerPage_, lineHeight_);
    // The shown pages are whole once two more have begun behind them: only
    // the last page knows where the text was cut.
    const int32_t sides = static_cast<int32_t>(ShownSpread().ShownSides());
    if (!whole && table.Numberpages < sides + 2)
        return std::nullopt;
    ShownPages shown;
    for (int32_t page = 1; page <= sides; ++page) {
        ShownPages::Side side;
        if (page <= table.Numberpages) {
            side = SideOf(text, table, page, page == 1 && firstPage == 2);
            side.Page = number + page - 1;
        }
        shown.Sides.push_back(std::move(side));
    }
    return shown;
}

std::string OpenBook::LayoutKey(bool coverShown, double box0Width, double box0Height, double box1Width,
                                double box1Height) const
{
    const ReaderOptions& o = Options();
    char numbers[512];
    std::snprintf(numbers, sizeof numbers, "%.17g|%.17g|%.17g|%.17g|%d|%.17g|%.17g|%.17g|%.17g|%.17g|%.17g",
                  fontSize_, pageTextWidth_, leftBorder_, topBorder_, static_cast<int>(linesPerPage_), lineHeight_,
                  extraLineSpacing_, box0Width, box0Height, box1Width, box1Height);
    std::string flags;
    for (const bool flag : {justify_, indented_, singlePage_, modSubs::OlderForm(), coverShown, o.Reformat,
                            o.UnderScores, o.SmartQuotes, o.ExtraParagraphLine})
        flags += flag ? '1' : '0';
    return fontName_ + "|" + numbers + "|" + flags;
}

bool OpenBook::FindMatch(const std::string& find, bool forward)
{
    bool found = true;
    int32_t match = 0;
    try {
        const PageTable& t = pages_;
        const int32_t current = currentPage_;
        // Letter case is ignored where the text is read: a large book is not
        // copied for each search.
        searchPage_ = forward ? current + 1 : current - 1;
        for (;;) {
            int32_t& page = searchPage_;
            size_t pos = 0; // 1-based; 0 = none
            if (forward) {
                if (page > t.Numberpages) {
                    found = false;
                    break;
                }
                const int32_t start = std::max<int32_t>(t.StartOf(page), 1);
                pos = find.empty() ? 0 : cp1252::FindNoCase(bookText_, find, static_cast<size_t>(start));
            } else {
                if (page <= 0) {
                    found = false;
                    break;
                }
                // The last match that ends at or before the page's start.
                const int64_t end = t.StartOf(page);
                const int64_t latest = end - static_cast<int64_t>(find.size());
                if (!find.empty() && latest >= 0)
                    pos = cp1252::FindLastNoCase(bookText_, find, static_cast<size_t>(latest) + 1);
            }
            page = pos == 0 ? -1 : Whichpage(static_cast<int32_t>(pos));
            if (page == -1) {
                found = false;
                break;
            }
            if (page != current) {
                match = static_cast<int32_t>(pos);
                break;
            }
            page += forward ? 1 : -1;
        }
    } catch (...) {
        // A failure ends the search as "not found".
        found = false;
    }
    if (found) {
        SetCurrentPage(searchPage_);
        relayoutAnchor_ = match;
    }
    return found;
}
