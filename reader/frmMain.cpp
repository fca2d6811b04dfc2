// The reader window's controls: the page view filling the window, the control
// bar, the welcome page's language list, the right-click menu, the busy lamp
// and the desktop backdrop; and the window's answers to the page view.
#include "reader/frmMain.h"

#include <cmath>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedHelp.h"
#include "core/cSharedLang.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/LibraryForm.h"
#include "platform/Surface.h"
#include "reader/BookLoader.h"
#include "reader/BookPattern.h"
#include "reader/KeptReadingPage.h"
#include "reader/ShapeControl.h"
#include "reader/Twips.h"
#include "reader/frmBlank.h"
#include "collection/fSHAREDGut.h"
#include "collection/frmMyBooks.h"
#include "online/fSHAREDUpdater.h"
#include "reader/frmFontSel.h"
#include "reader/frmSplash.h"
#include "reader/mSharedBookmarks.h"

using reader::Px;
using reader::Twips;

namespace {

// Nominal window decorations in twips, so that sizes stored as outer sizes
// come back unchanged.
constexpr double kBorder = 60;
// The caption is counted only in the height, while the border counts twice across the width and
// once below; WindowWidth and WindowHeight add these back.
constexpr double kCaption = 330;
// The control bar's size in twips, also reported to the page view through Metrics.
constexpr double kBarWidth = 8895;
constexpr double kBarHeight = 555;

// Stored colours are 0x00BBGGRR with red in the low byte; for example 0x000080FF gives red 255,
// green 128 and blue 0.
QColor FromBgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QString Q(const std::string& text) { return cp1252::ToQString(text); }

// A label that reports its clicks.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, QWidget* parent, std::function<void()> click)
        : QLabel(text, parent), click_(std::move(click))
    {
    }

protected:
    // The callback runs on the release of any mouse button; a label without a callback does
    // nothing.
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (click_) click_();
    }

private:
    std::function<void()> click_;
};

} // namespace

frmMain::frmMain()
{
    setObjectName("frmMain");
    setWindowTitle("Quirelle");
    // The outer size of 9720 by 7548 twips, less the nominal decorations, leaves a client area of
    // 9600 by 7158 twips.
    resize(Px(9720 - 2 * kBorder), Px(7548 - kCaption - kBorder));

    // The window hears of a pagination run before the view and before the
    // book lets pending messages run, so the count and caption it shows
    // reach the screen with them.
    openBook.SetBookmarkStore(this);
    openBook.SetKeptLayouts(&keptLayouts);
    openBook.AddObserver(this);
    // The view is a child of the window, but the destructor deletes it before the book goes.
    view = new PageView(openBook, this);
    view->setObjectName("PageView");
    view->SetHost(this);
    // The view fills the whole client area; the bar is placed over it later.
    view->setGeometry(rect());

    BuildControlBar();
    BuildMenus();
    // The labels and checks start as the book is; its notifications keep them so.
    FontChanged(openBook.FontName(), openBook.FontSize());
    SearchTermChanged(openBook.SearchTerm());
    JustifyChanged(openBook.Justify());
    IndentChanged(openBook.Indented());

    TimerRunResize = new QTimer(this);
    TimerRunResize->setObjectName("TimerRunResize");
    connect(TimerRunResize, &QTimer::timeout, this, &frmMain::TimerRunResize_Timer);

    // The language list and its label are children of the first page box, so they move and hide
    // with that page.
    lstLanguages = new QListWidget(&view->Page(0));
    lstLanguages->setObjectName("lstLanguages");
    lstLanguages->resize(Px(1800), Px(900));
    lblLanguages = new QLabel("Language:", &view->Page(0));
    lblLanguages->setObjectName("lblLanguages");
    lblLanguages->setAttribute(Qt::WA_TranslucentBackground);
    lblLanguages->adjustSize();
    // Any change of row, including one made from code, runs the language click.
    connect(lstLanguages, &QListWidget::currentRowChanged, this, [this](int) { lstLanguages_Click(); });

    // A file dropped on any page box opens it.
    for (int i = 0; i <= 7; ++i) {
        // All eight page boxes, 0 to 7, accept drops, and the window filters their events to open
        // a dropped file.
        view->Page(i).setAcceptDrops(true);
        view->Page(i).installEventFilter(this);
    }
}

