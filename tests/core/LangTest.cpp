/*
 * Checks language files and lookups. Files in the program's Languages folder are listed and
 * numbered from 1, with English at 0. A file's first non-blank, non-comment line is its title, and
 * each later line splits at its first "||" into English text and translation. A loaded language is
 * sorted so lookups can be made in either direction, and the selection helpers match list rows by
 * exact text. Both singletons are reset around each test, since the table and log persist across
 * tests.
 */
#include <QDir>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdio>

#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"
#include "support/TestProgram.h"
#include "support/TempDir.h"

namespace {

// French with CR LF line ends, German with lone LF.
const std::string kFrench =
    "# French texts\r\n"
    "\r\n"
    "  Fran\xE7" "ais  \r\n"
    "Settings || R\xE9glages\r\n"
    "&OK||&D'accord\r\n"
    "Close the window ||  Fermer la fen\xEAtre\r\n"
    "Name: || Nom :\r\n"
    "General||G\xE9n\xE9ral\r\n"
    "&File||&Fichier\r\n"
    "&Open||&Ouvrir\r\n"
    "Pick one||Choisissez\r\n";
const std::string kGerman =
    "Deutsch\n"
    "Settings||Einstellungen\n"
    "&OK||&Gut\n"
    "&File||&Datei\n";

class LangTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::SetProgramFolder(program.path());
        cSharedLang::Instance().ResetForTests();
        cSharedLogging::Instance().ResetForTests();
    }
    void TearDown() override
    {
        cSharedLang::Instance().ResetForTests();
        RestoreTestProgramFolder();
        // One test switches to the older library form, so it is restored here.
        rt::SetLibraryForm(LibraryForm::Current);
    }
    void WriteLanguage(const std::string& name, const std::string& text)
    {
        QDir().mkpath(QString::fromStdString(program.file("Languages")));
        WriteBytes(program.file("Languages/" + name), text);
    }
    // Loads the given file lines (after a title) as language 1.
    void LoadLines(const std::string& body)
    {
        // The title line "One" comes first; the body supplies the entries.
        WriteLanguage("One.txt", "One\r\n" + body);
        lang.LoadAllLanguages();
        lang.LoadLanguage(1);
    }

    TempDir program;
    cSharedLang& lang = cSharedLang::Instance();
};

TEST_F(LangTest, LanguageListSkipsTemplatesAndNamesUntitledFiles)
{
    WriteLanguage("A_French.txt", kFrench);
    WriteLanguage("B_German.txt", kGerman);
    // A file with only comments and blanks is listed under a numbered name and provides no
    // translations.
    WriteLanguage("C_Empty.txt", "# nothing here\r\n   \r\n\t\r\n");
    // A template file is left out of the list and the count.
    WriteLanguage("TEMPLATE.TXT", "Template\r\nx||x\r\n");
    WriteLanguage("notes.doc", "Notes\r\n");
    QListWidget list;
    lang::FillLanguageList(lang, &list);
    // English, followed by the three language files in name order.
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("English"));
    EXPECT_EQ(list.item(1)->text(), QString::fromUtf8("Fran\u00E7ais"));
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("Deutsch"));
    EXPECT_EQ(list.item(3)->text(), QStringLiteral("Language 3"));
    EXPECT_EQ(lang.LanguageCount(), 3);
    EXPECT_EQ(lang.LanguageTitle(2), "Deutsch");
    // Asking for a title beyond the three languages raises a runtime error.
    EXPECT_THROW(lang.LanguageTitle(4), rt::RtError);

    lang.LoadLanguage(3);
    EXPECT_EQ(lang.GetTranslation("Settings"), "Settings");
}

TEST_F(LangTest, NoLanguagesFolderLeavesOnlyEnglish)
{
    QListWidget list;
    lang::FillLanguageList(lang, &list);
    ASSERT_EQ(list.count(), 1);
    lang.LoadLanguage(1); // beyond the list: recorded, nothing loaded
    EXPECT_EQ(lang.GetTranslation("Settings"), "Settings");
    // The out-of-range request is recorded as the log's current action.
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("in LoadLanguage of module mLang"), std::string::npos);
}

TEST_F(LangTest, LineRulesOfTheFile)
{
    LoadLines("  Left   ||   Right  \r\n"
              "Pipes||one||two\r\n"
              "Ta\tb||Joined\r\n"
              "Hash # inside||kept\r\n"
              "# Comment||not an entry\r\n"
              "Ends in a bar| || Fin\r\n");
    EXPECT_EQ(lang.LoadedLanguage(), "One");
    EXPECT_EQ(lang.GetTranslation("Left"), "Right");
    // Only the first "||" splits the line; later bars stay in the translation.
    EXPECT_EQ(lang.GetTranslation("Pipes"), "one||two");
    // Tabs are dropped from the English text.
    EXPECT_EQ(lang.GetTranslation("Tab"), "Joined");
    EXPECT_EQ(lang.GetTranslation("Hash # inside"), "kept");
    // A line that starts with # is a comment, so no entry exists for this text.
    EXPECT_EQ(lang.GetTranslation("# Comment"), "# Comment");
    EXPECT_EQ(lang.GetTranslation("Ends in a bar|"), "Fin");
}

