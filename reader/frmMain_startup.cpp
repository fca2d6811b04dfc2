// The reader's start-up, run before the window first shows: the text library
// check, the working folders, the splash, the settings, the language, the
// file types, the command line, and the book to open or the welcome page.
// Every step is guarded on its own; a failure is handled by its number and
// the next step runs. Only a missing text library and a command line that
// names no book end the program.
#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "core/mSHAREDRegistry.h"
#include "engine/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "collection/fSHAREDGut.h"
#include "files/cSharedFileSubs.h"
#include "formats/clsNewImages.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Surface.h"
#include "platform/UnusableName.h"
#include "reader/CommandLine.h"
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
// little after the show), at most a second: a page drawn next then reaches
// the screen at once, not after the work that follows it.
void WaitUntilOnScreen(QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed())
        return;
    QTimer tick; // wakes the wait below when no event comes
    tick.start(10);
    const QDeadlineTimer deadline(1000);
    while (!handle->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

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
        CurrentFile().clear();
        break;
    case rt::errObjectNotSet:
        Log("Error 91 in Form_Load - " + phase);
        break;
    default:
        rt::RecordFailureDash(e, procedure, "frmMain");
        CurrentFile().clear();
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

void frmMain::SetUpTempFolder()
{
    Options().TempFolder = reader::TempFolderPath();
    Log("Setting temp folder to " + Options().TempFolder);
    cSharedFileSubs::Instance().MkMissingDir(Options().TempFolder);
}

bool frmMain::Form_Load()
{
    std::string phase = "Setting up";
    // The start-up's failure handler: decides by the error number; the next step runs.
    auto step = [&](auto&& body) {
        try {
            body();
        } catch (...) {
            StartupFailure(phase, "Form_Load");
        }
    };
    auto status = [&](const std::string& text) {
        if (splash_) splash_->SetStatus(text);
    };
    cSHAREDSettings& store = cSHAREDSettings::Instance();
    cSharedLang& lang = cSharedLang::Instance();
    const std::string commandLine = reader::ProgramCommandLine();

    step([&] { cSharedLogging::Instance().LogEvent("Startup", true); });

    if (!TextLibraryPresent())
        return false;

    step([&] { SetUpTempFolder(); });
    step([&] { state_.SettingsFile = rt::DataFolder() + "/Quirelle.ini"; });
    step([&] { reader::RemoveStaleSaveFiles(rt::DataFolder(), Options().TempFolder); });

    phase = "Setting up page caches";
    step([&] { NoShape(); });
    phase = "Resetting cache";
    step([&] { ResetCache(); });
    phase = "Setting up";

    step([&] { SetStartupResizing(true); });
    step([&] {
        state_.DefaultPaperColour = SystemWindowColour();
        state_.DefaultInkColour = SystemWindowTextColour();
    });

    step([&] {
        splash_ = std::make_unique<frmSplash>();
        Log("Showing splash");
        status(Translate("Setting up"));
        splash_->show();
        rt::Pump().ProcessEvents();
    });

    step([&] { store.LoadSettings(state_.SettingsFile); });
    // The My Books folder as its window finds it.
    step([&] {
        reader::RemoveStaleMoveFiles(rt::CStr(store.sGet("MyBookPath", rt::Variant(rt::ProgramFolder()))));
    });

    step([&] {
        lang.LangID = rt::CStr(store.sGet("langID", rt::Variant("English")));
        lang.FillLanguageList(lstLanguages);
        lang.SetListToSelected(lang.LangID, lstLanguages);
    });
    step([&] { BuildLanguageMenu(); });
    step([&] { gut_ = std::make_unique<fSHAREDGut>(this); });

    step([&] {
        Log(Translate("Registering File Extensions"));
        BlankDesktop() = rt::CBool(store.sGet("BlankDesktop", rt::Variant(false)));
        for (const char* ext : {".text", ".qrtxt", ".qrhtm", ".bfl", ".brn", ".qrrtf", ".qrzip", ".qrrar"})
            RegisterExt(ext, "Quirelle.exe", "Quirelle");
    });

    step([&] {
        Log("Loading Textures");
        LoadTextures();
    });

    Log(Translate("Checking Command$"));
    const reader::CommandLineCheck check = reader::CheckCommandLine(commandLine);
    if (check.verdict == reader::CommandLineCheck::Verdict::Rejected) {
        Log(check.logLine);
        status("Invalid Filename...");
        rt::Interaction().MsgBox(check.message, rt::vbOKOnly, "");
        splash_.reset();
        return false;
    }
    if (check.verdict == reader::CommandLineCheck::Verdict::Accepted) Log(check.logLine);
    // A book whose name the code page cannot spell cannot be opened: it is
    // said, and the start goes on to the welcome page without the last book.
    const bool unusableBook =
        check.verdict == reader::CommandLineCheck::Verdict::Accepted && !reader::UnusableCommandLine().isEmpty();
    if (unusableBook) {
        step([&] {
            Log("Unusable filename supplied as parameter");
            rt::TellUnusableName(QString(reader::UnusableCommandLine()).remove(QLatin1Char('"')));
        });
    }

    step([&] { clsRecentFiles::Instance().LoadRecentFilelist(); });

    step([&] {
        Log("Scanning fonts");
        status(Translate("Scanning fonts..."));
        // Loading the font picker scans the installed fonts; it stays hidden until a font is chosen.
        fontSel_ = std::make_unique<frmFontSel>(store, this);
        rt::Pump().ProcessEvents();
    });
    step([&] {
        status(Translate("Setting up image containers..."));
        clsNewImages::Instance().ClearAll();
    });
    step([&] { SetCaption("Quirelle"); });

    step([&] {
        status(Translate("Reading settings"));
        Log("Reading settings");
        ReadSettings();
    });

    step([&] {
        const int texture = Options().TextureNum;
        if (texture >= 0 && texture <= 3) TileHiddenTexture();
        RetextureAllPages();
    });
    step([&] { SetNumberPages(0); });
    step([&] {
        Options().Reformat = rt::CBool(store.sGet("Reformat", rt::Variant(true)));
        mnuFormatting->setChecked(Options().Reformat);
    });

    step([&] {
        Log("Drawing blank book");
        DrawBook();
        SetPageBorders();
    });

    bool welcome = true;
    step([&] {
        if (unusableBook) CurrentFile().clear();
        welcome = (check.verdict == reader::CommandLineCheck::Verdict::NoBook || unusableBook) && CurrentFile().empty();
    });
    if (welcome) {
        step([&] { ShowWelcomePage(); });
        // The moment the start is over for the user: the welcome page on the screen.
        step([&] { view->Page(0).WhenShown([] { Log("Welcome page on screen"); }); });
        step([&] { ReadDefaultPath(); });
        SetStartupResizing(false);
    } else {
        step([&] {
            status(Translate("Loading book"));
            if (check.verdict == reader::CommandLineCheck::Verdict::Accepted) CurrentFile() = check.book;
            Log("Attempting to load " + CurrentFile());
            PrintOnFirstPage(CurrentFile());
            rt::Pump().ProcessEvents();
        });
        step([&] { ReadDefaultPath(); });
        SetStartupResizing(false);
        // The window is on the screen before the book loads, so the reading
        // page shows as soon as pagination reaches it.
        step([&] {
            show();
            rt::Pump().ProcessEvents();
            WaitUntilOnScreen(*this);
        });
        step([&] { LoadFile(CurrentFile()); });
    }

    step([&] {
        mnuExit->setText(QString::fromStdString("Exit Quirelle " + cSHAREDSubs::Instance().AppVersion()));
        rt::Pump().ProcessEvents();
    });

    Log("Startup complete");
    step([&] {
        if (splash_) splash_->hide();
        rt::Pump().ProcessEvents();
        splash_.reset();
    });
    step([&] { StartUpdateTimer(); });
    return true;
}
