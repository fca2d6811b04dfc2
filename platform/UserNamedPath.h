#pragma once
// A path the user named: the file a file dialog chose, or the name the user
// typed into a field that asks for one. Only the code that shows those
// dialogs and fields makes one, so a file may be replaced for the user's
// naming of it (ReplaceReason::UserNamedTarget, platform/Removal.h) only
// where the user did name it: a name the program makes up itself is no
// UserNamedPath and cannot be passed off as one.
//
// The makers are the friends named below, and no other code can call the
// constructor (the compiler refuses it):
//   cSharedFileSel and cSHAREDcDlg (files/), the file dialogs;
//   frmOpenUrl (online/), the address the user typed, which names the file
//     in Downloads;
//   pressling::frmMain (compiler/), the output file the user typed or picked
//     (its command line fills the same field) and the settings file its
//     dialog chose;
//   UserNamedPathForTests (tests/support/), for the tests alone.
// A new maker is added here, beside the others, and nowhere else.
#include <string>
#include <utility>

class cSharedFileSel;
class cSHAREDcDlg;
class frmMyBooks;
class frmOpenUrl;
struct UserNamedPathForTests;
namespace pressling {
class frmMain;
}

namespace rt {

class UserNamedPath {
public:
    // The path as it was named (code-page text).
    const std::string& path() const { return path_; }
    // The file name in the folder the user named (a copy's destination
    // given as a folder): named by the user as far as the folder goes.
    UserNamedPath Within(const std::string& name) const
    {
        return UserNamedPath(!path_.empty() && path_.back() == '/' ? path_ + name : path_ + "/" + name);
    }

private:
    explicit UserNamedPath(std::string path) : path_(std::move(path)) {}

    friend class ::cSharedFileSel;
    friend class ::cSHAREDcDlg;
    friend class ::frmOpenUrl;
    friend class ::pressling::frmMain;
    friend struct ::UserNamedPathForTests;

    std::string path_;
};

// The user's yes to the question whether the file at a path may be
// overwritten ("Destination file already exists. Overwrite?"): only the window
// that asks it makes one, for the path it asked about, so a move may replace
// that file (MoveOverConfirmedTarget, platform/Removal.h) and no other. Its
// makers: frmMyBooks (collection/), whose Move To asks, and
// UserNamedPathForTests.
class ConfirmedOverwrite {
public:
    // The path the user agreed may be overwritten (code-page text).
    const std::string& path() const { return path_; }

private:
    explicit ConfirmedOverwrite(std::string path) : path_(std::move(path)) {}

    friend class ::frmMyBooks;
    friend struct ::UserNamedPathForTests;

    std::string path_;
};

} // namespace rt
