/*
 * Tests the default ebook folder dialog and the modSubs helpers, under a temporary home and config
 * folder set through environment variables. The fixture creates a Documents folder in that home,
 * so the fallback folder is known in advance. The tests check four things: the dialog loads the
 * stored path or the fallback with a trailing separator; OK stores the typed text with a separator
 * while the ebook path takes only a folder that exists; the folder picker fills the box without
 * storing anything; and ReadDefaultPath and DefaultBookFolder fall back from documents to home to
 * the program folder.
 */
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

#include "core/cSHAREDSettings.h"
#include "platform/AppPaths.h"
#include "reader/frmDefaultPath.h"
#include "support/EnvSetting.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

// The user's home holds a documents folder; no user-dirs file names another.
class DefaultFolderTest : public ::testing::Test {
protected:
    // The constructor body runs after every member is built, so documents already holds its path
    // and mkpath can create the folder the fallback looks for.
    DefaultFolderTest() { QDir().mkpath(QString::fromStdString(documents)); }

    TempDir home;
    TempDir config;
    // Members are built in declaration order, so these settings read the paths of home and config
    // after those folders exist.
    EnvSetting homeSetting{"HOME", home.path()};
    EnvSetting configSetting{"XDG_CONFIG_HOME", config.path()};
    // The trailing separator matches the form the dialog and ReadDefaultPath hand back, so the
    // expectations compare whole strings.
    const std::string documents = home.file("Documents/");
    TempDir dir;
    cSHAREDSettings settings;
    std::string ebookPath;
    ScriptedInteraction user;
};

TEST_F(DefaultFolderTest, LoadsThePathWithATrailingSeparator)
{
    frmDefaultPath absent(settings, ebookPath);
    EXPECT_EQ(absent.windowTitle().toStdString(), "Set your default ebook path");
    // Nothing is stored yet, so the box shows the documents fallback.
    EXPECT_EQ(absent.txtPath->text().toStdString(), documents);
    settings.sSet("Path", dir.path());
    frmDefaultPath stored(settings, ebookPath);
    // The stored value has no separator, for example "/tmp/x", and the box shows "/tmp/x/".
    EXPECT_EQ(stored.txtPath->text().toStdString(), dir.path() + "/");
}

TEST_F(DefaultFolderTest, OkStoresAsTypedAndReadsTheFolderAgain)
{
    frmDefaultPath dialog(settings, ebookPath);
    dialog.txtPath->setText(QString::fromStdString(dir.file("Books")));
    dialog.cmdOK->click();
    // The text is stored with a separator added even though Books does not exist, while the ebook
    // path takes the fallback instead.
    EXPECT_EQ(rt::CStr(settings.sGet("Path")), dir.file("Books/"));
    EXPECT_EQ(ebookPath, documents) << "a folder that does not exist";

    frmDefaultPath existing(settings, ebookPath);
    existing.txtPath->setText(QString::fromStdString(dir.path()));
    existing.cmdOK->click();
    // An existing folder is taken as the ebook path, with its separator.
    EXPECT_EQ(ebookPath, dir.path() + "/");

    frmDefaultPath cancelled(settings, ebookPath);
    cancelled.txtPath->setText("/elsewhere");
    cancelled.cmdCancel->click();
    // Cancel leaves the value stored by the second OK.
    EXPECT_EQ(rt::CStr(settings.sGet("Path")), dir.path() + "/");
}

TEST_F(DefaultFolderTest, FolderPickerFillsTheBox)
{
    settings.sSet("Path", dir.path());
    frmDefaultPath dialog(settings, ebookPath);
    // The picker's answer is a file inside sub, and the box takes its folder, "sub/".
    user.AnswerFiles({dir.file("sub/Select path then click OPEN")});
    dialog.cmdPickPath->click();
    EXPECT_EQ(dialog.txtPath->text().toStdString(), dir.file("sub/"));
    // The picker opens at the stored folder, separator included.
    EXPECT_EQ(user.Asked(QuestionKind::OpenFile)[0].file.initialFolder, dir.path() + "/");

    dialog.txtPath->setText(QString::fromStdString(dir.path()));
    user.CancelFileDialog();
    dialog.cmdPickPath->click();
    EXPECT_EQ(dialog.txtPath->text().toStdString(), dir.path() + "/");
    // The only setting is the Path written at the start of this test.
    EXPECT_EQ(settings.SettingsCount(), 1) << "nothing stored before OK";
}

TEST_F(DefaultFolderTest, ReadDefaultPathFallsBackToTheDocumentsFolder)
{
    struct Case {
        std::optional<std::string> stored;
        std::string expected;
    };
    // Only the existing folder is kept; an absent key, a missing folder and an empty text all give
    // documents.
    const Case cases[] = {
        {std::nullopt, documents},
        {dir.path() + "/", dir.path() + "/"},
        {dir.file("missing/"), documents},
        {"", documents},
    };
    for (const Case& c : cases) {
        // Clearing before each case makes the absent case really find no key.
        settings.DeleteAllSettings();
        if (c.stored)
            settings.sSet("Path", *c.stored);
        modSubs::ReadDefaultPath(settings, ebookPath);
        EXPECT_EQ(ebookPath, c.expected) << c.stored.value_or("(absent)");
    }
    // Without a documents folder the home folder serves; the program folder
    // only when there is no home either.
    QDir(QString::fromStdString(documents)).removeRecursively();
    EXPECT_EQ(modSubs::DefaultBookFolder(), home.path() + "/");
    // HOME now names a folder that does not exist, so neither documents nor home can serve.
    EnvSetting noHome("HOME", dir.file("no such home"));
    EXPECT_EQ(modSubs::DefaultBookFolder(), rt::ProgramFolder());
}

} // namespace
