#include "core/cSharedLogging.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "core/cSHAREDSubs.h"
#include "core/cSharedOSInfo.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include "platform/Trail.h"
#include "platform/UniqueFd.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

namespace {

constexpr int kPrintZone = 14;

bool Older() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

std::string TimeText(double date)
{
    const rt::DateParts p = rt::SplitDate(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour % 100, p.minute % 100, p.second % 100);
    return buf;
}

// The date value in the locale's general form: the short date, then the time
// with seconds when the day has one (only the time when there is no date).
std::string GeneralDateText(double date)
{
    const rt::DateParts p = rt::SplitDate(date);
    const QLocale locale;
    const bool hasDate = static_cast<long long>(date) != 0;
    const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+"))); // no time zone
    QString out;
    if (hasDate || !hasTime)
        out = locale.toString(QDate(p.year, p.month, p.day), QLocale::ShortFormat);
    if (hasTime) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += locale.toString(QTime(p.hour, p.minute, p.second), timeFormat.trimmed());
    }
    return cp1252::FromQString(out);
}

void CloseQuietly(int number)
{
    try {
        rt::Close(number);
    } catch (...) {
    }
}

std::string EntryText(const std::string& text, const std::string& subname, const std::string& moduleName)
{
    std::string out = text;
    if (!subname.empty())
        out += " in " + subname;
    if (!moduleName.empty())
        out += " of module " + moduleName;
    return out;
}

constexpr std::string_view kCreatedText = "Log file created ";

// Reads the digits at pos (at least one, at most max); false when there are none.
bool SkipDigits(std::string_view s, size_t& pos, size_t max)
{
    size_t n = 0;
    while (pos < s.size() && n < max && s[pos] >= '0' && s[pos] <= '9') {
        ++pos;
        ++n;
    }
    return n > 0;
}

bool SkipText(std::string_view s, size_t& pos, std::string_view text)
{
    if (s.substr(pos, text.size()) != text)
        return false;
    pos += text.size();
    return true;
}

// "HH:MM:SS" at pos.
bool SkipTime(std::string_view s, size_t& pos)
{
    for (int part = 0; part < 3; ++part) {
        const size_t from = pos;
        if (!SkipDigits(s, pos, 2) || pos - from != 2 || (part < 2 && !SkipText(s, pos, ":")))
            return false;
    }
    return true;
}

// True when head begins with the first header line as either form writes it:
// "<n> HH:MM:SS, Log file created " and CR LF, or "HH:MM:SS #<n>", blanks up
// to the next print zone, "Log file created ", the date and CR LF.
bool BeginsAsOurLog(std::string_view head)
{
    size_t pos = 0;
    if (SkipDigits(head, pos, 5) && SkipText(head, pos, " ") && SkipTime(head, pos) && SkipText(head, pos, ", ") &&
        SkipText(head, pos, kCreatedText) && SkipText(head, pos, "\r\n"))
        return true;
    pos = 0;
    if (!SkipTime(head, pos) || !SkipText(head, pos, " #") || !SkipDigits(head, pos, 5))
        return false;
    const size_t zone = (pos / kPrintZone + 1) * kPrintZone;
    while (pos < zone)
        if (!SkipText(head, pos, " "))
            return false;
    if (!SkipText(head, pos, kCreatedText))
        return false;
    const size_t end = head.find("\r\n", pos);
    return end != std::string_view::npos && head.substr(pos, end - pos).find('\n') == std::string_view::npos;
}

enum class LogFileState {
    Ours,     // a log of ours (emptied when asked and it could be)
    Made,     // it was missing and is now made, empty
    NotOurs,  // a file that is not our log, or one that cannot be read
    NotAFile, // a folder, a device, or a name that cannot be made: written as it is, which may fail
};

