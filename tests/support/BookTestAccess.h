#pragma once
// Test seams into the open book and its pagination engine. The book's state
// changes only through its operations; a test that needs a state those reach
// only by a whole run or load (a page table of its own making, a text edited
// in place, a pagination standing still in mid-run) sets it here. Header only:
// the support library itself links no engine.
#include <string>
#include <vector>

#include "engine/OpenBook.h"
#include "engine/PageTable.h"
#include "engine/clsReindex.h"

struct ReindexTestAccess {
    // Stands for a run in progress: the engine answers Paginating() as it
    // does inside NewReindexFile.
    static void SetPaginating(clsReindex& engine, bool on) { engine.paginating_ = on; }
    // Every line the engine's runs count from now on, with its page; null stops.
    static void TellCountedLines(clsReindex& engine, std::vector<clsReindex::CountedLine>* lines)
    {
        engine.countedLines_ = lines;
    }
};

struct OpenBookTestAccess {
    static PageTable& Pages(OpenBook& book) { return book.pages_; }
    static std::string& Text(OpenBook& book) { return book.bookText_; }
    static clsReindex& Engine(OpenBook& book) { return book.cReindex; }
    static void SetPaginating(OpenBook& book, bool on) { ReindexTestAccess::SetPaginating(book.cReindex, on); }
    static void SetBookLoaded(OpenBook& book, bool on) { book.bookLoaded_ = on; }
    static void SetLinesPerPage(OpenBook& book, int16_t lines) { book.linesPerPage_ = lines; }
    static void SetLineHeight(OpenBook& book, double height) { book.lineHeight_ = height; }
    static void SetPageTextWidth(OpenBook& book, double width) { book.pageTextWidth_ = width; }
    // The pagination has passed the place loc: the page that holds it is shown.
    static void PassedPage(OpenBook& book, int32_t loc) { book.cReindex_PassedPage(loc); }
};
