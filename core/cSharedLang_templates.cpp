// Tools for whoever prepares language files: collect the texts of the loaded
// windows as ready-made entries. They write only in developer mode.
#include "core/cSharedLang_templates.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_controls.h"
#include "platform/FileSystem.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"

namespace {

// Module name under which rt::Guard and rt::RecordFailure file this file's failures.
const char* const kModule = "mLang";

// Both public functions return without writing anything when cSHAREDSubs::InIDE() is false.
bool DeveloperMode() { return cSHAREDSubs::Instance().InIDE(); }

// Every text written goes through cp1252::FromQString before it reaches the file.
std::string Text(const QString& s) { return cp1252::FromQString(s); }

// The entry line of one text: "text||text", or empty for an empty text and a separator.
std::string EntryLine(const std::string& text)
{
    // An empty text or a separator still gives a line. The write lambda appends "\r\n" to the
    // empty result, so each one leaves a blank line.
    if (text.empty() || text == "-")
        return "";
    // For example, "Open" becomes "Open||Open".
    return text + "||" + text;
}

// The texts of one control by its kind, first fit wins.
std::vector<std::string> TextsOf(QWidget* w)
{
    // The tooltip is read once, up front. Most kinds append it after their own texts, so a control
    // with no tooltip still adds a blank line. Tab widgets and tab bars leave it out.
    const std::string tip = Text(w->toolTip());
    // The first cast that succeeds decides the kind. QAbstractButton covers push, check, radio and
    // tool buttons.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return {Text(b->text()), tip};
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->pixmap().isNull() ? std::vector<std::string>{Text(l->text()), tip} : std::vector<std::string>{tip};
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return {Text(g->title()), tip};
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return {Text(e->text()), tip};
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return {Text(e->toPlainText()), tip};
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return {Text(e->toPlainText()), tip};
    // This must come before the QTreeView test below. QTreeWidget derives from QTreeView, so
    // moving that test up would lose the header texts.
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        std::vector<std::string> texts;
        if (QTreeWidgetItem* header = t->headerItem())
            for (int c = 0; c < t->columnCount(); ++c)
                texts.push_back(Text(header->text(c)));
        texts.push_back(tip);
        return texts;
    }
    // A column with no header item adds an empty string, which keeps one entry per column.
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
        std::vector<std::string> texts;
        for (int c = 0; c < t->columnCount(); ++c)
            texts.push_back(t->horizontalHeaderItem(c) ? Text(t->horizontalHeaderItem(c)->text()) : std::string());
        texts.push_back(tip);
        return texts;
    }
    // Other tree views and combo boxes add only their tooltip; their items are not collected.
    if (qobject_cast<QTreeView*>(w) || qobject_cast<QComboBox*>(w))
        return {tip};
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        std::vector<std::string> texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts.push_back(Text(tabs->tabText(i)));
        return texts;
    }
    if (auto* bar = qobject_cast<QTabBar*>(w)) {
        std::vector<std::string> texts;
        for (int i = 0; i < bar->count(); ++i)
            texts.push_back(Text(bar->tabText(i)));
        return texts;
    }
    // A control of any other kind adds nothing.
    return {};
}

} // namespace

namespace lang {

// Popup menus are top-level widgets in Qt. They are skipped, as are widgets whose object name
// starts with "qt_". Their texts arrive through the owning window's menu actions instead.
void GenerateLanguageTemplate(cSharedLang& Lang)
{
    if (!DeveloperMode())
        return;
    const std::string file = Lang.FormsTextFilename();
    // The file is emptied first because WriteStrings only ever appends.
    rt::Guard("GenerateLanguageTemplate", kModule, [&] { rt::WriteWholeFile(file, ""); });
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(window) || window->objectName().startsWith(QLatin1String("qt_")))
            continue;
        WriteStrings(Lang, window, file);
    }
}

void WriteStrings(cSharedLang& Lang, QWidget* aForm, const std::string& Filename)
{
    if (!DeveloperMode() || !aForm)
        return;
    const std::string file = Filename.empty() ? Lang.FormsTextFilename() : Filename;
    // Each text is appended as its own CR LF line.
    const auto write = [&](const std::string& text) { rt::AppendWholeFile(file, EntryLine(text) + "\r\n"); };
    // The title goes under its own Guard, so a failure there does not stop the controls from being
    // written.
    rt::Guard("WriteStrings", kModule, [&] { write(Text(aForm->windowTitle())); });
    // Controls and menu items in the order the window made them.
    for (QObject* child : aForm->findChildren<QObject*>()) {
        // A failure on one child is caught and the loop moves on. Errors numbered
        // errNoSuchProperty are dropped silently; any other error is recorded.
        try {
            if (auto* action = qobject_cast<QAction*>(child)) {
                // Menu items only: the entries of the window's menus.
                bool inMenu = false;
                // The walk climbs the parents up to, but not including, aForm. An action counts
                // when a QMenu lies on that path, or when the action owns a submenu. All other
                // actions are skipped.
                for (QObject* p = action->parent(); p && p != aForm; p = p->parent())
                    inMenu = inMenu || qobject_cast<QMenu*>(p) != nullptr;
                if (!inMenu && !action->menu())
                    continue;
                // A separator is written as "-", which EntryLine turns into a blank line.
                write(action->isSeparator() ? std::string("-") : Text(action->text()));
                continue;
            }
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || !lang::IsControl(w, aForm))
                continue;
            for (const std::string& text : TextsOf(w))
                write(text);
        } catch (...) {
            const rt::RtError e = rt::ToRtError(std::current_exception());
            if (e.number() != rt::errNoSuchProperty)
                rt::RecordFailure(e, "WriteStrings", kModule);
        }
    }
}

} // namespace lang