TEST_F(LangTest, LookupFoldsCaseAndBlanksOnlyAtTheEndsOfTheTable)
{
    LoadLines("Banana||Banane\r\nApple||Apfel\r\nCherry||Kirsche\r\n");
    EXPECT_EQ(lang.GetTranslation("Apple"), "Apfel"); // first entry after sorting
    EXPECT_EQ(lang.GetTranslation("Banana"), "Banane");
    // Once sorted, the table runs Apple, Banana, Cherry. Trimmed and case-folded lookups match the
    // first and last entries, while "banana", in the middle, comes back unchanged.
    EXPECT_EQ(lang.GetTranslation(" apple "), "Apfel");
    EXPECT_EQ(lang.GetTranslation("CHERRY"), "Kirsche");
    EXPECT_EQ(lang.GetTranslation("banana"), "banana");
    EXPECT_EQ(lang.GetTranslation("Durian"), "Durian");

    // Back in English, the loaded table is used in reverse, turning translations into their
    // English text.
    lang.RevertToEnglish();
    EXPECT_EQ(lang.LoadedLanguage(), "English");
    EXPECT_EQ(lang.GetTranslation("Banane"), "Banana");
    EXPECT_EQ(lang.GetTranslation("Kirsche"), "Cherry");
}

// A full file (the 32,767 entries a table holds) in reverse order loads at
// once; entries with the same English text keep the order of the file, so
// the reversed table turns each translation back as before.
TEST_F(LangTest, FullFileInReverseOrderSortsStably)
{
    std::string body;
    // The loop runs from 32766 down to 0, giving 32767 lines. Each key is i/2, so i=1 and i=0 both
    // give K00000, with T1 before T0 in the file, and K16383 comes only from i=32766.
    for (int i = 32766; i >= 0; --i) {
        char key[16];
        std::snprintf(key, sizeof key, "K%05d", i / 2);
        body += std::string(key) + "||T" + std::to_string(i) + "\r\n";
    }
    LoadLines(body);
    EXPECT_EQ(lang.GetTranslation("K00000"), "T1") << "the first of two equal keys in the file";
    EXPECT_EQ(lang.GetTranslation("K16383"), "T32766");
    lang.RevertToEnglish();
    // 16000/2 and 16001/2 are both 8000, so both translations map back to K08000.
    EXPECT_EQ(lang.GetTranslation("T16000"), "K08000");
    EXPECT_EQ(lang.GetTranslation("T16001"), "K08000");
}

TEST_F(LangTest, LoadingTheLoadedLanguageAgainReadsNothing)
{
    LoadLines("Yes||Ja\r\n");
    WriteLanguage("One.txt", "One\r\nYes||Oui\r\n");
    // The file has changed, but loading the language already loaded keeps the table read earlier.
    lang.LoadLanguage(1);
    EXPECT_EQ(lang.GetTranslation("Yes"), "Ja");
    lang.LoadLanguage(0);
    lang.LoadLanguage(0);
    EXPECT_EQ(lang.GetTranslation("Ja"), "Yes");
}

TEST_F(LangTest, SetListToSelectedPicksTheLastEqualEntryOrEnglish)
{
    QListWidget list;
    for (const char* t : {"English", "Deutsch", "Fran", "Deutsch"})
        list.addItem(QString::fromLatin1(t));
    int clicks = 0;
    QObject::connect(&list, &QListWidget::currentRowChanged, [&](int) { ++clicks; });
    // Rows 1 and 3 both say Deutsch; the later row is chosen, and the change is signalled.
    lang::SetListToSelected("Deutsch", &list);
    EXPECT_EQ(list.currentRow(), 3);
    EXPECT_GT(clicks, 0);
    // A name that no row carries leaves the earlier choice in place.
    lang::SetListToSelected("Klingon", &list);
    EXPECT_EQ(list.currentRow(), 3);
    QListWidget empty;
    empty.addItem(QStringLiteral("English"));
    empty.addItem(QStringLiteral("Deutsch"));
    // Matching respects case, and this fresh list ends on its English row.
    lang::SetListToSelected("deutsch", &empty);
    EXPECT_EQ(empty.currentRow(), 0);
}

TEST_F(LangTest, TheReducedServiceTranslatesNothing)
{
    LoadLines("Yes||Ja\r\n");
    rt::SetLibraryForm(LibraryForm::Older);
    // In the older form, lookups return the text unchanged even though a language is loaded.
    EXPECT_EQ(lang.GetTranslation("Yes"), "Yes");
}

} // namespace
