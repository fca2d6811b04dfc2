// The reader's options reach the reformatters that the loaders make, and
// their status lines reach the report they are handed.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ReaderOptions.h"
#include "formats/clsStripCR.h"

namespace {

TEST(ReaderOptions, ReformattersFollowTheLiveOptionsAndReportToTheirLoad)
{
    std::vector<std::string> lines;
    const bookloaders::LoadReport report{.Line = [&](const std::string& t) { lines.push_back(t); }};
    ResetReaderOptions();
    EXPECT_EQ(clsStripCR(report).Reformat("_word_", false), "_word_");
    Options().UnderScores = true;
    EXPECT_EQ(clsStripCR(report).Reformat("_word_", false), "\x82word\x83");
    Options().Reformat = false;
    EXPECT_EQ(clsStripCR().Reformat("one\ntwo", false), "one \n two");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Replacing underscores with italics"), lines.end());
    // Without a report, a reformatter tells nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Standardising end of line markers"), 2);
    ResetReaderOptions();
}

} // namespace
