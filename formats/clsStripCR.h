#pragma once
// The paragraph reformatter: raw text with hard line ends becomes book text.
// Line ends, tabs and quotation marks are standardised, wrapped lines are
// joined into paragraphs, and the typographic characters and italic codes are
// written. The reader options Reformat, UnderScores, SmartQuotes and
// ExtraParagraphLine switch parts of the work on and off.
#include <string>

class clsStripCR {
public:
    // Returns the reformatted text. Dummy has no effect.
    std::string Reformat(std::string TXTstring, bool Dummy);
};
