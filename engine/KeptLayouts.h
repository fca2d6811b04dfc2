#pragma once
// The page tables of books paginated before, kept as files in one folder, so
// that a book opened again is laid out without paginating it again.
// Pagination is a function of the text, the width tables and the page
// measures alone; a table is kept under a key made of all of them, and taken
// only for the same key. A text with pictures is never kept: its pages depend
// on the pictures too. A record that does not read back whole and sound is
// passed over.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/PageTable.h"
#include "engine/clsFontMetrics.h"

// What a pagination is made from (the arguments of clsReindex::NewReindexFile
// that it depends on, and the engine's width tables).
struct LayoutInputs {
    std::string_view text;
    const clsFontMetrics& metrics;
    int32_t firstPage = 1; // the table's Numberpages as the run starts
    bool initial = false;
    double lineWidth = 0;
    int32_t linesPerPage = 0;
    double lineHeight = 0;
    // The width tables the text reads (clsFontMetrics::TablesFor): only
    // those are part of the key.
    uint8_t tables = clsFontMetrics::kAllTables;
};

class KeptLayouts {
public:
    // The folder is asked for at each use.
    explicit KeptLayouts(std::function<std::string()> folder) : folder_(std::move(folder)) {}

    // The key of a pagination's inputs; empty for one that is never kept.
    static std::string Key(const LayoutInputs& inputs);
    // The table kept under the key, for a text of textLength bytes.
    std::optional<PageTable> Recall(const std::string& key, size_t textLength) const;
    // Keeps the table under the key; the oldest records beyond kKept go.
    void Keep(const std::string& key, const PageTable& table) const;

    static constexpr size_t kKept = 64;
    // Raised whenever what a pagination run makes of its inputs changes, so
    // that no table laid out by the old rules is taken for the new. The
    // engine tests keep the pages of a few books with the number they were
    // made under (tests/fixtures/engine/pagination-output.txt) and fail when
    // the pages change while the number stays.
    static constexpr uint32_t kLayoutRules = 11;

private:
    std::string RecordFile(const std::string& key) const;

    std::function<std::string()> folder_;
};
