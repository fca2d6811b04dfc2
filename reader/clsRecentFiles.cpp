#include "reader/clsRecentFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/cSharedLogging.h"
#include "core/cSharedText.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/HeldFiles.h"
#include "platform/Interaction.h"
#include "platform/LineEnds.h"
#include "platform/RtError.h"

namespace {

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// How long a change waits while another program changes a file of the same
// folder: that takes milliseconds, so a holder this slow is stuck.
constexpr std::chrono::milliseconds kLockWait{10000};

std::function<void(clsRecentFiles::ChangeStep)>& ChangeStepHook()
{
    static std::function<void(clsRecentFiles::ChangeStep)> hook;
    return hook;
}

void Step(clsRecentFiles::ChangeStep step)
{
    if (ChangeStepHook())
        ChangeStepHook()(step);
}

// "<number> - <description> in <procedure>" straight into the log; answers
// the failure's number.
int LogFailure(const char* procedure)
{
    const rt::RtError e = rt::ToRtError(std::current_exception());
    cSharedLogging::Instance().LogEvent(std::to_string(e.number()) + " - " + e.description() + " in " +
                                        procedure);
    return e.number();
}

} // namespace

clsRecentFiles::clsRecentFiles() : clsRecentFiles(rt::DataFolder()) { }

clsRecentFiles::clsRecentFiles(const std::string& folder) : recentListFile_(folder + "/recent.txt") { }

void clsRecentFiles::SetChangeStepForTests(std::function<void(ChangeStep)> hook) { ChangeStepHook() = std::move(hook); }

void clsRecentFiles::Locked(const std::function<void()>& change) const
{
    rt::FolderLock lock(rt::NativePath(rt::PathOnly(recentListFile_)));
    if (const int failure = lock.Take(kLockWait, [] { Step(ChangeStep::WaitForLock); });
        failure != 0) {
        if (failure == EWOULDBLOCK)
            throw rt::RtError(rt::errFileAlreadyOpen,
                              "File already open: another program is saving " + rt::FileOnly(recentListFile_));
        rt::RaiseErrno(failure);
    }
    change();
}

clsRecentFiles& clsRecentFiles::Instance()
{
    static clsRecentFiles list;
    return list;
}

void clsRecentFiles::ReadList()
{
    recentFiles_.Clear();
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    if (!files.FileExists(recentListFile_)) return;
    std::string content;
    if (!files.LoadTextFile(recentListFile_, content)) rt::Raise(rt::errPathFileAccess);
    // Lines end at CR LF, a lone CR or a lone LF.
    rt::LineEnds lineEnds(content);
    size_t start = 0;
    while (start < content.size()) {
        size_t end = lineEnds.From(start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!IsBlank(line)) recentFiles_.Add(std::move(line));
        start = end;
        if (start < content.size() && content[start] == '\r') ++start;
        if (start < content.size() && content[start] == '\n') ++start;
    }
}

void clsRecentFiles::AddKept()
{
    if (kept_.empty()) return;
    const cSharedText& text = cSharedText::Instance();
    for (const std::string& path : kept_) RemoveNewestEqual(path);
    TidyList();
    for (const std::string& path : kept_) {
        const bool listed = std::any_of(recentFiles_.begin(), recentFiles_.end(),
                                        [&](const std::string& entry) { return text.StringsEqual(entry, path); });
        if (!listed) recentFiles_.Add(path);
    }
}

void clsRecentFiles::WriteList()
{
    AddKept();
    std::string content;
    for (const std::string& entry : recentFiles_) content += entry + "\r\n";
    Step(ChangeStep::Write);
    rt::ReplaceWholeFile(recentListFile_, content, rt::ReplaceReason::OwnFixedFile);
    kept_.clear();
    toldKept_ = false;
}

void clsRecentFiles::KeepBack(const std::string& path)
{
    std::erase(kept_, path);
    kept_.push_back(path);
}

void clsRecentFiles::LoadRecentFilelist()
{
    try {
        ReadList();
        AddKept();
    } catch (...) {
        LogFailure("LoadRecentFileList");
    }
}

void clsRecentFiles::TidyList()
{
    for (long i = recentFiles_.Count(); i >= 1; --i)
        if (IsBlank(recentFiles_.Item(i))) recentFiles_.Remove(i);
    while (recentFiles_.Count() > kMaxEntries) recentFiles_.Remove(1L);
}

void clsRecentFiles::SaveRecentFilelist()
{
    try {
        Locked([&] {
            TidyList();
            WriteList();
        });
    } catch (...) {
        LogFailure("SaveRecentFileList");
    }
}

bool clsRecentFiles::AlreadyInRecentFileList(const std::string& path)
{
    try {
        LoadRecentFilelist();
        const cSharedText& text = cSharedText::Instance();
        for (const std::string& entry : recentFiles_)
            if (text.StringsEqual(entry, path)) return true;
    } catch (...) {
        LogFailure("AlreadyInRecentFileList");
    }
    return false;
}

