#include "core/cSharedLogging.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cstdio>

#include "core/cSHAREDSubs.h"
#include "core/cSharedOSInfo.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include "platform/Trail.h"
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
        bool header = false;
        if (deleteFirst) {
            // The log starts afresh in place rather than being removed (its
            // name may be one the user gave); when the old file cannot be
            // emptied the line goes after its content.
            try {
                rt::MakeWritable(logFilename);
                rt::WriteWholeFile(logFilename, "");
                header = true;
            } catch (...) {
            }
        }
        n = rt::FreeFile();
        rt::Open(n, logFilename, header ? rt::OpenMode::Output : rt::OpenMode::Append);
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
    flushing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset {flushing_};
    int n = 0;
    try {
        n = rt::FreeFile();
        rt::Open(n, currentLogFilename_, rt::OpenMode::Append);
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
