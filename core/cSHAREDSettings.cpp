#include "core/cSHAREDSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "core/cSHAREDSubs.h"
#include "core/cSharedDateSubs.h"
#include "core/cSharedLogging.h"
#include "core/cSharedText.h"
#include "platform/FileSystem.h"
#include "platform/AppPaths.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/FolderLock.h"
#include "platform/Guard.h"
#include "platform/HeldFiles.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"

namespace {

const char* const kModule = "cSHAREDSettings";

// A settings file is a few kilobytes; anything near this is not one.
constexpr std::int32_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

cSHAREDSettings::SaveFault& SaveFaultHook()
{
    static cSHAREDSettings::SaveFault hook;
    return hook;
}

// How long a save waits while another program saves a file of the same
// folder: that takes milliseconds, so a holder this slow is stuck.
constexpr std::chrono::milliseconds kSaveWait{10000};

std::optional<std::chrono::milliseconds>& SaveWaitForTests()
{
    static std::optional<std::chrono::milliseconds> wait;
    return wait;
}

std::chrono::milliseconds SaveWait() { return SaveWaitForTests().value_or(kSaveWait); }

// The programs' error report window, once handed in.
cSHAREDSettings::ErrorReport errorReport = nullptr;

void Step(cSHAREDSettings::SaveStep step)
{
    if (SaveFaultHook())
        SaveFaultHook()(step);
}

std::string WithoutCommas(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ',')
            out += c;
    return out;
}

std::string UpperTrimmed(const std::string& text) { return cp1252::ToUpper(rt::TrimBlanks(text)); }

// Whether a setting holds the default that was read for it: the same number
// (a number in a text, a truth value and empty count as numbers: the default
// "10" and the 10 stored later) or else the same printed text.
bool HoldsDefault(const rt::Variant& value, const rt::Variant& defaultRead)
{
    try {
        if (value.IsNumericValue() && defaultRead.IsNumericValue())
            return rt::CDbl(value) == rt::CDbl(defaultRead);
        return value.PrintForm() == defaultRead.PrintForm();
    } catch (...) {
        return false;
    }
}

// The lines of a settings file: each ends at CR LF or at a lone LF. The piece
// after the last line end is a line of its own (empty for a file that ends
// with a line end, and then skipped for want of a comma).
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        size_t end = lf;
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
}

[[noreturn]] void RaiseFromErrno(int err)
{
    rt::RaiseWriteFailure(err);
}

// The program's store; empty until its first use.
std::unique_ptr<cSHAREDSettings>& ProgramStore()
{
    static std::unique_ptr<cSHAREDSettings> store;
    return store;
}

} // namespace

cSHAREDSettings& cSHAREDSettings::Instance()
{
    if (!ProgramStore())
        ProgramStore() = std::make_unique<cSHAREDSettings>();
    return *ProgramStore();
}

void cSHAREDSettings::ResetForTests() { ProgramStore().reset(); }

cSHAREDSettings::cSHAREDSettings(cSharedDateSubs* localeWords)
    : form_(rt::CurrentLibraryForm()), localeWords_(localeWords)
{
}

cSHAREDSettings::~cSHAREDSettings() = default;

void cSHAREDSettings::SetSaveFaultForTests(SaveFault fault) { SaveFaultHook() = std::move(fault); }

void cSHAREDSettings::SetSaveWaitForTests(std::optional<std::chrono::milliseconds> wait) { SaveWaitForTests() = wait; }

void cSHAREDSettings::SetErrorReport(ErrorReport report) { errorReport = report; }

std::int32_t cSHAREDSettings::SettingsCount() const { return static_cast<std::int32_t>(settings_.Count()); }

std::string cSHAREDSettings::SettingNameByIndex(std::int32_t position)
{
    if (position < 1 || position > settings_.Count())
        return std::string();
    std::string name;
    rt::Guard("SettingNameByIndex", kModule, [&] { name = settings_.Item(static_cast<long>(position)).KeyName; });
    return name;
}

