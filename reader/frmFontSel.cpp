/*
 * Runs the font picker dialog, which offers either recommended fonts or every installed family.
 * RecommendedAmong finds the recommended fonts among the installed families, or among a source set
 * for tests, and ScanRecommendedFonts stores them in the settings as Fonts and Font1..FontN.
 * FillFontList fills the list from those entries, or from every family in show-all mode, then
 * sorts it. PickFont reloads the dialog if a title-bar close unloaded it, preselects the default
 * face, draws the preview and shows the dialog modally, then returns what cmdOK_Click left in
 * chosenFont_. showAllMode_ follows the radio buttons and is written back as ShowAllFonts only on
 * OK.
 */
#include "reader/frmFontSel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>

#include "core/PictureBox.h"
#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "core/mSHAREDFillFonts.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "platform/Surface.h"

namespace {

// The module name passed to each rt::Guard call in this file.
const char* const kModule = "frmFontSel";

// Same fixed 15-twips-per-pixel conversion, so the window's 5400 by 5700 twips becomes 360 by 380
// pixels.
int Px(int twips) { return twips / 15; }

// Faces recommended by their exact name, letter case included.
constexpr std::array<const char*, 5> kExactNames = {"Times New Roman", "Arial", "Tahoma", "Verdana",
                                                    "Garamond"};
// Faces recommended when the name holds one of these, letter case aside.
constexpr std::array<const char*, 7> kNameParts = {"Palatino", "Bookman Old", "Georgia", "Goudy Sans",
                                                   "Trebuch", "Atlantea", "Comic Sans"};

// A well-known face and the installed faces drawn to its metrics, best first.
struct StandIn {
    // The preferred face; its alternatives are looked at only when this face is not installed.
    const char* face;
    // Checked in order: the first installed alternative is taken and the other is ignored.
    std::array<const char*, 2> alternatives;
};
constexpr std::array<StandIn, 3> kStandIns = {{
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
    {"Arial", {"Liberation Sans", "DejaVu Sans"}},
    {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
}};

// An exact name must match byte for byte, while a name part may appear anywhere in the family name
// in any letter case; a nonzero FindNoCase result counts as found.
bool IsRecommendedName(const std::string& name)
{
    for (const char* exact : kExactNames)
        if (name == exact)
            return true;
    for (const char* part : kNameParts)
        if (cp1252::FindNoCase(name, part) != 0)
            return true;
    return false;
}

// Asks Qt's font database for every family and converts each name into the cp1252 strings that the
// list and the settings hold.
std::vector<std::string> InstalledFamilies()
{
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(cp1252::FromQString(family));
    return names;
}

// A function-local static holds the source, so one replacement applies to every picker until it is
// replaced again.
frmFontSel::FontSource& FontSourceSlot()
{
    static frmFontSel::FontSource source;
    return source;
}

std::vector<std::string> ScreenFonts()
{
    const frmFontSel::FontSource& source = FontSourceSlot();
    // An empty source function means the real installed families are read.
    return source ? source() : InstalledFamilies();
}

// Runs body and swallows any failure: the steps that fail silently.
template <class F>
void Quietly(F&& body)
{
    try {
        body();
    } catch (...) {
    }
}

// The busy pointer for the whole program while it lives.
class BusyPointer {
public:
    // Qt stacks override cursors, so nested BusyPointers each push and pop one, and the normal
    // pointer comes back only when the outermost one is destroyed.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted so each set cursor is restored exactly once.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

// For example, when a face in kStandIns is missing and both of its alternatives are installed,
// only the first alternative is added; when the face itself is installed, neither alternative is
// added. The result keeps the order of installed.
std::vector<std::string> frmFontSel::RecommendedAmong(const std::vector<std::string>& installed)
{
    auto present = [&](const std::string& name) {
        return std::find(installed.begin(), installed.end(), name) != installed.end();
    };
    std::vector<std::string> standIns;
    for (const StandIn& s : kStandIns) {
        if (present(s.face))
            continue;
        for (const char* alternative : s.alternatives)
            if (present(alternative)) {
                standIns.emplace_back(alternative);
                break;
            }
    }
    std::vector<std::string> found;
    for (const std::string& name : installed) {
        const bool wanted = IsRecommendedName(name) ||
                            std::find(standIns.begin(), standIns.end(), name) != standIns.end();
        // A name listed twice in installed appears once, at its first position.
        if (wanted && std::find(found.begin(), found.end(), name) == found.end())
            found.push_back(name);
    }
    return found;
}

// Moves the source into the shared slot; passing an empty function goes back to the real font
// database.
void frmFontSel::SetFontSourceForTests(FontSource source) { FontSourceSlot() = std::move(source); }

frmFontSel::frmFontSel(cSHAREDSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setObjectName("frmFontSel");
    setWindowTitle("Select your font and click OK");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Px(5400), Px(5700));

    lstFonts = new QListWidget(this);
    lstFonts->setObjectName("lstFonts");
    lstFonts->setGeometry(Px(120), Px(120), Px(5160), Px(2880));

    PicPreview = new PictureBox(this);
    PicPreview->setObjectName("PicPreview");
    PicPreview->setGeometry(Px(120), Px(3120), Px(5160), Px(1260));

    optShowAll = new QRadioButton("Show All", this);
    optShowAll->setObjectName("optShowAll");
    optShowAll->setGeometry(Px(240), Px(4500), Px(2200), Px(300));
    optShowRecommended = new QRadioButton("Show Recommended", this);
    optShowRecommended->setObjectName("optShowRecommended");
    optShowRecommended->setGeometry(Px(2760), Px(4500), Px(2400), Px(300));

    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(Px(120), Px(5040), Px(1200), Px(420));
    cmdRescan = new QPushButton("Rescan", this);
    cmdRescan->setObjectName("cmdRescan");
    cmdRescan->setGeometry(Px(2100), Px(5040), Px(1200), Px(420));
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(Px(4080), Px(5040), Px(1200), Px(420));
    // Turning auto-default off keeps Enter from pressing whichever button last had focus.
    for (QPushButton* b : {cmdCancel, cmdRescan, cmdOK})
        b->setAutoDefault(false);

    // Marking an option from code runs its click action as a click by the user does.
    connect(optShowAll, &QRadioButton::toggled, this, [this](bool on) {
        // toggled fires both for the option being marked and for the one being unmarked; only the
        // marked side runs, so one switch fills the list once rather than twice.
        if (on)
            optShowAll_Click();
    });
    connect(optShowRecommended, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optShowRecommended_Click();
    });
    // Any change of selection, from the mouse, the keyboard or setCurrentRow, redraws the preview.
    connect(lstFonts, &QListWidget::itemSelectionChanged, this, &frmFontSel::lstFonts_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmFontSel::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFontSel::cmdCancel_Click);
    connect(cmdRescan, &QPushButton::clicked, this, &frmFontSel::cmdRescan_Click);

    // The load made with the window runs while it is hidden (at start-up,
    // before the reader's window shows): it does not pause after filling the
    // list, as a later load of a closed window does.
    hiddenLoad_ = true;
    Form_Load();
    hiddenLoad_ = false;
}

frmFontSel::~frmFontSel() = default;

void frmFontSel::Form_Load()
{
    // Resets the state for each pick: no chosen font and a preview size of zero until PickFont
    // sets them.
    loaded_ = true;
    chosenFont_.clear();
    previewSize_ = 0;
    showAllMode_ = false;
    {
        // Signals are blocked so this reset marks the option without filling the list; the fill
        // happens below, once the stored setting is known.
        const QSignalBlocker quiet(optShowRecommended);
        optShowRecommended->setChecked(true);
    }
    lstFonts->clear();

    Quietly([&] { setWindowIcon(parentWidget() ? parentWidget()->windowIcon() : QApplication::windowIcon()); });
    bool showAll = false;
    Quietly([&] { showAll = rt::CBool(settings_.sGet("ShowAllFonts", false)); });
    if (showAll) {
        showAllMode_ = true;
        // Marking Show All emits toggled, whose handler sets show-all mode and fills the list with
        // every family.
        Quietly([&] { optShowAll->setChecked(true); });
    } else {
        showAllMode_ = false;
        // This option is already marked from the reset above, so no toggle happens and the list is
        // filled explicitly next.
        Quietly([&] { optShowRecommended->setChecked(true); });
        Quietly([&] {
            // A stored scan fills the recommended list; with none stored, every family is listed,
            // though the option still reads Show Recommended.
            if (StoredFontCount() > 0) {
                FillFontList();
            } else {
                // Nothing scanned yet: every family, while "Show Recommended" stays marked.
                showAllMode_ = true;
                FillFontList();
            }
            if (!hiddenLoad_)
                cSHAREDDelay::Instance().Delay(0.2f);
        });
    }
    // Translation runs last, after every control holds its final text, and any failure in it is
    // ignored.
    Quietly([&] { lang::TranslateForm(cSharedLang::Instance(), this); });
}

// The stored Fonts count, or zero when it was never written.
std::int32_t frmFontSel::StoredFontCount() { return rt::CLng(settings_.sGet("Fonts", 0)); }

std::string frmFontSel::PickFont(const std::string& DefaultFont, const rt::Variant& vCurrentSize)
{
    // A title-bar close clears loaded_, so the next pick rebuilds all the state from the settings.
    if (!loaded_)
        Form_Load();
    // chosenFont_ starts as the default, so Cancel or a title-bar close returns DefaultFont
    // unchanged; only OK overwrites it.
    chosenFont_ = DefaultFont;
    // If the size cannot be converted, previewSize_ keeps its earlier value, which is zero after a
    // fresh load.
    rt::Guard("PickFont", kModule, [&] { previewSize_ = rt::CLng(vCurrentSize); });
    rt::Guard("PickFont", kModule, [&] {
        // An empty show-all list is filled here; a recommended list stays as the load filled it.
        if (lstFonts->count() == 0 && showAllMode_)
            FillFontList();
    });
    rt::Guard("PickFont", kModule, [&] {
        const QString wanted = cp1252::ToQString(DefaultFont);
        // The match is exact, letter case included; when nothing matches, the selection stays as
        // the fill left it.
        for (int i = 0; i < lstFonts->count(); ++i)
            if (lstFonts->item(i)->text() == wanted) {
                lstFonts->setCurrentRow(i);
                break;
            }
    });
    rt::Guard("PickFont", kModule, [&] { ShowFontPreview(); });
    // chosenFont_ is read once ShowModal returns, after OK or Cancel has hidden the window.
    rt::Guard("PickFont", kModule, [&] { rt::Interaction().ShowModal(*this); });
    return chosenFont_;
}

void frmFontSel::cmdOK_Click()
{
    rt::Guard("cmdOk_Click", kModule, [&] {
        QListWidgetItem* selected = lstFonts->currentItem();
        // currentItem can stay set while deselected, so isSelected is checked as well; with
        // nothing selected the result is empty, and frmMain then keeps its default font.
        chosenFont_ = selected && selected->isSelected() ? cp1252::FromQString(selected->text()) : std::string();
    });
    // The mode is stored only on OK, so Cancel leaves ShowAllFonts as it was even after the user
    // switched options.
    rt::Guard("cmdOk_Click", kModule, [&] { settings_.sSet("ShowAllFonts", showAllMode_); });
    rt::Guard("cmdOk_Click", kModule, [&] { HideAndPump(); });
}

void frmFontSel::cmdCancel_Click()
{
    rt::Guard("cmdCancel_Click", kModule, [&] { HideAndPump(); });
}

void frmFontSel::closeEvent(QCloseEvent* event)
{
    // A close from the title bar unloads the window; the next pick loads it afresh.
    loaded_ = false;
    QDialog::closeEvent(event);
}

void frmFontSel::HideAndPump()
{
    hide();
    // Pending events run right after hiding, so the window is gone from the screen before the
    // caller continues.
    rt::Pump().ProcessEvents();
}

void frmFontSel::optShowAll_Click()
{
    rt::Guard("optShowAll_Click", kModule, [&] {
        showAllMode_ = true;
        FillFontList();
    });
}

void frmFontSel::optShowRecommended_Click()
{
    rt::Guard("optShowRecommended_Click", kModule, [&] {
        showAllMode_ = false;
        FillFontList();
    });
}

void frmFontSel::cmdRescan_Click()
{
    rt::Guard("cmdRescan_Click", kModule, [&] {
        // Show-all mode does not rescan, since its list does not come from the stored scan.
        if (showAllMode_)
            return;
        // The scan writes fresh settings first, and the fill then reads them back.
        ScanRecommendedFonts();
        FillFontList();
    });
}

void frmFontSel::lstFonts_Click() { ShowFontPreview(); }

void frmFontSel::FillFontList()
{
    const BusyPointer busy;
    Quietly([&] {
        // Signals are blocked while the list is rebuilt, so the preview is not redrawn for every
        // cleared or added item.
        const QSignalBlocker quiet(lstFonts);
        lstFonts->clear();
        if (showAllMode_) {
            ListFontFamilies(lstFonts);
            SortList();
            // A show-all list starts with nothing selected, so the preview shows the no-font
            // message until the user picks.
            lstFonts->setCurrentRow(-1);
            return;
        }
        std::int32_t count = StoredFontCount();
        // An empty store starts a scan, so the list is never empty merely because no scan has run;
        // it can still be empty when no installed family qualifies.
        if (count == 0) {
            ScanRecommendedFonts();
            count = StoredFontCount();
        }
        for (std::int32_t n = 1; n <= count; ++n) {
            // Entries are numbered from 1; an empty name is skipped rather than listed.
            const std::string name = rt::CStr(settings_.sGet("Font" + std::to_string(n), ""));
            if (!name.empty())
                lstFonts->addItem(cp1252::ToQString(name));
        }
        SortList();
    });
    // Selecting the first entry draws its preview.
    if (!showAllMode_ && lstFonts->count() > 0)
        Quietly([&] { lstFonts->setCurrentRow(0); });
}

void frmFontSel::SortList()
{
    // The sort compares cp1252 lowercase strings and is stable, so names that differ only in case
    // keep their order; rebuilding the list drops any selection.
    std::vector<std::string> names;
    for (int i = 0; i < lstFonts->count(); ++i)
        names.push_back(cp1252::FromQString(lstFonts->item(i)->text()));
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return cp1252::ToLower(a) < cp1252::ToLower(b);
    });
    lstFonts->clear();
    for (const std::string& name : names)
        lstFonts->addItem(cp1252::ToQString(name));
}

