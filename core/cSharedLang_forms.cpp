// Window translation and font substitution: rewrites every text a window
// shows through the translation table, and can put its controls into one
// substitute font first. Also fills the list box of the languages.
#include "core/cSharedLang_forms.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <set>

#include "core/cSharedLang.h"
#include "core/cSharedLang_controls.h"
#include "core/cSharedLogging.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

namespace {

// Failures are recorded under the same module name as in cSharedLang.cpp.
const char* const kModule = "mLang";

// The kinds of control, in the order they are recognised.
enum class Kind {
    CommandButton, Label, CheckBox, OptionButton, Frame, TextBox, ListView, Toolbar, TreeView, ComboBox,
    PictureBox, TabStrip, Other
};

// Order matters: QCheckBox and QRadioButton are QAbstractButtons, so they are tested before the
// general button, and a QTreeWidget is a QTreeView, so it becomes ListView before the TreeView
// test. A QToolButton counts as CommandButton and a QTabWidget as Other.
Kind KindOf(QWidget* w)
{
    if (qobject_cast<QCheckBox*>(w))
        return Kind::CheckBox;
    if (qobject_cast<QRadioButton*>(w))
        return Kind::OptionButton;
    if (qobject_cast<QAbstractButton*>(w))
        return Kind::CommandButton;
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->pixmap().isNull() ? Kind::Label : Kind::PictureBox; // a label showing a picture
    if (qobject_cast<QGroupBox*>(w))
        return Kind::Frame;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return Kind::TextBox;
    if (qobject_cast<QTreeWidget*>(w) || qobject_cast<QTableWidget*>(w))
        return Kind::ListView;
    if (qobject_cast<QToolBar*>(w))
        return Kind::Toolbar;
    if (qobject_cast<QTreeView*>(w))
        return Kind::TreeView;
    if (qobject_cast<QComboBox*>(w))
        return Kind::ComboBox;
    if (qobject_cast<QTabBar*>(w))
        return Kind::TabStrip;
    return Kind::Other;
}

// A failure that means the control lacks the property ends the work on it
// silently; any other is recorded and the next control follows.
template <class F>
void OnControl(const char* procedure, F&& body)
{
    try {
        body();
    } catch (...) {
        const rt::RtError e = rt::ToRtError(std::current_exception());
        // Negative error numbers end the work silently as well.
        if (e.number() == rt::errNoSuchProperty || e.number() < 0)
            return;
        rt::RecordFailure(e, procedure, kModule);
    }
}

void SetFamily(QWidget* w, const QString& family)
{
    // Only the family changes; each control keeps its own size, weight and style.
    QFont f = w->font();
    f.setFamily(family);
    w->setFont(f);
}

// Puts the window and its controls into the substitute face, when one is set
// and installed; but for pictures and buttons that show Webdings symbols.
void ChangeFont(cSharedLang& Lang, QWidget* aForm)
{
    const std::string name = rt::TrimBlanks(Lang.FormFontName);
    if (name.empty())
        return;
    std::string installed;
    // A face not installed is logged and FormFontName cleared, so later windows skip the
    // substitution without logging again.
    if (!Lang.FontInstalled(name, &installed)) {
        cSharedLogging::Instance().LogEvent("Cannot set font to " + name + ". Not present.");
        Lang.FormFontName.clear();
        return;
    }
    // The face as the font list spells it, as the system would report it back.
    const QString family = cp1252::ToQString(installed);
    for (QWidget* w : lang::Controls(aForm)) {
        OnControl("ChangeFont", [&] {
            const Kind kind = KindOf(w);
            if (kind == Kind::PictureBox)
                return;
            // Only push buttons whose face is Webdings keep it; other button kinds are changed.
            if (kind == Kind::CommandButton && qobject_cast<QPushButton*>(w) &&
                w->font().family().compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0)
                return;
            SetFamily(w, family);
        });
    }
    SetFamily(aForm, family);
}

} // namespace

namespace lang {

bool IsControl(QWidget* w, QWidget* form)
{
    // Other windows, Qt's own "qt_" parts, menus and tool buttons that show an action are left
    // out; actions are translated on their own.
    if (w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w))
        return false;
    if (auto* button = qobject_cast<QToolButton*>(w); button && button->defaultAction())
        return false;
    // Walks up to form: a widget inside a combo box, spin box, item view, toolbar, tab bar, menu
    // or another window is a part that widget built. Example: a line edit in a group box is kept,
    // the line edit of an editable combo box is not.
    for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        if (p->isWindow() || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
            qobject_cast<QAbstractItemView*>(p) || qobject_cast<QToolBar*>(p) || qobject_cast<QTabBar*>(p) ||
            qobject_cast<QMenu*>(p) || qobject_cast<QMenuBar*>(p))
            return false;
    }
    return true;
}

QList<QWidget*> Controls(QWidget* form)
{
    QList<QWidget*> result;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (IsControl(w, form))
            result.push_back(w);
    return result;
}

void Localise(cSharedLang& Lang, QWidget* MainForm, std::int16_t LanguageIndex)
{
    // LoadLanguage(0) reverses a loaded table so its keys are the texts now shown; the first pass
    // turns a window in the previous language back into English, and the second translates that
    // English into the chosen language. Each step has its own Guard, so one failure does not stop
    // the rest.
    rt::Guard("Localise", kModule, [&] { Lang.LoadLanguage(0); });
    rt::Guard("Localise", kModule, [&] { TranslateForm(Lang, MainForm); });
    rt::Guard("Localise", kModule, [&] { Lang.LoadLanguage(LanguageIndex); });
    rt::Guard("Localise", kModule, [&] { TranslateForm(Lang, MainForm); });
}