std::string cSHAREDSettings::KeyFor(const std::string& SettingTitle) const
{
    std::string key = WithoutCommas(SettingTitle);
    if (form_ == LibraryForm::Older)
        key = cp1252::ToUpper(key);
    return key;
}

long cSHAREDSettings::SortedPosition(const std::string& key) const
{
    // Binary search for the first name that sorts after key.
    long low = 1;
    long high = settings_.Count() + 1;
    while (low < high) {
        const long mid = (low + high) / 2;
        if (rt::CompareText(settings_.Item(mid).KeyName, key) > 0)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

void cSHAREDSettings::sSet(const std::string& SettingTitle, const rt::Variant& SettingValue)
{
    AddSetting(SettingTitle, SettingValue);
}

void cSHAREDSettings::StoreSetting(const std::string& SettingTitle, const rt::Variant& SettingValue)
{
    AddSetting(SettingTitle, SettingValue);
}

void cSHAREDSettings::AddSetting(const std::string& SettingTitle, const rt::Variant& SettingValue)
{
    rt::Guard("AddSetting", kModule, [&] {
        rt::Variant value = SettingValue;
        if (form_ == LibraryForm::Current && value.type() == rt::Variant::Type::Boolean)
            value = rt::Variant(static_cast<std::int16_t>(value.ToBoolean() ? -1 : 0));
        const std::string key = KeyFor(SettingTitle);
        if (settings_.HasKey(key)) {
            // Replaced in place: the position and the name's letter case stay.
            settings_.Item(std::string_view(key)).KeyValue = std::move(value);
            return;
        }
        cSHAREDSetting setting{key, std::move(value)};
        if (form_ == LibraryForm::Older) {
            const long at = SortedPosition(key);
            if (at <= settings_.Count()) {
                settings_.AddBefore(std::move(setting), key, at);
                return;
            }
        }
        settings_.Add(std::move(setting), key);
    });
}

cSharedDateSubs& cSHAREDSettings::LocaleWords() const
{
    return localeWords_ ? *localeWords_ : cSharedDateSubs::Instance();
}

bool cSHAREDSettings::WordIsTrue(const std::string& upperTrimmed) const
{
    return upperTrimmed == "TRUE" || upperTrimmed == LocaleWords().TrueStr();
}

bool cSHAREDSettings::WordIsFalse(const std::string& upperTrimmed) const
{
    return upperTrimmed == "FALSE" || upperTrimmed == LocaleWords().FalseStr();
}

void cSHAREDSettings::ShowError(const std::string& message) const
{
    if (errorReport)
        errorReport(message, form_);
}

rt::Variant cSHAREDSettings::sGet(const std::string& SettingTitle, const std::optional<rt::Variant>& DefaultIfUnknown)
{
    return RetrieveSetting(SettingTitle, DefaultIfUnknown);
}

rt::Variant cSHAREDSettings::RetrieveSetting(const std::string& SettingTitle,
                                             const std::optional<rt::Variant>& DefaultIfUnknown)
{
    rt::Variant result = DefaultIfUnknown ? *DefaultIfUnknown : rt::Variant();
    try {
        const std::string key = KeyFor(SettingTitle);
        if (settings_.HasKey(key)) {
            result = settings_.Item(std::string_view(key)).KeyValue;
        } else {
            const std::string name = cp1252::ToUpper(key);
            if (!asBound_.contains(name))
                defaultsRead_.emplace(name, result);
        }
        // A Null has no text: the conversion fails and the value stays as it is.
        const std::string word = UpperTrimmed(rt::CStr(result));
        if (WordIsFalse(word))
            result = rt::Variant(false);
        else if (WordIsTrue(word))
            result = rt::Variant(true);
    } catch (...) {
        if (form_ == LibraryForm::Older)
            rt::RecordFailure(rt::ToRtError(std::current_exception()), "retrievesetting", kModule);
    }
    return result;
}

rt::Variant cSHAREDSettings::sGetWD(const std::string& SettingTitle, const rt::Variant& DefaultIfZero)
{
    return RetrieveWithDefault(SettingTitle, DefaultIfZero);
}

rt::Variant cSHAREDSettings::RetrieveWithDefault(const std::string& SettingTitle, const rt::Variant& DefaultIfZero)
{
    const rt::Variant value = RetrieveSetting(SettingTitle, DefaultIfZero);
    bool zero = true; // a comparison that fails counts as zero
    rt::Guard("RetrieveWithDefault", kModule, [&] { zero = rt::CDbl(value) == 0; });
    return zero ? DefaultIfZero : value;
}

void cSHAREDSettings::DeleteAllSettings() { settings_.Clear(); }

bool cSHAREDSettings::IsSettingPresent(const std::string& SettingTitle)
{
    try {
        return settings_.HasKey(KeyFor(SettingTitle));
    } catch (...) {
        return false;
    }
}

void cSHAREDSettings::DeleteSettingByName(const std::string& SettingName)
{
    try {
        if (IsSettingPresent(SettingName))
            settings_.Remove(std::string_view(KeyFor(SettingName)));
    } catch (...) {
        // Nothing to remove is no failure worth a record.
    }
}

void cSHAREDSettings::DeleteSetting(std::int32_t position)
{
    rt::Guard("DeleteSetting", kModule, [&] { settings_.Remove(static_cast<long>(position)); });
}

// ---- the settings file ----------------------------------------------------

void cSHAREDSettings::LoadSettings(const std::string& SettingsFile)
{
    DeleteAllSettings();
    boundFile_ = SettingsFile;
    asBound_.clear();
    defaultsRead_.clear();
    if (!rt::FileExists(SettingsFile))
        return;
    if (rt::FileLength(SettingsFile) > kMaxSettingsFileBytes) {
        cSharedLogging::Instance().AddAction("Settings file too large, not read: " + SettingsFile, "LoadSettings",
                                             kModule);
        return;
    }
    std::string text;
    rt::Guard("LoadSettings", kModule, [&] { text = rt::ReadWholeFile(SettingsFile); });
    ReadText(text, SettingsFile);
    asBound_ = Written();
}

void cSHAREDSettings::ReadText(const std::string& text, const std::string& SettingsFile)
{
    std::string previousName; // older form: the last name taken
    bool havePrevious = false;
    for (const std::string& line : SplitLines(text)) {
        try {
            const size_t comma = line.find(',');
            if (comma == std::string::npos)
                continue;
            const std::string name = line.substr(0, comma);
            const std::string upperName = UpperTrimmed(name);
            if (upperName.empty())
                continue;
            if (form_ == LibraryForm::Older) {
                if (havePrevious && upperName == previousName)
                    continue;
                previousName = upperName;
                havePrevious = true;
            }
            rt::Variant value(line.substr(comma + 1));
            const std::string word = UpperTrimmed(line.substr(comma + 1));
            if (WordIsFalse(word))
                value = rt::Variant(false);
            else if (WordIsTrue(word))
                value = rt::Variant(true);
            // The current form turns those Booleans into -1 and 0 as it stores them.
            AddSetting(name, value);
        } catch (...) {
            const rt::RtError e = rt::ToRtError(std::current_exception());
            cSHAREDSubs::Instance().NormalMouse();
            ShowError("Error " + std::to_string(e.number()) + " in setting file. Line: " + line + " of " +
                      SettingsFile);
            cSHAREDSubs::Instance().BusyMouse();
        }
    }
}

std::map<std::string, std::string> cSHAREDSettings::Written() const
{
    std::map<std::string, std::string> written;
    for (const cSHAREDSetting& setting : settings_)
        written[cp1252::ToUpper(setting.KeyName)] = setting.KeyValue.PrintForm();
    return written;
}

void cSHAREDSettings::MergeInto(cSHAREDSettings& merged, const std::string& SettingsFile) const
{
    const bool bound = !boundFile_.empty() && SettingsFile == boundFile_;
    // The file as it is now. One that cannot be read is not replaced: the
    // save fails. One too large to be a settings file is not read, as
    // LoadSettings does not.
    if (bound && rt::FileExists(SettingsFile) && rt::FileLength(SettingsFile) <= kMaxSettingsFileBytes)
        merged.ReadText(rt::ReadWholeFile(SettingsFile), SettingsFile);
    // This store's own changes: what it added or set to another value than
    // the file had when the store read or wrote it, and what it removed. A
    // setting the file did not hold, still at the default read for it, only
    // fills a gap the file still has.
    for (const cSHAREDSetting& setting : settings_) {
        if (bound) {
            const std::string name = cp1252::ToUpper(setting.KeyName);
            if (const auto before = asBound_.find(name); before != asBound_.end()) {
                if (before->second == setting.KeyValue.PrintForm())
                    continue;
            } else if (const auto read = defaultsRead_.find(name);
                       read != defaultsRead_.end() && HoldsDefault(setting.KeyValue, read->second) &&
                       merged.IsSettingPresent(setting.KeyName)) {
                continue;
            }
        }
        merged.AddSetting(setting.KeyName, setting.KeyValue);
    }
    if (bound)
        for (const auto& [name, value] : asBound_)
            if (!settings_.HasKey(KeyFor(name)))
                merged.DeleteSettingByName(name);
}

namespace {

// Logs once per folder in this process that its file system cannot lock the
// folder, so that a save there may cross another program's save.
void SayUnprotectedFolder(const std::string& folder)
{
    static std::mutex guard;
    static std::set<std::string> told;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!told.insert(folder).second)
            return;
    }
    cSharedLogging::Instance().LogEvent(
        folder + ": this file system cannot lock the folder, so saves here are not protected against another program");
}

} // namespace

