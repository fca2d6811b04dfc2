/*
 * Turns an ls-R listing into the GutFiles.txt list of book files, and supplies the one byte
 * ordering used both to sort path lists and to search them. ParseLSLR reads ls-R and rewrites an
 * LF-only file with CR LF. It then hands the text to FilesFromListing, which walks the header
 * blocks and keeps entries that ListedExtension accepts. CodeUnitLess is shared by SortArray and
 * FindInSortedArray, so an array must be sorted with SortArray before FindInSortedArray can search
 * it.
 */
#include "collection/GutListing.h"

#include <algorithm>

#include "collection/CatalogueFile.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"

namespace gutcat {

namespace {

// Procedure and module names under which rt::Guard records a failure in the trail.
constexpr std::string_view kProcedure = "ParseLSLR";
constexpr std::string_view kModule = "frmGUT";

// A header is "." first, its first ":" last, and at least one character
// between them; the root header ".:" is not one.
bool IsHeader(std::string_view line)
{
    // A size below 3 rejects both "." and the root header ".:", which leaves nothing between the
    // dot and the colon.
    if (line.size() < 3 || line.front() != '.' || line.back() != ':')
        return false;
    // find returns the first colon, so a line such as "./a:b:" is not a header.
    return line.find(':') == line.size() - 1;
}

} // namespace

bool ListedExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    // A name with no dot, or one ending in a dot ("readme."), has no extension; in "a.b.txt" only
    // "txt" after the last dot is checked.
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return false;
    const std::string ext = cp1252::ToLower(name.substr(dot + 1));
    return std::string_view("htmtxtzip").find(ext) != std::string_view::npos;
}

std::string FilesFromListing(std::string_view listing)
{
    std::string files;
    bool inBlock = false;
    std::string folderPath;
    size_t pos = 0;
    while (pos < listing.size()) {
        // A line ends at CR LF or a lone CR; a lone LF is part of the line.
        size_t end = listing.find('\r', pos);
        size_t next;
        // No CR remains, so the rest of the text is the last line.
        if (end == std::string_view::npos) {
            end = listing.size();
            next = end;
        } else {
            next = end + 1;
            // An LF right after the CR is swallowed so that CR LF counts as one line end.
            if (next < listing.size() && listing[next] == '\n')
                ++next;
        }
        // Trimming lets a line of spaces still end a block, and lets a header with trailing blanks
        // still be recognised.
        const std::string line = rt::TrimBlanks(listing.substr(pos, end - pos));
        pos = next;

        // Outside a block only a header matters, so the root block's entries and any text before
        // the first header are skipped.
        if (!inBlock) {
            if (IsHeader(line)) {
                inBlock = true;
                // "./etext95:" gives "/etext95": the dot and the colon are dropped, so every
                // output path begins with "/".
                folderPath = line.substr(1, line.size() - 2);
            }
            continue;
        }
        // A blank line closes the block; entries are ignored again until the next header.
        if (line.empty()) {
            inBlock = false;
            continue;
        }
        if (ListedExtension(line)) {
            files += folderPath;
            files += '/';
            files += line;
            files += "\r\n";
        }
    }
    return files;
}

void ParseLSLR(const std::string& folder)
{
    const std::string listingName = InFolder(folder, "ls-R");
    if (!rt::FileExists(listingName))
        return;
    std::string listing;
    if (!rt::Guard(kProcedure, kModule, [&] { listing = rt::ReadWholeFile(listingName); }))
        return;
    // Only a file with no CR LF at all but with at least one LF is converted. FilesFromListing
    // splits on CR alone, so an LF-only file would otherwise read as a single line.
    if (listing.find("\r\n") == std::string::npos && listing.find('\n') != std::string::npos) {
        std::string crlf;
        crlf.reserve(listing.size() + listing.size() / 16);
        for (char c : listing) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        // The converted text replaces ls-R on disk, so later runs read CR LF directly; a failed
        // write is recorded and parsing continues with the converted text.
        listing.swap(crlf);
        rt::Guard(kProcedure, kModule,
                  [&] { ReplaceCatalogueFile(listingName, listing); });
    }
    const std::string files = FilesFromListing(listing);
    rt::Guard(kProcedure, kModule, [&] {
        ReplaceCatalogueFile(InFolder(folder, "GutFiles.txt"), files);
    });
}

bool CodeUnitLess(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca == cb)
            continue;
        // Below 128 the byte is the code unit; above, the code page decides
        // (0x80..0x9F hold characters such as the euro sign, above U+00FF).
        if (ca < 128 && cb < 128)
            return ca < cb;
        // For example, é (0xE9) and € (0x80): by raw byte € comes first, but as code units é
        // (U+00E9) comes before € (U+20AC).
        return cp1252::ToUnicode(ca) < cp1252::ToUnicode(cb);
    }
    // With one text a prefix of the other, the shorter sorts first ("ab" before "abc"); equal
    // texts give false both ways.
    return a.size() < b.size();
}

void SortArray(std::vector<std::string>& ArrayToSort)
{
    std::stable_sort(ArrayToSort.begin(), ArrayToSort.end(),
        [](const std::string& a, const std::string& b) { return CodeUnitLess(a, b); });
}

std::int32_t FindInSortedArray(const std::vector<std::string>& array, std::int32_t upper, std::string_view text)
{
    // A negative upper or an empty array finds nothing.
    if (upper < 0 || array.empty())
        return -1;
    // An upper past the end is clamped to the last index, so callers may pass any larger bound.
    upper = std::min<std::int32_t>(upper, static_cast<std::int32_t>(array.size()) - 1);
    std::int32_t low = 0;
    std::int32_t high = upper;
    while (low <= high) {
        // low + (high - low) / 2 cannot overflow, as low + high could.
        const std::int32_t middle = low + (high - low) / 2;
        const std::string& element = array[static_cast<size_t>(middle)];
        if (element == text)
            return middle;
        // The same ordering as SortArray keeps the halving consistent; equality is tested first,
        // so for a found element this comparison is never reached.
        if (CodeUnitLess(text, element))
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

} // namespace gutcat