void TranslateForm(cSharedLang& Lang, QWidget* aForm)
{
    if (!aForm)
        return;
    const bool reduced = rt::CurrentLibraryForm() == LibraryForm::Older;
    // Under the older library form the fonts are left alone.
    if (!reduced)
        rt::Guard("ChangeFont", kModule, [&] { ChangeFont(Lang, aForm); });
    // Texts pass through the table in CP-1252; a text with no entry comes back unchanged.
    auto tr = [&](const QString& text) {
        return cp1252::ToQString(Lang.GetTranslation(cp1252::FromQString(text)));
    };

    rt::Guard("TranslateForm", kModule, [&] { aForm->setWindowTitle(tr(aForm->windowTitle())); });

    // An action can sit both in a toolbar and in a menu; done has each translated once, so an
    // already translated text is not looked up again.
    std::set<QAction*> done;
    auto translateAction = [&](QAction* a, bool withTip) {
        if (!done.insert(a).second || a->isSeparator())
            return;
        a->setText(tr(a->text()));
        if (withTip)
            a->setToolTip(tr(a->toolTip()));
    };

    for (QWidget* w : lang::Controls(aForm)) {
        OnControl("TranslateForm", [&] {
            switch (KindOf(w)) {
            case Kind::CommandButton:
            case Kind::CheckBox:
            case Kind::OptionButton: {
                // KindOf has already established the type behind these casts.
                auto* b = static_cast<QAbstractButton*>(w);
                b->setText(tr(b->text()));
                b->setToolTip(tr(b->toolTip()));
                break;
            }
            case Kind::Label: {
                auto* l = static_cast<QLabel*>(w);
                l->setText(tr(l->text()));
                l->setToolTip(tr(l->toolTip()));
                break;
            }
            case Kind::Frame: {
                auto* g = static_cast<QGroupBox*>(w);
                g->setTitle(tr(g->title()));
                g->setToolTip(tr(g->toolTip()));
                break;
            }
            case Kind::TextBox:
                // The contents of text boxes pass through the table too, not only their tooltips.
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    e->setText(tr(e->text()));
                else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                    p->setPlainText(tr(p->toPlainText()));
                w->setToolTip(tr(w->toolTip()));
                break;
            case Kind::ListView:
                if (auto* t = qobject_cast<QTreeWidget*>(w)) {
                    // Tree headers are translated column by column; table headers only where a
                    // header item exists.
                    if (QTreeWidgetItem* header = t->headerItem())
                        for (int c = 0; c < t->columnCount(); ++c)
                            header->setText(c, tr(header->text(c)));
                } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
                    for (int c = 0; c < t->columnCount(); ++c)
                        if (QTableWidgetItem* item = t->horizontalHeaderItem(c))
                            item->setText(tr(item->text()));
                }
                w->setToolTip(tr(w->toolTip()));
                break;
            case Kind::Toolbar:
                // Toolbar actions get their tooltips translated; the items of a toolbar button's
                // menu get their text only.
                for (QAction* a : w->actions()) {
                    translateAction(a, true);
                    if (QMenu* menu = a->menu())
                        for (QAction* item : menu->actions())
                            translateAction(item, false);
                }
                break;
            case Kind::TreeView:
            case Kind::ComboBox:
            case Kind::PictureBox:
                w->setToolTip(tr(w->toolTip()));
                break;
            case Kind::TabStrip: {
                auto* bar = static_cast<QTabBar*>(w);
                for (int i = 0; i < bar->count(); ++i)
                    bar->setTabText(i, tr(bar->tabText(i)));
                break;
            }
            case Kind::Other:
                // Only the tab titles are translated here; the controls on the pages come through
                // Controls on their own.
                if (auto* tabs = qobject_cast<QTabWidget*>(w))
                    for (int i = 0; i < tabs->count(); ++i)
                        tabs->setTabText(i, tr(tabs->tabText(i)));
                break;
            }
        });
    }
    // Menu items and menu titles (a menu's title is the text of its action).
    for (QAction* a : aForm->findChildren<QAction*>())
        OnControl("TranslateForm", [&] { translateAction(a, false); });
}

void FillLanguageList(cSharedLang& Lang, QListWidget* aList)
{
    rt::Guard("FillLanguageList", kModule, [&] {
        // English is row 0 and language i is row i, so a row's number is the index LoadLanguage
        // takes.
        aList->clear();
        aList->addItem(QStringLiteral("English"));
        Lang.LoadAllLanguages();
        for (std::int16_t i = 1; i <= Lang.LanguageCount(); ++i)
            aList->addItem(cp1252::ToQString(Lang.LanguageTitle(i)));
    });
}

void SetListToSelected(const std::string& LanguageID, QListWidget* lstLanguages)
{
    const QString wanted = cp1252::ToQString(LanguageID);
    // The comparison is exact and the last matching row wins; with no match and no current row the
    // first row, English, is chosen.
    for (int i = 0; i < lstLanguages->count(); ++i)
        if (lstLanguages->item(i)->text() == wanted)
            lstLanguages->setCurrentRow(i);
    if (lstLanguages->currentRow() < 0 && lstLanguages->count() > 0)
        lstLanguages->setCurrentRow(0);
}

} // namespace lang
