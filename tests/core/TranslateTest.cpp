/*
 * Tests translating a window's texts from the language files in the program's Languages folder.
 * SetUp points the program folder at a temporary one, resets the language and logging singletons,
 * writes a French file with CR LF endings and a German file with LF only, and loads all languages.
 * TearDown resets the language object and restores the folder. Texts() gathers the fixture's texts
 * in a fixed order, so a whole window compares in one check. The tests cover no language chosen,
 * switching by index and back, and a substitute font that is or is not installed.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "support/TestProgram.h"
#include "support/TempDir.h"

namespace {

// A leading comment line, then the language's name, then "English||translation" entries. Blanks
// around either side are trimmed, so "Close the window " matches without its trailing blank.
const std::string kFrench =
    "# French texts, CR LF\r\n"
    "Fran\xE7" "ais\r\n"
    "Settings || R\xE9glages\r\n"
    "&OK||&D'accord\r\n"
    "Close the window ||  Fermer la fen\xEAtre\r\n"
    "Name: || Nom :\r\n"
    "Use it||Utiliser\r\n"
    "Options||Choix\r\n"
    "Pick one||Choisissez\r\n"
    "Title||Titre\r\n"
    "General||G\xE9n\xE9ral\r\n"
    "Fonts||Polices\r\n"
    "Paper||Papier\r\n"
    "&File||&Fichier\r\n"
    "&Open||&Ouvrir\r\n";
// Only four entries, so every other text must fall back to English.
const std::string kGerman = // lone LF
    "Deutsch\n"
    "Settings||Einstellungen\n"
    "&OK||&Gut\n"
    "Fonts||Schriften\n"
    "&File||&Datei\n";

// A window with one control of each kind the translation knows.
class frmFixture : public QWidget {
public:
    // "Name:" is reused in the text box and on each tab page. The combo item "Settings" shows that
    // combo items are not translated, and "Fonts" is both a tab title and a tree header.
    frmFixture()
    {
        setWindowTitle(QStringLiteral("Settings"));
        auto* layout = new QVBoxLayout(this);
        menuBar = new QMenuBar(this);
        QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
        open = file->addAction(QStringLiteral("&Open"));
        file->addSeparator();
        cmdOK = new QPushButton(QStringLiteral("&OK"), this);
        cmdOK->setObjectName(QStringLiteral("cmdOK"));
        cmdOK->setToolTip(QStringLiteral("Close the window"));
        cmdSymbol = new QPushButton(QStringLiteral("r"), this);
        // The one control with its own font; the font test expects it to keep this face.
        cmdSymbol->setFont(QFont(QStringLiteral("Webdings")));
        lblName = new QLabel(QStringLiteral("Name:"), this);
        chkUse = new QCheckBox(QStringLiteral("Use it"), this);
        fraOptions = new QGroupBox(QStringLiteral("Options"), this);
        txtName = new QLineEdit(QStringLiteral("Name:"), this);
        cboPick = new QComboBox(this);
        cboPick->addItem(QStringLiteral("Settings"));
        cboPick->setToolTip(QStringLiteral("Pick one"));
        lvwBooks = new QTreeWidget(this);
        lvwBooks->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Fonts")});
        tabPages = new QTabWidget(this);
        // Each page's label is a child of the page, not of the window's layout; Texts() finds it
        // with findChild.
        for (const char* t : {"General", "Fonts", "Paper"}) {
            auto* page = new QWidget;
            new QLabel(QStringLiteral("Name:"), page);
            tabPages->addTab(page, QString::fromLatin1(t));
        }
        for (QWidget* w : std::initializer_list<QWidget*>{cmdOK, cmdSymbol, lblName, chkUse, fraOptions, txtName,
                                                          cboPick, lvwBooks, tabPages})
            layout->addWidget(w);
    }
    QMenuBar* menuBar;
    QAction* open;
    QPushButton* cmdOK;
    QPushButton* cmdSymbol;
    QLabel* lblName;
    QCheckBox* chkUse;
    QGroupBox* fraOptions;
    QLineEdit* txtName;
    QComboBox* cboPick;
    QTreeWidget* lvwBooks;
    QTabWidget* tabPages;
};

class TranslateTest : public ::testing::Test {
protected:
    // The program folder is set before LoadAllLanguages, so the files written here are the ones
    // read. Both singletons are reset, so no language or log entry carries over from another test.
    void SetUp() override
    {
        rt::SetProgramFolder(program.path());
        lang.ResetForTests();
        cSharedLogging::Instance().ResetForTests();
        QDir().mkpath(QString::fromStdString(program.file("Languages")));
        WriteBytes(program.file("Languages/French.txt"), kFrench);
        WriteBytes(program.file("Languages/German.txt"), kGerman);
        lang.LoadAllLanguages();
    }
    // The language object is reset before the folder is restored, so the next test starts without
    // this one's languages.
    void TearDown() override
    {
        lang.ResetForTests();
        RestoreTestProgramFolder();
    }
    // Every text of the fixture in one list, for comparing whole windows.
    static QStringList Texts(frmFixture& f)
    {
        // Thirteen fixed texts, then each tab's title followed by its label. The label comes from
        // findChild, so each page must hold a QLabel.
        QStringList t{f.windowTitle(), f.menuBar->actions().at(0)->text(), f.open->text(), f.cmdOK->text(),
                      f.cmdOK->toolTip(), f.lblName->text(), f.chkUse->text(), f.fraOptions->title(),
                      f.txtName->text(), f.cboPick->currentText(), f.cboPick->toolTip(),
                      f.lvwBooks->headerItem()->text(0), f.lvwBooks->headerItem()->text(1)};
        for (int i = 0; i < f.tabPages->count(); ++i)
            t << f.tabPages->tabText(i) << f.tabPages->widget(i)->findChild<QLabel*>()->text();
        return t;
    }

    TempDir program;
    cSharedLang& lang = cSharedLang::Instance();
};

TEST_F(TranslateTest, WithNoLanguageEveryTextStays)
{
    frmFixture form;
    const QStringList english = Texts(form);
    // SetUp loads the files but chooses none, so translating leaves every text in English.
    lang::TranslateForm(lang, &form);
    EXPECT_EQ(Texts(form), english);
}

TEST_F(TranslateTest, LocaliseSwitchesBetweenLanguagesAndBackToEnglish)
{
    frmFixture form;
    const QStringList english = Texts(form);

    lang::Localise(lang, &form, 1); // French, CR LF
    // The text box is translated like a label ("Nom :"), while the combo box keeps its item text
    // even though "Settings" has a French entry. Its tool tip and the "Fonts" header are
    // translated.
    const QStringList french{QString::fromUtf8("R\u00E9glages"), QStringLiteral("&Fichier"),
                             QStringLiteral("&Ouvrir"), QStringLiteral("&D'accord"),
                             QString::fromUtf8("Fermer la fen\u00EAtre"), QStringLiteral("Nom :"),
                             QStringLiteral("Utiliser"), QStringLiteral("Choix"), QStringLiteral("Nom :"),
                             QStringLiteral("Settings"), // a combo box keeps its text
                             QStringLiteral("Choisissez"), QStringLiteral("Titre"), QStringLiteral("Polices"),
                             QString::fromUtf8("G\u00E9n\u00E9ral"), QStringLiteral("Nom :"),
                             QStringLiteral("Polices"), QStringLiteral("Nom :"), QStringLiteral("Papier"),
                             QStringLiteral("Nom :")};
    EXPECT_EQ(Texts(form), french);

    // Switching straight from French gives "&Open", not "&Ouvrir", for texts German lacks. Each
    // switch must therefore start again from the English texts, not from what the window shows.
    lang::Localise(lang, &form, 2); // German, LF: what it lacks shows in English
    const QStringList german{QStringLiteral("Einstellungen"), QStringLiteral("&Datei"), QStringLiteral("&Open"),
                             QStringLiteral("&Gut"), QStringLiteral("Close the window"), QStringLiteral("Name:"),
                             QStringLiteral("Use it"), QStringLiteral("Options"), QStringLiteral("Name:"),
                             QStringLiteral("Settings"), QStringLiteral("Pick one"), QStringLiteral("Title"),
                             QStringLiteral("Schriften"), QStringLiteral("General"), QStringLiteral("Name:"),
                             QStringLiteral("Schriften"), QStringLiteral("Name:"), QStringLiteral("Paper"),
                             QStringLiteral("Name:")};
    EXPECT_EQ(Texts(form), german);

    // Index 0 restores every English text, and the empty current action shows that no error was
    // logged while switching.
    lang::Localise(lang, &form, 0);
    EXPECT_EQ(Texts(form), english);
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");
}

// A face that is not installed is cleared from FormFontName and logged to the data folder's
// log.txt. No control changes font, and the texts are still translated.
TEST_F(TranslateTest, MissingSubstituteFontIsLoggedOnceAndSwitchedOff)
{
    frmFixture form;
    const QString before = form.lblName->font().family();
    lang.FormFontName = "No Such Face 123";
    lang.LoadLanguage(1);
    lang::TranslateForm(lang, &form);
    EXPECT_EQ(lang.FormFontName, "");
    EXPECT_EQ(form.lblName->font().family(), before);
    EXPECT_EQ(form.cmdOK->text(), QStringLiteral("&D'accord")); // still translated
    const std::string log = ReadBytes(rt::DataFolder() + "/log.txt");
    EXPECT_NE(log.find("Cannot set font to No Such Face 123. Not present."), std::string::npos);
}

TEST_F(TranslateTest, InstalledSubstituteFontGoesEverywhereButSymbolButtons)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    // Any installed family will do. A DejaVu Sans face without Mono is preferred when present.
    QString face = families.front();
    for (const QString& f : families)
        if (f.contains(QLatin1String("DejaVu Sans"), Qt::CaseInsensitive) && !f.contains(QLatin1String("Mono")))
            face = f;
    frmFixture form;
    // Given in upper case with blanks around it, so the match must trim the name and ignore case.
    lang.FormFontName = "  " + face.toUpper().toStdString() + " ";
    lang::TranslateForm(lang, &form);
    EXPECT_EQ(form.lblName->font().family(), face);
    EXPECT_EQ(form.cboPick->font().family(), face);
    // The window itself takes the face as well, while the symbol button keeps Webdings.
    EXPECT_EQ(form.font().family(), face);
    EXPECT_EQ(form.cmdSymbol->font().family(), QStringLiteral("Webdings"));
}

} // namespace
