#pragma once
// A word-for-word pagination reference for tests: every search starts again
// from scratch (the dash search runs to the next dash, the page start is found
// by searching backwards, a long word is shortened one character at a time
// from its whole length and its remainder is copied). Slow, and plainly the
// rule; the engine must produce the same page table and text.
#include <functional>
#include <string>

#include "engine/PageTable.h"
#include "engine/clsFontMetrics.h"

// Height in twips of picture n, or a negative value when there is none.
using PictureHeightFn = std::function<double(int n)>;

void LiteralReindex(const clsFontMetrics& fm, std::string& text, bool initial, PageTable& table,
                    double lineWidth, int linesPerPage, double lineHeight, const PictureHeightFn& pictureHeight);