// The page view goes before the book it draws; the book's member in the
// temporary folder is held no longer.
frmMain::~frmMain()
{
    // A held start layout is dropped first, while the view and the book still exist.
    if (startLayoutHold_) startLayoutHold_->Drop();
    delete view;
    openBook.RemoveObserver(this);
    reader::ReleaseHeldMember();
}

void frmMain::BuildControlBar()
{
    // The bar is a child of the window, drawn over the page view; auto-fill gives it an opaque
    // background.
    Frame1 = new QWidget(this);
    Frame1->setObjectName("Frame1");
    Frame1->resize(Px(kBarWidth), Px(kBarHeight));
    Frame1->setAutoFillBackground(true);
    QFont barFont = Frame1->font();
    barFont.setPointSizeF(8);
    Frame1->setFont(barFont);

    // Every bar control sits 120 twips below the bar's top and is 315 twips tall; the hide box
    // alone is placed again afterwards.
    const int top = Px(120);
    const int h = Px(315);
    auto button = [&](const char* name, const char* caption, double left, double width, const char* tip) {
        auto* b = new QPushButton(caption, Frame1);
        b->setObjectName(name);
        b->setGeometry(Px(left), top, Px(width), h);
        if (*tip) b->setToolTip(tip);
        // Without focus the buttons leave key presses to the window, whose keyPressEvent hands
        // them to the page view.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto label = [&](const char* name, const char* caption, double left, double width, const char* tip, bool boxed,
                     std::function<void()> click) {
        auto* l = new ClickLabel(caption, Frame1, std::move(click));
        l->setObjectName(name);
        l->setGeometry(Px(left), top, Px(width), h);
        l->setAlignment(Qt::AlignCenter);
        if (*tip) l->setToolTip(tip);
        // Boxed labels are drawn as white entry fields with a black frame, whatever the bar's own
        // colours.
        if (boxed) l->setStyleSheet("background: white; color: black; border: 1px solid black;");
        return l;
    };

    Picture1 = label("Picture1", "", 60, 195,
                     "Hides the menu bar. Double-click page border to bring it back, or use the right-click menu.",
                     false, [this] { Picture1_Click(); });
    // The hide box gets a green fill and a frame, and is then given its own square geometry 180
    // twips down instead of the shared row.
    Picture1->setStyleSheet("background: #00C000;");
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setGeometry(Px(60), Px(180), Px(195), Px(195));
    cmdPageSetup = button("cmdPageSetup", "Settings", 315, 1140, "Page Settings");
    cmdFindPrev = button("cmdFindPrev", "<", 1485, 255, "Previous Match");
    lblSearch = label("lblSearch", "Search...", 1755, 1020, "Click here to enter your search text", true,
                      [this] { view->GetSearchTerm(); });
    cmdFindNext = button("cmdFindNext", ">", 2790, 255, "Next Match");
    Label1 = label("Label1", "Font:", 3192, 396, "Click here to change the font", false, [this] { view->Label1_Click(); });
    cmdSmallerFont = button("cmdSmallerFont", "-", 3636, 255, "");
    lblFontSize = label("lblFontSize", "0", 3936, 372, "Click here to enter your font size", true,
                        [this] { view->lblFontSize_Click(); });
    cmdBiggerFont = button("cmdBiggerFont", "+", 4356, 255, "");
    cmdAmazon = button("cmdAmazon", "A", 4656, 255, "Search for this book in the Amazon book store");
    // The plus and store buttons share a 9.6-point face, and the minus button gets the bold form
    // of it.
    QFont small("Arial", 9);
    small.setPointSizeF(9.6);
    cmdBiggerFont->setFont(small);
    cmdAmazon->setFont(small);
    small.setBold(true);
    cmdSmallerFont->setFont(small);

    // Shape1 is the busy lamp, hidden until SetLamp first shows it; Shape2 is a small white square
    // laid over it.
    Shape1 = new ShapeControl(ShapeControl::Form::Circle, Frame1);
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(Px(4995), Px(225), Px(195), Px(195));
    Shape1->SetFillColor(0x0000C000);
    Shape1->hide();
    Shape2 = new ShapeControl(ShapeControl::Form::Square, Frame1);
    Shape2->setObjectName("Shape2");
    // Each side is at least 2 pixels, so the square stays visible at any scale.
    Shape2->setGeometry(Px(5040), Px(270), std::max(2, Px(75)), std::max(2, Px(75)));
    Shape2->SetFillColor(0xFFFFFF);

    // Clicking the page counter asks the view to go to a page.
    lblPageNum = label("lblPageNum", "", 5232, 1176, "Click here to choose your page", false, [this] { view->GotoPage(); });
    cmdAbout = button("cmdAbout", "About", 6480, 690, "");
    cmdLoad = button("cmdLoad", "Load", 7200, 795, "Use Ctrl+L to reload the current file");
    cmdExit = button("cmdExit", "Exit", 8040, 795, "");

    connect(cmdFindPrev, &QPushButton::clicked, this, [this] { view->FindPrev(); });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { view->FindNext(); });
    connect(cmdSmallerFont, &QPushButton::clicked, this, [this] { view->cmdSmallerFont_Click(); });
    connect(cmdBiggerFont, &QPushButton::clicked, this, [this] { view->cmdBiggerFont_Click(); });
    connect(cmdPageSetup, &QPushButton::clicked, this, &frmMain::ShowSettings);
    connect(cmdAmazon, &QPushButton::clicked, this, &frmMain::cmdAmazon_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &frmMain::ShowAbout);
    connect(cmdLoad, &QPushButton::clicked, this, [this] { ChooseFile(); });
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
}

