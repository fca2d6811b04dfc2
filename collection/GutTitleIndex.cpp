/*
 * Builds the GutIndex.txt catalogue from GUTINDEX.ALL and the GutFiles.txt list. ParseGutindexAll
 * finds the index under any letter case, reads, splits and sorts the file list, reads the index,
 * and passes both to CatalogueFromIndex. That function splits lines, waits for a start marker, and
 * feeds each line to a Builder. The Builder holds one pending entry whose title may still grow
 * from indented lines; the next entry line, a blank line, or the end writes it out. Book numbers
 * become candidate paths in two folder layouts, and each path is confirmed by a binary search of
 * the sorted list.
 */
#include "collection/GutTitleIndex.h"

#include "collection/CatalogueFile.h"
#include "collection/GutListing.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

namespace gutcat {

namespace {

// Trail names under which rt::Guard records failures of this parser.
constexpr std::string_view kProcedure = "ParseGutindexAll";
constexpr std::string_view kModule = "frmGUT";

// Each marker may stand anywhere in a trimmed line and is matched without regard to letter case.
constexpr std::string_view kOlderStart = "<==Start GUTINDEX.ALL listings==>";
constexpr std::string_view kTodayStart = "<===LISTINGS===>";
constexpr std::string_view kTodayEnd = "<==End of GUTINDEX.ALL==>";

// Relies on FindNoCase giving 0 when part does not occur.
bool ContainsNoCase(std::string_view text, std::string_view part) { return cp1252::FindNoCase(text, part) != 0; }

bool AllDigits(std::string_view text)
{
    // An empty word counts as no number, so BookNumber of an empty word is empty.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The book number of an entry's last word: digits, and today's index may add
// one capital letter as a flag ("101C"). Empty when the word is no number.
std::string_view BookNumber(std::string_view word)
{
    if (AllDigits(word))
        return word;
    // "101C" gives "101"; a lone "C" (too short) and "101c" (lower-case flag) give nothing.
    if (word.size() >= 2 && word.back() >= 'A' && word.back() <= 'Z' && AllDigits(word.substr(0, word.size() - 1)))
        return word.substr(0, word.size() - 1);
    return {};
}

void ReplaceTxt(std::string& path, std::string_view with)
{
    // The search resumes past the inserted text; "-8.txt" itself contains ".txt" two characters
    // in, and would be found again without the skip.
    for (size_t at = path.find(".txt"); at != std::string::npos; at = path.find(".txt", at + with.size()))
        path.replace(at, 4, with);
}

// The path of the number's plain-text file in the file list, in either folder
// layout and as "<n>.txt", "<n>-8.txt" (8-bit) or "<n>-0.txt" (UTF-8); empty when absent.
std::string FindBookFile(std::string_view number, const std::vector<std::string>& files)
{
    // The search covers the whole list.
    const auto upper = static_cast<std::int32_t>(files.size()) - 1;
    const std::string today = BuildPathPlusFile(number);
    const std::string older = BuildPathPlusFileFourLevels(number);
    for (const std::string* layout : {&today, &older}) {
        // When both layouts produce the same text, the second round would repeat the same three
        // searches.
        if (layout == &older && older == today)
            break;
        // ".txt" is tried first, so a plain file wins over "-8" and "-0"; the today layout is
        // exhausted before the older one.
        for (std::string_view variant : {".txt", "-8.txt", "-0.txt"}) {
            std::string path = *layout;
            // "/1/4/0/1404/1404.txt" becomes "/1/4/0/1404/1404-8.txt".
            if (variant != ".txt")
                ReplaceTxt(path, variant);
            const std::int32_t at = FindInSortedArray(files, upper, path);
            if (at >= 0)
                return files[static_cast<size_t>(at)];
        }
    }
    return {};
}

// An entry waiting for the lines that may continue its title.
struct Entry {
    std::string path;
    std::string title;
    bool open = false; // further indented lines still belong to the title
};

// Collects catalogue lines for CatalogueFromIndex. Each entry line passes through Line, indented
// lines through Continue, and Take returns the text once the last entry is flushed.
class Builder {
public:
    explicit Builder(const std::vector<std::string>& files) : files_(files) {}

    void Flush()
    {
        // With no pending entry, nothing is written; otherwise "<path>, <title>" and CR LF are
        // appended, and the entry is reset so it cannot be written twice.
        if (pending_.path.empty())
            return;
        out_ += pending_.path;
        out_ += ", ";
        out_ += pending_.title;
        out_ += "\r\n";
        pending_ = {};
    }

    // Today's indented line below an entry: more of its title until a
    // bracketed note ("[Subtitle: ...]", "[Language: ...]") begins.
    void Continue(const std::string& line)
    {
        // A closed entry (one cut at a bracket, or any older-layout entry) ignores further
        // indented lines.
        if (!pending_.open || line.empty())
            return;
        const size_t bracket = line.find('[');
        // "and More [Language: English]" adds " and More" and closes the entry; a line starting
        // with "[" adds nothing and closes it.
        const std::string more = rt::TrimBlanks(std::string_view(line).substr(0, bracket));
        if (!more.empty()) {
            pending_.title += ' ';
            pending_.title += more;
        }
        if (bracket != std::string::npos)
            pending_.open = false;
    }

    void Line(const std::string& line, bool continuable)
    {
        // The previous entry is written first, even when this line produces no entry of its own.
        Flush();
        const size_t blank = line.rfind(' ');
        // A line without a blank has no number column and is not tried as an older entry either.
        if (blank == std::string::npos)
            return;
        const std::string word = rt::TrimBlanks(std::string_view(line).substr(blank));
        const std::string_view number = BookNumber(word);
        // A word that is no number, or a number whose file is not in the list, falls through to
        // the older-layout reading.
        if (!number.empty()) {
            std::string path = FindBookFile(number, files_);
            if (!path.empty()) {
                // The title is what stands before the number column, up to a bracketed note.
                std::string title = line.substr(0, blank);
                const size_t bracket = title.find('[');
                if (bracket != std::string::npos)
                    title.resize(bracket);
                title = rt::TrimBlanks(title);
                // An empty title drops the line without trying the older reading.
                if (!title.empty())
                    pending_ = {std::move(path), std::move(title), continuable && bracket == std::string::npos};
                return;
            }
        }
        OlderEntry(line);
    }

    std::string Take()
    {
        Flush();
        return std::move(out_);
    }

private:
    // "Jan 1995 A Sample Title, by A. Writer [smplexxx.xxx] 12" names the file
    // /etext95/smple10.txt: the "x" stand for version digits, "." for "10.txt".
    void OlderEntry(const std::string& line)
    {
        // Lines naming audio files are skipped even when they hold the pattern.
        const size_t pattern = line.find("xx.x");
        if (pattern == std::string::npos || ContainsNoCase(line, "Audio:"))
            return;
        // The brackets around the pattern are the last "[" before it and the first "]" after it.
        const size_t open = line.rfind('[', pattern);
        const size_t close = line.find(']', pattern);
        if (open == std::string::npos || close == std::string::npos)
            return;
        std::string name;
        // "smplexxx.xxx": the x's are dropped and "." becomes "10.txt", giving "smple10.txt".
        for (char c : std::string_view(line).substr(open + 1, close - open - 1)) {
            if (c == 'x')
                continue;
            if (c == '.')
                name += "10.txt";
            else
                name += c;
        }
        // The first three characters (the month) are dropped: "1995 A Sample Title, by A. Writer
        // [smplexxx.xxx] 12".
        std::string rest = rt::TrimBlanks(std::string_view(line).substr(std::min<size_t>(3, line.size())));
        // Such entries begin with the month and a four-digit year; a note that
        // merely holds "xx.x" ("[Continued as etextxx.x]") names no file.
        if (!AllDigits(std::string_view(rest).substr(0, 4)) || rest.size() < 4)
            return;
        // "1995" gives "95", so the path is "/etext95/smple10.txt".
        const std::string year = rest.substr(2, 2);
        // Cutting at "[" also removes the trailing number; dropping the four year digits then
        // leaves "A Sample Title, by A. Writer".
        const size_t bracket = rest.find('[');
        if (bracket != std::string::npos)
            rest = rt::TrimBlanks(std::string_view(rest).substr(0, bracket));
        std::string title = rt::TrimBlanks(std::string_view(rest).substr(std::min<size_t>(4, rest.size())));
        if (title.empty())
            return;
        // Older entries never continue, and their path is not checked against the file list.
        pending_ = {"/etext" + year + "/" + name, std::move(title), false};
    }

    const std::vector<std::string>& files_;
    Entry pending_;
    std::string out_;
};

// Splits at LF and drops one CR before it, so CR LF and LF files split alike; a final LF adds no
// empty line. The views point into text, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        pos = next;
    }
    return lines;
}

} // namespace