void clsRecentFiles::AddToRecentFileList(const std::string& NewFilename)
{
    try {
        Locked([&] {
            if (AlreadyInRecentFileList(NewFilename)) return;
            // The file as it stands plus one line; the in-memory list follows at the next load.
            std::string content;
            cSharedFileSubs& files = cSharedFileSubs::Instance();
            if (files.FileExists(recentListFile_) && !files.LoadTextFile(recentListFile_, content))
                rt::Raise(rt::errPathFileAccess);
            if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += "\r\n";
            Step(ChangeStep::Write);
            rt::ReplaceWholeFile(recentListFile_, content + NewFilename + "\r\n", rt::ReplaceReason::OwnFixedFile);
        });
    } catch (...) {
        LogFailure("AddToRecentFileList");
    }
}

void clsRecentFiles::RemoveFromRecentFileList(const std::string& FiletoFind)
{
    Locked([&] {
        LoadRecentFilelist();
        RemoveNewestEqual(FiletoFind);
        std::erase(kept_, FiletoFind);
        try {
            TidyList();
            WriteList();
        } catch (...) {
            LogFailure("SaveRecentFileList");
        }
    });
}

void clsRecentFiles::RemoveNewestEqual(const std::string& path)
{
    const cSharedText& text = cSharedText::Instance();
    for (long i = recentFiles_.Count(); i >= 1; --i) {
        if (text.StringsEqual(recentFiles_.Item(i), path)) {
            recentFiles_.Remove(i);
            return;
        }
    }
}

void clsRecentFiles::MoveToNewest(const std::string& path)
{
    // Kept back first: should the change fail, the book is written with the next one.
    KeepBack(path);
    try {
        Locked([&] {
            ReadList();
            const cSharedText& text = cSharedText::Instance();
            auto equalEntries = [&] {
                long n = 0;
                for (const std::string& entry : recentFiles_) n += text.StringsEqual(entry, path) ? 1 : 0;
                return n;
            };
            // Each rewrite is made safe on the disk before it replaces the list, so a
            // rewrite that changes no entry is left out (the blank lines a reading
            // passes over may stay).
            const long count = recentFiles_.Count();
            if (kept_.size() == 1 && count > 0 && count <= kMaxEntries && recentFiles_.Item(count) == path &&
                equalEntries() == 1) {
                kept_.clear();
                toldKept_ = false;
                return;
            }
            WriteList();
        });
    } catch (...) {
        const int number = LogFailure("SaveRecentFileList");
        if (number == rt::errFileAlreadyOpen && !toldKept_ && !rt::OneLockWait::Active()) {
            toldKept_ = true;
            // What the user pressed while the change waited for the lock
            // reaches the window first: once the message is up, input meant
            // for the window behind it is dropped.
            rt::Pump().ProcessEvents();
            rt::Interaction().MsgBox("History could not be saved because another program is saving it. " +
                                         rt::FileOnly(path) + " will be added to it when you open another book or quit.",
                                     rt::vbOKOnly, "");
        }
    }
}

cSHAREDSettings::SaveOutcome clsRecentFiles::SaveKept()
{
    using Outcome = cSHAREDSettings::SaveOutcome;
    if (kept_.empty()) return Outcome::Saved;
    try {
        Locked([&] {
            ReadList();
            WriteList();
        });
        return Outcome::Saved;
    } catch (...) {
        switch (const int number = LogFailure("SaveRecentFileList")) {
        case rt::errFileAlreadyOpen: return Outcome::Busy;
        case rt::errDiskFull: return Outcome::DiskFull;
        // The list or its folder is read-only, or the folder it goes into
        // (through a link, the link's file's) is not there: the list stays
        // as it is.
        case rt::errPermissionDenied:
        case rt::errPathFileAccess: {
            const Outcome refusal = cSHAREDSettings::RefusalOf(recentListFile_);
            return number == rt::errPermissionDenied || refusal == Outcome::NoFolder ? refusal : Outcome::Failed;
        }
        default: return Outcome::Failed;
        }
    }
}

bool clsRecentFiles::ClearRecentFileList()
{
    bool cleared = true;
    Locked([&] {
        cleared = cSharedFileSubs::Instance().EraseFile(recentListFile_, cSharedFileSubs::EraseReason::OwnFixedFile);
    });
    // A list its owner made read-only (plain or behind a link) stays as it
    // is, and what it holds stays in the list.
    if (!cleared && rt::IsReadOnlyFile(rt::NativePath(recentListFile_))) {
        cSHAREDSettings::ShowRefusals({{"History", cSHAREDSettings::SaveOutcome::ReadOnly, recentListFile_}});
        LoadRecentFilelist();
        return false;
    }
    kept_.clear();
    toldKept_ = false;
    LoadRecentFilelist();
    return cleared;
}
