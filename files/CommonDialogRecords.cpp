/*
 * Converts between the dialog records and plain forms. An open or save-as record becomes a
 * FileQuestion, and a FileAnswer is written back into the record's NUL-padded buffers. A printer
 * device mode is packed into or read from its 122-byte block as little-endian 16-bit fields at
 * fixed offsets. Failures set one process-wide extended error code that stays until the next
 * SetExtendedError; the dialog calls reset it to 0 when they start.
 */
#include "files/CommonDialogRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/Blanks.h"

namespace {

std::uint32_t& LastExtendedError()
{
    // A function-local static, shared by all callers and created on first use; it is not kept per
    // thread.
    static std::uint32_t code = 0;
    return code;
}

std::string UntilNul(const std::string& s)
{
    // Buffers are padded with NULs, so the text ends at the first one; with none the whole string
    // is kept.
    const size_t nul = s.find('\0');
    return nul == std::string::npos ? s : s.substr(0, nul);
}

void Put16(std::string& bytes, size_t at, std::int16_t v)
{
    // Low byte first; at + 1 must lie inside bytes, which every offset here does in a 122-byte
    // block.
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

std::int16_t Get16(const unsigned char* bytes, int count, int at)
{
    // A field not wholly within count bytes reads as 0: a 50-byte block gives orientation and
    // paper size but 0 copies.
    if (at + 2 > count)
        return 0;
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Offsets of the device mode fields in its block.
constexpr int kOrientation = 44;
constexpr int kPaperSize = 46;
constexpr int kCopies = 54;
constexpr int kPrintQuality = 62;
constexpr int kDuplex = 66;
constexpr int kCollate = 72;

} // namespace

namespace cdlg {

void SetExtendedError(std::uint32_t code) { LastExtendedError() = code; }

std::uint32_t ExtendedError() { return LastExtendedError(); }

std::string DevModeBytes(const DevModeRecord& mode)
{
    // Bytes that no field covers stay 0; all 32 name bytes are copied as they are, NULs included.
    std::string bytes(kDevModeBytes, '\0');
    std::memcpy(bytes.data(), mode.dmDeviceName, sizeof mode.dmDeviceName);
    Put16(bytes, kOrientation, mode.dmOrientation);
    Put16(bytes, kPaperSize, mode.dmPaperSize);
    Put16(bytes, kCopies, mode.dmCopies);
    Put16(bytes, kPrintQuality, mode.dmPrintQuality);
    Put16(bytes, kDuplex, mode.dmDuplex);
    Put16(bytes, kCollate, mode.dmCollate);
    return bytes;
}

DevModeRecord DevModeFromBytes(const unsigned char* bytes, int count)
{
    DevModeRecord mode;
    // A null or empty block gives the all-default record.
    if (!bytes || count <= 0)
        return mode;
    // At most 32 name bytes; a shorter block leaves the rest of the name 0.
    std::memcpy(mode.dmDeviceName, bytes, static_cast<size_t>(std::min<int>(count, 32)));
    mode.dmOrientation = Get16(bytes, count, kOrientation);
    mode.dmPaperSize = Get16(bytes, count, kPaperSize);
    mode.dmCopies = Get16(bytes, count, kCopies);
    mode.dmPrintQuality = Get16(bytes, count, kPrintQuality);
    mode.dmDuplex = Get16(bytes, count, kDuplex);
    mode.dmCollate = Get16(bytes, count, kCollate);
    return mode;
}

FileQuestion QuestionOf(const OpenFileRecord& r, bool save)
{
    FileQuestion q;
    q.save = save;
    q.title = r.lpstrTitle;
    q.initialDir = r.lpstrInitialDir;
    q.initialName = UntilNul(r.lpstrFile);
    // The list: description NUL pattern NUL ..., ended by an empty description.
    size_t at = 0;
    const std::string& list = r.lpstrFilter;
    while (at < list.size()) {
        const size_t d = list.find('\0', at);
        // Stops at the empty description that ends the list, or at text with no NUL. For
        // "Books\0*.txt\0\0" one pair is read, then at lands on the last NUL and d equals at.
        if (d == std::string::npos || d == at)
            break;
        const std::string description = list.substr(at, d - at);
        const size_t p = list.find('\0', d + 1);
        // A pattern with no NUL after it runs to the end of the text and is still kept.
        const std::string pattern = list.substr(d + 1, p == std::string::npos ? std::string::npos : p - d - 1);
        q.filters.emplace_back(description, rt::TrimBlanks(pattern));
        if (p == std::string::npos)
            break;
        at = p + 1;
    }
    // An index of 0 or past the list falls back to 1, the first filter.
    q.filterIndex = (r.nFilterIndex >= 1 && r.nFilterIndex <= static_cast<int>(q.filters.size())) ? r.nFilterIndex : 1;
    q.multiselect = (r.Flags & OFN_ALLOWMULTISELECT) != 0;
    q.fileMustExist = (r.Flags & OFN_FILEMUSTEXIST) != 0;
    q.overwritePrompt = (r.Flags & OFN_OVERWRITEPROMPT) != 0;
    // The read-only box is offered only in open dialogs, and only when the record does not hide
    // it.
    q.showReadOnly = !save && (r.Flags & OFN_HIDEREADONLY) == 0;
    q.readOnlyTicked = (r.Flags & OFN_READONLY) != 0;
    q.defaultExt = r.lpstrDefExt;
    return q;
}

int AnswerInto(OpenFileRecord& r, const FileAnswer& a)
{
    // A cancel, or an accepted answer with no path, leaves the record untouched.
    if (!a.accepted || a.paths.empty())
        return 0;
    const auto split = [](const std::string& path, std::string& folder, std::string& name) {
        const size_t slash = path.find_last_of('/');
        // A slash at 0 keeps "/" as the folder: "/a.txt" splits into "/" and "a.txt"; a path with
        // no slash has an empty folder.
        folder = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    };
    std::string folder, name;
    std::string file;
    if (a.paths.size() == 1) {
        file = a.paths.front();
        // A name typed without extension gets the default one.
        split(file, folder, name);
        // Any dot in the name counts as an extension: with default "txt", "/b/notes" becomes
        // "/b/notes.txt" and "/b/v1.2" is left as it is. Splitting again puts the added extension
        // into the title.
        if (!r.lpstrDefExt.empty() && name.find('.') == std::string::npos)
            file += "." + r.lpstrDefExt;
        split(file, folder, name);
    } else {
        split(a.paths.front(), folder, name);
        // Several files come back as the folder, a NUL, then each name with its NUL; the padding
        // below adds the closing empty entry.
        file = folder + '\0';
        for (const std::string& path : a.paths) {
            std::string f, n;
            split(path, f, n);
            // Every name must share the first one's folder, else the call ends with 0 and the
            // general error code.
            if (f != folder) {
                SetExtendedError(CDERR_GENERALCODES);
                return 0;
            }
            file += n + '\0';
        }
    }
    const size_t capacity = static_cast<size_t>(std::max(r.nMaxFile, 0));
    // The text and its closing NUL must fit.
    if (file.size() + 1 > capacity) {
        SetExtendedError(FNERR_BUFFERTOOSMALL);
        // The record keeps its old file text: 10 characters need an nMaxFile of at least 11.
        return 2;
    }
    // The buffer is rewritten at exactly nMaxFile characters, padded with NULs.
    r.lpstrFile = file + std::string(capacity - file.size(), '\0');
    // The title is written only for a single file that fits with its NUL; otherwise lpstrFileTitle
    // keeps its old text.
    if (a.paths.size() == 1 && name.size() + 1 <= static_cast<size_t>(std::max(r.nMaxFileTitle, 0)))
        r.lpstrFileTitle = name + std::string(static_cast<size_t>(r.nMaxFileTitle) - name.size(), '\0');
    r.nFilterIndex = a.filterIndex;
    // Read-only is mirrored into the flags both ways.
    if (a.readOnlyTicked)
        r.Flags |= OFN_READONLY;
    else
        r.Flags &= ~static_cast<std::uint32_t>(OFN_READONLY);
    return 1;
}

} // namespace cdlg
