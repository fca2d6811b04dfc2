// What the reader's loads report (reader::StatusWindowReport): their status
// lines in the status window, and the folder of a Palm database book as the
// default folder for the next one.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "core/PictureBox.h"
#include "core/cSHAREDSettings.h"
#include "core/fSHAREDStatus.h"
#include "core/mSHAREDStatus.h"
#include "formats/BookLoaders.h"
#include "formats/LoadReport.h"
#include "formats/clsPDB.h"
#include "reader/BookLoader.h"
#include "support/PdbTestWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

class LoadReportTest : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedInteraction user; // any message box fails the test: none was prepared
};

TEST_F(LoadReportTest, PalmDocFailureEndsAsAnEmptyBookWithItsStatusLine)
{
    // The status window after the failed load shows exactly what the two
    // lines draw: the load's first step, then the reason it ended.
    auto statusAfter = [](const std::function<void()>& lines) {
        const bookloaders::LoadReportScope report(reader::StatusWindowReport());
        DisplayStatus("Quirelle");
        lines();
        const QImage shown = StatusWindow()->pb->picture();
        UnloadStatus();
        return shown;
    };
    clsPDB loader;
    const QImage shown = statusAfter([&] { loader.ConvertAndLoad(dir.file("none.pdb")); });
    EXPECT_TRUE(loader.ErrorOccurred);
    EXPECT_EQ(loader.ConvertedString, "");
    EXPECT_EQ(shown, statusAfter([] {
        ShowOnStatus("Reading PDB/PRC file");
        ShowOnStatus("File does not exist");
    }));
    EXPECT_NE(shown, statusAfter([] { ShowOnStatus("Reading PDB/PRC file"); })) << "the reason is drawn";
}

TEST_F(LoadReportTest, PalmDocFolderBecomesTheDefaultFolder)
{
    cSHAREDSettings& settings = cSHAREDSettings::Instance();
    const rt::Variant before = settings.sGet("DefaultPath");
    settings.sSet("DefaultPath", rt::Variant("/elsewhere/"));
    WriteBytes(dir.file("book.pdb"), pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 5), "Hello"}));
    {
        const bookloaders::LoadReportScope report(reader::StatusWindowReport());
        EXPECT_EQ(bookloaders::LoadBookFile(dir.file("book.pdb")).Text.find("Hello"), 0u);
    }
    EXPECT_EQ(rt::CStr(settings.sGet("DefaultPath")), dir.path() + "/");
    // Outside a load that reports, the folder goes nowhere.
    settings.sSet("DefaultPath", rt::Variant("/elsewhere/"));
    bookloaders::LoadBookFile(dir.file("book.pdb"));
    EXPECT_EQ(rt::CStr(settings.sGet("DefaultPath")), "/elsewhere/");
    settings.sSet("DefaultPath", before);
}

} // namespace
