#pragma once
// The reader window's own state, shared by its controllers (start-up,
// settings, loader, shutdown) and the window itself. The open book's text,
// page table and current page belong to the page view; the program-wide
// reader values are in ReaderOptions (engine/ReaderOptions.h); the re-entry
// guard flags are shared with the page view and reached through the window.
#include <cstdint>
#include <string>

namespace reader {

// The six formats a loaded book can have; None before the first load.
enum class BookFormat { None, BRN, BFL, HTML, RTF, PalmDOC, Text };

struct ReaderState {
    // Full path of the open book; empty when none. For an archive: the archive.
    std::string CurrentFile;
    bool BookLoaded = false;
    bool BarHidden = false;
    bool BlankDesktop = false;

    // The format of the last load.
    BookFormat Format = BookFormat::None;
    // The cover picture is shown as the book's first page.
    bool CoverPresent = false;

    // Where the settings live, the default e-book folder, and the system's
    // colours the settings fall back to (0x00BBGGRR).
    std::string SettingsFile;
    std::string EbookPath;
    uint32_t DefaultPaperColour = 0xFFFFFF;
    uint32_t DefaultInkColour = 0x000000;

    // The number of words of the last book loaded.
    int32_t WordCount = 0;
};

} // namespace reader
