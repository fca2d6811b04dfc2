#include "platform/ReplaceReason.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/UserNamedPath.h"

namespace rt {

namespace {

// The folders the program keeps its fixed files in.
enum Home : unsigned {
    // The data folder (DataFolder), which also holds the catalogue of the
    // book collection (the Gutenberg files) and the update package.
    InData = 1,
    // The program folder, where the e-book builder puts its e-book when it
    // may write there.
    InProgram = 2,
    // The desktop's folders for our file-type entries, below its data folder
    // (DesktopDataHome): "applications" and "mime/packages".
    InDesktopEntries = 4,
    InMimePackages = 8,
};

// The program's own fixed files, by name and folder. Each new whole version
// of any of them replaces the one before (the name compared in any case, as
// the program has always spelt them), in the folder the program keeps it in:
// in the data folder the settings, bookmarks, shared print settings, recent
// list, update note and update package, and the catalogue and listings of the
// book collection; the e-book the builder makes ("NewBook", in the program
// folder, else the data folder); the desktop's entries for the reader. The
// removable ones are removed rather than written anew (the name compared
// exactly): the recent list, which Clear History takes away.
struct OwnFixedFileRow {
    std::string_view name;
    unsigned homes;
    bool removable;
};
constexpr std::array<OwnFixedFileRow, 14> kOwnFixedFiles = {{
    {"Quirelle.ini", InData, false},
    {"BookMarks.ini", InData, false},
    {"PageSet.ini", InData, false},
    {"updater.ini", InData, false},
    {"recent.txt", InData, true},
    {"QuirelleEXE.exe", InData, false},
    {"GutIndex.txt", InData, false},
    {"GutFiles.txt", InData, false},
    {"ls-R", InData, false},
    {"GUTINDEX.ALL", InData, false},
    {"catalogue.txt", InData, false},
    {"NewBook", InProgram | InData, false},
    {"quirelle.desktop", InDesktopEntries, false},
    {"quirelle.xml", InMimePackages, false},
}};

// Records kept to save work: so many lower-case hexadecimal digits (a hash),
// then the record's ending. They live in folders of their own directly in the
// data folder.
struct RecordForm {
    size_t digits;
    std::string_view ending;
};
constexpr std::array<RecordForm, 2> kOwnRecordForms = {{{32, ".layout"}, {40, ".page"}}};

bool IsRecordName(std::string_view name)
{
    for (const RecordForm& form : kOwnRecordForms) {
        if (name.size() != form.digits + form.ending.size() || !name.ends_with(form.ending))
            continue;
        bool hex = true;
        for (size_t i = 0; i < form.digits && hex; ++i)
            hex = (name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f');
        if (hex)
            return true;
    }
    return false;
}

// Two names alike but for the case of ASCII letters; other bytes (a
// member's name may be any UTF-8) must be the same.
bool SameAsciiLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The folder and the name of a path (the file system's spelling); the
// folder of a bare name is the current one.
std::pair<std::string, std::string> FolderAndName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// True when two paths (the file system's spelling) lead to one folder,
// however each is spelt.
bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// True when folder (the file system's spelling) is one of homes.
bool IsHome(const std::string& folder, unsigned homes)
{
    if ((homes & InData) && SameFolder(folder, NativePath(DataFolder())))
        return true;
    if ((homes & InProgram) && SameFolder(folder, NativePath(ProgramFolder())))
        return true;
    const std::string desktop = DesktopDataHome();
    if ((homes & InDesktopEntries) && !desktop.empty() && SameFolder(folder, desktop + "/applications"))
        return true;
    return (homes & InMimePackages) && !desktop.empty() && SameFolder(folder, desktop + "/mime/packages");
}

// True when name in folder (both the file system's spelling) is one of the
// program's own fixed files that a new whole version replaces: a row of
// kOwnFixedFiles in one of its folders, a record kept to save work in a
// folder of the data folder, or a book's own print settings ("<book>.ini"),
// which live in the data folder beside the shared ones.
bool IsOwnFixedFileToReplace(const std::string& name, const std::string& folder)
{
    for (const OwnFixedFileRow& fixed : kOwnFixedFiles)
        if (cp1252::EqualsNoCase(name, fixed.name))
            return IsHome(folder, fixed.homes);
    if (IsRecordName(name))
        return folder != "/" && IsHome(FolderAndName(folder).first, InData);
    return name.size() > 4 && cp1252::EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".ini") &&
           IsHome(folder, InData);
}

// True when the member named in a folder's record is the copy named name: by
// the member's file name, or by the short name of ours its copy takes where
// the file system cannot take that (MemberCopyName).
bool RecordNamesCopy(const FolderOwner& owner, const std::string& name)
{
    const std::string member = FileOnly(owner.member);
    return !name.empty() && (SameAsciiLetters(NativePath(member), name) ||
                             (!owner.member.empty() && name == NativePath(ShortMemberCopyName(owner.member))));
}

} // namespace

ReplaceReason ReplaceReason::UserNamedTarget(const UserNamedPath& named)
{
    ReplaceReason why(Held::UserNamed);
    why.named_ = NativePath(named.path());
    return why;
}

ReplaceReason ReplaceReason::ReachedThrough(const std::string& asked) const
{
    ReplaceReason why = *this;
    why.asked_ = asked;
    return why;
}

int ProofOfReplacing(int folderFd, const std::string& target, const ReplaceReason& why)
{
    if (target.empty())
        return EPERM;
    if (why.IsOwnCopy()) {
        if (folderFd == AT_FDCWD || target.find('/') != std::string::npos)
            return EPERM;
        const std::optional<FolderOwner> owner = ReadFolderOwnerAt(folderFd);
        return owner && RecordNamesCopy(*owner, target) ? 0 : EPERM;
    }
    // Every other reason names its target by path.
    if (folderFd != AT_FDCWD)
        return EPERM;
    if (why.IsUserNamedTarget())
        return !why.named().empty() && (target == why.named() || target == FileBehindLink(why.named())) ? 0 : EPERM;
    // Ours by the name asked and its folder: the target's own, or a link's
    // that still leads to it (the file behind it may be anywhere).
    const std::string& asked = why.asked().empty() ? target : why.asked();
    if (!why.asked().empty() && FileBehindLink(asked) != target)
        return EPERM;
    const auto [folder, name] = FolderAndName(asked);
    if (why.IsOwnDownload())
        return name != "." && name != ".." && SameFolder(folder, NativePath(DownloadsFolder())) ? 0 : EPERM;
    return IsOwnFixedFileToReplace(name, folder) ? 0 : EPERM;
}

bool IsOwnFixedFileToRemove(const std::string& path)
{
    const auto [folder, name] = FolderAndName(NativePath(path));
    for (const OwnFixedFileRow& fixed : kOwnFixedFiles)
        if (fixed.removable && name == fixed.name)
            return IsHome(folder, fixed.homes);
    return false;
}

} // namespace rt