void frmMain::BuildMenus()
{
    mnuRightClick = new QMenu("Options", this);
    mnuRightClick->setObjectName("mnuRightClick");
    // The handler can be a member-function pointer or a lambda, since connect accepts both.
    auto item = [&](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto check = [&](QMenu* menu, const char* name, const char* caption, bool on, auto handler) {
        QAction* a = item(menu, name, caption, handler);
        a->setCheckable(true);
        a->setChecked(on);
        return a;
    };

    mnuBookmarks = mnuRightClick->addMenu("Bookmark");
    mnuBookmarks->setObjectName("mnuBookmarks");
    mnuSetBookmark = item(mnuBookmarks, "mnuSetBookmark", "Set Bookmark", &frmMain::mnuSetBookmark_Click);
    mnuGetBookmark = item(mnuBookmarks, "mnuGetBookmark", "Jump to bookmark", &frmMain::mnuGetBookmark_Click);
    mnuBookmarks->addSeparator();
    mnuEraseBookmarks = item(mnuBookmarks, "mnuEraseBookmarks", "Erase All Bookmarks", &frmMain::mnuEraseBookmarks_Click);

    mnuFile = mnuRightClick->addMenu("File");
    mnuFile->setObjectName("mnuFile");
    mnuLoad = item(mnuFile, "mnuLoad", "Load", [this] { ChooseFile(); });
    mnuReadFromClipboard =
        item(mnuFile, "mnuReadFromClipboard", "Read from Clipboard", &frmMain::mnuReadFromClipboard_Click);
    mnuPrint = item(mnuFile, "mnuPrint", "Print", &frmMain::mnuPrint_Click);
    // Print starts disabled, and EnableBookCommands enables it once a book is open.
    mnuPrint->setEnabled(false);
    mnuSave = item(mnuFile, "mnuSave", "Export", &frmMain::mnuSave_Click);
    // The e-book builder is a developer's command; it waits for a book.
    mnuEbook = item(mnuFile, "mnuEbook", "Create ebook", &frmMain::mnuEbook_Click);
    // The command is shown only when InIDE reports true, and it is enabled with the other book
    // commands.
    mnuEbook->setVisible(cSHAREDSubs::Instance().InIDE());
    mnuEbook->setEnabled(false);
    mnuOpenFolder = item(mnuFile, "mnuOpenFolder", "Open Folder", &frmMain::mnuOpenFolder_Click);
    // Loading the most recent book starts ticked; unlike the reloading options, the menu's own
    // flip is kept.
    mnuAutoLoadMostRecent = check(mnuFile, "mnuAutoLoadMostRecent", "Load most recent book on startup", true,
                                  &frmMain::mnuAutoLoadMostRecent_Click);
    mnuFile->addSeparator();
    mnuErasefile = item(mnuFile, "mnuErasefile", "Delete", &frmMain::mnuErasefile_Click);
    mnuColours = item(mnuRightClick, "mnuColours", "Page Setup", &frmMain::ShowSettings);
    mnuSelectFont = item(mnuRightClick, "mnuSelectFont", "Change Font", [this] { view->mnuSelectFont_Click(); });
    mnuRightClick->addSeparator();

    mnuSearch = mnuRightClick->addMenu("Search");
    mnuSearch->setObjectName("mnuSearch");
    mnuGetSearchTerm = item(mnuSearch, "mnuGetSearchTerm", "Enter search term", [this] { view->GetSearchTerm(); });
    mnuFindNext = item(mnuSearch, "mnuFindNext", "Find Next Match (N)", [this] { view->FindNext(); });
    mnuFindPrevious = item(mnuSearch, "mnuFindPrevious", "Find Previous Match (P)", [this] { view->FindPrev(); });
    mnuGoto = item(mnuRightClick, "mnuGoto", "Goto Page...", [this] { view->GotoPage(); });
    mnuRightClick->addSeparator();
    mnuCopyPage = item(mnuRightClick, "mnuCopyPage", "Copy selected page to clipboard", &frmMain::mnuCopyPage_Click);
    mnuRightClick->addSeparator();

    mnuFormat = mnuRightClick->addMenu("Formatting");
    mnuFormat->setObjectName("mnuFormat");
    // The reloading options flip their own tick after the reload: the menu's flip is undone first.
    auto option = [&](const char* name, const char* caption, bool on, void (frmMain::*handler)()) {
        QAction* a = mnuFormat->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        a->setChecked(on);
        // triggered carries the tick after the flip; setting it back to the opposite restores the
        // state from before the click, and the handler then sets the final tick, for example
        // through SetChecked.
        connect(a, &QAction::triggered, this, [this, a, handler](bool ticked) {
            a->setChecked(!ticked);
            (this->*handler)();
        });
        return a;
    };
    mnuFormatting = option("mnuFormatting", "Format Paragraphs (Reloads file)", true, &frmMain::mnuFormatting_Click);
    // Justify and indent are plain checks: the menu flips the tick itself and the view acts on the
    // new state.
    mnuJustified = check(mnuFormat, "mnuJustified", "Justify Text", true, [this] { view->mnuJustified_Click(); });
    mnuIndentParagraphs =
        check(mnuFormat, "mnuIndentParagraphs", "Indent Paragraphs", false, [this] { view->mnuIndentParagraphs_Click(); });
    mnuUnderscores = option("mnuUnderscores", "Change underscores to italics", false, &frmMain::mnuUnderscores_Click);
    mnuSmartQuotes = option("mnuSmartQuotes", "Use smart quotes", false, &frmMain::mnuSmartQuotes_Click);
    mnuExtraLine = option("mnuExtraLine", "Extra line between paragraphs", false, &frmMain::mnuExtraLine_Click);
    mnuRightClick->addSeparator();

    // The language submenu is filled later by BuildLanguageMenu, from the language list.
    mnuLanguage = mnuRightClick->addMenu("Language");
    mnuLanguage->setObjectName("mnuLanguage");
    mnuRightClick->addSeparator();
    mnuMyBooks = item(mnuRightClick, "mnuMyBooks", "My Books", &frmMain::mnuMyBooks_Click);
    mnuGutenberg = item(mnuRightClick, "mnuGutenberg", "Gutenberg Books", &frmMain::mnuGutenberg_Click);
    mnuRightClick->addSeparator();
    mnuToggleBar = item(mnuRightClick, "mnuToggleBar", "Toggle menu bar", [this] { mnuToggleBar_Click(); });
    mnuRightClick->addSeparator();
    mnuHelp = item(mnuRightClick, "mnuHelp", "Help", [this] { Help(); });
    mnuCheckUpdate = item(mnuRightClick, "mnuCheckUpdate", "Check for update", &frmMain::mnuCheckUpdate_Click);
    mnuAbout = item(mnuRightClick, "mnuAbout", "About Orrindale Software", &frmMain::ShowAbout);
    mnuExit = item(mnuRightClick, "mnuExit", "Exit Quirelle", &frmMain::mnuExit_Click);
}

void frmMain::BuildLanguageMenu()
{
    // Deleting an action also removes it from mnuLanguage, so a rebuild does not duplicate
    // entries.
    for (QAction* a : mnuSetLang) delete a;
    mnuSetLang.clear();
    for (int i = 0; i < lstLanguages->count(); ++i) {
        QAction* a = mnuLanguage->addAction(lstLanguages->item(i)->text());
        a->setObjectName(QString("mnuSetLang_%1").arg(i));
        // Each action captures its row number, so the menu must be rebuilt whenever the list
        // changes.
        connect(a, &QAction::triggered, this, [this, i] { mnuSetLang_Click(i); });
        mnuSetLang.push_back(a);
    }
}

// ---- layout ----

void frmMain::resizeEvent(QResizeEvent*)
{
    // Each resize refits the view, raises the bar back above it, then runs Form_Resize.
    view->setGeometry(rect());
    Frame1->raise();
    Form_Resize();
}

void frmMain::showEvent(QShowEvent* event)
{
    // The show event comes before the window is mapped: a new window asks
    // the window manager for its place, wholly on the screen. A maximised
    // or minimised one is the window manager's to place.
    const Qt::WindowStates fixed = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    // std::exchange sets placed_ on the first show, so the placement runs at most once, and never
    // when that first show is maximised, full screen or minimised.
    if (!std::exchange(placed_, true) && !(windowState() & fixed))
        rt::Guard("PlaceWhollyOnScreen", "frmMain", [&] { PlaceWhollyOnScreen(true); });
    QWidget::showEvent(event);
}

void frmMain::keyPressEvent(QKeyEvent* event)
{
    // Every key goes to the view first and then to the base handler.
    view->KeyPressed(event->key(), event->modifiers(), event->isAutoRepeat());
    QWidget::keyPressEvent(event);
}

void frmMain::keyReleaseEvent(QKeyEvent* event)
{
    // A release the view reports as handled is not passed on.
    if (!view->KeyReleased(event->key(), event->modifiers(), event->isAutoRepeat()))
        QWidget::keyReleaseEvent(event);
}

void frmMain::mouseDoubleClickEvent(QMouseEvent*) { Form_DblClick(); }

// Width and Height are outer sizes with the nominal decorations added, while ScaleHeight is the
// client height alone, all in twips.
PageViewWindowMetrics frmMain::Metrics()
{
    PageViewWindowMetrics m;
    m.Width = WindowWidth();
    m.Height = WindowHeight();
    m.ScaleHeight = Twips(height());
    m.BarWidth = kBarWidth;
    m.BarHeight = kBarHeight;
    m.CaptionHeight = kCaption;
    m.FrameWidth = kBorder;
    return m;
}

void frmMain::PlaceBar(bool visible, double left, double top)
{
    // The visibility is kept in barVisible_, and a hidden bar keeps its last position.
    barVisible_ = visible;
    Frame1->setVisible(visible);
    if (!visible) return;
    Frame1->move(Px(left), Px(top));
    Frame1->raise();
}

// For example, a client width of 9600 twips reports 9720, the outer width the constructor started
// from.
double frmMain::WindowWidth() { return Twips(width()) + 2 * kBorder; }
double frmMain::WindowHeight() { return Twips(height()) + kCaption + kBorder; }
// A size outside the window's limits is brought inside them.
void frmMain::SetWindowWidth(double twips)
{
    // A NaN or infinite request becomes the minimum, and any other request is clamped between the
    // limits.
    if (!std::isfinite(twips)) twips = MinWindowWidth();
    twips = std::min(std::max(twips, MinWindowWidth()), MaxWindowWidth());
    int pixels = Px(twips - 2 * kBorder);
    // Whole pixels never take the window below its minimum.
    if (Twips(pixels) + 2 * kBorder < MinWindowWidth()) ++pixels;
    // The window is never resized below one pixel.
    resize(std::max(1, pixels), height());
}
void frmMain::SetWindowHeight(double twips)
{
    if (!std::isfinite(twips)) twips = MinWindowHeight();
    twips = std::min(std::max(twips, MinWindowHeight()), MaxWindowHeight());
    int pixels = Px(twips - kCaption - kBorder);
    // The same one-pixel correction as for the width, with the caption and the bottom border as
    // the decoration.
    if (Twips(pixels) + kCaption + kBorder < MinWindowHeight()) ++pixels;
    resize(width(), std::max(1, pixels));
}

void frmMain::Maximise()
{
    // Resizes to the primary screen's available area, when there is a screen, before asking for
    // the maximised state.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
}

double frmMain::ScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed 19200 by 14400 twips is assumed.
    return screen ? Twips(screen->geometry().width()) : 19200;
}

