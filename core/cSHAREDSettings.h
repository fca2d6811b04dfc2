#pragma once
// A store of named values bound to one settings file. Callers read and write
// values by name in memory; LoadSettings replaces the store by a file's
// content and SaveSettings writes back what this store changed since.
//
// Several programs may read and save one file (two readers on one data
// folder): a save changes in the file only the settings this store changed
// (set to another value, added or removed) since it last read or wrote that
// file, and takes every other setting from the file as it is at the time of
// the save. A setting the file did not hold when it was read counts as
// changed only when it is set to another value than the default that was
// read for it: such a default fills the file's gap but never replaces what
// another program saved there meanwhile. Savers of the files of one folder
// take turns under one lock (platform/FolderLock.h); the store in memory
// stays as it was.
//
// Names never hold a comma (every member removes them) and compare without
// regard to letter case. The settings file has one line per setting, ended by
// CR LF: the name upper-cased, ",", and the value as the runtime prints it to
// a file (a number with a blank or "-" before it and one blank after it, a
// date in the short date format, text unchanged). Reading back gives the raw
// text after the first comma, except that the words for True and False load
// as numbers (current form) or Booleans (older form).
//
// The store takes its library form when it is made:
// - current: settings stay in the order they were first added; a Boolean is
//   stored as the 16-bit number -1 or 0;
// - older: names are upper-cased and kept sorted by character code; Booleans
//   stay Booleans and are written "True"/"False"; of two consecutive file
//   lines with the same name the first wins.
//
// A numbered set S is the setting S_INDEX (the highest member number used)
// and the members S_1, S_2, ... (gaps can occur).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/cSHAREDSetting.h"
#include "platform/Collection.h"
#include "platform/LibraryForm.h"
#include "platform/Removal.h"
#include "platform/Variant.h"

class cSharedDateSubs;

class cSHAREDSettings {
public:
    // localeWords: where the locale's words for True and False come from (not
    // owned); nullptr is the program-wide cSharedDateSubs.
    explicit cSHAREDSettings(cSharedDateSubs* localeWords = nullptr);
    // The program's one store for its own settings file (the reader's
    // Quirelle.ini), made on first use in the library form current then.
    // Every part of a program that keeps a setting in that file (the reader
    // window, its dialogs, the PalmDOC reader, the older programs' wrappers
    // below) reads and writes this store, and the program saves it.
    static cSHAREDSettings& Instance();
    // Test seam: drops the program's store; the next use makes a new, empty one.
    static void ResetForTests();
    ~cSHAREDSettings();
    cSHAREDSettings(const cSHAREDSettings&) = delete;
    cSHAREDSettings& operator=(const cSHAREDSettings&) = delete;

    std::int32_t SettingsCount() const;
    // The name at a 1-based position; "" when there is none.
    std::string SettingNameByIndex(std::int32_t position);

    void sSet(const std::string& SettingTitle, const rt::Variant& SettingValue);
    void StoreSetting(const std::string& SettingTitle, const rt::Variant& SettingValue);

    // The stored value, or DefaultIfZero when it is absent, 0 (also False,
    // empty, a text of a zero) or no number.
    rt::Variant sGetWD(const std::string& SettingTitle, const rt::Variant& DefaultIfZero);
    rt::Variant RetrieveWithDefault(const std::string& SettingTitle, const rt::Variant& DefaultIfZero);

    void DeleteAllSettings();

    // The stored value, or the default (empty when not given) when there is
    // none; a value or default that reads as the word for True or False comes
    // back as that Boolean. The first default given back for a name is what
    // a save compares that setting with (see above).
    rt::Variant sGet(const std::string& SettingTitle,
                     const std::optional<rt::Variant>& DefaultIfUnknown = std::nullopt);
    rt::Variant RetrieveSetting(const std::string& SettingTitle,
                                const std::optional<rt::Variant>& DefaultIfUnknown = std::nullopt);
    bool IsSettingPresent(const std::string& SettingTitle);