void frmFontSel::ScanRecommendedFonts()
{
    // Show-all mode never rewrites the stored list.
    if (showAllMode_)
        return;
    const BusyPointer busy;
    Quietly([&] {
        {
            const QSignalBlocker quiet(lstFonts);
            lstFonts->clear();
        }
        // The old entries are erased first, so a shorter new scan leaves no FontN keys beyond the
        // new count.
        EraseFontsFromSettings();
        std::int32_t found = 0;
        // found is pre-incremented, so names go to Font1, Font2 and so on, and found ends equal to
        // the count stored next.
        for (const std::string& name : RecommendedAmong(ScreenFonts()))
            settings_.sSet("Font" + std::to_string(++found), name);
        settings_.sSet("Fonts", found);
    });
}

void frmFontSel::EraseFontsFromSettings()
{
    std::int32_t count = 0;
    // When the count cannot be read, nothing is erased; each deletion has its own guard, so one
    // failed key does not stop the rest.
    if (!rt::Guard("EraseFontsFromSettings", kModule, [&] { count = StoredFontCount(); }))
        return;
    for (std::int32_t n = 1; n <= count; ++n)
        rt::Guard("EraseFontsFromSettings", kModule,
                  [&] { settings_.DeleteSettingByName("FONT" + std::to_string(n)); });
}