void cSHAREDSettings::WriteFile(const std::string& SettingsFile, const rt::ReplaceReason& why)
{
    const std::string native = rt::NativePath(SettingsFile);
    // Reading, merging and replacing the file is one step for every process
    // that saves a file of this folder.
    rt::FolderLock lock(rt::NativePath(rt::PathOnly(SettingsFile)));
    if (const int failure = lock.Take(SaveWait(), [] { Step(SaveStep::WaitForLock); }); failure != 0) {
        if (failure == EWOULDBLOCK)
            throw rt::RtError(rt::errFileAlreadyOpen, "File already open: another program is saving " +
                                                          rt::FileOnly(SettingsFile));
        RaiseFromErrno(failure);
    }
    if (lock.HoldsNothing()) {
        std::string folder = rt::PathOnly(SettingsFile);
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        SayUnprotectedFolder(folder);
    }
    cSHAREDSettings merged(localeWords_);
    merged.form_ = form_;
    MergeInto(merged, SettingsFile);

    // The new file is held while it is written (platform/HeldFiles.h) under a
    // name of its own, readable by its owner alone until it is whole; should
    // the program die meanwhile, the next start knows it for a dead one. A
    // settings file the user made a link is written through it, beside the
    // file it leads to, and the link stays.
    const rt::Replacement into = rt::ReplacementOf(native, why);
    Step(SaveStep::Create);
    rt::HeldFile held(into, std::nothrow);
    if (held.fd() < 0)
        RaiseFromErrno(held.error());
    for (const cSHAREDSetting& setting : merged.settings_) {
        Step(SaveStep::WriteLine);
        const std::string line = cp1252::ToUpper(setting.KeyName) + "," + setting.KeyValue.PrintForm() + "\r\n";
        if (const int failure = rt::WriteWhole(held.fd(), line); failure != 0)
            RaiseFromErrno(failure);
    }
    Step(SaveStep::Close);
    // Settings keep the permissions of the file they replace; a file that holds
    // the password stays readable by its owner alone.
    if (!merged.IsSettingPresent(kPasswordSetting)) {
        ::fchmod(held.fd(), rt::ReplacedFileMode(into.file));
    }
    Step(SaveStep::Replace);
    if (const int failure = held.PutInPlace(into.file, true, into.why); failure != 0)
        RaiseFromErrno(failure);
    boundFile_ = SettingsFile;
    asBound_ = Written();
}

