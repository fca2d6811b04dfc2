// The reader window's commands: the bookmark menu, the reloading options,
// the control bar toggle, the language choice and the welcome page.
#include <QAction>
#include <QLabel>
#include <QListWidget>

#include <ctime>

#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "view/frmEbook.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Surface.h"
#include "reader/BookLoader.h"
#include "reader/KeptReadingPage.h"
#include "reader/ReaderSettings.h"
#include "reader/Twips.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"

using reader::Px;
using reader::Twips;

namespace {

const char* const kMakerLine = "Orrindale Software";
const char* const kMakerAddress = "https://quirelle.example.org";

} // namespace

void frmMain::LoadFile(const std::string& Filename) { reader::LoadFile(state_, *this, Filename); }

void frmMain::ReadSettings() { reader::ReadSettings(state_, *this, cSHAREDSettings::Instance()); }

void frmMain::StoreSettings() { reader::StoreSettings(state_, *this, cSHAREDSettings::Instance()); }

// ---- bookmarks ----

void frmMain::mnuSetBookmark_Click()
{
    if (CurrentFile().empty()) return;
    rt::Guard("mnuSetBookmark_Click", "frmMain",
              [&] { mSharedBookmarks::storebookmark(CurrentFile(), CurrentPageStart()); });
}

void frmMain::mnuGetBookmark_Click()
{
    const int32_t position = openBook.LastBookmark();
    // The jump shows pages laid out for the boxes as they are: a relayout
    // still to come runs first, and the bookmark it puts at the passage
    // shown gives way to the one jumped to.
    if (RunPendingRelayout()) storebookmark(CurrentFile(), position);
    openBook.cReindex_PassedPage(position);
    GreenShape();
}

void frmMain::mnuEraseBookmarks_Click()
{
    rt::Guard("mnuEraseBookmarks_Click", "frmMain", [&] {
        const std::string question =
            cSharedLang::Instance().GetTranslation("This will erase bookmarks for all files. Are you sure?");
        if (rt::Interaction().MsgBox(question, rt::vbYesNo, "") != rt::vbYes) return;
        mSharedBookmarks::eraseallbookmarks();
        reader::ForgetReadingPages();
    });
}

// The choice flips and its item shows it; the exit stores it.
void frmMain::mnuAutoLoadMostRecent_Click()
{
    state_.AutoLoadMostRecent = !state_.AutoLoadMostRecent;
    mnuAutoLoadMostRecent->setChecked(state_.AutoLoadMostRecent);
}

// ---- the e-book builder ----

// The builder takes the open book's file and text; its window lives for one showing.
void frmMain::mnuEbook_Click()
{
    rt::Guard("mnuEbook_Click", "frmMain", [&] {
        frmEbook builder(this);
        builder.QuirelleLoadedFile = CurrentFile();
        builder.QuirelleLoadedContent = BookText();
        rt::Interaction().ShowModal(builder);
    });
}

// ---- the options that reload the book ----

// The book is converted again under the changed option; it opens again at
// the place reached, which a quit would store.
void frmMain::ReloadAfterOption(const char* procedure)
{
    if (CurrentFile().empty()) return;
    rt::Guard(procedure, "frmMain", [&] { openBook.StorePlaceReached(); });
    rt::Guard(procedure, "frmMain", [&] { LoadFile(CurrentFile()); });
}

// Each option flips, reloads the open book, then its tick shows the option.
void frmMain::mnuFormatting_Click()
{
    const char* procedure = "mnuFormatting_Click";
    rt::Guard(procedure, "frmMain", [&] { Options().Reformat = !Options().Reformat; });
    ReloadAfterOption(procedure);
    rt::Guard(procedure, "frmMain", [&] { mnuFormatting->setChecked(Options().Reformat); });
    rt::Guard(procedure, "frmMain",
              [&] { cSHAREDSettings::Instance().sSet("Reformat", rt::Variant(Options().Reformat)); });
}

void frmMain::mnuUnderscores_Click()
{
    const char* procedure = "mnuUnderscores_Click";
    rt::Guard(procedure, "frmMain", [&] { Options().UnderScores = !Options().UnderScores; });
    ReloadAfterOption(procedure);
    rt::Guard(procedure, "frmMain", [&] { mnuUnderscores->setChecked(Options().UnderScores); });
}

void frmMain::mnuSmartQuotes_Click()
{
    const char* procedure = "mnuSmartQuotes_Click";
    rt::Guard(procedure, "frmMain", [&] { Options().SmartQuotes = !Options().SmartQuotes; });
    ReloadAfterOption(procedure);
    rt::Guard(procedure, "frmMain", [&] { mnuSmartQuotes->setChecked(Options().SmartQuotes); });
}

void frmMain::mnuExtraLine_Click()
{
    const char* procedure = "mnuExtraLine_Click";
    rt::Guard(procedure, "frmMain", [&] { Options().ExtraParagraphLine = !Options().ExtraParagraphLine; });
    ReloadAfterOption(procedure);
    rt::Guard(procedure, "frmMain", [&] { mnuExtraLine->setChecked(Options().ExtraParagraphLine); });
}

