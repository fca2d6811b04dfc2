// Translation template tools: the texts of a window written as entries, and
// language files completed from the template, in developer mode only.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

#include "core/cSharedLang.h"
#include "core/cSharedLang_templates.h"
#include "support/EnvSetting.h"
#include "support/Lists.h"
#include "support/TempDir.h"

namespace {

// Developer mode for one test.
class DeveloperMode {
public:
    // Sets the developer variable and then resets the shared language object, so the mode asked
    // for is in force from the test's first call on it.
    explicit DeveloperMode(bool on)
    {
        setting_.emplace("QUIRELLE_DEVELOPER", on ? "1" : "0");
        cSharedLang::Instance().ResetForTests();
    }
    // Drops the variable before resetting again, so the next test does not start in this test's
    // mode.
    ~DeveloperMode()
    {
        setting_.reset();
        cSharedLang::Instance().ResetForTests();
    }

private:
    // An optional only so that the destructor can end the setting's lifetime at a chosen point,
    // before the last reset.
    std::optional<EnvSetting> setting_;
};

// One control of each kind the template writer walks, with the cases that give blank lines: a menu
// separator, a label without a tool tip and an empty text box.
struct OptionsWindow {
    QWidget window;
    OptionsWindow()
    {
        window.setWindowTitle("Options");
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QMenuBar(&window);
        QMenu* file = bar->addMenu("File");
        file->addAction("Open");
        file->addSeparator();
        layout->addWidget(new QLabel("Name", &window)); // no tool tip
        auto* ok = new QPushButton("OK", &window);
        ok->setToolTip("Accept the choice");
        layout->addWidget(ok);
        layout->addWidget(new QCheckBox("Bold", &window));
        layout->addWidget(new QLineEdit(&window)); // empty text
        auto* list = new QTreeWidget(&window);
        list->setHeaderLabels({"Title", "Author", "Size"});
        list->setToolTip("Books");
        layout->addWidget(list);
        auto* combo = new QComboBox(&window);
        // The item's text never shows in the expected entries; only the combo box's tool tip does.
        combo->addItem("not collected");
        combo->setToolTip("Pick one");
        layout->addWidget(combo);
        auto* tabs = new QTabWidget(&window);
        auto* general = new QWidget;
        // Parented to the tab page, not the window, yet its text and its blank tool-tip line end
        // the expected list, after the tab titles.
        new QLabel("Shown on the first tab", general); // a control on a tab page is the window's
        tabs->addTab(general, "General");
        tabs->addTab(new QWidget, "Fonts");
        layout->addWidget(tabs);
    }
};

} // namespace

// The same file is written twice. With developer mode off it gets nothing. With it on it gets one
// "text||text" line per text, with the English on both sides, and the lines end in CR LF.
TEST(Template, WindowTextsBecomeEntriesInDeveloperMode)
{
    TempDir dir;
    OptionsWindow form;
    const std::string file = dir.file("FormsText.txt");
    {
        DeveloperMode off(false);
        lang::WriteStrings(cSharedLang::Instance(), &form.window, file);
        EXPECT_EQ(ReadBytes(file), "");
    }
    DeveloperMode on(true);
    lang::WriteStrings(cSharedLang::Instance(), &form.window, file);
    // Labels, buttons and check boxes give their text and then a tool-tip line, which is empty
    // when unset ("Name" then "", "OK" then "Accept the choice"). The tree gives its three headers
    // and then its tool tip, and the combo box gives only its tool tip.
    const std::vector<std::string> expected = {
        "Options||Options",
        "File||File",
        "Open||Open",
        "",                   // the menu separator
        "Name||Name", "",     // a label without a tool tip
        "OK||OK", "Accept the choice||Accept the choice",
        "Bold||Bold", "",
        "", "",               // an empty text box
        "Title||Title", "Author||Author", "Size||Size", "Books||Books",
        "Pick one||Pick one",
        "General||General", "Fonts||Fonts",
        "Shown on the first tab||Shown on the first tab", "",
    };
    // CrLfLines splits on CR LF, so the comparison also checks the line endings.
    EXPECT_EQ(CrLfLines(ReadBytes(file)), expected);
}

// The template has a header line, a comment line, a blank line, a padded "  Cancel || Cancel" and
// a second OK. German holds an extra Aardvark entry and lacks only OK, once the padded Cancel
// matches its Cancel.
TEST(Template, LanguageFilesAreCompletedFromTheTemplate)
{
    TempDir dir;
    const std::string languages = dir.file("Languages");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(languages)));
    WriteBytes(languages + "/Template.txt",
               "Template\r\n# a comment||not an entry\r\n\r\nOK||OK\r\n  Cancel || Cancel\r\nZebra||Zebra\r\nOK||OK\r\n");
    const std::string german = "Deutsch\r\nAardvark||Erdferkel\r\nCancel||Abbrechen\r\nZebra||Zebra\r\n";
    WriteBytes(languages + "/German.txt", german);
    {
        DeveloperMode off(false);
        // Given the parent folder; the Languages folder below it holds the files.
        cSharedLang::Instance().UpdateTemplates(dir.path());
        EXPECT_EQ(ReadBytes(languages + "/German.txt"), german);
    }
    DeveloperMode on(true);
    cSharedLang::Instance().UpdateTemplates(dir.path());
    // Only the missing text is added, once; texts present at any position stay.
    EXPECT_EQ(ReadBytes(languages + "/German.txt"), german + "\r\nOK||OK\r\n");
    // The template keeps its header line.
    EXPECT_EQ(ReadBytes(languages + "/Template.txt").substr(0, 8), "Template");
    // Afterwards OK looks up to itself through the added entry, while Cancel keeps the German text
    // it already had.
    EXPECT_EQ(cSharedLang::Instance().GetTranslation("OK"), "OK");
    EXPECT_EQ(cSharedLang::Instance().GetTranslation("Cancel"), "Abbrechen");
}
