#pragma once
// The log file and the action trail. Every guarded procedure records its
// failures here (AddAction); the trail is written to the log in batches.
#include <string>
#include <vector>

class cSharedLogging {
public:
    static cSharedLogging& Instance();

    bool NOLOGGING() const { return noLogging_; }
    void NOLOGGING(bool value) { noLogging_ = value; }

    std::string CurrentLogFilename() const { return currentLogFilename_; }
    void OverrideLogFilename(const std::string& newFilename);

    void LogEvent(const std::string& logMessage, bool deleteFirst = false);
    void LogToFile(const std::string& logFilename, const std::string& logMessage, bool deleteFirst);
    void LogError(int number, const std::string& description, const std::string& subname,
                  const std::string& moduleName);
    void AddDebug(const std::string& debugString, const std::string& subname = "",
                  const std::string& moduleName = "");
    void AddAction(const std::string& actionString, const std::string& subname = "",
                   const std::string& moduleName = "");
    void WriteActionsToLog();
    std::string CurrentAction() const;

    ~cSharedLogging();

    // Test seam: forget the trail and the file name, as a fresh process would.
    void ResetForTests();

private:
    cSharedLogging() = default;

    struct Entry {
        std::string text;
        double time = 0; // date value of the moment it was recorded
    };

    void SetDefaultLogFilename();
    void Record(std::string text);

    bool noLogging_ = false;
    bool flushing_ = false;
    std::string currentLogFilename_;
    std::vector<Entry> trail_;
};