    // Saves the store to SettingsFile. When the store last read or wrote that
    // file (LoadSettings of it, even while it did not exist, or an earlier
    // save), the file is read again under the folder's lock and only this
    // store's changes since are applied to it; otherwise the whole store is
    // written. A save that finds another program saving waits for it, at
    // most ten seconds (SetSaveWaitForTests; less under a OneLockWait,
    // platform/FolderLock.h), and then fails (error 55).
    // The file is written to a held temporary file beside it
    // (".<name>.quirelle-tmp-XXXXXX", platform/HeldFiles.h) and renamed over the
    // old one once the disk holds it, so a failed save leaves the old file as
    // it was. A file that holds the proxy password is written readable by its
    // owner only. A settings file the user made a link is written through it
    // (rt::ReplacementOf), and the link stays. Failures: a file whose
    // folder is not there (plain or behind a link) is told so, naming that
    // folder; a file that cannot be written is made writable and the save
    // tried once more, else "read-only" is shown; one of the program's own
    // fixed files (why OwnFixedFile) that is read-only, plain or behind a
    // link, is never changed nor made writable: "read-only" is shown at
    // once; a full disk asks Retry/Cancel; anything else opens the error
    // report window. Each message names the file by what (ShowRefusals).
    // False when a failure ended the save.
    // why: the reason the file may be replaced (platform/Removal.h); the
    // program's own settings files by default, a file the user named in a
    // dialog for settings saved there.
    bool SaveSettings(const std::string& SettingsFile,
                      const rt::ReplaceReason& why = rt::ReplaceReason::OwnFixedFile,
                      const std::string& what = "settings");

    // What a save came to: written; refused because the file stays
    // read-only (or its folder refuses it); refused because the folder the
    // file goes into is not there; given up because another program kept
    // saving in the folder through the whole wait; stopped by a full disk;
    // failed otherwise (already shown).
    enum class SaveOutcome { Saved, ReadOnly, NoFolder, Busy, DiskFull, Failed };
    // SaveSettings for a caller that saves several files as one step and
    // tells the user once for all of them: a read-only file, a missing
    // folder, another program's save that does not end and a full disk are
    // not shown but answered (ReadOnly, NoFolder, Busy: ShowRefusals tells
    // them; DiskFull: AskDiskFull asks, and the caller saves again on Retry).
    // Any other failure is shown as SaveSettings does.
    SaveOutcome SaveSettingsTellingCaller(const std::string& SettingsFile);
    // A save the user is told was refused: what was not saved ("settings",
    // "bookmarks", "History", "print settings", "catalogue"), why (ReadOnly,
    // NoFolder or Busy) and the file (code-page text).
    struct Refusal {
        std::string what;
        SaveOutcome why;
        std::string file;
    };
    // One message for the refusals of one step, gathered by reason: the
    // read-only files ("Your settings file is read-only and I can't change
    // it. Save cancelled.", "Your settings and bookmarks files are read-only
    // and I can't change them. Save cancelled."), the files of each missing
    // folder ("Your History file can't be saved: the folder <folder> does
    // not exist. Save cancelled."), those another program's save kept out
    // ("Your settings and bookmarks could not be saved because another
    // program is saving them."), one sentence each, in that order, on lines
    // of their own; nothing when there are none.
    static void ShowRefusals(const std::vector<Refusal>& refusals);
    // Why a write of file (code-page text) was refused by the file system
    // (no permission, no such file or folder): NoFolder when the folder it
    // goes into (through a link, the link's file's) is not there, else
    // ReadOnly.
    static SaveOutcome RefusalOf(const std::string& file);
    // The full-disk question, Retry or Cancel, naming every file given (one
    // question for files that one step could not save); answers vbRetry or
    // vbCancel.
    static int AskDiskFull(const std::vector<std::string>& files);
    // Empties the store, then reads SettingsFile when it exists. Lines end at
    // CR LF or at a lone LF.
    void LoadSettings(const std::string& SettingsFile);

    void DeleteSettingByName(const std::string& SettingName);
    void DeleteSetting(std::int32_t position);

