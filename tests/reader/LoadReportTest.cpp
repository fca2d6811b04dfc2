// What the reader's loads report (reader::StatusWindowReport): their status
// lines in the status window.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "core/PictureBox.h"
#include "core/fSHAREDStatus.h"
#include "core/mSHAREDStatus.h"
#include "formats/clsPDB.h"
#include "reader/BookLoader.h"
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
        DisplayStatus("Quirelle");
        lines();
        const QImage shown = StatusWindow()->pb->picture();
        UnloadStatus();
        return shown;
    };
    clsPDB loader;
    const QImage shown = statusAfter([&] { loader.ConvertAndLoad(dir.file("none.pdb"), {}, reader::StatusWindowReport()); });
    EXPECT_TRUE(loader.ErrorOccurred);
    EXPECT_EQ(loader.ConvertedString, "");
    EXPECT_EQ(shown, statusAfter([] {
        ShowOnStatus("Reading PDB/PRC file");
        ShowOnStatus("File does not exist");
    }));
    EXPECT_NE(shown, statusAfter([] { ShowOnStatus("Reading PDB/PRC file"); })) << "the reason is drawn";
}

} // namespace
