#include "core/cSharedLogging.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/DateValue.h"
#include "platform/FileTable.h"

namespace {

std::string TimeText(double date)
{
    const rt::DateParts p = rt::SplitDate(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

std::string FormatLogLine(int fileNumber, const std::string& text, double time)
{
    return std::to_string(fileNumber) + " " + TimeText(time) + ", " + text;
}

} // namespace

cSharedLogging& cSharedLogging::Instance()
{
    static cSharedLogging instance;
    return instance;
}

cSharedLogging::~cSharedLogging()
{
    try {
        WriteActionsToLog();
    } catch (...) {
    }
}

void cSharedLogging::ResetForTests()
{
    trail_.clear();
    currentLogFilename_.clear();
    noLogging_ = false;
    flushing_ = false;
}

void cSharedLogging::SetDefaultLogFilename()
{
    std::string folder = rt::DataFolder();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    currentLogFilename_ = folder + "log.txt";
}

void cSharedLogging::OverrideLogFilename(const std::string& newFilename)
{
    const auto slash = newFilename.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : newFilename.substr(0, slash);
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(rt::NativePath(folder), ec)) {
        currentLogFilename_ = newFilename;
    } else {
        const std::string file = slash == std::string::npos ? newFilename : newFilename.substr(slash + 1);
        currentLogFilename_ = rt::DataFolder() + "/" + file;
    }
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
    bool header = false;
    if (deleteFirst) {
        std::error_code ec;
        std::filesystem::remove(rt::NativePath(logFilename), ec);
        header = !std::filesystem::exists(rt::NativePath(logFilename), ec);
    }
    const int n = rt::FreeFile();
    rt::Open(n, logFilename, header ? rt::OpenMode::Output : rt::OpenMode::Append);
    try {
        if (header) {
            const double now = rt::Clock().Now();
            rt::PrintLine(n, FormatLogLine(n, "Log file created ", now));
            rt::PrintLine(n, FormatLogLine(n, "Operating System: Linux", now));
            rt::PrintLine(n, FormatLogLine(n, "App: " + rt::ProgramName(), now));
            rt::PrintLine(n, FormatLogLine(n, "Version: ", now));
            rt::PrintLine(n, FormatLogLine(n, "Curdir: " + rt::CurrentFolder(), now));
            rt::PrintLine(n, FormatLogLine(n, "App path: " + rt::ProgramFolder(), now));
        }
        rt::PrintLine(n, FormatLogLine(n, logMessage, rt::Clock().Now()));
    } catch (...) {
        rt::Close(n);
        throw;
    }
    rt::Close(n);
}

void cSharedLogging::LogError(int number, const std::string& description, const std::string& subname,
                              const std::string& moduleName)
{
    LogEvent("Error " + std::to_string(number) + " (" + description + ") in " + subname + " of " + moduleName);
    WriteActionsToLog();
}

void cSharedLogging::Record(std::string text)
{
    trail_.push_back({std::move(text), rt::Clock().Now()});
    if (trail_.size() > 20)
        WriteActionsToLog();
}

void cSharedLogging::AddAction(const std::string& actionString, const std::string& subname,
                               const std::string& moduleName)
{
    if (noLogging_)
        return;
    std::string text = actionString;
    if (!subname.empty())
        text += " in " + subname;
    if (!moduleName.empty())
        text += " of module " + moduleName;
    Record(std::move(text));
}

void cSharedLogging::AddDebug(const std::string& debugString, const std::string& subname,
                              const std::string& moduleName)
{
    if (noLogging_)
        return;
    AddAction("DBG: " + debugString, subname, moduleName);
}

void cSharedLogging::WriteActionsToLog()
{
    if (noLogging_ || trail_.empty() || flushing_)
        return;
    if (currentLogFilename_.empty())
        SetDefaultLogFilename();
    flushing_ = true;
    int n = 0;
    try {
        n = rt::FreeFile();
        rt::Open(n, currentLogFilename_, rt::OpenMode::Append);
    } catch (...) {
        flushing_ = false;
        return;
    }
    try {
        while (!trail_.empty()) {
            rt::PrintLine(n, FormatLogLine(n, trail_.front().text, trail_.front().time));
            trail_.erase(trail_.begin());
        }
    } catch (...) {
    }
    try {
        rt::Close(n);
    } catch (...) {
    }
    flushing_ = false;
}

std::string cSharedLogging::CurrentAction() const
{
    return trail_.empty() ? std::string() : trail_.back().text;
}