double frmMain::ScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? Twips(screen->geometry().height()) : 14400;
}

void frmMain::Pump() { rt::Pump().ProcessEvents(); }

// ---- window texts, menus ----

std::string frmMain::Caption() { return cp1252::FromQString(windowTitle()); }
void frmMain::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

void frmMain::ShowPageCounter(const std::string& text, uint32_t colour)
{
    // Pagination notifies every page it passes: the label is only touched for
    // what it shows differently, and its style (costly to set) for a new colour.
    const QString shown = Q(text);
    if (lblPageNum->text() != shown)
        lblPageNum->setText(shown);
    if (counterColour_ != colour) {
        counterColour_ = colour;
        lblPageNum->setStyleSheet(QString("color: %1;").arg(FromBgr(colour).name()));
    }
}

void frmMain::PaginationProgress(int32_t pages, bool finished)
{
    // The caption is rewritten only for a negative count before the run finishes, or for a
    // non-negative count once it has; other notifications change only the counter.
    if ((pages < 0 && !finished) || (pages >= 0 && finished))
        SetCaption(ReindexingCaption(Caption(), pages, finished));
    // pageCounter_ turns each notification into the text and colour shown.
    pageCounter_.Follow(pages, finished);
    ShowPageCounter(pageCounter_.text, pageCounter_.colour);
}