// ---- language ----

void frmMain::lstLanguages_Click()
{
    const int row = lstLanguages->currentRow();
    if (row < 0) return;
    cSharedLang& lang = cSharedLang::Instance();
    rt::Guard("lstLanguages_Click", "frmMain", [&] { lang.LangID = cp1252::FromQString(lstLanguages->item(row)->text()); });
    rt::Guard("lstLanguages_Click", "frmMain",
              [&] { lang::Localise(lang, this, static_cast<int16_t>(row)); });
    // The start-up shows the welcome page itself once it knows there is no book.
    rt::Guard("lstLanguages_Click", "frmMain", [&] {
        if (!BookLoaded() && !StartupResizing()) ShowWelcomePage();
    });
}

void frmMain::mnuSetLang_Click(int Index)
{
    rt::Guard("mnuSetLang_Click", "frmMain", [&] {
        if (Index >= 0 && Index < lstLanguages->count()) lstLanguages->setCurrentRow(Index);
    });
}

// ---- the welcome page ----

void frmMain::ShowWelcomePage()
{
    // Drawn before start-up has chosen its code path, it would never be seen.
    if (startEntryPointPending_)
        return;
    cSharedLang& lang = cSharedLang::Instance();
    const bool single = openBook.SinglePage();
    PageBox& titleBox = view->Page(single ? 0 : 1);
    PageBox& hintBox = view->Page(0);
    Surface& t = titleBox.surface();
    auto step = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    auto centred = [](Surface& s, const std::string& text) {
        s.SetCurrentX((s.ScaleWidth() - s.TextWidth(text)) / 2);
        s.Print(text, true);
    };
    const std::string title = "Quirelle - a reader that turns pages";

    step([&] { view->ClearPage(single ? 0 : 1); });
    step([&] { t.SetCurrentY(550); });
    step([&] { t.SetFontSize(10); });
    step([&] { t.SetFontBold(true); });
    step([&] { centred(t, title); });
    step([&] { t.SetFontBold(false); });
    step([&] { t.SetFontSize(9); });
    step([&] {
        if (lang.LangID != "English") centred(t, lang.GetTranslation(title));
    });
    step([&] { t.Print("", true); });
    step([&] {
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        centred(t, std::string("(c) ") + std::to_string(1900 + local->tm_year) + " " + kMakerLine);
    });
    step([&] { t.SetForeColor(0xFF0000); });
    step([&] { centred(t, kMakerAddress); });
    step([&] { t.SetForeColor(openBook.InkColour()); });
    for (int i = 0; i < 3; ++i) step([&] { t.Print("", true); });
    step([&] { t.SetFontBold(true); });
    step([&] { centred(t, "This is version " + cSHAREDSubs::Instance().AppVersion()); });
    step([&] { t.SetFontBold(false); });
    step([&] { t.Print("", true); });
    for (const char* line : {"To check for a new version", "right-click this page and", "select 'Check for Update'",
                             "from the menu"})
        step([&] { centred(t, line); });
    step([&] { t.SetFontSize(openBook.FontSize()); });

    Surface& h = hintBox.surface();
    step([&] {
        if (!single) view->ClearPage(0);
    });
    step([&] { h.SetCurrentY(0.35 * h.ScaleHeight()); });
    step([&] { h.SetFontBold(false); });
    step([&] { h.SetFontItalic(false); });
    step([&] { h.SetFontSize(8); });
    // Print column 3: two average character widths in from the left.
    const double column = 2 * h.TextWidth("x");
    auto hint = [&](const std::string& text) {
        h.SetCurrentX(column);
        h.Print(text, true);
    };
    step([&] { hint(lang.GetTranslation("Hints") + ":"); });
    step([&] { h.SetFontBold(true); });
    step([&] { hint(lang.GetTranslation("Right-click a page for the menu")); });
    step([&] { h.SetFontBold(false); });
    for (const char* line : {"Click LOAD to load a file", "Left-click a page to turn it", "Ctrl+L to reload the current file",
                             "Press B to toggle the control bar", "Press H to toggle desktop hiding",
                             "Press 1 and 2 for single/double page mode", "Use Unicode fonts for extended languages",
                             "Press F1 for the Quirelle manual"})
        step([&] { hint(lang.GetTranslation(line)); });
    step([&] { h.Print("", true); });
    step([&] { h.Print("", true); });
    step([&] {
        const double left = (hintBox.Width() - Twips(lstLanguages->width())) / 1.5;
        const double top = hintBox.Height() - (Twips(lstLanguages->height()) + 300);
        lstLanguages->move(Px(left), Px(top));
        lblLanguages->move(Px(left - (Twips(lblLanguages->width()) + 100)), Px(top));
        // The caption goes with the list: once a book has hidden it, the
        // language is chosen from the menu and the caption would point at nothing.
        if (lstLanguages->isHidden())
            return;
        h.SetCurrentY(top + Twips(lstLanguages->height()) + 50);
        centred(h, lang.GetTranslation("See the Languages folder for translation files"));
    });
    step([&] { titleBox.update(); });
    step([&] { hintBox.update(); });
}
