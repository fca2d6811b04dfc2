#pragma once
// The reader's main window: the page view (view/PageView.h) with the open
// book, the control bar along its bottom edge, the right-click menu, the
// welcome page's language list and the busy lamp. The window's work lives in
// controllers over its state (start-up, settings, loader, shutdown); the
// window answers them through IReaderWindow and the page view through
// IPageViewHost, and follows the open book (lamp, caption, counter, labels)
// as its subscriber.
//
// Sources by concern: frmMain.cpp (controls, layout, menus, lamp, backdrop),
// frmMain_startup.cpp, frmMain_settings.cpp, frmMain_loading.cpp,
// frmMain_shutdown.cpp, frmMain_commands.cpp (menu and button handlers,
// bookmarks, language choice, welcome page), frmMain_entrypoints.cpp (the entry
// points into the loader: the chooser, a drop on a page, the clipboard),
// frmMain_sizing.cpp (window sizing, the deferred relayout, page mode and
// the control bar).
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "view/PageView.h"
#include "platform/FileReadAhead.h"
#include "platform/FolderLock.h"
#include "reader/BookLoader.h"
#include "reader/CommandLine.h"
#include "reader/ReaderState.h"
#include "reader/ReaderWindow.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QMimeData;
class QPushButton;
class QTimer;
class ShapeControl;
class frmBlank;
class frmFontSel;
class frmMyBooks;
class fSHAREDGut;
class frmSplash;
class fSHAREDUpdater;
namespace rt {
class Variant;
}