void frmMain::BookChanged()
{
    // The counter and the About tip are cleared only when no book is loaded and none has pages.
    if (openBook.BookLoaded() || openBook.Numberpages() > 0)
        return;
    pageCounter_.text.clear();
    ShowPageCounter(pageCounter_.text, pageCounter_.colour);
    SetAboutToolTip("");
}

void frmMain::ShowFontSize(const std::string& text) { lblFontSize->setText(Q(text)); }
void frmMain::ShowSearchTerm(const std::string& term) { lblSearch->setText(Q(term)); }
void frmMain::SetJustifyCheck(bool on) { mnuJustified->setChecked(on); }
void frmMain::SetIndentCheck(bool on) { mnuIndentParagraphs->setChecked(on); }

// The word count of the open book, on the About button.
void frmMain::SetAboutToolTip(const std::string& tip) { cmdAbout->setToolTip(Q(tip)); }

// Print waits for a book from the start; Export and Copy page do nothing
// without one.
void frmMain::EnableBookCommands()
{
    mnuPrint->setEnabled(true);
    mnuSave->setEnabled(true);
    mnuCopyPage->setEnabled(true);
    mnuEbook->setEnabled(true);
}

void frmMain::HideLanguageList()
{
    lstLanguages->hide();
    lblLanguages->hide();
}

