#pragma once
// Why a whole file of ours may take the place of another, and the proof of
// each reason: the program's own fixed files (by name and by the folder the
// program keeps each in), our copy in a folder of ours, a download of ours in
// the Downloads folder, and a path the user named (platform/UserNamedPath.h).
// The rename that replaces (PutHeldTemporaryInPlace, platform/Removal.h)
// checks the proof before it replaces anything; the removal of a fixed file
// (RemoveOwnFixedFile) checks its row here.
//
// Paths are the file system's spelling where a parameter says so, else
// code-page text (platform/AppPaths.h).
#include <string>
#include <string_view>

namespace rt {

class UserNamedPath;

// Why a whole file that this process made and holds may be renamed over what
// is named target, and the proof of it, which the rename checks before it
// replaces anything: a reason that does not hold for target is refused
// (EPERM) and nothing is renamed. Nothing else is replaced: a name taken
// because it was free is taken with PutHeldTemporaryUnderFreeName.
class ReplaceReason {
public:
    enum Kind {
        // One of the program's own fixed files (the settings, bookmarks,
        // lists, catalogues, the update package, a record kept to save work,
        // the desktop's entries for our programs, the e-book the builder
        // makes): a name the program gives a file of its own in a folder
        // where it keeps such files, which only its own writes make; each
        // new whole version takes the place of the one before. Proof: the
        // name is one of the program's own fixed files that a new whole
        // version replaces, in the folder the program keeps that file in
        // (the table in ReplaceReason.cpp), reached by path.
        OwnFixedFile,
        // Our own copy in a folder of ours (an archive member's copy in
        // "Temp/.quirelle-tmp-XXXXXX/", which its maker holds): nobody but us
        // puts a file there, so what is named target is an earlier copy of
        // ours. Proof: target is a name in the folder open at the descriptor
        // given (never a path), and that folder holds our record
        // (platform/OwnedFolders.h) naming a member whose copy takes that
        // file name (rt::MemberCopyName).
        OwnCopy,
        // A download of ours in the Downloads folder (platform/AppPaths.h), named
        // by the program after the address it was read from: the next
        // download of that name replaces it. Proof: target is a plain file
        // name directly in that folder, reached by path.
        OwnDownload,
    };
    ReplaceReason(Kind kind) : kind_(static_cast<Held>(kind)) {} // NOLINT: a kind is a reason

    // A target the user named and confirmed: the file a save dialog chose
    // (an exported text, a settings file), the compiler's output the user
    // typed or picked, the destination of a copy, which the copy replaces by
    // its contract. The naming is a UserNamedPath, which only the dialogs and
    // the fields where the user types a name make (platform/UserNamedPath.h).
    // Proof: target is the path named (or the file that path leads to
    // through a link), reached by path, not in a folder descriptor.
    static ReplaceReason UserNamedTarget(const UserNamedPath& named);

    // This reason for the file a link at asked (the file system's spelling)
    // leads to: a writer that writes through a link puts its file in place
    // over the link's file, and the proof is then made on the name asked,
    // which must still lead to target.
    ReplaceReason ReachedThrough(const std::string& asked) const;

    bool IsOwnFixedFile() const { return kind_ == Held::OwnFixedFile; }
    bool IsOwnCopy() const { return kind_ == Held::OwnCopy; }
    bool IsOwnDownload() const { return kind_ == Held::OwnDownload; }
    bool IsUserNamedTarget() const { return kind_ == Held::UserNamed; }
    // The path the user named (the file system's spelling); "" for the
    // other reasons.
    const std::string& named() const { return named_; }
    // The name asked before a link was followed (ReachedThrough); "" when
    // target was asked by its own name.
    const std::string& asked() const { return asked_; }

private:
    // The kinds above, in their order, and one that only UserNamedTarget
    // gives, so that no kind passed to the constructor can stand for the
    // user's naming.
    enum class Held { OwnFixedFile, OwnCopy, OwnDownload, UserNamed };
    explicit ReplaceReason(Held held) : kind_(held) {}

    Held kind_ = Held::OwnFixedFile;
    std::string named_;
    std::string asked_;
};

// 0 when why holds for target, a name in the folder open at folderFd
// (AT_FDCWD: target is a path, the file system's spelling), else EPERM.
int ProofOfReplacing(int folderFd, const std::string& target, const ReplaceReason& why);

// True when path (a code-page path) is one of the program's own fixed files
// that is removed rather than written anew, in the folder the program keeps
// it in: the recent-files list ("recent.txt", by its exact name, in the data
// folder), which Clear History takes away.
bool IsOwnFixedFileToRemove(const std::string& path);

} // namespace rt
