#pragma once
// A test whose log goes to its own folder, with the action trail read back
// as plain lines ("text in procedure of module", time and number cut off).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cSharedLogging.h"
#include "support/Lists.h"
#include "support/TempDir.h"

class TrailFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        cSharedLogging::Instance().ResetForTests();
        cSharedLogging::Instance().OverrideLogFilename(logDir.file("log.txt"));
    }
    void TearDown() override { cSharedLogging::Instance().ResetForTests(); }

    // Every line of the log so far, the trail written out first.
    std::vector<std::string> LogLines()
    {
        cSharedLogging::Instance().WriteActionsToLog();
        std::vector<std::string> lines;
        for (const std::string& line : CrLfLines(ReadBytes(logDir.file("log.txt")))) {
            const size_t comma = line.find(", ");
            lines.push_back(comma == std::string::npos ? line : line.substr(comma + 2));
        }
        return lines;
    }
    bool Logged(const std::string& line)
    {
        for (const std::string& l : LogLines())
            if (l == line) return true;
        return false;
    }

    TempDir logDir;
};