QAction* frmMain::CheckAction(reader::MenuCheck item)
{
    switch (item) {
    case reader::MenuCheck::Formatting: return mnuFormatting;
    case reader::MenuCheck::UnderScores: return mnuUnderscores;
    case reader::MenuCheck::SmartQuotes: return mnuSmartQuotes;
    case reader::MenuCheck::ExtraLine: return mnuExtraLine;
    case reader::MenuCheck::AutoLoadMostRecent: return mnuAutoLoadMostRecent;
    }
    // A value outside the listed cases falls back to the formatting item.
    return mnuFormatting;
}

void frmMain::SetChecked(reader::MenuCheck item, bool on) { CheckAction(item)->setChecked(on); }

// popup returns at once rather than waiting for a choice, as exec would.
void frmMain::PopupContextMenu(const QPoint& globalPos) { mnuRightClick->popup(globalPos); }

// ---- the page view's book ----

int32_t frmMain::CurrentPageStart() { return openBook.CurrentPageStart(); }
int32_t frmMain::PlaceReached() { return openBook.PlaceReached(); }

// Appends /Layouts to the data folder; the folder is not created here.
std::string frmMain::LayoutsFolder() { return rt::DataFolder() + "/Layouts"; }

// The stub reader carries its one book inside itself and keeps no pages.
void frmMain::KeepShownPage()
{
    // Nothing is kept for the older library form, for an empty file name or an unloaded book, or
    // when the position cannot be read.
    if (rt::CurrentLibraryForm() == LibraryForm::Older || CurrentFile().empty() || !BookLoaded()) return;
    int32_t position = 0;
    try {
        position = PlaceReached();
    } catch (...) {
        return;
    }
    reader::KeepReadingPage(*view, CurrentFile(), position);
}

