// The stub reader's start-up steps and its answers where the reader chooses
// books. Start-up runs the reader's steps in the reader's order (frmMain's
// Form_Load); the steps here are those the stub does its own way. Only a
// missing text library and a bare stub end the program.
#include "stub/frmStubMain.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "engine/RaisedFlag.h"
#include "files/cSharedFileSubs.h"
#include "formats/EmbeddedBook.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "reader/frmDefaultPath.h"
#include "stub/EmbeddedBookLoader.h"
#include "stub/modDummy.h"

namespace {

void Log(const std::string& line) { cSharedLogging::Instance().LogEvent(line); }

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

void frmStubMain::LoadFile(const std::string& Filename)
{
    const RaisedFlag loading(State().Loading);
    stub::LoadEmbeddedBook(*this, Filename, false);
}

void frmStubMain::ChooseFile() { mnuLoad_Click(); }

// The embedded book is the one book shown without a current file.
int32_t frmStubMain::retrievebookmark(const std::string& file)
{
    return file.empty() ? embeddedPlace_ : frmMain::retrievebookmark(file);
}

void frmStubMain::storebookmark(const std::string& file, int32_t position)
{
    if (file.empty()) embeddedPlace_ = position;
    else frmMain::storebookmark(file, position);
}

void frmStubMain::mnuLoad_Click()
{
    try {
        modDummy::ShowLoadNotSupported();
    } catch (...) {
        rt::RecordFailure(rt::ToRtError(std::current_exception()), "sub mnuload_click", "frmMain");
    }
}

const char* frmStubMain::StartupProcedure() const { return "sub form_load"; }

// Every splash text is followed by a pump, so the splash repaints.
void frmStubMain::ShowStartupStatus(const std::string& text)
{
    frmMain::ShowStartupStatus(text);
    rt::Pump().ProcessEvents();
}

void frmStubMain::HideUnofferedCommands()
{
    StartupStep([&] {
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
}

// The stub neither saves nor moves books: nothing of theirs is left to clear.
void frmStubMain::RemoveStaleSaves() {}
void frmStubMain::RemoveStaleMoves() {}

// No language files: the language list stays empty, and the submenu keeps
// its two designed items.
void frmStubMain::SetUpLanguages()
{
    StartupStep([&] { BuildDesignedLanguageItems(); });
}

// No catalogue, no file types of its own, no command line, no recent list.
void frmStubMain::MakeCatalogueBrowser() {}
void frmStubMain::RegisterFileTypes() {}
bool frmStubMain::ReadCommandLine() { return true; }
void frmStubMain::LoadRecentFiles() {}

bool frmStubMain::OpenStartBook()
{
    // The stub's start-up always takes one code path: the welcome page, then
    // its own book.
    StartEntryPointChosen();
    // A developer's run shows what the e-book builder wrote last.
    const std::string book =
        cSHAREDSubs::Instance().InIDE() ? EmbeddedBook::NewBookFile() : stub::OwnProgramFile();
    StartupStep([&] {
        Log("Attempting to load " + cSharedFileSubs::Instance().FileOnly(book));
        ShowStartupStatus("Loading book");
        ShowWelcomePage();
        modSubs::ReadDefaultPath(cSHAREDSettings::Instance(), State().EbookPath);
    });
    SetStartupResizing(false);
    // The window is on the screen before the book loads, as in the reader:
    // the first show lays the empty book out for the size the window gets,
    // so that relayout comes before pagination and never clears its pages.
    StartupStep([&] {
        show();
        rt::Pump().ProcessEvents();
    });
    bool bareStub = false;
    StartupStep([&] {
        const RaisedFlag loading(State().Loading);
        bareStub = stub::LoadEmbeddedBook(*this, book, true) == stub::LoadOutcome::BareStub;
    });
    return !bareStub;
}

std::string frmStubMain::ExitCaption() { return "Quit"; }

// No timer of the stub runs: it has no update check.
void frmStubMain::StartTimers() {}
