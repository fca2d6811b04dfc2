#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

#include "core/cSHAREDSettings.h"
#include "platform/AppPaths.h"
#include "reader/frmDefaultPath.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

class DefaultFolderTest : public ::testing::Test {
protected:
    TempDir dir;
    cSHAREDSettings settings;
    std::string ebookPath;
    ScriptedInteraction user;
};

TEST_F(DefaultFolderTest, LoadsThePathWithATrailingSeparator)
{
    frmDefaultPath absent(settings, ebookPath);
    EXPECT_EQ(absent.windowTitle().toStdString(), "Set your default ebook path");
    EXPECT_EQ(absent.txtPath->text().toStdString(), rt::ProgramFolder() + "/");
    settings.sSet("Path", dir.path());
    frmDefaultPath stored(settings, ebookPath);
    EXPECT_EQ(stored.txtPath->text().toStdString(), dir.path() + "/");
}

TEST_F(DefaultFolderTest, OkStoresAsTypedAndReadsTheFolderAgain)
{
    frmDefaultPath dialog(settings, ebookPath);
    dialog.txtPath->setText(QString::fromStdString(dir.file("Books")));
    dialog.cmdOK->click();
    EXPECT_EQ(rt::CStr(settings.sGet("Path")), dir.file("Books/"));
    EXPECT_EQ(ebookPath, rt::ProgramFolder()) << "a folder that does not exist";

    frmDefaultPath existing(settings, ebookPath);
    existing.txtPath->setText(QString::fromStdString(dir.path()));
    existing.cmdOK->click();
    EXPECT_EQ(ebookPath, dir.path() + "/");

    frmDefaultPath cancelled(settings, ebookPath);
    cancelled.txtPath->setText("/elsewhere");
    cancelled.cmdCancel->click();
    EXPECT_EQ(rt::CStr(settings.sGet("Path")), dir.path() + "/");
}

TEST_F(DefaultFolderTest, FolderPickerFillsTheBox)
{
    settings.sSet("Path", dir.path());
    frmDefaultPath dialog(settings, ebookPath);
    user.AnswerFiles({dir.file("sub/Select path then click OPEN")});
    dialog.cmdPickPath->click();
    EXPECT_EQ(dialog.txtPath->text().toStdString(), dir.file("sub/"));
    EXPECT_EQ(user.Asked(QuestionKind::OpenFile)[0].file.initialFolder, dir.path() + "/");

    dialog.txtPath->setText(QString::fromStdString(dir.path()));
    user.CancelFileDialog();
    dialog.cmdPickPath->click();
    EXPECT_EQ(dialog.txtPath->text().toStdString(), dir.path() + "/");
    EXPECT_EQ(settings.SettingsCount(), 1) << "nothing stored before OK";
}

TEST_F(DefaultFolderTest, ReadDefaultPathFallsBackToTheProgramFolder)
{
    struct Case {
        std::optional<std::string> stored;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, rt::ProgramFolder()},
        {dir.path() + "/", dir.path() + "/"},
        {dir.file("missing/"), rt::ProgramFolder()},
        {"", rt::ProgramFolder()},
    };
    for (const Case& c : cases) {
        settings.DeleteAllSettings();
        if (c.stored)
            settings.sSet("Path", *c.stored);
        modSubs::ReadDefaultPath(settings, ebookPath);
        EXPECT_EQ(ebookPath, c.expected) << c.stored.value_or("(absent)");
    }
}

} // namespace
