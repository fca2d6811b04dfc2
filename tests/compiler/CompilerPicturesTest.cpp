// Pictures of the compiler window and its About box for a person to look at.
// They are kept in the build's artefacts folder when the test runs on a real
// display (under Xvfb: QT_QPA_PLATFORM=xcb); offscreen the test only checks
// that both windows draw.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include "compiler/frmMain.h"
#include "online/fSHAREDAbout.h"
#include "support/FakeClock.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

// Draws the window and keeps the picture when a display shows it.
void Picture(QWidget& window, const char* name)
{
    window.show();
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 200);
    if (QGuiApplication::platformName() == "offscreen")
        return;
    const QString folder = QString(QUIRELLE_BIN_DIR) + "/../artefacts";
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).absoluteFilePath(name), "PNG"));
}

TEST(CompilerPicturesTest, TheCompilerWindowAndItsAboutBox)
{
    FakeClock clock;
    ScriptedInteraction user;
    TempDir dir;
    WriteBytes(dir.file("Moby Dick.html"), "<p>Call me Ishmael.</p>");
    QCoreApplication::setApplicationName("Pressling");
    fSHAREDAbout::SetFileDescription("Book compiler for Quirelle");

    pressling::frmMain window;
    window.EndProgram = [](int) {};
    window.Form_Load("");
    window.txtTitle->setText("Moby Dick");
    window.txtAuthor->setText("Herman Melville");
    window.txtBookFile->setText(QString::fromStdString(dir.file("Moby Dick.html")));
    window.txtOutputFile->setText(QString::fromStdString(dir.path() + "/Moby Dick.brn"));
    Picture(window, "Pressling.png");

    fSHAREDAbout about(&window);
    Picture(about, "PresslingAbout.png");
    about.close();
    window.hide();
    fSHAREDAbout::SetFileDescription("");
}

} // namespace