    // Numbered sets; failures (an S_INDEX that is no number) reach the caller.
    std::int32_t AddToSet(const std::string& SettingTitle, const rt::Variant& Value);
    std::int32_t LastIndexInSet(const std::string& SettingTitle);
    void DeleteFromSetByValue(const std::string& SettingTitle, const rt::Variant& ValueToFind);
    bool ValueInSet(const std::string& SettingTitle, const rt::Variant& ValueToFind);
    std::int32_t SetCount(const std::string& SettingTitle);
    void DeleteASet(const std::string& SetName);

    // The name of the setting that holds the proxy password.
    static constexpr const char* kPasswordSetting = "PROXYPWD";

    // Test seam: the file steps of a save. The hook runs before each step
    // and may throw rt::RtError to make that step fail as the file system
    // would; a throw at MakeReadWrite means the file cannot be made writable.
    // WaitForLock runs only when another program holds the folder's lock,
    // before the save waits for it.
    enum class SaveStep { Create, WaitForLock, WriteLine, Close, Replace, MakeReadWrite };
    using SaveFault = std::function<void(SaveStep step)>;
    static void SetSaveFaultForTests(SaveFault fault);
    // Test seam: how long a save waits for another program's save; the
    // program's wait when not given.
    static void SetSaveWaitForTests(std::optional<std::chrono::milliseconds> wait);

    // How a store shows the user a failure of its file (a line it cannot
    // read, a save that failed), in the store's library form. The programs
    // hand in the error report window (ShowSettingsError, cSHAREDShowError.h);
    // until then nothing is shown.
    using ErrorReport = void (*)(const std::string& message, LibraryForm form);
    static void SetErrorReport(ErrorReport report);

private:
    void AddSetting(const std::string& SettingTitle, const rt::Variant& SettingValue);
    // The name as this form keys it: commas removed (and upper-cased in the older form).
    std::string KeyFor(const std::string& SettingTitle) const;
    // 1-based position where a new name goes in the older, sorted store.
    long SortedPosition(const std::string& key) const;
    bool WordIsTrue(const std::string& upperTrimmed) const;
    bool WordIsFalse(const std::string& upperTrimmed) const;
    cSharedDateSubs& LocaleWords() const;
    void ShowError(const std::string& message) const;
    // Adds the settings of a file's text, as LoadSettings reads them.
    void ReadText(const std::string& text, const std::string& SettingsFile);
    // Each setting's upper-cased name and the form its value is written in.
    std::map<std::string, std::string> Written() const;
    // What SettingsFile is to become: the file as it is now with this store's
    // changes applied, or the whole store when it is not bound to that file.
    void MergeInto(cSHAREDSettings& merged, const std::string& SettingsFile) const;
    void WriteFile(const std::string& SettingsFile, const rt::ReplaceReason& why);
    // The save; refusals (read-only, no folder, busy) are shown, naming the
    // file by what, unless they are the caller's.
    SaveOutcome Save(const std::string& SettingsFile, bool callerTellsRefusals, const rt::ReplaceReason& why,
                     const std::string& what);
    bool MakeWritable(const std::string& SettingsFile);
    void DeleteFromSetByIndex(const std::string& SetName, std::int32_t index);
    std::string MemberName(const std::string& SetName, std::int32_t index) const;

    rt::Collection<cSHAREDSetting> settings_;
    LibraryForm form_;
    cSharedDateSubs* localeWords_;
    // The file this store last read or wrote ("" before either), and its
    // settings as this store then had them (Written): what a save compares the
    // store with to find its own changes.
    std::string boundFile_;
    std::map<std::string, std::string> asBound_;
    // Since the store read its file: the default first given back for each
    // upper-cased name that neither the file nor the store held then.
    std::map<std::string, rt::Variant> defaultsRead_;
};

// The older programs reach the program's store (cSHAREDSettings::Instance)
// through four wrappers that record their own failures; a save before the
// store was first used writes nothing. The folder converter keeps no
// settings: it switches the wrappers off, and then reading gives empty and
// writing does nothing.
namespace mSHAREDSettings {
void LoadSettings(const std::string& SettingsFile);
void SaveSettings(const std::string& SettingsFile);
rt::Variant sGet(const std::string& SettingTitle);
void sSet(const std::string& SettingTitle, const rt::Variant& SettingValue);
void SetKeepsSettings(bool keeps);
} // namespace mSHAREDSettings
