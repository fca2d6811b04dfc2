// The page view's surfaces: construction, the one-page and two-page layouts,
// the book-edge lines, clearing and copying boxes, and the page cache.
#include "view/PageView.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <utility>

#include "core/cSharedGraphicsAPI.h"
#include "core/cSharedLogging.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Surface.h"

namespace {

const char* kModule = "frmMain";
constexpr double kFrameTop = 120;

// Runs one statement of a guarded procedure: a failure is logged and the next
// statement runs.
template <class F>
void Step(const char* procedure, F&& body)
{
    rt::Guard(procedure, kModule, std::forward<F>(body));
}

} // namespace

PageViewHostDefault::PageViewHostDefault(PageView* view) : view_(view)
{
    if (!view_)
        return;
    OpenBook& book = view_->Book();
    book.AddObserver(this);
    // The labels and checks start as the book is; its notifications keep them so.
    FontChanged(book.FontName(), book.FontSize());
    SearchTermChanged(book.SearchTerm());
    JustifyChanged(book.Justify());
    IndentChanged(book.Indented());
}

PageViewHostDefault::~PageViewHostDefault()
{
    if (view_)
        view_->Book().RemoveObserver(this);
}

void PageViewHostDefault::PaginationProgress(int32_t pages, bool finished)
{
    caption = ReindexingCaption(caption, pages, finished);
    counter_.Follow(pages, finished);
    pageCounter = counter_.text;
    pageCounterColour = counter_.colour;
}

void PageViewHostDefault::LampChanged(BookLamp lamp) { ShowLampShape(lamp, *this); }

PageViewWindowMetrics PageViewHostDefault::Metrics()
{
    PageViewWindowMetrics m;
    if (view_) {
        const double tpp = PageBox::TwipsPerPixel();
        m.Width = view_->width() * tpp;
        m.ScaleHeight = view_->height() * tpp;
        m.Height = m.ScaleHeight;
    }
    return m;
}

PageView::PageView(OpenBook& book, QWidget* parent, SurfaceKind kind)
    : QWidget(parent), book_(book), quietHost_(this), host_(&quietHost_)
{
    const bool recording = kind == SurfaceKind::Recording;
    setAutoFillBackground(true);
    for (int f = 0; f < 2; ++f) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::NoFrame);
        frame->setAutoFillBackground(true);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        frame->setPalette(pal);
        frames_[static_cast<size_t>(f)] = frame;
    }
    // Creation order is stacking order: box 0 lies above box 2, box 1 above box 3.
    for (int b : {4, 5, 2, 0, 6, 7, 3, 1}) {
        QWidget* frame = frames_[b == 0 || b == 2 || b == 4 || b == 5 ? 0 : 1];
        auto* box = new PageBox(b, recording, frame);
        box->SetMouseHandler([this](int index, PageBox::MouseKind what, Qt::MouseButton button,
                                    Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, double x, double y,
                                    const QPoint& global) {
            switch (what) {
            case PageBox::MouseKind::Down: Page_MouseDown(index, button, mods, x, y); break;
            case PageBox::MouseKind::Move: Page_MouseMove(index, buttons, mods, x, y); break;
            case PageBox::MouseKind::Up: Page_MouseUp(index, button, mods, x, y, global); break;
            }
        });
        box->setVisible(b == 0 || b == 1);
        boxes_[static_cast<size_t>(b)] = box;
    }
    TakePaperColours();
    coverPic_ = new CoverPicture(boxes_[0]);
    coverPic_->hide();
    for (auto* frame : frames_)
        frame->move(0, static_cast<int>(std::nearbyint(kFrameTop / PageBox::TwipsPerPixel())));
    frameTop_ = {kFrameTop, kFrameTop};
    bookOpen_ = book_.BookLoaded();
    if (parent)
        parent->installEventFilter(this);
    book_.AddObserver(this);
    book_.SetFontTables([this](uint8_t tables) { FitFontTables(tables); });
    book_.ResetCache();
    // Waiting commands are looked at about once a frame while any wait.
    waitingTimer_ = new QTimer(this);
    waitingTimer_->setInterval(16);
    connect(waitingTimer_, &QTimer::timeout, this, &PageView::RunWaitingCommand);
}

PageView::~PageView()
{
    book_.SetFontTables(nullptr);
    book_.RemoveObserver(this);
    if (PagePrinter)
        PagePrinter->SetEvents(nullptr);
}

void PageView::SetHost(IPageViewHost* host)
{
    host_ = host ? host : &quietHost_;
}

PageBox& PageView::Page(int box)
{
    if (box < 0 || box > 7)
        rt::Raise(rt::errControlMissing, "Control array element '" + std::to_string(box) + "' doesn't exist");
    return *boxes_[static_cast<size_t>(box)];
}

