// The reader's options reach the reformatters that the loaders make, and
// their status lines reach the engine's host.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/EngineHost.h"
#include "engine/ReaderOptions.h"
#include "formats/clsStripCR.h"

namespace {

struct RecordingHost : engine::IEngineHost {
    std::vector<std::string> lines;
    int ImageCount() const override { return 0; }
    const engine::PictureBox* Image(int) const override { return nullptr; }
    void ShowOnStatus(const std::string& t) override { lines.push_back(t); }
    void ShowMessage(const std::string&, const std::string&) override {}
};

TEST(ReaderOptions, ReformattersFollowTheLiveOptionsAndReportToTheHost)
{
    RecordingHost host;
    engine::SetHost(&host);
    ResetReaderOptions();
    EXPECT_EQ(clsStripCR().Reformat("_word_", false), "_word_");
    Options().UnderScores = true;
    EXPECT_EQ(clsStripCR().Reformat("_word_", false), "\x82word\x83");
    Options().Reformat = false;
    EXPECT_EQ(clsStripCR().Reformat("one\ntwo", false), "one \n two");
    EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), "Replacing underscores with italics"), host.lines.end());
    ResetReaderOptions();
    engine::SetHost(nullptr);
}

} // namespace