// What name (a code-page path) holds, as a log file; known: a regular file
// there is one this run made or started. A missing file is made (never
// replacing one that appears meanwhile). With fresh, a log of ours is emptied
// in place, on the file just read, and made writable first.
LogFileState InspectLogFile(const std::string& name, bool known, bool fresh, bool& emptied)
{
    emptied = false;
    const std::string native = rt::NativePath(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const rt::UniqueFd file(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (file.get() < 0) {
            if (errno != ENOENT)
                return errno == EISDIR ? LogFileState::NotAFile : LogFileState::NotOurs;
            const rt::UniqueFd made(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666));
            if (made.get() >= 0) {
                emptied = true;
                return LogFileState::Made;
            }
            if (errno == EEXIST)
                continue; // something took the name meanwhile (or a link leads nowhere)
            return LogFileState::NotAFile;
        }
        struct stat st {};
        if (::fstat(file.get(), &st) != 0)
            return LogFileState::NotOurs;
        if (!S_ISREG(st.st_mode))
            return LogFileState::NotAFile;
        if (!known) {
            char head[256];
            const ssize_t got = ::read(file.get(), head, sizeof head);
            if (got <= 0 || !BeginsAsOurLog(std::string_view(head, static_cast<size_t>(got))))
                return LogFileState::NotOurs;
        }
        if (!fresh)
            return LogFileState::Ours;
        // Ours, so it may be made writable (a copy from a read-only medium).
        if ((st.st_mode & S_IWUSR) == 0)
            ::fchmod(file.get(), (st.st_mode & 07777) | S_IWUSR);
        const rt::UniqueFd writer(::open(native.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat same {};
        emptied = writer.get() >= 0 && ::fstat(writer.get(), &same) == 0 && same.st_dev == st.st_dev &&
                  same.st_ino == st.st_ino && ::ftruncate(writer.get(), 0) == 0;
        return LogFileState::Ours;
    }
    return LogFileState::NotOurs;
}

} // namespace

namespace {

void TrailSink(std::string_view text, std::string_view procedure, std::string_view module)
{
    cSharedLogging::Instance().AddAction(std::string(text), std::string(procedure), std::string(module));
}

// The layers below the log service record into the trail through this sink.
const bool g_trailInstalled = (rt::SetTrailSink(&TrailSink), true);

} // namespace

cSharedLogging& cSharedLogging::Instance()
{
    // The file table must outlive the logger, whose end writes the trail out:
    // touching it first makes it be destroyed after the logger.
    static cSharedLogging& instance = []() -> cSharedLogging& {
        rt::OpenCount();
        static cSharedLogging logger;
        return logger;
    }();
    return instance;
}

cSharedLogging::cSharedLogging() = default;

cSharedLogging::~cSharedLogging()
{
    if (Older())
        return;
    try {
        WriteActionsToLog();
    } catch (...) {
    }
}

void cSharedLogging::ResetForTests()
{
    trail_.clear();
    ring_ = {};
    ringCount_ = 0;
    currentLogFilename_.clear();
    ownLogFiles_.clear();
    noLogging_ = false;
    flushing_ = false;
    pausedUntil_ = -1;
}

bool cSharedLogging::Paused()
{
    if (pausedUntil_ < 0)
        return false;
    if (rt::Clock().Now() < pausedUntil_)
        return true;
    pausedUntil_ = -1;
    return false;
}

void cSharedLogging::Pause() { pausedUntil_ = rt::Clock().Now() + kPauseDays; }

cSHAREDSubs& cSharedLogging::Version()
{
    if (!version_)
        version_ = std::make_unique<cSHAREDSubs>();
    return *version_;
}

cSharedOSInfo& cSharedLogging::OS()
{
    if (!os_)
        os_ = std::make_unique<cSharedOSInfo>();
    return *os_;
}

std::string cSharedLogging::CurrentLogFilename() const
{
    const auto own = ownLogFiles_.find(currentLogFilename_);
    return own == ownLogFiles_.end() ? currentLogFilename_ : own->second;
}

std::string cSharedLogging::OtherLogFilename(const std::string& logFilename)
{
    const size_t slash = logFilename.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = logFilename.rfind('.');
    if (dot == std::string::npos || dot <= start)
        return logFilename + ".quirelle";
    return logFilename.substr(0, dot) + ".quirelle" + logFilename.substr(dot);
}

std::string cSharedLogging::OwnLogFile(const std::string& name, bool fresh, bool& header)
{
    header = false;
    if (!fresh) {
        const auto own = ownLogFiles_.find(name);
        if (own != ownLogFiles_.end())
            return own->second;
    }
    std::string used;
    for (const std::string& candidate : {name, OtherLogFilename(name)}) {
        const bool known = madeLogFiles_.contains(candidate);
        if (known && !fresh) {
            used = candidate;
            break;
        }
        bool emptied = false;
        const LogFileState state = InspectLogFile(candidate, known, fresh, emptied);
        if (state == LogFileState::NotOurs)
            continue;
        used = candidate;
        if (state != LogFileState::NotAFile)
            madeLogFiles_.insert(candidate);
        header = fresh && emptied;
        break;
    }
    ownLogFiles_[name] = used;
    return used;
}

void cSharedLogging::SetDefaultLogFilename()
{
    currentLogFilename_ = rt::AddSlashIfMissing(rt::DataFolder()) + "log.txt";
}

void cSharedLogging::OverrideLogFilename(const std::string& newFilename)
{
    pausedUntil_ = -1;
    if (rt::FolderExists(rt::ExtractPath(newFilename)))
        currentLogFilename_ = newFilename;
    else
        currentLogFilename_ = rt::AddSlashIfMissing(rt::DataFolder()) + rt::FileOnly(newFilename);
}

std::string cSharedLogging::FormatLogLine(int fileNumber, const std::string& text, double time) const
{
    if (!Older())
        return std::to_string(fileNumber) + " " + TimeText(time) + ", " + text;
    // The older form prints the prefix, then moves to the next print zone.
    std::string line = TimeText(time) + " #" + std::to_string(fileNumber);
    const size_t zone = (line.size() / kPrintZone + 1) * kPrintZone;
    line.resize(zone, ' ');
    return line + text;
}

void cSharedLogging::WriteHeader(int n)
{
    auto line = [&](const std::string& text) { rt::PrintLine(n, FormatLogLine(n, text, rt::Clock().Now())); };
    if (Older()) {
        line("Log file created " + GeneralDateText(rt::Clock().Now()));
        line("Operating System: " + OS().fOSName());
        line("App: " + rt::ProgramName());
        line("Version: " + Version().AppVersion());
        return;
    }
    line("Log file created ");
    line("Operating System: " + OS().fOSName());
    line("App: " + rt::ProgramName());
    line("Version: " + Version().AppVersion());
    line("Curdir: " + rt::CurrentFolder());
    line("App path: " + rt::ProgramFolder());
}

void cSharedLogging::LogEvent(const std::string& logMessage, bool deleteFirst)
{
    if (noLogging_)
        return;
    if (currentLogFilename_.empty())
        SetDefaultLogFilename();
    LogToFile(currentLogFilename_, logMessage, deleteFirst);
}

void cSharedLogging::LogToFile(const std::string& logFilename, const std::string& logMessage, bool deleteFirst)
{
    if (noLogging_)
        return;
    // A fresh start of the file is a fresh chance; otherwise a paused log drops the line.
    if (deleteFirst)
        pausedUntil_ = -1;
    else if (Paused())
        return;
    int n = 0;
    try {
        // The log starts afresh in place rather than being removed, and only
        // when it is ours; when it cannot be emptied the line goes after its
        // content. The file is empty when it gets the header.
        bool header = false;
        const std::string file = OwnLogFile(logFilename, deleteFirst, header);
        if (file.empty())
            return;
        n = rt::FreeFile();
        rt::Open(n, file, rt::OpenMode::Append);
        if (header)
            WriteHeader(n);
        rt::PrintLine(n, FormatLogLine(n, logMessage, rt::Clock().Now()));
        rt::Close(n);
    } catch (...) {
        // The line is lost; the program goes on, and the log waits a while.
        if (n > 0 && rt::IsOpen(n))
            CloseQuietly(n);
        Pause();
    }
}

void cSharedLogging::LogError(int number, const std::string& description, const std::string& subname,
                              const std::string& moduleName)
{
    LogEvent("Error " + std::to_string(number) + " (" + description + ") in " + subname + " of " + moduleName);
    WriteActionsToLog();
}

void cSharedLogging::Record(std::string text, bool debug)
{
    if (Older()) {
        if (ringCount_ >= kRingSize) {
            // A full ring is listed before an action overwrites it; a debug
            // entry starts it over without listing.
            if (!debug)
                ListRing();
            ringCount_ = 0;
        }
        ring_[ringCount_++] = {std::move(text), TimeText(rt::Clock().Now())};
        return;
    }
    trail_.push_back({std::move(text), rt::Clock().Now()});
    if (static_cast<int>(trail_.size()) > kTrailBatch)
        WriteActionsToLog();
}

void cSharedLogging::AddAction(const std::string& actionString, const std::string& subname,
                               const std::string& moduleName)
{
    if (noLogging_)
        return;
    Record(EntryText(actionString, subname, moduleName), false);
}

void cSharedLogging::AddDebug(const std::string& debugString, const std::string& subname,
                              const std::string& moduleName)
{
    if (noLogging_)
        return;
    Record(EntryText("DBG: " + debugString, subname, moduleName), true);
}

void cSharedLogging::ListRing()
{
    LogEvent("Listing last " + std::to_string(kRingSize) + " log events: ");
    int number = 0;
    // Oldest first: the slots after the newest one still hold older entries.
    for (int i = 0; i < kRingSize; ++i) {
        const RingSlot& slot = ring_[(ringCount_ + i) % kRingSize];
        if (slot.text.empty())
            continue;
        LogEvent(" >> " + std::to_string(++number) + ": " + slot.text + " - " + slot.time);
    }
    LogEvent("End of actions list");
}

void cSharedLogging::WriteActionsToLog()
{
    if (noLogging_)
        return;
    if (Older()) {
        ListRing();
        return;
    }
    // The file service records its own failures here, which can ask for a
    // flush while this one runs: one flush at a time.
    if (trail_.empty() || flushing_)
        return;
    if (Paused()) {
        // The trail waits for the log; only its newest entries are kept.
        while (static_cast<int>(trail_.size()) > kTrailKept)
            trail_.pop_front();
        return;
    }
    if (currentLogFilename_.empty())
        SetDefaultLogFilename();
    bool header = false;
    const std::string file = OwnLogFile(currentLogFilename_, false, header);
    if (file.empty()) {
        while (static_cast<int>(trail_.size()) > kTrailKept)
            trail_.pop_front();
        return;
    }
    flushing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset {flushing_};
    int n = 0;
    try {
        n = rt::FreeFile();
        rt::Open(n, file, rt::OpenMode::Append);
    } catch (...) {
        // Recorded as the file service's opener records it; the trail keeps
        // its entries for the next flush, once the pause is over.
        Pause();
        const bool older = Older();
        rt::RecordFailure(rt::ToRtError(std::current_exception()), older ? "createoutputfile" : "CreateOutputFile",
                          older ? "FileSubs" : "cFile");
        return;
    }
    try {
        while (!trail_.empty()) {
            rt::PrintLine(n, FormatLogLine(n, trail_.front().text, trail_.front().time));
            trail_.pop_front();
        }
        rt::Close(n);
    } catch (...) {
        // What was not written stays in the trail.
        CloseQuietly(n);
        Pause();
    }
}

std::string cSharedLogging::CurrentAction() const
{
    if (Older())
        return ringCount_ == 0 ? std::string() : ring_[ringCount_ - 1].text;
    return trail_.empty() ? std::string() : trail_.back().text;
}
