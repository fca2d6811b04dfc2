#pragma once
// One file selection: the caller sets a few values, calls one Get member and
// reads Cancelled first, then the chosen folder and name. A cancel is never
// raised to the caller: it is recorded in the action trail and shows as
// Cancelled. Made for one selection and dropped after the results are read.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserNamedPath.h"

class cSHAREDcDlg;

class cSharedFileSel {
public:
    cSharedFileSel();
    ~cSharedFileSel();
    cSharedFileSel(const cSharedFileSel&) = delete;
    cSharedFileSel& operator=(const cSharedFileSel&) = delete;

    bool Cancelled = false;
    std::string SelectedFilename;
    // The chosen folder without a trailing separator (the root stays "/").
    std::string SelectedPath;
    std::string SelectedDrive;
    // The save-as dialog's answer: the same as SelectedFilename.
    std::string OutputFile;
    std::string WindowTitle;
    // When not "", its file name is proposed in every dialog of the object.
    std::string DefaultFilename;

    void SetCaption(const std::string& Title) { WindowTitle = Title; }
    std::string PathPlusFilename();
    // The file the open or save-as dialog chose (SelectedPath with
    // SelectedFilename), as the user named it: a file that may be replaced
    // for that (platform/Removal.h). None after a cancel or before a dialog.
    const std::optional<rt::UserNamedPath>& NamedFile() const { return named_; }
    // An open dialog with multiple selection; Directory, Files and Counter are
    // filled as the wrapper's ParseMultiFileName does (Files[k] is entry k + 1).
    void GetMultiFiles(std::string& Directory, std::vector<std::string>& Files, std::int32_t& Counter,
                       std::int32_t flags);
    // The folder the dialogs open in; "" means the program folder.
    void DefaultPath(const std::string& vDefault);
    // A filter of one entry, the pattern describing itself.
    void Filepattern(const std::string& Pattern);
    void Filter(const std::string& FilterString);
    void DefaultExt(const std::string& ExtensionMask);
    // A folder, chosen with the open dialog: the result is SelectedPath.
    void GetPath(std::int32_t flags);
    void GetOutputFile(const std::string& Title, const std::string& DefaultFile, std::int32_t flags);
    void GetFilename();

private:
    cSHAREDcDlg& Dialog();
    void DisplayDialog(bool save);

    std::string defaultPath_;
    std::optional<rt::UserNamedPath> named_;
    std::unique_ptr<cSHAREDcDlg> dialog_;
};
