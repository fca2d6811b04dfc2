// A picture of the converter window after a run, for a person to look at. It
// is kept in the build's artefacts folder when the test runs on a real display
// (under Xvfb: QT_QPA_PLATFORM=xcb); offscreen the test only checks it draws.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include "converter/frmMain.h"
#include "platform/LibraryForm.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

TEST(ConverterPictureTest, TheWindowAfterARun)
{
    rt::SetLibraryForm(LibraryForm::Older);
    ScriptedInteraction user;
    TempDir dir;
    QDir().mkpath(QString::fromStdString(dir.file("Books")));
    WriteBytes(dir.file("Books/Pride & Prejudice.htm"), "<p>It is a truth universally acknowledged.</p>");
    recaster::frmMain window;
    window.EndProgram = [] {};
    window.Form_Load();
    window.txtPath->setText(QString::fromStdString(dir.file("Books")));
    window.chkRecurse->setChecked(true);
    user.AnswerMsgBox(rt::vbOK);
    window.cmdGo_Click();

    window.show();
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    rt::SetLibraryForm(LibraryForm::Current);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 200);
    if (QGuiApplication::platformName() == "offscreen")
        return;
    const QString folder = QString(QUIRELLE_BIN_DIR) + "/../artefacts";
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).absoluteFilePath("Recaster.png"), "PNG"));
}

} // namespace