QWidget& PageView::PageFrame(int frame)
{
    if (frame < 0 || frame > 1)
        rt::Raise(rt::errControlMissing);
    return *frames_[static_cast<size_t>(frame)];
}

void PageView::SetFrameWidth(int frame, double twips)
{
    if (twips < 0)
        rt::Raise(380, "Invalid property value");
    frameWidth_[static_cast<size_t>(frame)] = twips;
    PlaceFrame(frame);
}

void PageView::SetFrameHeight(int frame, double twips)
{
    if (twips < 0)
        rt::Raise(380, "Invalid property value");
    frameHeight_[static_cast<size_t>(frame)] = twips;
    PlaceFrame(frame);
}

void PageView::SetFrameLeft(int frame, double twips)
{
    frameLeft_[static_cast<size_t>(frame)] = twips;
    PlaceFrame(frame);
}

void PageView::PlaceFrame(int frame)
{
    const double tpp = PageBox::TwipsPerPixel();
    const auto f = static_cast<size_t>(frame);
    auto px = [tpp](double t) { return static_cast<int>(std::nearbyint(t / tpp)); };
    frames_[f]->setGeometry(px(frameLeft_[f]), px(frameTop_[f]), px(frameWidth_[f]), px(frameHeight_[f]));
}

void PageView::Freeze() { cSharedGraphicsAPI::Instance().LockWindowUpdate(window()); }
void PageView::Release() { cSharedGraphicsAPI::Instance().LockWindowUpdate(nullptr); }

void PageView::DrawBook()
{
    if (turning_)
        relaidInTurn_ = true;
    ++Layouts;
    Step("DrawBook", [&] { laidOutFor_ = WindowSize(); });
    if (book_.SinglePage())
        DrawSinglePageBook();
    else
        DrawDoublePageBook();
    laidOut_ = true;
}

// A page set while the book is at rest is drawn. A turn draws the page it
// turns to; a page set while the book is busy is its holder's to draw, and
// drawn here once the book is at rest when the holder did not.
void PageView::PageChanged(int32_t, int32_t)
{
    if (turning_)
        pageUndrawn_ = false;
    else if (book_.Busy())
        pageUndrawn_ = true;
    else
        DrawCurrentPage();
}

// The book at rest again: a page its holder left undrawn is drawn once
// control is back in the event loop, so a holder that goes straight on to
// lay the page out (the bookmark read before its pagination) draws it itself.
void PageView::BusyChanged(bool busy)
{
    if (busy || !pageUndrawn_)
        return;
    QTimer::singleShot(0, this, [this] {
        if (pageUndrawn_ && !turning_ && !book_.Busy())
            DrawCurrentPage();
    });
}

void PageView::DrawCurrentPage()
{
    pageUndrawn_ = false;
    if (book_.BookLoaded() && book_.Numberpages() > 0)
        RedrawShownPages();
}

// Followed once the boxes have been laid out: the start draws its first page
// itself.
void PageView::TextOptionsChanged()
{
    if (laidOut_)
        RedrawShownPages();
}

// A book closed gives way to the welcome page.
void PageView::BookChanged()
{
    const bool open = book_.BookLoaded();
    if (std::exchange(bookOpen_, open) && !open)
        host_->ShowWelcomePage();
}

void PageView::BarHiddenChanged(bool) { Relayout(); }

void PageView::PageModeChanged(bool) { Relayout(); }

// The window's size the boxes were laid out for.
std::array<double, 3> PageView::WindowSize()
{
    const PageViewWindowMetrics m = host_->Metrics();
    return {m.Width, m.Height, m.ScaleHeight};
}

// The view's own size follows the window that hosts it; the window's size
// is watched too, since a window not on the screen resizes its children
// without telling them. A size the view was laid out for already (the
// window's resize that its system reports after the window took it) lays out
// nothing.
void PageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (WindowSize() != laidOutFor_)
        Relayout();
}

bool PageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && WindowSize() != laidOutFor_)
        Relayout();
    return QWidget::eventFilter(watched, event);
}

PageView::LayoutHold::LayoutHold(PageView& view) : view_(&view) { ++view.layoutHolds_; }

PageView::LayoutHold::~LayoutHold()
{
    if (view_)
        view_->EndLayoutHold();
}

void PageView::LayoutHold::Drop()
{
    if (view_)
        --std::exchange(view_, nullptr)->layoutHolds_;
}

void PageView::EndLayoutHold()
{
    if (--layoutHolds_ > 0)
        return;
    if (std::exchange(layoutDue_, false) || !laidOut_)
        rt::Guard("LayOut", "frmMain", [&] { LayOut(); });
}

void PageView::Relayout()
{
    if (layoutHolds_ > 0)
        layoutDue_ = true;
    else if (laidOut_)
        LayOut();
}

