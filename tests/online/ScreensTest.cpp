// Pictures of the update checker after it found a newer version on a test
// server, and of the "Read file from URL" dialog with a transfer under way.
// They go to the folder named by QUIRELLE_ARTEFACTS when it is set
// (scripts/online-screens runs this under a real X server), else to a
// temporary folder; either way the test checks what the pictures show.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "core/cSHAREDSettings.h"
#include "online/fSHAREDUpdater.h"
#include "online/frmOpenUrl.h"
#include "support/Fixtures.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace {

// Pixels of about the colour (each component within 40).
int CountNear(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                 std::abs(c.blue() - colour.blue()) < 40;
        }
    return n;
}

} // namespace

TEST(OnlineScreens, UpdaterWithANewerVersion)
{
    TempDir fallback;
    const std::string file = ArtefactsFolder(fallback.path()) + "/updater-newer-version.png";
    cSHAREDSettings::ResetForTests();
    HttpTestServer server([](const HttpRequest& q) {
        if (q.target == "/versions/QRL_current.txt")
            return Body("2.1.0\n/downloads/QuirelleSetup@@@.exe\n");
        return NotFound();
    });
    ScriptedInteraction user;
    fSHAREDUpdater updater;
    ASSERT_TRUE(updater.CheckForUpdate(false, server.url("/versions/QRL_current.txt"),
                                       server.url("/versions/QRL_details.txt"), "QuirelleEXE.exe", "1.5.28"));
    updater.activateWindow();
    ASSERT_TRUE(updater.grab().save(QString::fromStdString(file)));
    const QImage picture(QString::fromStdString(file));
    EXPECT_EQ(picture.size(), updater.size() * updater.devicePixelRatio());
    EXPECT_GT(CountNear(picture, QColor(0, 128, 0)), 20) << "the green line of the newer version";
    EXPECT_EQ(updater.lblUpdate->text().toStdString(), "Version 2.1.0 is available!");
    updater.hide();
}

TEST(OnlineScreens, ReadFileFromUrl)
{
    TempDir fallback;
    const std::string file = ArtefactsFolder(fallback.path()) + "/read-file-from-url.png";
    ScriptedInteraction user;
    frmOpenUrl dialog;
    user.AnswerModal([&](QDialog& d) {
        auto& shown = static_cast<frmOpenUrl&>(d);
        shown.txtURL->setText("https://www.gutenberg.org/cache/epub/1342/pg1342.txt");
        QTest::qWait(200); // progress is drawn at most every 0.15 s
        shown.cInet_Progress(40, "310 K of 776 K (40%)");
        d.activateWindow();
        ASSERT_TRUE(d.grab().save(QString::fromStdString(file)));
        d.reject();
    });
    rt::Interaction().ShowModal(dialog);
    const QImage picture(QString::fromStdString(file));
    EXPECT_EQ(picture.size(), dialog.size() * dialog.devicePixelRatio());
    EXPECT_GT(CountNear(picture, QColor(0x80, 0xFF, 0x80)), 100) << "the progress bar's light green";
}