class frmMain : public QWidget,
                public IPageViewHost,
                public IBookmarkStore,
                private OpenBookObserver,
                public reader::IReaderWindow {
public:
    // Builds the window's controls; Form_Load runs the start-up.
    frmMain();
    ~frmMain() override;

    // Start-up: the steps below in their fixed order; false when the program
    // must end at once (no text library, a command line that names no book,
    // the bare stub). The stub reader's window overrides the steps where its
    // start-up differs. A close answered during the start-up ends it without
    // loading the start's book.
    bool Form_Load();
    // The read of the start's book begun before the window (ReadStartBookAhead),
    // for the start's load to take. Whatever way Form_Load ends, a read its
    // load did not take is cancelled then.
    void SetStartBookRead(reader::BookRead read) { startBookRead_ = std::move(read); }

    // ---- public procedures ----
    void LoadFile(const std::string& Filename) override;
    void Quit() override;
    void ReadSettings();
    void StoreSettings();

    // The folder of the tables of books laid out before, in the data folder.
    static std::string LayoutsFolder();

    // ---- controls ----
    PageView* view;
    QWidget* Frame1;
    QLabel* Picture1;
    QPushButton* cmdPageSetup;
    QPushButton* cmdFindPrev;
    QLabel* lblSearch;
    QPushButton* cmdFindNext;
    QLabel* Label1;
    QPushButton* cmdSmallerFont;
    QLabel* lblFontSize;
    QPushButton* cmdBiggerFont;
    QPushButton* cmdAmazon;
    ShapeControl* Shape1;
    ShapeControl* Shape2;
    QLabel* lblPageNum;
    QPushButton* cmdAbout;
    QPushButton* cmdLoad;
    QPushButton* cmdExit;
    QListWidget* lstLanguages;
    QLabel* lblLanguages;

    QMenu* mnuRightClick;
    QMenu* mnuBookmarks;
    QAction* mnuSetBookmark;
    QAction* mnuGetBookmark;
    QAction* mnuEraseBookmarks;
    QMenu* mnuFile;
    QAction* mnuLoad;
    QAction* mnuReadFromClipboard;
    QAction* mnuPrint;
    QAction* mnuSave;
    QAction* mnuOpenFolder;
    QAction* mnuErasefile;
    QAction* mnuColours;
    QAction* mnuCopyPage;
    QAction* mnuGutenberg;
    QAction* mnuCheckUpdate;
    QAction* mnuAbout;
    QAction* mnuMyBooks;
    QAction* mnuAutoLoadMostRecent;
    QAction* mnuEbook;
    QAction* mnuSelectFont;
    QMenu* mnuSearch;
    QAction* mnuGetSearchTerm;
    QAction* mnuFindNext;
    QAction* mnuFindPrevious;
    QAction* mnuGoto;
    QMenu* mnuFormat;
    QAction* mnuFormatting;
    QAction* mnuJustified;
    QAction* mnuIndentParagraphs;
    QAction* mnuUnderscores;
    QAction* mnuSmartQuotes;
    QAction* mnuExtraLine;
    QMenu* mnuLanguage;
    std::vector<QAction*> mnuSetLang;
    QAction* mnuToggleBar;
    QAction* mnuHelp;
    QAction* mnuExit;
    // The deferred relayout after a resize with a book open.
    QTimer* TimerRunResize;

    // ---- handlers ----
    void cmdExit_Click();
    void mnuExit_Click();
    void mnuSetBookmark_Click();
    void mnuGetBookmark_Click();
    void mnuEraseBookmarks_Click();
    void mnuAutoLoadMostRecent_Click();
    void lstLanguages_Click();
    void mnuSetLang_Click(int Index);
    void mnuFormatting_Click();
    void mnuUnderscores_Click();
    void mnuSmartQuotes_Click();
    void mnuExtraLine_Click();
    void mnuReadFromClipboard_Click();
    // Print: the print dialog on the open book (frmMain_print.cpp).
    void mnuPrint_Click();
    void mnuMyBooks_Click();
    void mnuEbook_Click();
    // Book commands: export, open folder, delete, copy page (frmMain_bookcommands.cpp).
    void mnuSave_Click();
    void mnuOpenFolder_Click();
    void mnuErasefile_Click();
    void mnuCopyPage_Click();
    // The settings dialog, from "Settings" and "Page Setup" (frmMain_settingsdialog.cpp).
    void ShowSettings();
    // The Gutenberg catalogue browser (frmMain_collection.cpp).
    void mnuGutenberg_Click();
    // Updates, About and the book search (frmMain_updates.cpp).
    void mnuCheckUpdate_Click();
    void ShowAbout();
    void cmdAmazon_Click();
    // The update check, its window shown or (SuppressForm) quiet.
    void RunUpdateCheck(bool SuppressForm);
    // The one automatic check, 5 s after start-up, once no dialog is open.
    void StartUpdateTimer();
    void Timer3_Timer();
    // The checker's InstallFile: hands the saved package to the updater program.
    void Updater_InstallFile();
    QTimer* Timer3 = nullptr;
    // The update checker, made by the first check; kept to the end.
    fSHAREDUpdater* UpdateChecker() { return updater_.get(); }
    // Starting the updater program (no shell; arguments as a list); tests put a recorder there.
    using ProgramStart = std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& workingFolder)>;
    static void SetProgramStartForTests(ProgramStart start);
    // Tests that do not look at the automatic check keep its timer off.
    static void SetAutomaticUpdateCheckForTests(bool on);
    // A drag over and a drop on page box Index; the effect the drag may have.
    Qt::DropAction Page_OLEDragOver(int Index, const QMimeData* data, Qt::DropActions proposed);
    void Page_OLEDragDrop(int Index, const QMimeData* data);
    void Picture1_Click();
    void mnuToggleBar_Click();
    void Form_DblClick();
    void Form_QueryUnload(bool& cancel, int reason);

    // A close from outside the program (session end, a termination signal).
    void CloseFromOutside(int reason);
    // The last step of the shutdown ends the process; tests put a recorder there.
    static void SetProcessEndForTests(std::function<void()> end);

    // ---- the busy lamp (notified by the open book), the backdrop, the welcome page ----
    void RedShape() override;
    void OrangeShape() override;
    void GreenShape() override;
    void NoShape() override;
    void ShowWelcomePage() override;
    void ShowBlankDesktop() override;
    void HideBlankDesktop() override;
    bool BlankDesktopVisible() override;
    frmBlank* Backdrop() { return blank_.get(); }
    // The font picker, made at start-up (or by the first font choice).
    frmFontSel* FontPicker() { return fontSel_.get(); }
    // Makes the font picker, which scans the installed fonts, unless it is made.
    void LoadFontPicker();
    // The one way to the font picker, for the reader's font change and the
    // print dialog alike: shows it with defaultFont selected, its preview in the
    // open book's paper and ink at size (a number or a text holding one).
    // Returns the chosen face; an OK without one, or a cancel, gives defaultFont.
    std::string PickFontOnBookPaper(const std::string& defaultFont, const rt::Variant& size);
    // The Gutenberg browser, made at start-up and released at shutdown.
    fSHAREDGut* GutenbergBrowser() { return gut_.get(); }

    // ---- IPageViewHost ----
    void Help() override;
    void ToggleBar() override;
    void UpdateBookMode(bool singlePage, bool rememberSize) override;
    void ChooseFile() override;
    void PopupContextMenu(const QPoint& globalPos) override;
    std::string PickFont(const std::string& defaultFont, double currentSize) override;
    int32_t retrievebookmark(const std::string& file) override;
    void storebookmark(const std::string& file, int32_t position) override;
    PageViewWindowMetrics Metrics() override;
    bool RunPendingRelayout() override;
    std::string Caption() override;
    void SetCaption(const std::string& caption) override;
    void ShowPageCounter(const std::string& text, uint32_t colour);
    void ShowFontSize(const std::string& text);
    void ShowSearchTerm(const std::string& term);
    void SetJustifyCheck(bool on);
    void SetIndentCheck(bool on);
    void PlaceBar(bool visible, double left, double top) override;
    std::string ProgramTitle() override { return "Quirelle"; }
    void ReadingPageShown() override;
    void ReadingPageOffScreen() override;
    bool StartingUp() override { return startingUp_; }

    // ---- IReaderWindow ----
    OpenBook& Book() override { return openBook; }
    const std::string& CurrentFile() override { return openBook.CurrentFile(); }
    void SetCurrentFile(const std::string& file) override { openBook.SetCurrentFile(file); }
    bool BookLoaded() override { return openBook.BookLoaded(); }
    bool BarHidden() override { return openBook.BarHidden(); }
    void SetBarHidden(bool hidden) override { openBook.SetBarHidden(hidden); }
    const std::string& BookText() override { return openBook.BookText(); }
    bool OpenBookText(std::string text) override { return openBook.OpenText(std::move(text)); }
    bool SetBookText(std::string text) override { return openBook.SetText(std::move(text)); }
    void CloseBook() override { openBook.CloseBook(); }
    void SetFont(const std::string& name, double size) override { view->SetFont(name, size); }
    std::string FontName() override { return openBook.FontName(); }
    double FontSize() override { return openBook.FontSize(); }
    void SetJustify(bool on) override { view->SetJustify(on); }
    bool Justify() override { return openBook.Justify(); }
    void SetIndent(bool on) override { view->SetIndent(on); }
    bool Indented() override { return openBook.Indented(); }
    double SentenceSpacingPercent() override { return openBook.SentenceSpacingPercent(); }
    void ResetCache() override { openBook.ResetCache(); }
    void HideCover() override { view->HideCover(); }
    bool CoverVisible() override { return view->CoverVisible(); }
    void ShowCover() override { view->ShowCover(); }
    int32_t CurrentPageStart() override;
    int32_t PlaceReached() override;
    void KeepShownPage() override;
    bool ShowKeptPage(const std::string& file, bool coverShown) override;
    bool OpensAtItsStart() override;
    bool ShowFirstLook(const std::string& beginning) override;
    void ReadBookmark() override { openBook.ReadBookmark(); }
    // A book just loaded whose window was resized while it loaded is laid out
    // for the window's size first.
    void ReindexFile(bool initialReindex) override;
    bool Paginating() override { return openBook.Paginating(); }
    void SetCover(const QImage& picture, bool present) override;
    void PrintOnFirstPage(const std::string& text) override;
    bool Busy() override { return openBook.Busy(); }
    bool LoadingOrPaginating() override { return openBook.LoadingOrPaginating(); }
    void SetBusy(bool on) override { openBook.SetBusy(on); }
    bool DialogOpen() override { return view->DialogOpen(); }
    void SetDialogOpen(bool on) override { view->SetDialogOpen(on); }
    bool StartupResizing() override { return startupResizing_; }
    void SetStartupResizing(bool on) override { startupResizing_ = on; }
    void SetAboutToolTip(const std::string& tip) override;
    void EnableBookCommands() override;
    void HideLanguageList() override;
    void SetChecked(reader::MenuCheck item, bool on) override;
    double WindowWidth() override;
    double WindowHeight() override;
    void SetWindowWidth(double twips) override;
    void SetWindowHeight(double twips) override;
    void Maximise() override;
    double ScreenWidth() override;
    double ScreenHeight() override;
    void Pump() override;
    bool Closing() override { return closing_; }
    void HoldQuit(bool on) override;

    reader::ReaderState& State() { return state_; }

    // ---- window sizing and the control bar (frmMain_sizing.cpp) ----
    // A resize lays the book out at once; with a book open or loading, the
    // relayout and its pagination follow once the size has been still for a
    // second and no load or pagination is under way (a load that has not
    // begun its pagination yet paginates for the new size itself), or at
    // once when a command would show pages before then (RunPendingRelayout).
    void Form_Resize();
    void TimerRunResize_Timer();
    void ResizeForm();
    void HideBar();
    void ShowBar();
    // The outer size in twips the window keeps to: at least the minimum for
    // the control bar's state, at most the screen's available area.
    double MinWindowWidth();
    double MinWindowHeight();
    double MaxWindowWidth();
    double MaxWindowHeight();