void PageView::LayOut()
{
    const char* proc = "LayOut";
    if (!texturesLoaded_) {
        Step(proc, [&] {
            cSharedLogging::Instance().LogEvent("Loading Textures");
            LoadTextures();
        });
        const int32_t texture = book_.TextureNum();
        if (!modSubs::OlderForm() && texture >= 0 && texture <= 3)
            Step(proc, [&] { TileHiddenTexture(); });
    }
    DrawBook();
    Step(proc, [&] { SetPageBorders(); });
    RetextureChangedPages();
}

// A load that drew another book's pages (a kept page, a first look) has
// stopped: the boxes are laid out afresh and show the open book's pages.
void PageView::BookShownAgain()
{
    Relayout();
    if (book_.Busy())
        pageUndrawn_ = true;
    else
        DrawCurrentPage();
}

void PageView::SwitchPageMode(bool singlePage) { book_.SetPageMode(singlePage, BarHiddenInMode(singlePage)); }

bool PageView::BarHiddenInMode(bool singlePage) const
{
    return modSubs::OlderForm() ? book_.BarHidden() : singlePage;
}

void PageViewHostDefault::UpdateBookMode(bool singlePage, bool)
{
    if (view_)
        view_->SwitchPageMode(singlePage);
}

void PageView::BlankDesktopChanged(bool)
{
    if (laidOut_)
        ShowOrHideBackdrop();
}

// The desktop backdrop follows its option; the stub reader has no backdrop.
void PageView::ShowOrHideBackdrop()
{
    if (modSubs::OlderForm())
        return;
    if (book_.BlankDesktop())
        host_->ShowBlankDesktop();
    else
        host_->HideBlankDesktop();
}

void PageView::DrawSinglePageBook()
{
    const char* proc = "DrawSinglePageBook";
    PageViewWindowMetrics m;
    Step(proc, [&] { m = host_->Metrics(); });
    Step(proc, [&] { Freeze(); });
    Step(proc, [&] { ShowOrHideBackdrop(); });
    const double allowance = book_.BarHidden() ? 225 : 800;
    Step(proc, [&] { SetFrameHeight(0, m.ScaleHeight - allowance); });
    Step(proc, [&] { SetFrameWidth(0, m.Width - 385); });
    Step(proc, [&] { frames_[1]->hide(); });
    CoverBoxesWithTexture();
    SizeBoxesToFrame(proc);
    Step(proc, [&] { SetFrameLeft(0, 155); });
    Step(proc, [&] { frames_[0]->show(); });
    Step(proc, [&] { PlaceBar(m); });
    for (int b : {1, 2, 3})
        Step(proc, [&] { Page(b).hide(); });
    Step(proc, [&] { DrawLines(); });
    Step(proc, [&] { Release(); });
}

void PageView::DrawDoublePageBook()
{
    const char* proc = "DrawDoublePageBook";
    PageViewWindowMetrics m;
    Step(proc, [&] { m = host_->Metrics(); });
    Step(proc, [&] { Freeze(); });
    Step(proc, [&] { ShowOrHideBackdrop(); });
    double allowance = 0;
    Step(proc, [&] {
        const double base = m.CaptionHeight + 2 * m.FrameWidth + 250;
        allowance = book_.BarHidden() ? base : std::nearbyint(m.BarHeight + base);
    });
    Step(proc, [&] { frames_[1]->show(); });
    for (int f = 0; f < 2; ++f) {
        Step(proc, [&] { SetFrameHeight(f, m.Height - allowance); });
        Step(proc, [&] { SetFrameWidth(f, m.Width / 2 - 275); });
    }
    CoverBoxesWithTexture();
    SizeBoxesToFrame(proc);
    Step(proc, [&] { SetFrameLeft(0, 185); });
    Step(proc, [&] { SetFrameLeft(1, m.Width / 2 - 65); });
    Step(proc, [&] { frames_[0]->show(); });
    Step(proc, [&] { PlaceBar(m); });
    Step(proc, [&] { Page(1).show(); });
    for (int b : {2, 3})
        Step(proc, [&] { Page(b).hide(); });
    Step(proc, [&] { DrawLines(); });
    Step(proc, [&] { Release(); });
}

// Every page box is erased and takes frame 0's size (in the two-page layout
// both frames have it) and its top left corner; each step guarded under proc.
void PageView::SizeBoxesToFrame(const char* proc)
{
    for (int b = 0; b < 8; ++b) {
        // The box's image is made once, at its new width and height, and
        // erased at that size: nothing of the old drawing is painted or
        // copied on the way.
        Page(b).HoldSize(true);
        Step(proc, [&] { Page(b).Erase(); });
        Step(proc, [&] { Page(b).SetHeight(frameHeight_[0]); });
        Step(proc, [&] { Page(b).SetWidth(frameWidth_[0]); });
        Page(b).HoldSize(false);
        Step(proc, [&] { Page(b).SetLeft(0); });
        Step(proc, [&] { Page(b).SetTop(0); });
    }
}

