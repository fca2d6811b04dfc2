// The stub reader's start-up and its answers where the reader chooses books.
// Start-up runs every step on its own: a failure is handled by its number
// and the next step runs. Only a missing text library and a bare stub end
// the program.
#include "stub/frmStubMain.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <memory>

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "engine/ReaderOptions.h"
#include "files/cSharedFileSubs.h"
#include "formats/EmbeddedBook.h"
#include "formats/clsNewImages.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "reader/frmDefaultPath.h"
#include "reader/frmSplash.h"
#include "stub/EmbeddedBookLoader.h"
#include "stub/modDummy.h"

namespace {

const char* const kMakerAddress = "https://quirelle.example.org";

void Log(const std::string& line) { cSharedLogging::Instance().LogEvent(line); }

std::string Translate(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

} // namespace

// Menu items and buttons of the reader that need other programs or files.
// Those the reader's window does not carry are skipped.
const char* const frmStubMain::kHiddenCommands[] = {
    "cmdLoad", "mnuLoad", "mnuFile", "mnuCopyPage", "mnuGutenberg", "mnuMyBooks",
    "mnubar1", "mnubar2", "mnuCheckUpdate", "mnuHelp", "mnubar3",
};

frmStubMain::frmStubMain() = default;

void frmStubMain::BuildDesignedLanguageItems()
{
    const char* const designed[] = {"English", "Espa\xF1ol"};
    for (QAction* a : mnuSetLang) delete a;
    mnuSetLang.clear();
    for (int i = 0; i < 2; ++i) {
        QAction* a = mnuLanguage->addAction(cp1252::ToQString(designed[i]));
        a->setObjectName(QString("mnuSetLang_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuSetLang_Click(i); });
        mnuSetLang.push_back(a);
    }
}

void frmStubMain::LoadFile(const std::string& Filename) { stub::LoadEmbeddedBook(*this, Filename, false); }

void frmStubMain::ChooseFile() { mnuLoad_Click(); }

void frmStubMain::mnuLoad_Click()
{
    try {
        modDummy::ShowLoadNotSupported();
    } catch (...) {
        rt::RecordFailure(rt::ToRtError(std::current_exception()), "sub mnuload_click", "frmMain");
    }
}

bool frmStubMain::Form_Load()
{
    std::string phase;
    // The start-up's failure handler: decides by the error number; the next step runs.
    auto step = [&](auto&& body) {
        try {
            body();
        } catch (...) {
            StartupFailure(phase, "sub form_load");
        }
    };
    std::unique_ptr<frmSplash> splash;
    auto status = [&](const std::string& text) {
        if (splash) splash->SetStatus(Translate(text));
    };
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    cSHAREDSettings& store = cSHAREDSettings::Instance();
    reader::ReaderState& state = State();
    const bool developer = cSHAREDSubs::Instance().InIDE();

    step([&] { cSharedLogging::Instance().LogEvent("Startup", true); });

    if (!TextLibraryPresent())
        return false;

    step([&] {
        for (const char* name : kHiddenCommands) {
            if (auto* item = findChild<QAction*>(name)) item->setVisible(false);
            else if (auto* menu = findChild<QMenu*>(name)) menu->menuAction()->setVisible(false);
            else if (auto* button = findChild<QPushButton*>(name)) button->hide();
        }
        if (auto* about = findChild<QAction*>("mnuAbout")) {
            about->setText("Compiled with Quirelle");
            about->setEnabled(false);
        }
    });

    step([&] { SetUpTempFolder(); });
    step([&] { state.SettingsFile = rt::DataFolder() + "/Quirelle.ini"; });
    step([&] { NoShape(); });

    // The page view made its eight page boxes, the four caches among them, with the window.
    phase = "Resetting cache";
    step([&] { ResetCache(); });

    phase = "Setting up";
    step([&] {
        if (auto* print = findChild<QAction*>("mnuPrint")) print->setEnabled(false);
    });
    step([&] { SetStartupResizing(true); });
    step([&] {
        state.DefaultPaperColour = SystemWindowColour();
        state.DefaultInkColour = SystemWindowTextColour();
    });
    step([&] { splash = std::make_unique<frmSplash>(); });

    step([&] {
        Log("Showing splash");
        status("Setting up");
        if (splash) splash->show();
        rt::Pump().ProcessEvents();
    });

    step([&] { store.LoadSettings(state.SettingsFile); });

    // No language files: the language list stays empty, and the submenu
    // keeps its two designed items.
    step([&] { BuildDesignedLanguageItems(); });

    step([&] {
        Log("Loading Textures");
        LoadTextures();
    });
    step([&] {
        if (!developer) mnuEbook->setVisible(false);
    });

    step([&] {
        Log("Scanning fonts");
        status("Scanning fonts...");
        rt::Pump().ProcessEvents();
        LoadFontPicker();
        rt::Pump().ProcessEvents();
    });
    step([&] {
        status("Setting up image containers...");
        rt::Pump().ProcessEvents();
        clsNewImages::Instance().ClearAll();
    });
    step([&] { SetCaption("Quirelle"); });

    step([&] {
        status("Reading settings");
        rt::Pump().ProcessEvents();
        Log("Reading settings");
        ReadSettings();
    });
    step([&] { RetextureAllPages(); });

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

    // A developer's run shows what the e-book builder wrote last.
    const std::string book = developer ? EmbeddedBook::NewBookFile() : stub::OwnProgramFile();
    step([&] {
        Log("Attempting to load " + files.FileOnly(book));
        status("Loading book");
        rt::Pump().ProcessEvents();
        ShowWelcomePage();
        modSubs::ReadDefaultPath(store, state.EbookPath);
    });
    SetStartupResizing(false);
    // The window is on the screen before the book loads, as in the reader:
    // the first show lays the empty book out for the size the window gets,
    // so that relayout comes before pagination and never clears its pages.
    step([&] {
        show();
        rt::Pump().ProcessEvents();
    });

    bool bareStub = false;
    step([&] { bareStub = stub::LoadEmbeddedBook(*this, book, true) == stub::LoadOutcome::BareStub; });
    if (bareStub) return false;

    step([&] {
        mnuExit->setText("Quit");
        rt::Pump().ProcessEvents();
    });
    Log("Startup complete");
    step([&] {
        if (splash) splash->hide();
        rt::Pump().ProcessEvents();
        splash.reset();
    });
    return true;
}