protected:
    // ---- start-up steps (frmMain_startup.cpp), in the order Form_Load runs them ----
    // Each step guards its statements through StartupStep: a failure goes to
    // StartupFailure and the step's next statement runs. The virtual steps
    // are those the stub reader's window does its own way.

    // Runs body; a failure is handled by its number under the current phase.
    template <class Body>
    void StartupStep(Body&& body)
    {
        try {
            body();
        } catch (...) {
            StartupFailure(startupPhase_, StartupProcedure());
        }
    }
    // The procedure name start-up failures are recorded under.
    virtual const char* StartupProcedure() const { return "Form_Load"; }
    // The splash's status line, translated.
    virtual void ShowStartupStatus(const std::string& text);

    // True when the text library lies in the program folder; otherwise says
    // so to the user and answers false (the start-up then ends).
    bool TextLibraryPresent();
    // Hides the commands the program does not offer: the reader offers all.
    virtual void HideUnofferedCommands() {}
    // The temporary folder, the settings file, what an interrupted save left.
    void SetUpFolders();
    // The temporary folder: chosen, logged and made.
    void SetUpTempFolder();
    virtual void RemoveStaleSaves();
    // The busy lamp, the page caches, Print disabled, the start-up/resizing
    // flag raised, the system's default colours.
    void SetUpPageView();
    void ShowSplash();
    // The settings store loaded, then what an interrupted move left.
    void LoadStoredSettings();
    virtual void RemoveStaleMoves();
    // The language list and the language submenu.
    virtual void SetUpLanguages();
    virtual void MakeCatalogueBrowser();
    virtual void RegisterFileTypes();
    // "Create ebook" is offered in developer mode only.
    void HideBuilderCommand();
    // Checks the command line; false when it names no book the reader can open.
    virtual bool ReadCommandLine();
    virtual void LoadRecentFiles();
    void ScanFonts();
    void SetUpImageList();
    void ReadStartSettings();
    // No pages, the Reformat option, the empty book laid out: the page view,
    // held since the window was made, lays itself out for the first time.
    void DrawBlankBook();
    // The book to open, or the welcome page; false when the program must end.
    // It calls StartEntryPointChosen where its pages are the chosen code path's to draw.
    virtual bool OpenStartBook();
    void StartEntryPointChosen() { startEntryPointPending_ = false; }
    // The exit item's caption, "Startup complete", the splash gone.
    void FinishStart();
    virtual std::string ExitCaption();
    virtual void StartTimers();

    // The start-up's failure handler, for the failure being handled: decides
    // by the error number, records what it must under procedure; the caller's
    // next step runs.
    void StartupFailure(const std::string& phase, const char* procedure);
    // The start-up's phase, named in its log line for error 91.
    std::string startupPhase_;
    std::unique_ptr<frmSplash> splash_;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The page boxes' drag and drop events.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bar as a page mode switch will leave it, while the window is sized
    // for the mode ahead of the switch (the width limits follow the bar).
    std::optional<bool> barHiddenAhead_;
    friend struct ReaderTestAccess; // tests reach the book and the sizing state

    // The open book; the page view draws it.
    OpenBook openBook;
    // The tables of books laid out before, in the data folder.
    KeptLayouts keptLayouts{&frmMain::LayoutsFolder};
    // Start-up or a relayout is in progress.
    bool startupResizing_ = false;
    // Held from the start-up's beginning: the page view lays itself out for
    // the first time once the start-up has read the settings (DrawBlankBook).
    std::optional<PageView::LayoutHold> startLayoutHold_;
    // The window size at the last relayout (twips); 0 before the first.
    double LastResizeWidth = 0;
    double LastResizeHeight = 0;

    // The page counter label and the caption follow the book's pagination
    // runs; the lamp, the font size and search labels and the text option
    // checks follow the book. A book closed leaves the bar as the welcome
    // page has it: no page count, no word count.
    void PaginationProgress(int32_t pages, bool finished) override;
    void BookChanged() override;
    void LampChanged(BookLamp lamp) override;
    void FontChanged(const std::string&, double size) override { ShowFontSize(FontSizeText(size)); }
    void SearchTermChanged(const std::string& term) override { ShowSearchTerm(term); }
    void JustifyChanged(bool on) override { SetJustifyCheck(on); }
    void IndentChanged(bool on) override { SetIndentCheck(on); }
    PageCounterLabel pageCounter_;
    std::optional<uint32_t> counterColour_; // the page counter's colour as last set

    void BuildControlBar();
    void BuildMenus();
    void BuildLanguageMenu();
    void ReadDefaultPath();
    void SetLamp(uint32_t colour, const char* procedure);
    void ReloadAfterOption(const char* procedure);
    bool OpenEntryPointsBlocked();
    void KeepOpenBookmark();
    void ShutDown();
    void ShutDownprog();
    // Before a held quit's saves wait: the start's splash and the status
    // window go, and the window is drawn again where the answered message was.
    void ClearScreenForHeldQuit();
    void EnsureUpdater();
    QAction* CheckAction(reader::MenuCheck item);
    // Fits the window, frame included, into its screen's available area and
    // moves it there, centred across (a new window: centred down as well).
    void PlaceWhollyOnScreen(bool newWindow);
    // Records the present size as laid out, so the deferred relayout finds nothing to do.
    void KeepSizeAsLaidOut();
    // After the bar changed: the welcome page without a book, else a bookmark and a new pagination.
    void RepaginateAfterBar();
    // The reader comes in front of the shown backdrop and takes the keyboard:
    // at once, or, while a modal dialog is over it, as that dialog hides.
    void PutInFrontOfBackdrop();

    reader::ReaderState state_;
    std::unique_ptr<frmBlank> blank_;
    // The modal dialog whose hiding puts the reader in front of the backdrop.
    QPointer<QWidget> frontAfter_;
    std::unique_ptr<frmFontSel> fontSel_;
    std::unique_ptr<frmMyBooks> myBooks_; // made on first use, kept to the end
    std::unique_ptr<fSHAREDGut> gut_;     // made at start-up, kept to the shutdown
    std::unique_ptr<fSHAREDUpdater> updater_;
    // The command line as start-up found it, for the book to open.
    reader::CommandLineCheck startCheck_;
    reader::BookRead startBookRead_;
    bool startBookUnusable_ = false;
    // While the start-up has yet to choose between the welcome page and the
    // book, the hidden window's pages are left to the code path it takes.
    bool startEntryPointPending_ = false;
    // Form_Load runs: commands pressed meanwhile (while the start's book
    // loads) wait until it has ended and the splash is gone.
    bool startingUp_ = false;
    // The start's book loads while the window manager puts the window on the
    // screen: its reading page, drawn before that, waits for it.
    bool awaitingScreen_ = false;
    bool closing_ = false;
    // From the quit on, every save of the window (the quit's own, and the
    // recent list of a load that the quit ends) waits for another program's
    // lock once together.
    std::optional<rt::OneLockWait> quitLockWait_;
    // A quit asked while the quit is held, carried out when the hold ends;
    // meanwhile the Q key is watched for in a message shown (QuitKeyInMessage).
    bool quitHeld_ = false;
    bool quitAsked_ = false;
    std::unique_ptr<QObject> quitKeyWatch_;
    // The window has been placed on the screen for its first showing.
    bool placed_ = false;
    int closeReason_ = -1;
    double barLeft_ = 0, barTop_ = 0;
    bool barVisible_ = true;
};