std::string BuildPathPlusFile(std::string_view BookID)
{
    const std::string id(BookID);
    if (id.empty())
        return id;
    std::string path;
    if (id.size() == 1)
        path = "/0";
    // "1404" adds "/1/4/0" for all digits but the last, then "/1404/1404.txt"; for "5" the "/0"
    // above stands in for the missing levels. An empty number returns empty.
    for (size_t i = 0; i + 1 < id.size(); ++i) {
        path += '/';
        path += id[i];
    }
    return path + "/" + id + "/" + id + ".txt";
}

std::string BuildPathPlusFileFourLevels(std::string_view BookID)
{
    const std::string id(BookID);
    if (id.size() < 4)
        return id;
    // "12345" gives "/1/2/3/4/12345/12345.txt"; digits past the fourth add no level.
    return "/" + id.substr(0, 1) + "/" + id.substr(1, 1) + "/" + id.substr(2, 1) + "/" + id.substr(3, 1) + "/" + id + "/"
        + id + ".txt";
}

std::string CatalogueFromIndex(std::string_view index, const std::vector<std::string>& sortedFiles, const StatusSink& status)
{
    const std::vector<std::string_view> lines = SplitLines(index);
    Builder builder(sortedFiles);
    bool started = false;
    bool today = false;
    int sinceStatus = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (++sinceStatus == 50) {
            if (status)
                status("Line " + std::to_string(i + 1) + " of " + std::to_string(lines.size()));
            sinceStatus = 0;
        }
        const std::string_view raw = lines[i];
        const std::string line = rt::TrimBlanks(raw);
        // Everything up to and including the start marker is skipped; the older marker is tested
        // first.
        if (!started) {
            if (ContainsNoCase(line, kOlderStart)) {
                started = true;
            } else if (ContainsNoCase(line, kTodayStart)) {
                started = true;
                today = true;
            }
            continue;
        }
        // Tested in both layouts; an older file lacks this marker and runs to its end.
        if (ContainsNoCase(line, kTodayEnd))
            break; // what follows is the index's appendix, not books
        // Indentation is read from raw, because line has already been trimmed.
        if (today) {
            // Entries begin in the first column; indented lines carry the
            // rest of a title or notes on the book, never a book of their own.
            if (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) {
                builder.Continue(line);
                continue;
            }
            // In today's layout a blank line ends the pending entry. In the older layout a blank
            // line reaches Line, which flushes and then finds no blank to split on.
            if (line.empty()) {
                builder.Flush();
                continue;
            }
        }
        builder.Line(line, today);
    }
    // Take writes the last pending entry before returning.
    return builder.Take();
}

