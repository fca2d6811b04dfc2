// The reader's entry point through the Project Gutenberg browser: the browser
// made at start-up and kept, a zipped book fetched from a mirror on 127.0.0.1
// with "Download and Read", unpacked under its readable name and opened in the
// reader, and the browser released at shutdown.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "collection/GutCatalogueModel.h"
#include "collection/fSHAREDGut.h"
#include "core/cSHAREDSettings.h"
#include "platform/AppPaths.h"
#include "reader/frmMain.h"
#include "support/GutenbergMirror.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"
#include "ReaderStart.h"

namespace {

// Runs the reader window against a local mirror: downloads come from the mirror's root, and books
// go into a temporary Books folder.
class GutenbergEntryPoint : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        // Set back to 0 in TearDown.
        fSHAREDGut::SetTickForTests(20);
        StartWindow();
        cSHAREDSettings& store = cSHAREDSettings::Instance();
        store.sSet("GutenDownloadPath", rt::Variant(mirror.Root()));
        store.sSet("BookPath", rt::Variant(books));
        QDir().mkpath(QString::fromStdString(books));
    }
    void TearDown() override
    {
        // The window is destroyed before the tick and the settings it used are reset.
        window.reset();
        fSHAREDGut::SetTickForTests(0);
        for (const char* key : {"GutenDownloadPath", "BookPath"})
            cSHAREDSettings::Instance().DeleteSettingByName(key);
        // Removes the catalogue file this test writes.
        QFile::remove(QString::fromStdString(fSHAREDGut::DataFile("GutIndex.txt")));
        ReaderWindowTest::TearDown();
    }

    TempDir root;
    // root is declared before books, which is built from it.
    const std::string books = root.file("Books");
    GutenbergMirror mirror;
};

TEST_F(GutenbergEntryPoint, AZippedBookIsDownloadedUnpackedNamedAndRead)
{
    fSHAREDGut* browser = window->GutenbergBrowser();
    ASSERT_NE(browser, nullptr) << "made at start-up";
    EXPECT_FALSE(browser->isVisible());
    EXPECT_FALSE(browser->Loaded()) << "made, not loaded";

    std::string text = "The Sample Book\r\n\r\n";
    for (int i = 1; i <= 80; ++i)
        text += "Paragraph " + std::to_string(i) + " of the sample book fills a line or two of the page.\r\n\r\n";
    const std::string zip = root.file("10001-8.zip");
    // The second member's name climbs out of the folder; the test later checks that nothing was
    // written into root.
    MakeZip(zip, {{"10001-8.txt", text}, {"../evil.txt", "out of the folder"}});
    // The mirror serves the catalogue's path under the "/dirs" prefix.
    mirror.files["/dirs/1/0/0/0/10001/10001-8.zip"] = ReadBytes(zip);
    QFile::remove(QString::fromStdString(zip));
    // Two catalogue entries, which is why the browser counts 2.
    WriteBytes(fSHAREDGut::DataFile("GutIndex.txt"), "/1/0/0/0/10001/10001-8.zip, The Sample Book, by A. Writer\r\n"
                                                     "/1/4/0/1404/1404.txt, The Federalist Papers\r\n");

    // This runs while the browser is modal. It finds the sample book, starts Download and Read,
    // and waits up to 15 seconds for the browser to hide.
    user.AnswerModal([&](QDialog& shown) {
        auto& gut = dynamic_cast<fSHAREDGut&>(shown);
        EXPECT_EQ(&gut, browser);
        ASSERT_EQ(gut.Catalogue().Count(), 2);
        gut.txtSearch->setText("sample");
        gut.cmdFind->click();
        gut.cmdDownloadAndRead->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gut.isVisible(); }, 15000));
    });
    window->mnuGutenberg->trigger();

    // The catalogue's "The Sample Book, by A. Writer" becomes a name in which the comma is
    // replaced by a space, leaving two spaces, followed by " - " and the member name.
    const std::string named = books + "/The Sample Book  by A. Writer - 10001-8.txt";
    EXPECT_EQ(window->CurrentFile(), named);
    EXPECT_TRUE(window->BookLoaded());
    EXPECT_EQ(ReadBytes(named), text);
    // The downloaded zip stays next to the unpacked book.
    EXPECT_EQ(FilesIn(books), (QStringList{"10001-8.zip", "The Sample Book  by A. Writer - 10001-8.txt"}));
    EXPECT_EQ(FilesIn(root.path()), QStringList{}) << "the member named ../evil.txt stayed inside";
    EXPECT_FALSE(window->DialogOpen());

    // Exit opens nothing, and the same browser comes back as it was left.
    user.AnswerModal([&](QDialog& shown) {
        auto& gut = dynamic_cast<fSHAREDGut&>(shown);
        EXPECT_EQ(gut.Catalogue().Count(), 2);
        gut.cmdExit->click();
    });
    // The same browser instance is shown again, with its catalogue still loaded.
    window->mnuGutenberg->trigger();
    EXPECT_EQ(window->CurrentFile(), named);

    // Quit releases the browser made at start-up.
    window->Quit();
    EXPECT_EQ(window->GutenbergBrowser(), nullptr) << "released at shutdown";
}

} // namespace
