// The reader's start-up, run before the window first shows: the text library
// check, the working folders, the splash, the settings, the language, the
// file types, the command line, and the book to open or the welcome page.
// Every step is guarded on its own; a failure is handled by its number and
// the next step runs. Only a missing text library and a command line that
// names no book end the program. Form_Load holds the order of the steps; the
// stub reader's window runs the same order with its own form of some steps.
#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "core/cSharedLogging.h"
#include "core/mSHAREDRegistry.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "collection/fSHAREDGut.h"
#include "files/cSharedFileSubs.h"
#include "formats/clsNewImages.h"
#include "online/frmOpenUrl.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Surface.h"
#include "platform/UnusableName.h"
#include "reader/BookLoader.h"
#include "reader/CommandLine.h"
#include "reader/KeptReadingPage.h"
#include "reader/StaleSaves.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmDefaultPath.h"
#include "reader/frmFontSel.h"
#include "reader/frmMain.h"
#include "reader/frmSplash.h"

namespace {

const char* const kMakerAddress = "https://quirelle.example.org";

void Log(const std::string& line) { cSharedLogging::Instance().LogEvent(line); }

std::string Translate(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

// Runs events until the window is on the screen (a window manager maps it a
// little after the show), at most a second, and then those its paint brings.
void WaitUntilOnScreen(QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    if (!handle->isExposed()) {
        QTimer tick; // wakes the wait below when no event comes
        tick.start(10);
        const QDeadlineTimer deadline(1000);
        while (!handle->isExposed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
}

} // namespace

// The reading page drawn during the start's load reaches the screen at
// once, not after the work that follows it.
void frmMain::ReadingPageOffScreen()
{
    if (std::exchange(awaitingScreen_, false))
        WaitUntilOnScreen(*this);
}

std::string reader::TempFolderPath()
{
    if (!qEnvironmentVariableIsEmpty("QUIRELLE_HOME")) return rt::DataFolder() + "/Temp";
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) cache = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return cp1252::FromQString(cache) + "/Quirelle";
}

// The default e-book folder: the stored Path when that folder exists, else the program folder.
void frmMain::ReadDefaultPath() { modSubs::ReadDefaultPath(cSHAREDSettings::Instance(), state_.EbookPath); }

void frmMain::StartupFailure(const std::string& phase, const char* procedure)
{
    const rt::RtError e = rt::ToRtError(std::current_exception());
    switch (e.number()) {
    case 360:
        break;
    case rt::errControlMissing:
    case rt::errControlOutdated:
        SetCurrentFile("");
        break;
    case rt::errObjectNotSet:
        Log("Error 91 in Form_Load - " + phase);
        break;
    default:
        rt::RecordFailureDash(e, procedure, "frmMain");
        SetCurrentFile("");
        try {
            PrintOnFirstPage(e.description());
        } catch (...) {
        }
        rt::Pump().ProcessEvents();
        break;
    }
}

bool frmMain::TextLibraryPresent()
{
    bool present = false;
    try {
        present = cSharedFileSubs::Instance().FileExists(rt::ProgramFolder() + "/libMarkstrip.so");
    } catch (...) {
    }
    if (!present)
        rt::Interaction().MsgBox(
            Translate("Markstrip.dll is required. This DLL is contained in the Quirelle installer at ") + kMakerAddress,
            rt::vbOKOnly, "");
    return present;
}

bool frmMain::Form_Load()
{
    const auto dropStartBookRead = qScopeGuard([this] { startBookRead_.Bytes.Cancel(); });
    startupPhase_.clear();
    RaisedFlag entryPointPending(startEntryPointPending_);
    const RaisedFlag startingUp(startingUp_);
    StartupStep([&] { cSharedLogging::Instance().LogEvent("Startup", true); });
    if (!TextLibraryPresent())
        return false;
    HideUnofferedCommands();
    SetUpFolders();
    SetUpPageView();
    ShowSplash();
    LoadStoredSettings();
    SetUpLanguages();
    MakeCatalogueBrowser();
    RegisterFileTypes();
    HideBuilderCommand();
    if (!ReadCommandLine())
        return false;
    LoadRecentFiles();
    ScanFonts();
    SetUpImageList();
    StartupStep([&] { SetCaption("Quirelle"); });
    ReadStartSettings();
    DrawBlankBook();
    if (!OpenStartBook()) {
        splash_.reset();
        return false;
    }
    // A quit or close during the start's load ends the start there: the
    // program ends once it returns.
    if (Closing()) {
        splash_.reset();
        return true;
    }
    FinishStart();
    StartTimers();
    return true;
}

void frmMain::ShowStartupStatus(const std::string& text)
{
    if (splash_) splash_->SetStatus(Translate(text));
}

void frmMain::SetUpFolders()
{
    StartupStep([&] { SetUpTempFolder(); });
    StartupStep([&] { state_.SettingsFile = rt::DataFolder() + "/Quirelle.ini"; });
    RemoveStaleSaves();
}

void frmMain::SetUpTempFolder()
{
    Options().TempFolder = reader::TempFolderPath();
    Log("Setting temp folder to " + Options().TempFolder);
    cSharedFileSubs::Instance().MkMissingDir(Options().TempFolder);
}

void frmMain::RemoveStaleSaves()
{
    StartupStep([&] {
        // The download folder too: a reader that ended during Open URL left
        // its download's hidden temporary file there.
        reader::RemoveStaleSaveFiles(
            {rt::DataFolder(), reader::KeptPagesFolder(), LayoutsFolder(), frmOpenUrl::DownloadFolder()},
            Options().TempFolder);
    });
}

void frmMain::SetUpPageView()
{
    StartupStep([&] { NoShape(); });
    // The page view made its eight page boxes, the four caches among them, with the window.
    startupPhase_ = "Resetting cache";
    StartupStep([&] { ResetCache(); });
    startupPhase_ = "Setting up";
    StartupStep([&] { mnuPrint->setEnabled(false); });
    StartupStep([&] { SetStartupResizing(true); });
    // The page view lays itself out once the settings are read (DrawBlankBook).
    StartupStep([&] { startLayoutHold_.emplace(view->HoldLayout()); });
    StartupStep([&] {
        state_.DefaultPaperColour = SystemWindowColour();
        state_.DefaultInkColour = SystemWindowTextColour();
    });
}

void frmMain::ShowSplash()
{
    StartupStep([&] { splash_ = std::make_unique<frmSplash>(); });
    StartupStep([&] {
        Log("Showing splash");
        ShowStartupStatus("Setting up");
        if (splash_) splash_->show();
        rt::Pump().ProcessEvents();
    });
}

void frmMain::LoadStoredSettings()
{
    StartupStep([&] { cSHAREDSettings::Instance().LoadSettings(state_.SettingsFile); });
    RemoveStaleMoves();
}

void frmMain::RemoveStaleMoves()
{
    // The My Books folder as its window finds it.
    StartupStep([&] {
        cSHAREDSettings& store = cSHAREDSettings::Instance();
        reader::RemoveStaleMoveFiles(rt::CStr(store.sGet("MyBookPath", rt::Variant(rt::ProgramFolder()))));
    });
}

void frmMain::SetUpLanguages()
{
    StartupStep([&] {
        cSharedLang& lang = cSharedLang::Instance();
        lang.LangID = rt::CStr(cSHAREDSettings::Instance().sGet("langID", rt::Variant("English")));
        lang::FillLanguageList(lang, lstLanguages);
        lang::SetListToSelected(lang.LangID, lstLanguages);
    });
    StartupStep([&] { BuildLanguageMenu(); });
}

void frmMain::MakeCatalogueBrowser()
{
    StartupStep([&] { gut_ = std::make_unique<fSHAREDGut>(this); });
}

void frmMain::RegisterFileTypes()
{
    StartupStep([&] {
        Log(Translate("Registering File Extensions"));
        for (const char* ext : {".text", ".qrtxt", ".qrhtm", ".bfl", ".brn", ".qrrtf", ".qrzip", ".qrrar"})
            RegisterExt(ext, "Quirelle.exe", "Quirelle");
    });
}

void frmMain::HideBuilderCommand()
{
    StartupStep([&] {
        if (!cSHAREDSubs::Instance().InIDE()) mnuEbook->setVisible(false);
    });
}

bool frmMain::ReadCommandLine()
{
    using Verdict = reader::CommandLineCheck::Verdict;
    Log(Translate("Checking Command$"));
    startCheck_ = reader::CheckCommandLine(reader::ProgramCommandLine());
    if (startCheck_.verdict == Verdict::Rejected) {
        Log(startCheck_.logLine);
        if (splash_) splash_->SetStatus("Invalid Filename...");
        rt::Interaction().MsgBox(startCheck_.message, rt::vbOKOnly, "");
        splash_.reset();
        return false;
    }
    if (startCheck_.verdict == Verdict::Accepted) Log(startCheck_.logLine);
    // A book whose name the code page cannot spell cannot be opened: it is
    // said, and the start goes on to the welcome page without the last book.
    startBookUnusable_ = startCheck_.verdict == Verdict::Accepted && !reader::UnusableCommandLine().isEmpty();
    if (startBookUnusable_) {
        StartupStep([&] {
            Log("Unusable filename supplied as parameter");
            rt::TellUnusableName(QString(reader::UnusableCommandLine()).remove(QLatin1Char('"')));
        });
    }
    return true;
}

void frmMain::LoadRecentFiles()
{
    StartupStep([&] { clsRecentFiles::Instance().LoadRecentFilelist(); });
}

void frmMain::ScanFonts()
{
    StartupStep([&] {
        Log("Scanning fonts");
        ShowStartupStatus("Scanning fonts...");
        // Loading the font picker scans the installed fonts; it stays hidden until a font is chosen.
        LoadFontPicker();
        rt::Pump().ProcessEvents();
    });
}

void frmMain::SetUpImageList()
{
    StartupStep([&] {
        ShowStartupStatus("Setting up image containers...");
        clsNewImages::Instance().ClearAll();
    });
}

void frmMain::ReadStartSettings()
{
    StartupStep([&] {
        ShowStartupStatus("Reading settings");
        Log("Reading settings");
        ReadSettings();
    });
}

void frmMain::DrawBlankBook()
{
    StartupStep([&] { CloseBook(); });
    StartupStep([&] {
        Options().Reformat = rt::CBool(cSHAREDSettings::Instance().sGet("Reformat", rt::Variant(true)));
        mnuFormatting->setChecked(Options().Reformat);
    });
    StartupStep([&] {
        Log("Drawing blank book");
        startLayoutHold_.reset();
    });
}

bool frmMain::OpenStartBook()
{
    using Verdict = reader::CommandLineCheck::Verdict;
    bool welcome = true;
    StartupStep([&] {
        if (startBookUnusable_) SetCurrentFile("");
        welcome = (startCheck_.verdict == Verdict::NoBook || startBookUnusable_) && CurrentFile().empty();
    });
    if (welcome) {
        StartEntryPointChosen();
        StartupStep([&] { ShowWelcomePage(); });
        // The moment the start is over for the user: the welcome page on the screen.
        StartupStep([&] { view->Page(0).WhenShown([] { Log("Welcome page on screen"); }); });
        StartupStep([&] { ReadDefaultPath(); });
        SetStartupResizing(false);
        return true;
    }
    // The last-used book, which a book named on the command line that does
    // not open leaves as the one to reopen.
    const std::string lastUsed = CurrentFile();
    StartupStep([&] {
        ShowStartupStatus("Loading book");
        if (startCheck_.verdict == Verdict::Accepted) SetCurrentFile(startCheck_.book);
        Log("Attempting to load " + CurrentFile());
        PrintOnFirstPage(CurrentFile());
        rt::Pump().ProcessEvents();
    });
    StartupStep([&] { ReadDefaultPath(); });
    SetStartupResizing(false);
    // The window is shown before the book loads, and the load runs while the
    // window manager puts it on the screen; the reading page, drawn before
    // that, waits for it (ReadingPageOffScreen), so it shows as soon as the
    // load draws it, not after the work that follows. The load hides the
    // welcome page's language list; it is hidden before it can be seen.
    StartupStep([&] {
        HideLanguageList();
        show();
        rt::Pump().ProcessEvents();
        awaitingScreen_ = true;
    });
    StartEntryPointChosen();
    bool loadEnded = false;
    StartupStep([&] {
        // A close answered during the start-up ends the program once the
        // start returns: the book is not loaded for it.
        if (Closing())
            return;
        reader::LoadFile(state_, *this, CurrentFile(), std::move(startBookRead_));
        loadEnded = true;
    });
    awaitingScreen_ = false;
    // A book that did not open leaves the welcome page, as a start without
    // one; a load that failed leaves its failure printed instead.
    StartupStep([&] {
        if (loadEnded && !BookLoaded() && !Closing()) ShowWelcomePage();
    });
    if (startCheck_.verdict == Verdict::Accepted && !BookLoaded() && CurrentFile().empty() && lastUsed != startCheck_.book)
        state_.StartLastUsed = lastUsed;
    return true;
}

void frmMain::FinishStart()
{
    StartupStep([&] {
        mnuExit->setText(QString::fromStdString(ExitCaption()));
        rt::Pump().ProcessEvents();
    });
    Log("Startup complete");
    StartupStep([&] {
        if (splash_) splash_->hide();
        rt::Pump().ProcessEvents();
        splash_.reset();
    });
}

std::string frmMain::ExitCaption() { return "Exit Quirelle " + cSHAREDSubs::Instance().AppVersion(); }

void frmMain::StartTimers()
{
    StartupStep([&] { StartUpdateTimer(); });
}