bool cSHAREDSettings::MakeWritable(const std::string& SettingsFile)
{
    try {
        Step(SaveStep::MakeReadWrite);
    } catch (...) {
        return false;
    }
    return rt::MakeWritable(SettingsFile);
}

bool cSHAREDSettings::SaveSettings(const std::string& SettingsFile, const rt::ReplaceReason& why,
                                   const std::string& what)
{
    return Save(SettingsFile, false, why, what) == SaveOutcome::Saved;
}

cSHAREDSettings::SaveOutcome cSHAREDSettings::SaveSettingsTellingCaller(const std::string& SettingsFile)
{
    return Save(SettingsFile, true, rt::ReplaceReason::OwnFixedFile, "");
}

namespace {

// "a", "a and b", "a, b and c".
std::string InWords(const std::vector<std::string>& items)
{
    std::string words;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            words += i + 1 == items.size() ? " and " : ", ";
        words += items[i];
    }
    return words;
}

} // namespace

namespace {

// The folder a refused file goes into, which is not there (code-page text).
std::string MissingFolderFor(const std::string& file)
{
    const std::string folder = rt::MissingFolderOf(rt::NativePath(file));
    return folder.empty() ? folder : rt::FromNativePath(folder).value_or(folder);
}

} // namespace

cSHAREDSettings::SaveOutcome cSHAREDSettings::RefusalOf(const std::string& file)
{
    return MissingFolderFor(file).empty() ? SaveOutcome::ReadOnly : SaveOutcome::NoFolder;
}

