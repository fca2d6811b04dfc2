#pragma once
// A word-for-word reference of the page line layout for tests: the remainder
// of a split word is copied and examined again in full, and a long word is
// shortened 25 characters at a time measuring the whole part each time.
#include <string>
#include <vector>

#include "engine/clsFontMetrics.h"

struct LiteralPage {
    std::vector<std::string> lines; // index 0 unused; at most linesPerPage + 10 kept
    int lineCount = 0;
    std::vector<int> pictures;      // line numbers of the pictures raised
};

LiteralPage LiteralLayout(const clsFontMetrics& fm, const std::string& slice, double lineWidth, bool indent,
                          int linesPerPage, int imageCount);