void frmFontSel::ShowFontPreview()
{
    // box stays null if the surface cannot be reached, and the preview is then skipped entirely.
    Surface* box = nullptr;
    Quietly([&] {
        box = &PicPreview->surface();
        box->SetFontBold(false);
        box->SetFontItalic(false);
        box->SetFontUnderline(false);
        // Black (0) leaves the box's colour as it was.
        if (InkColour != 0)
            box->SetForeColor(InkColour);
        if (PaperColour != 0)
            box->SetBackColor(PaperColour);
        box->Cls();
    });
    if (!box)
        return;
    try {
        QListWidgetItem* selected = lstFonts->currentItem();
        // With no selection, a translated message is printed in a fixed serif face whatever font
        // is chosen.
        if (!selected || !selected->isSelected()) {
            box->SetFontName("Times New Roman");
            box->Print(cSharedLang::Instance().GetTranslation("No font selected"), true);
        } else if (previewSize_ != 0) {
            const std::string name = cp1252::FromQString(selected->text());
            // A size or a face the box cannot take is an invalid property value.
            if (previewSize_ < 1 || previewSize_ > 2160 || !QFontDatabase::hasFamily(selected->text()))
                rt::Raise(380);
            // The sizes 1 to 2160 and installed faces pass the check above; anything else raises
            // 380 and is handled below.
            box->SetFontSize(previewSize_);
            box->SetFontName(name);
            box->Print(name, true);
        }
    } catch (...) {
        Quietly([&] {
            // Only error 380 gets the invalid-font message; any other failure is swallowed and
            // leaves the box as it was drawn.
            if (rt::ToRtError(std::current_exception()).number() != 380)
                return;
            box->Cls();
            box->SetFontName("Times New Roman");
            box->Print(cSharedLang::Instance().GetTranslation("Invalid font"), true);
        });
    }
    // Repainting happens on every path that got a surface, including the error path.
    PicPreview->update();
}