void cSHAREDSettings::ShowRefusals(const std::vector<Refusal>& refusals)
{
    // What was not saved, once under each reason.
    auto add = [](std::vector<std::string>& what, const std::string& one) {
        if (std::find(what.begin(), what.end(), one) == what.end())
            what.push_back(one);
    };
    std::vector<std::string> readOnly;
    std::vector<std::pair<std::string, std::vector<std::string>>> noFolder; // each missing folder, in order
    std::vector<std::string> busy;
    for (const Refusal& refusal : refusals) {
        switch (refusal.why) {
        case SaveOutcome::ReadOnly: add(readOnly, refusal.what); break;
        case SaveOutcome::Busy: add(busy, refusal.what); break;
        case SaveOutcome::NoFolder: {
            const std::string folder = MissingFolderFor(refusal.file);
            auto same = std::find_if(noFolder.begin(), noFolder.end(), [&](const auto& f) { return f.first == folder; });
            if (same == noFolder.end())
                same = noFolder.insert(noFolder.end(), {folder, {}});
            add(same->second, refusal.what);
            break;
        }
        default: break;
        }
    }
    std::vector<std::string> sentences;
    if (!readOnly.empty())
        sentences.push_back("Your " + InWords(readOnly) +
                            (readOnly.size() == 1 ? " file is read-only and I can't change it."
                                                  : " files are read-only and I can't change them.") +
                            " Save cancelled.");
    for (const auto& [folder, what] : noFolder)
        sentences.push_back("Your " + InWords(what) + (what.size() == 1 ? " file" : " files") +
                            " can't be saved: the folder " + folder + " does not exist. Save cancelled.");
    if (!busy.empty()) {
        const bool it = busy.size() == 1 && busy[0] == "History";
        sentences.push_back("Your " + InWords(busy) + " could not be saved because another program is saving " +
                            (it ? "it." : "them."));
    }
    if (sentences.empty())
        return;
    std::string text = sentences[0];
    for (size_t i = 1; i < sentences.size(); ++i)
        text += "\r" + sentences[i];
    rt::Interaction().MsgBox(text, rt::vbOKOnly, "");
}