bool frmMain::ShowKeptPage(const std::string& file, bool coverShown)
{
    // Returns false for the older library form or an unreadable bookmark; otherwise the kept page
    // decides.
    if (rt::CurrentLibraryForm() == LibraryForm::Older) return false;
    int32_t bookmark = 0;
    try {
        bookmark = retrievebookmark(file);
    } catch (...) {
        return false;
    }
    return reader::ShowKeptReadingPage(*view, file, bookmark, coverShown);
}

bool frmMain::OpensAtItsStart()
{
    if (rt::CurrentLibraryForm() == LibraryForm::Older) return false;
    try {
        // A book left on its first pages is marked at their start, position 1,
        // and opens on them as a new book does.
        const int32_t mark = openBook.LastBookmark();
        // Marks 0 and 1 both count as the start; any other mark returns false.
        return mark == 0 || mark == 1;
    } catch (...) {
        return false;
    }
}

bool frmMain::ShowFirstLook(const std::string& beginning)
{
    // && stops before the view is asked when the book does not open at its start.
    return OpensAtItsStart() && view->ShowFirstLook(beginning);
}

void frmMain::SetCover(const QImage& picture, bool present)
{
    // An absent cover keeps its empty first page; nothing is drawn on it.
    view->SetCoverPicture(picture);
    // The view gets the picture, while the book records only whether a cover is present.
    openBook.SetCoverShown(present);
}

void frmMain::PrintOnFirstPage(const std::string& text)
{
    PageBox& box = view->Page(0);
    // Prints onto the first page box's surface, then asks the box to repaint.
    box.surface().Print(text, true);
    box.update();
}

// ---- settings and bookmarks for the page view ----

int32_t frmMain::retrievebookmark(const std::string& file) { return mSharedBookmarks::retrievebookmark(file); }

void frmMain::storebookmark(const std::string& file, int32_t position) { mSharedBookmarks::storebookmark(file, position); }

// ---- the busy lamp ----

void frmMain::SetLamp(uint32_t colour, const char* procedure)
{
    // Each step has its own guard, so one failure still lets the rest run; Shape2 is raised to sit
    // on the lamp, and the final pump puts the new colour on screen before the caller continues.
    rt::Guard(procedure, "frmMain", [&] { Shape1->show(); });
    rt::Guard(procedure, "frmMain", [&] { Shape2->show(); Shape2->raise(); });
    rt::Guard(procedure, "frmMain", [&] { Shape1->SetFillColor(colour); });
    rt::Guard(procedure, "frmMain", [&] { rt::Pump().ProcessEvents(); });
}

