#include "reader/ReaderSettings.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "engine/OpenBook.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Cp1252.h"
#include "platform/FolderLock.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/LibraryForm.h"
#include "platform/Variant.h"
#include "reader/ReaderWindow.h"
#include "reader/clsRecentFiles.h"
#include "reader/mSharedBookmarks.h"

namespace reader {

namespace {

const char* const kModule = "frmMain";

// A step of ReadSettings or StoreSettings: its failure is recorded, the next step runs.
template <class F>
void Step(const char* procedure, F&& body)
{
    rt::Guard(procedure, kModule, std::forward<F>(body));
}

// A Boolean key; a value that is no truth value and no number counts as True.
bool ReadFlag(cSHAREDSettings& store, const char* key, bool defaultValue)
{
    bool value = true;
    Step("ReadSettings", [&] { value = rt::CBool(store.sGet(key, rt::Variant(defaultValue))); });
    return value;
}

// A stored Boolean that counts only when set: -1 (or any other non-zero
// number) or "True"; absent, empty or anything else is False.
bool ReadSetFlag(cSHAREDSettings& store, const char* key)
{
    bool value = false;
    Step("ReadSettings", [&] {
        const std::string text = rt::CStr(store.sGet(key, rt::Variant("")));
        value = cp1252::ToUpper(text) == "TRUE" || modSubs::LeadingNumber(text) != 0;
    });
    return value;
}

// The stub reader keeps the older form of these keys: no language, no
// sentence spacing, no recent book to reopen.
bool OlderForm() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

// A window size; an unreadable value counts as 0.
double ReadSize(cSHAREDSettings& store, const char* key, double defaultValue)
{
    double value = 0;
    Step("ReadSettings", [&] { value = rt::CDbl(store.sGet(key, rt::Variant(defaultValue))); });
    return value;
}

// The quit's saves as one step: Quirelle.ini, BookMarks.ini and the History
// entries that could not be written when their books were opened. They wait
// for another program's lock once together, and what stops several of them
// is told once: a full disk by one Retry/Cancel question naming every file it
// stopped (Retry saves those again); a read-only file, a folder that is not
// there and another program's save by one message naming what could not be
// saved and why, gathered by reason (cSHAREDSettings::ShowRefusals), less
// History kept out by another program when its own message has just said so
// (historyTold).
void SaveQuitFiles(cSHAREDSettings& store, const std::string& settingsFile, bool historyTold)
{
    using Outcome = cSHAREDSettings::SaveOutcome;
    const rt::OneLockWait oneWait;
    struct FileSave {
        const char* what; // as the messages name it
        std::string file;
        std::function<Outcome()> save;
        Outcome outcome = Outcome::Failed;
        // Another program's save keeping it out was told already.
        bool busyTold = false;
    };
    std::vector<FileSave> saves;
    saves.push_back({"settings", settingsFile, [&] { return store.SaveSettingsTellingCaller(settingsFile); }});
    saves.push_back({"bookmarks", mSharedBookmarks::BookmarksFile(),
                     [] { return mSharedBookmarks::savebookmarkstellingcaller(); }});
    clsRecentFiles& recent = clsRecentFiles::Instance();
    if (recent.KeepsBooksBack())
        saves.push_back({"History", recent.RecentListFile(), [&] { return recent.SaveKept(); }, Outcome::Failed,
                         historyTold});

    for (FileSave& save : saves) Step("StoreSettings", [&] { save.outcome = save.save(); });
    for (;;) {
        std::vector<std::string> full;
        for (const FileSave& save : saves)
            if (save.outcome == Outcome::DiskFull) full.push_back(save.file);
        if (full.empty()) break;
        int answer = rt::vbCancel;
        Step("StoreSettings", [&] { answer = cSHAREDSettings::AskDiskFull(full); });
        for (FileSave& save : saves) {
            if (save.outcome != Outcome::DiskFull) continue;
            if (answer != rt::vbRetry) save.outcome = Outcome::Failed;
            else Step("StoreSettings", [&] { save.outcome = save.save(); });
        }
    }

    std::vector<cSHAREDSettings::Refusal> refused;
    for (const FileSave& save : saves) {
        const bool told = save.outcome == Outcome::Busy && save.busyTold;
        if (!told) refused.push_back({save.what, save.outcome, save.file});
    }
    Step("StoreSettings", [&] { cSHAREDSettings::ShowRefusals(refused); });
}

} // namespace

void ReadSettings(ReaderState& state, IReaderWindow& window, cSHAREDSettings& store)
{
    ReaderOptions& options = Options();

    Step("ReadSettings",
         [&] { window.Book().SetSinglePage(rt::CBool(store.sGet("SinglePageMode", rt::Variant(false)))); });

    Step("ReadSettings", [&] {
        const std::string name = rt::CStr(store.sGet("FontName", rt::Variant("Times New Roman")));
        const int16_t size = rt::CInt(store.sGet("FontSize", rt::Variant("10")));
        window.SetFont(name, size);
    });

    const bool justify = ReadFlag(store, "Justify", true);
    Step("ReadSettings", [&] { window.SetJustify(justify); });
    const bool indented = ReadFlag(store, "Indented", true);
    Step("ReadSettings", [&] { window.SetIndent(indented); });
    window.SetBarHidden(ReadFlag(store, "BarHidden", false));

    options.UnderScores = ReadFlag(store, "UnderScores", false);
    window.SetChecked(MenuCheck::UnderScores, options.UnderScores);
    options.SmartQuotes = ReadFlag(store, "SmartQuotes", false);
    window.SetChecked(MenuCheck::SmartQuotes, options.SmartQuotes);

    if (!OlderForm()) {
        state.AutoLoadMostRecent = ReadFlag(store, "AutoLoadMostRecent", true);
        window.SetChecked(MenuCheck::AutoLoadMostRecent, state.AutoLoadMostRecent);
        if (state.AutoLoadMostRecent)
            Step("ReadSettings", [&] { window.SetCurrentFile(rt::CStr(store.sGet("LastUsedFile", rt::Variant("")))); });
    }

    options.ExtraParagraphLine = ReadFlag(store, "ExtraParagraphLine", false);
    window.SetChecked(MenuCheck::ExtraLine, options.ExtraParagraphLine);

    auto colour = [&](const char* key, uint32_t defaultValue, uint32_t& target) {
        Step("ReadSettings", [&] {
            target = static_cast<uint32_t>(rt::CLng(store.sGet(key, rt::Variant(static_cast<long>(defaultValue)))));
        });
    };
    PagePaper paper = window.Book().Paper();
    colour("PaperColour", state.DefaultPaperColour, paper.PaperColour);
    colour("InkColour", state.DefaultInkColour, paper.InkColour);
    colour("HLColour", 0x00B000, paper.HighlightColour);
    colour("PNColour", 0x808080, paper.PageNumberColour);
    Step("ReadSettings", [&] { window.Book().SetPaper(paper); });

    // The chosen borders and spacing, which the book makes its page geometry from.
    auto number = [&](const char* key, const char* fallback) {
        double value = 0;
        Step("ReadSettings", [&] { value = modSubs::LeadingNumber(rt::CStr(store.sGet(key, rt::Variant(fallback)))); });
        return value;
    };
    const double left = number("LeftBorder", "400");
    const double right = number("RightBorder", "400");
    const double top = number("TopBorder", "300");
    const double bottom = number("BottomBorder", "550");
    Step("ReadSettings", [&] { window.Book().SetBorders(left, right, top, bottom); });
    if (!OlderForm())
        Step("ReadSettings", [&] { window.Book().SetSentenceSpacingPercent(number("SentenceSpacingPercent", "10")); });

    Step("ReadSettings", [&] { options.PageSweepWidth = rt::CLng(store.sGet("PageSweepWidth", rt::Variant(2100))); });

    const bool single = window.Book().SinglePage();
    const double width = ReadSize(store, single ? "SingleWinWidth" : "WinWidth", window.BarHidden() ? 3500 : 9500);
    const double height = ReadSize(store, single ? "SingleWinHeight" : "WinHeight", 6570);
    Step("ReadSettings", [&] {
        if (height > 0.91 * window.ScreenHeight() && width > 0.91 * window.ScreenWidth()) {
            window.Maximise();
            return;
        }
        // The width alone causes no relayout; the height causes at most one.
        window.SetStartupResizing(true);
        window.SetWindowWidth(width);
        window.SetStartupResizing(false);
        window.SetWindowHeight(height);
    });

    window.Book().SetSinglePageHintGiven(ReadSetFlag(store, "WarnedSinglePage"));
    if (!OlderForm()) {
        bool blank = false;
        Step("ReadSettings", [&] { blank = rt::CBool(store.sGet("BlankDesktop", rt::Variant(false))); });
        Step("ReadSettings", [&] { window.Book().ChooseBlankDesktop(blank); });
    }

    options.InstantPageTurn = ReadFlag(store, "InstantPageTurn", false);
    // The e-book program's pages start on the first sheet, the reader's on the second.
    Step("ReadSettings", [&] {
        PagePaper textured = window.Book().Paper();
        textured.TextureNum = rt::CLng(store.sGet("TextureNum", rt::Variant(OlderForm() ? 0 : 1)));
        window.Book().SetPaper(textured);
    });
}

void StoreSettings(ReaderState& state, IReaderWindow& window, cSHAREDSettings& store)
{
    const ReaderOptions& options = Options();
    auto set = [&](const char* key, auto value) {
        Step("StoreSettings", [&] { store.sSet(key, rt::Variant(value)); });
    };

    // A book whose load has not reached its reading pages (a quit while its
    // archive is read or unpacked, or before its pagination has laid out the
    // pages at its bookmark) has no page to keep yet; the book before it kept
    // its own when the load began. A turn under way keeps the page it leaves.
    if (!window.CurrentFile().empty() && !(state.Loading && window.Busy())) {
        Step("StoreSettings", [&] { mSharedBookmarks::storebookmark(window.CurrentFile(), window.PlaceReached()); });
        window.KeepShownPage();
    }

    const bool older = OlderForm();
    if (state.LookChosen) {
        const OpenBook& book = window.Book();
        set("LeftBorder", static_cast<float>(book.LeftBorder()));
        set("RightBorder", static_cast<float>(book.RightBorder()));
        set("TopBorder", static_cast<float>(book.TopBorder()));
        set("BottomBorder", static_cast<float>(book.BottomBorder()));
        set("PageSweepWidth", options.PageSweepWidth);
        set("InstantPageTurn", options.InstantPageTurn);
        set("TextureNum", book.TextureNum());
    }
    if (!older)
        Step("StoreSettings", [&] { store.sSet("SentenceSpacingPercent", rt::Variant(window.SentenceSpacingPercent())); });
    if (!older && state.LookChosen) set("BlankDesktop", window.Book().BlankDesktopChosen());
    set("SinglePageMode", window.Book().SinglePage());
    if (!older) set("langID", cSharedLang::Instance().LangID);
    Step("StoreSettings", [&] { store.sSet("FontSize", rt::Variant(window.FontSize())); });
    set("BarHidden", window.BarHidden());
    Step("StoreSettings", [&] { store.sSet("FontName", rt::Variant(window.FontName())); });
    Step("StoreSettings", [&] { store.sSet("Justify", rt::Variant(window.Justify())); });
    Step("StoreSettings", [&] { store.sSet("Indented", rt::Variant(window.Indented())); });
    set("Path", state.EbookPath);
    set("PaperColour", static_cast<long>(window.Book().PaperColour()));
    set("InkColour", static_cast<long>(window.Book().InkColour()));
    set("HLColour", static_cast<long>(window.Book().Paper().HighlightColour));
    set("PNColour", static_cast<long>(window.Book().Paper().PageNumberColour));

    const bool single = window.Book().SinglePage();
    Step("StoreSettings", [&] { store.sSet(single ? "SingleWinWidth" : "WinWidth", rt::Variant(window.WindowWidth())); });
    Step("StoreSettings", [&] { store.sSet(single ? "SingleWinHeight" : "WinHeight", rt::Variant(window.WindowHeight())); });

    set("UnderScores", options.UnderScores);
    set("SmartQuotes", options.SmartQuotes);
    if (!older) {
        set("AutoLoadMostRecent", state.AutoLoadMostRecent);
        set("LastUsedFile", window.CurrentFile().empty() ? state.StartLastUsed : window.CurrentFile());
    }
    set("ExtraParagraphLine", options.ExtraParagraphLine);
    if (window.Book().SinglePageHintGiven()) set("WarnedSinglePage", std::string("-1"));

    SaveQuitFiles(store, state.SettingsFile, state.HistoryJustTold);
}

} // namespace reader