int cSHAREDSettings::AskDiskFull(const std::vector<std::string>& files)
{
    std::vector<std::string> drives;
    for (const std::string& file : files)
        drives.push_back(rt::DriveOnly(file));
    return rt::Interaction().MsgBox("You've run out of disk space on drive " + InWords(drives) + ":\r" +
                                        "Please clear some space and then click Retry, else click Cancel to abort.",
                                    rt::vbRetryCancel, "") == rt::vbRetry
               ? rt::vbRetry
               : rt::vbCancel;
}

cSHAREDSettings::SaveOutcome cSHAREDSettings::Save(const std::string& SettingsFile, bool callerTellsRefusals,
                                                   const rt::ReplaceReason& why, const std::string& what)
{
    bool triedWritable = false;
    for (;;) {
        try {
            WriteFile(SettingsFile, why);
            return SaveOutcome::Saved;
        } catch (...) {
            const rt::RtError e = rt::ToRtError(std::current_exception());
            switch (e.number()) {
            case rt::errPathFileAccess:
            case rt::errPathNotFound:
            case rt::errBadFileNumber:
            case rt::errPermissionDenied: {
                // A folder that is not there is no file to make writable.
                SaveOutcome refusal = RefusalOf(SettingsFile);
                // The program's own file that its owner made read-only stays so.
                if (refusal == SaveOutcome::ReadOnly && !triedWritable && !why.IsOwnFixedFile() &&
                    MakeWritable(SettingsFile)) {
                    triedWritable = true;
                    continue;
                }
                if (!callerTellsRefusals)
                    ShowRefusals({{what, refusal, SettingsFile}});
                return refusal;
            }
            case rt::errDiskFull:
                if (callerTellsRefusals)
                    return SaveOutcome::DiskFull;
                if (AskDiskFull({SettingsFile}) == rt::vbRetry)
                    continue;
                return SaveOutcome::Failed;
            case rt::errFileAlreadyOpen:
                // Only the folder's lock answers this: another program's save did not end.
                if (callerTellsRefusals)
                    return SaveOutcome::Busy;
                [[fallthrough]];
            default:
                ShowError(std::to_string(e.number()) + " - " + e.description() + " in SaveSettings");
                return SaveOutcome::Failed;
            }
        }
    }
}

// ---- numbered sets --------------------------------------------------------

std::string cSHAREDSettings::MemberName(const std::string& SetName, std::int32_t index) const
{
    return SetName + "_" + std::to_string(index);
}

std::int32_t cSHAREDSettings::LastIndexInSet(const std::string& SettingTitle)
{
    const std::string set = cp1252::ToUpper(SettingTitle);
    return rt::CLng(RetrieveSetting(set + "_INDEX", rt::Variant(0)));
}

std::int32_t cSHAREDSettings::AddToSet(const std::string& SettingTitle, const rt::Variant& Value)
{
    const std::string set = cp1252::ToUpper(SettingTitle);
    std::int32_t n = 0;
    do {
        n = rt::CLng(RetrieveSetting(set + "_INDEX", rt::Variant(0))) + 1;
        StoreSetting(set + "_INDEX", rt::Variant(n));
    } while (IsSettingPresent(MemberName(set, n)));
    StoreSetting(MemberName(set, n), Value);
    return n;
}

bool cSHAREDSettings::ValueInSet(const std::string& SettingTitle, const rt::Variant& ValueToFind)
{
    const std::string set = cp1252::ToUpper(SettingTitle);
    const std::string wanted = rt::CStr(ValueToFind);
    const std::int32_t last = LastIndexInSet(set);
    for (std::int32_t n = 1; n <= last; ++n)
        if (cSharedText::Instance().StringsEqual(rt::CStr(RetrieveSetting(MemberName(set, n))), wanted))
            return true;
    return false;
}

