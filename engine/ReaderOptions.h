#pragma once
// Program-wide reader options. The reader window sets them from its settings
// at start-up and from its menus and settings dialog; the text preparation and
// the engine read them. One instance per program. The page mode and the paper
// are the open book's (engine/OpenBook.h).
#include <cstdint>
#include <string>

struct ReaderOptions {
    bool Reformat = true;            // join wrapped lines into paragraphs
    bool UnderScores = false;        // pairs of underscores become italics
    bool SmartQuotes = false;        // straight double quotes become curly ones
    bool ExtraParagraphLine = false; // an empty line after every line end
    std::string TempFolder;          // where archive members are extracted
    int32_t PageSweepWidth = 2100;   // twips per step of the animated turn
    bool InstantPageTurn = false;
    bool TexturesUnavailable = false; // the tiles could not be loaded
};

// The program's one set of options, created with its defaults on first use.
ReaderOptions& Options();
// Puts every option back to its default (start-up, tests).
void ResetReaderOptions();
// The default temporary folder: "Quirelle" in the local application data folder.
std::string DefaultTempFolder();
// The system's window and window-text colours as 0x00BBGGRR (white and black
// when no application is running).
uint32_t SystemWindowColour();
uint32_t SystemWindowTextColour();