void PageView::PlaceBar(const PageViewWindowMetrics& m)
{
    if (book_.BarHidden()) {
        barTop_ = -1;
        host_->PlaceBar(false, 0, 0);
    } else {
        barTop_ = frameTop_[0] + frameHeight_[0] + 50;
        host_->PlaceBar(true, (m.Width - m.BarWidth) / 2 - 45, barTop_);
    }
}

void PageView::DrawLines()
{
    const char* proc = "DrawLines";
    PageViewWindowMetrics m;
    Step(proc, [&] { m = host_->Metrics(); });
    double B = 0;
    Step(proc, [&] {
        LineTop.Y1 = LineTop.Y2 = 60;
        LineTop.X1 = 25;
        LineTop.X2 = m.Width - 145;
    });
    Step(proc, [&] {
        B = book_.BarHidden() || barTop_ < 0 ? m.ScaleHeight - 50 : barTop_ - 15;
        LineBottom.Y1 = LineBottom.Y2 = B;
    });
    Step(proc, [&] {
        LineBottom.X1 = LineTop.X1 + 50;
        LineBottom.X2 = m.Width - 185;
    });
    Step(proc, [&] { LineHardLeft.X1 = LineHardLeft.X2 = LineTop.X1; });
    Step(proc, [&] { LineLeft.X1 = LineLeft.X2 = LineTop.X1 + 50; });
    Step(proc, [&] {
        LineHardLeft.Y1 = LineHardRight.Y1 = 60;
        LineHardLeft.Y2 = LineHardRight.Y2 = B - 75;
    });
    Step(proc, [&] { LineHardRight.X1 = LineHardRight.X2 = LineTop.X2; });
    Step(proc, [&] {
        LineLeft.Y1 = LineRight.Y1 = 240;
        LineLeft.Y2 = LineRight.Y2 = B;
    });
    Step(proc, [&] { LineRight.X1 = LineRight.X2 = m.Width - 200; });
    update();
}

void PageView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(0x60, 0x60, 0x60));
    const double tpp = PageBox::TwipsPerPixel();
    for (const EdgeLine* l : {&LineTop, &LineHardLeft, &LineHardRight, &LineLeft, &LineRight, &LineBottom})
        p.drawLine(QPointF(l->X1 / tpp, l->Y1 / tpp), QPointF(l->X2 / tpp, l->Y2 / tpp));
}

void PageView::ClearPage(int box)
{
    const char* proc = "ClearPage";
    Step(proc, [&] { Page(box).surface().SetBackColor(book_.PaperColour()); });
    Step(proc, [&] { Page(box).Erase(); });
    Step(proc, [&] { Page(box).surface().SetForeColor(book_.InkColour()); });
}

void PageView::CopyPage(int from, int to)
{
    Step("CopyPage", [&] { Page(to).CopyFrom(Page(from)); });
}

void PageView::CacheHigherPages()
{
    const char* proc = "CacheHigherPages";
    // A page a pagination is still filling is not kept: the turn to it waits.
    const bool filling = book_.Paginating();
    const int32_t whole = book_.WholePages();
    auto cached = [filling, whole](int32_t page) { return filling && page > whole ? -1 : page; };
    // Boxes 6 and 7 hold the page or spread after the one shown; box 7 is
    // unused in one-page mode.
    const int sides = static_cast<int>(book_.ShownSpread().ShownSides());
    for (int s = 0; s < sides; ++s)
        Step(proc, [&] { PlotOnPage(1, 6 + s, book_.ShownSpread().PageBeside(1, s)); });
    for (int s = 0; s < 2; ++s)
        Step(proc, [&] { book_.SetCachedPage(6 + s, s < sides ? cached(book_.ShownSpread().PageBeside(1, s)) : -1); });
    MakeBoxImagesOwn();
}

void PageView::CacheLowerPages()
{
    const char* proc = "CacheLowerPages";
    // Boxes 4 and 5 hold the page or spread before the one shown; box 5 is
    // unused in one-page mode.
    const int sides = static_cast<int>(book_.ShownSpread().ShownSides());
    for (int s = 0; s < sides; ++s)
        Step(proc, [&] { PlotOnPage(0, 4 + s, book_.ShownSpread().PageBeside(-1, s)); });
    for (int s = 0; s < 2; ++s)
        Step(proc, [&] { book_.SetCachedPage(4 + s, s < sides ? book_.ShownSpread().PageBeside(-1, s) : -1); });
    MakeBoxImagesOwn();
}

// A book's pages are on screen: every box the turns draw on or copy through
// gets its own image now, not in the middle of a turn.
void PageView::MakeBoxImagesOwn()
{
    for (int b = 0; b < 8; ++b)
        Page(b).MakeImageOwn();
}