void cSHAREDSettings::DeleteFromSetByValue(const std::string& SettingTitle, const rt::Variant& ValueToFind)
{
    const std::string set = cp1252::ToUpper(SettingTitle);
    const std::string wanted = rt::CStr(ValueToFind);
    const std::int32_t last = LastIndexInSet(set);
    for (std::int32_t n = 1; n <= last; ++n) {
        if (cSharedText::Instance().StringsEqual(rt::CStr(RetrieveSetting(MemberName(set, n))), wanted)) {
            DeleteFromSetByIndex(set, n);
            return;
        }
    }
}

void cSHAREDSettings::DeleteFromSetByIndex(const std::string& SetName, std::int32_t index)
{
    const std::int32_t last = LastIndexInSet(SetName);
    if (index < last) {
        // Close the gap: every later member moves down by one.
        for (std::int32_t j = index + 1; j <= last; ++j) {
            const std::string from = MemberName(SetName, j);
            if (IsSettingPresent(from))
                StoreSetting(MemberName(SetName, j - 1), settings_.Item(std::string_view(KeyFor(from))).KeyValue);
            else
                DeleteSettingByName(MemberName(SetName, j - 1));
        }
        DeleteSettingByName(MemberName(SetName, last));
    } else {
        DeleteSettingByName(MemberName(SetName, index));
    }
    StoreSetting(SetName + "_INDEX", rt::Variant(last - 1));
}

std::int32_t cSHAREDSettings::SetCount(const std::string& SettingTitle)
{
    const std::string set = cp1252::ToUpper(SettingTitle);
    const std::int32_t last = LastIndexInSet(set);
    std::int32_t count = 0;
    for (std::int32_t n = 1; n <= last; ++n)
        if (IsSettingPresent(MemberName(set, n)))
            ++count;
    if (count != last)
        cSharedLogging::Instance().AddAction("WARNING: LastIDX and Setcount not the same with setting '" +
                                             SettingTitle + "'");
    return count;
}

void cSHAREDSettings::DeleteASet(const std::string& SetName)
{
    const std::string set = cp1252::ToUpper(SetName);
    const std::int32_t limit = SetCount(SetName) + 10; // ten beyond, to catch members past gaps
    for (std::int32_t n = 1; n <= limit; ++n)
        DeleteSettingByName(MemberName(set, n));
    DeleteSettingByName(set + "_INDEX");
}

// ---- the older programs' wrappers around the program's store -------------

namespace mSHAREDSettings {
namespace {

const char* const kWrapperModule = "mSHAREDSettingsGetSet";

bool& Keeps()
{
    static bool keeps = true;
    return keeps;
}

} // namespace

void SetKeepsSettings(bool keeps) { Keeps() = keeps; }

void LoadSettings(const std::string& SettingsFile)
{
    if (!Keeps())
        return;
    rt::Guard("LoadSettings", kWrapperModule, [&] { cSHAREDSettings::Instance().LoadSettings(SettingsFile); });
}

void SaveSettings(const std::string& SettingsFile)
{
    if (!Keeps() || !ProgramStore())
        return;
    rt::Guard("savesettings", kWrapperModule, [&] { ProgramStore()->SaveSettings(SettingsFile); });
}

rt::Variant sGet(const std::string& SettingTitle)
{
    rt::Variant value;
    if (!Keeps())
        return value;
    rt::Guard("sget", kWrapperModule, [&] { value = cSHAREDSettings::Instance().sGet(SettingTitle); });
    return value;
}

void sSet(const std::string& SettingTitle, const rt::Variant& SettingValue)
{
    if (!Keeps())
        return;
    rt::Guard("sset", kWrapperModule, [&] { cSHAREDSettings::Instance().sSet(SettingTitle, SettingValue); });
}

} // namespace mSHAREDSettings