void ParseGutindexAll(const std::string& folder, const StatusSink& status)
{
    std::string indexName;
    // An empty folder is read as "." but passed to InFolder unchanged; when several names match,
    // the last one listed wins.
    for (const rt::FolderEntry& entry : rt::ReadFolder(folder.empty() ? std::string(".") : folder))
        if (!entry.folder && cp1252::EqualsNoCase(entry.name, "GUTINDEX.ALL"))
            indexName = InFolder(folder, entry.name);
    if (indexName.empty())
        return;

    std::string fileList;
    const std::string fileListName = InFolder(folder, "GutFiles.txt");
    if (rt::FileExists(fileListName))
        rt::Guard(kProcedure, kModule, [&] { fileList = rt::ReadWholeFile(fileListName); });
    // A list of blanks only counts as missing, and no catalogue is written.
    if (rt::TrimBlanks(fileList).empty()) {
        rt::Interaction().MsgBox("Cannot create catalog. Please download and try again.", rt::vbOKOnly, "");
        return;
    }
    if (status)
        status("Recreating catalogue");

    std::vector<std::string> files;
    // Empty lines are dropped before sorting, so they cannot match a search.
    for (std::string_view path : SplitLines(fileList))
        if (!path.empty())
            files.emplace_back(path);
    // The list text is released before the index is read.
    fileList = {};
    SortArray(files);

    std::string index;
    // If reading or decoding the index fails, GutIndex.txt is left untouched.
    if (!rt::Guard(kProcedure, kModule, [&] { index = DecodeFetchedText(rt::ReadWholeFile(indexName)); }))
        return;
    const std::string catalogue = CatalogueFromIndex(index, files, status);
    index = {};
    // A failed write is recorded, and "Catalogue created" is still reported afterwards.
    rt::Guard(kProcedure, kModule, [&] {
        ReplaceCatalogueFile(InFolder(folder, "GutIndex.txt"), catalogue);
    });
    if (status)
        status("Catalogue created");
}

} // namespace gutcat