// In 0x00BBGGRR these are red 255 for red, red 255 with green 128 for orange, green 176 for green,
// and mid grey 128 on each channel for none.
void frmMain::RedShape() { SetLamp(0x000000FF, "RedShape"); }
void frmMain::OrangeShape() { SetLamp(0x000080FF, "OrangeShape"); }
void frmMain::GreenShape() { SetLamp(0x0000B000, "GreenShape"); }
void frmMain::NoShape() { SetLamp(0x00808080, "NoShape"); }
void frmMain::LampChanged(BookLamp lamp) { ShowLampShape(lamp, *this); }

void frmMain::ReadingPageShown() { reader::ReadingPageShown(state_); }

// ---- the desktop backdrop ----

void frmMain::ShowBlankDesktop()
{
    // The backdrop window is made on first use and kept for later shows.
    if (!blank_) blank_ = std::make_unique<frmBlank>();
    blank_->show();
    blank_->setWindowState(blank_->windowState() | Qt::WindowMaximized);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) blank_->setGeometry(screen->geometry());
    const int texture = openBook.TextureNum();
    // Textures 0 to 3 get the tiled page picture at the image's own size; any other number clears
    // the picture and stretches the label over the whole backdrop.
    if (texture >= 0 && texture <= 3) {
        QImage tiled;
        view->TileTexture(tiled);
        blank_->Picture1->setPixmap(QPixmap::fromImage(tiled));
        blank_->Picture1->setGeometry(0, 0, tiled.width(), tiled.height());
    } else {
        blank_->Picture1->clear();
        blank_->Picture1->setGeometry(blank_->rect());
    }
    blank_->raise();
    // The reader comes back in front of the backdrop straight after the backdrop is raised.
    PutInFrontOfBackdrop();
}

void frmMain::PutInFrontOfBackdrop()
{
    // A window manager keeps a modal dialog above the window it blocks and
    // gives that dialog the keyboard: the reader asking for the front and the
    // activation now (the settings dialog's OK shows the backdrop before the
    // dialog hides) would leave the backdrop over it, or holding the keyboard,
    // once the dialog has gone. So the reader asks as the dialog hides.
    QWidget* modal = QApplication::activeModalWidget();
    // Only one modal window is watched at a time: a new one replaces the previous one, whose
    // filter is removed, and the reader does not raise itself now.
    if (modal && modal != this) {
        if (frontAfter_ != modal) {
            if (frontAfter_) frontAfter_->removeEventFilter(this);
            frontAfter_ = modal;
            modal->installEventFilter(this);
        }
        return;
    }
    raise();
    activateWindow();
}

void frmMain::HideBlankDesktop()
{
    if (blank_ && blank_->isVisible()) blank_->hide();
}

bool frmMain::BlankDesktopVisible() { return blank_ && blank_->isVisible(); }

// ---- small window commands ----

void frmMain::Help() { cSharedHelp::Instance().ShowHelp(this, ""); }

void frmMain::LoadFontPicker()
{
    // The picker is made once, with the shared settings, and its constructor already runs the
    // hidden first load.
    if (!fontSel_) fontSel_ = std::make_unique<frmFontSel>(cSHAREDSettings::Instance(), this);
}

// The font picker made at start-up; an OK without a chosen face changes nothing.
std::string frmMain::PickFontOnBookPaper(const std::string& defaultFont, const rt::Variant& size)
{
    LoadFontPicker();
    // The preview colours are refreshed from the book on every pick, so a changed page colour
    // shows at once.
    fontSel_->PaperColour = openBook.PaperColour();
    fontSel_->InkColour = openBook.InkColour();
    const std::string chosen = fontSel_->PickFont(defaultFont, size);
    return chosen.empty() ? defaultFont : chosen;
}

std::string frmMain::PickFont(const std::string& defaultFont, double currentSize)
{
    // The size is wrapped in a Variant because PickFont converts it with CLng.
    return PickFontOnBookPaper(defaultFont, rt::Variant(currentSize));
}
