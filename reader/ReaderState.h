#pragma once
// The reader window's own state, shared by its controllers (start-up,
// settings, loader, shutdown) and the window itself. The open book's record
// (current file, text, page table, reading position, the bar and backdrop
// options, the busy flag) is the window's OpenBook (engine/OpenBook.h),
// reached through the window; the program-wide reader values are in
// ReaderOptions (engine/ReaderOptions.h).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/BookLoaders.h"

namespace reader {

// The format of a book, as the loader table gives it.
using BookFormat = bookloaders::BookFormat;

struct ReaderState {
    // The format of the last load.
    BookFormat Format = BookFormat::None;
    // Where the settings live, the default e-book folder, and the system's
    // colours the settings fall back to (0x00BBGGRR).
    std::string SettingsFile;
    std::string EbookPath;
    uint32_t DefaultPaperColour = 0xFFFFFF;
    uint32_t DefaultInkColour = 0x000000;
    // Reopen the last book at the next start; its menu item shows it.
    bool AutoLoadMostRecent = true;
    // The settings dialog's OK has chosen the look (the borders, the spacing,
    // the texture, the page turns, the backdrop): the settings file keeps it
    // from the book and the reader options as the reader saves its settings.
    bool LookChosen = false;

    // The number of words of the last book loaded.
    int32_t WordCount = 0;

    // When the last load started, and whether the moment its reading page
    // reaches the screen is still to be logged.
    std::chrono::steady_clock::time_point LoadStarted{};
    bool ReadingPagePending = false;
    // The load under way showed the book's kept reading page before reading it.
    bool KeptPageShown = false;
    // A load is under way: from the start of LoadFile until it returns.
    bool Loading = false;
    // The current file as the open book's load left it (empty for a book
    // read from the clipboard): a later load that stops early, with that
    // book still open, makes it current again.
    std::optional<std::string> OpenBookFile;
    // The last-used book read at the start, kept as the one to reopen while
    // no book is current because the start's own book (named on the command
    // line) did not open; empty once a book opens.
    std::string StartLastUsed;
    // The History message has just said that the books kept back could not
    // be saved, and a quit asked meanwhile follows its answer: that quit does
    // not name History again should it still not be saved.
    bool HistoryJustTold = false;
};

// The temporary folder: beside the data of a run with its own home, else in
// the desktop's cache folder.
std::string TempFolderPath();

} // namespace reader
