#pragma once
// A path the user named: the file a file dialog chose, or the name the user
// typed into a field that asks for one. Only the code that shows those
// dialogs and fields makes one, so a file may be replaced for the user's
// naming of it (ReplaceReason::UserNamedTarget, platform/ReplaceReason.h)
// only where the user did name it: a name the program makes up itself (a
// download's name in Downloads, a fixed file's) is no UserNamedPath and
// cannot be passed off as one.
//
// Its makers are the classes named friends below:
//   cSharedFileSel and cSHAREDcDlg (files/), the file dialogs;
//   pressling::frmMain (compiler/), the output file the user typed or picked
//     (its command line fills the same field) and the settings file its
//     dialog chose.
// The constructor is defined out of line (UserNamedPath.cpp), so every object
// that makes one imports its symbol, and the "removals" test
// (cmake/CheckRemovals.cmake) refuses that symbol in any object but the
// makers' own (files/cSharedFileSel.cpp, files/cSHAREDcDlg.cpp,
// compiler/frmMain_compile.cpp, compiler/frmMain_settings.cpp): a class that
// takes a maker's name elsewhere builds and is refused there. A new maker is
// added here and in that check's list, and nowhere else.
//
// ConfirmedOverwrite is the user's yes to overwriting one file; its one maker
// is frmMyBooks (collection/frmMyBooks_names.cpp), whose Move To asks, and
// the same check holds it.
#include <optional>
#include <string>

class cSharedFileSel;
class cSHAREDcDlg;
class frmMyBooks;
namespace pressling {
class frmMain;
}

namespace rt {

class UserNamedPath {
public:
    // The path as it was named (code-page text).
    const std::string& path() const { return path_; }
    // The file name in the folder the user named (a copy's destination
    // given as a folder): named by the user as far as the folder goes. Only
    // a name of that very folder is taken: none for a name holding a
    // separator ("/" or "\"), for "." and ".." and for an empty one.
    std::optional<UserNamedPath> Within(const std::string& name) const;

private:
    explicit UserNamedPath(std::string path);

    friend class ::cSharedFileSel;
    friend class ::cSHAREDcDlg;
    friend class ::pressling::frmMain;

    std::string path_;
};

// The user's yes to the question whether the file at a path may be
// overwritten ("Destination file already exists. Overwrite?"): only the window
// that asks it makes one, for the path it asked about, so a move may replace
// that file (MoveOverConfirmedTarget, platform/Removal.h) and no other.
class ConfirmedOverwrite {
public:
    // The path the user agreed may be overwritten (code-page text).
    const std::string& path() const { return path_; }

private:
    explicit ConfirmedOverwrite(std::string path);

    friend class ::frmMyBooks;

    std::string path_;
};

} // namespace rt
