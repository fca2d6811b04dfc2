#pragma once
// The log file and the action trail. Every guarded procedure records its
// failures here (AddAction); the trail is written to the log in batches.
//
// Two library forms share this one service (rt::SetLibraryForm):
// - current: a six-line header; lines "<n> HH:mm:ss, <text>"; the trail is
//   written out when it passes 20 entries, by LogError, by
//   WriteActionsToLog and when the logger ends;
// - older: a four-line header; lines "HH:MM:SS #<n>" padded to the next
//   print zone of 14 columns, then the text; the trail is a ring of 40
//   entries listed into the log when it wraps and by WriteActionsToLog.
//
// Logging never throws: a line that cannot be written (a full disk, a
// read-only folder) is dropped, and the log then pauses: nothing is tried for
// a minute, or until a fresh start of the file or another file name is asked
// for. The trail keeps its newest entries meanwhile for the next flush.
#include <array>
#include <deque>
#include <memory>
#include <string>

class cSHAREDSubs;
class cSharedOSInfo;

class cSharedLogging {
public:
    static cSharedLogging& Instance();

    static constexpr int kTrailBatch = 20; // the trail is written out when it passes this
    static constexpr int kRingSize = 40;   // entries of the older form's ring
    static constexpr int kTrailKept = 1000; // newest entries kept while the log cannot be written
    static constexpr double kPauseDays = 1.0 / (24 * 60); // one minute

    bool NOLOGGING() const { return noLogging_; }
    void NOLOGGING(bool value) { noLogging_ = value; }

    // "" before the first LogEvent or OverrideLogFilename.
    std::string CurrentLogFilename() const { return currentLogFilename_; }
    // Takes NewFilename when its folder exists, else its file name in the data folder.
    void OverrideLogFilename(const std::string& newFilename);

    // Writes one line to the log at once; deleteFirst starts the file afresh
    // with the header block.
    void LogEvent(const std::string& logMessage, bool deleteFirst = false);
    void LogToFile(const std::string& logFilename, const std::string& logMessage, bool deleteFirst);
    // "Error <n> (<description>) in <subname> of <module>" at once, then the trail.
    void LogError(int number, const std::string& description, const std::string& subname,
                  const std::string& moduleName);
    // Trail entries: the text, " in " subname, " of module " module (each when given).
    void AddDebug(const std::string& debugString, const std::string& subname = "",
                  const std::string& moduleName = "");
    void AddAction(const std::string& actionString, const std::string& subname = "",
                   const std::string& moduleName = "");
    // Current form: appends the whole trail to the log and empties it.
    // Older form: lists the ring into the log.
    void WriteActionsToLog();
    // The newest trail entry's text; "" when there is none.
    std::string CurrentAction() const;

    ~cSharedLogging();
    cSharedLogging(const cSharedLogging&) = delete;
    cSharedLogging& operator=(const cSharedLogging&) = delete;

    // Test seam: forget the trail, the ring and the file name, as a fresh process would.
    void ResetForTests();

private:
    cSharedLogging();

    struct Entry {
        std::string text;
        double time = 0; // date value of the moment it was recorded
    };
    struct RingSlot {
        std::string text;
        std::string time; // "HH:MM:SS"
    };

    cSHAREDSubs& Version();
    cSharedOSInfo& OS();

    void SetDefaultLogFilename();
    std::string FormatLogLine(int fileNumber, const std::string& text, double time) const;
    void WriteHeader(int fileNumber);
    void Record(std::string text, bool debug);
    void ListRing();
    // True while a failed write keeps the log paused.
    bool Paused();
    void Pause();

    std::unique_ptr<cSHAREDSubs> version_;
    std::unique_ptr<cSharedOSInfo> os_;
    std::deque<Entry> trail_;
    std::array<RingSlot, kRingSize> ring_;
    int ringCount_ = 0; // slots used since the ring last started over
    std::string currentLogFilename_;
    bool noLogging_ = false;
    bool flushing_ = false;
    double pausedUntil_ = -1; // date value; -1 when not paused
};
