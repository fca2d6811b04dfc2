#pragma once
// Program-wide reader options. The reader window sets them from its settings
// at start-up and from its menus and settings dialog; the text preparation and
// the engine read them. One instance per program.
#include <cstdint>
#include <string>

struct ReaderOptions {
    bool Reformat = true;            // join wrapped lines into paragraphs
    bool UnderScores = false;        // pairs of underscores become italics
    bool SmartQuotes = false;        // straight double quotes become curly ones
    bool ExtraParagraphLine = false; // an empty line after every line end
    std::string TempFolder;          // where archive members are extracted
    bool SinglePageMode = false;
    uint32_t PaperColour = 0xFFFFFF; // colours are 0x00BBGGRR
    uint32_t InkColour = 0x000000;
    uint32_t HLColour = 0x00B000;    // search highlight on screen
    uint32_t PNColour = 0x808080;    // page numbers
    int32_t PageSweepWidth = 2100;   // twips per step of the animated turn
    bool InstantPageTurn = false;
    int32_t TextureNum = 1;          // -1 = plain paper
    bool TexturesUnavailable = false;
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
