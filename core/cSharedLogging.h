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
// The log writes only to a file of its own: a file that begins with the
// first header line of either form, or one it made or started in this run.
// A file of the log's name that is something else (a user's notes beside an
// e-book program that keeps its data beside itself) is left as it is, and the
// log goes to its other name beside it, "<stem>.quirelle<.ext>"
// ("log.quirelle.txt"), under the same rule; when that one is not ours
// either, nothing is logged to a file. A folder or a device under the name is
// written to as it is (which fails, or goes where the device sends it). A
// start of the file empties it in place, making it writable first when it is
// read-only: it is ours.
//
// Logging never throws: a line that cannot be written (a full disk, a
// read-only folder) is dropped, and the log then pauses: nothing is tried for
// a minute, or until a fresh start of the file or another file name is asked
// for. The trail keeps its newest entries meanwhile for the next flush.
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <set>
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

    // The file the log is written to: "" before the first LogEvent or
    // OverrideLogFilename, and when neither the log's name nor its other name
    // is a file of ours.
    std::string CurrentLogFilename() const;
    // The other name beside logFilename that the log takes when a file not
    // of ours holds logFilename: "<folder>/<stem>.quirelle<.ext>".
    static std::string OtherLogFilename(const std::string& logFilename);
    // Takes NewFilename when its folder exists, else its file name in the data folder.
    void OverrideLogFilename(const std::string& newFilename);

    // Writes one line to the log at once; deleteFirst starts the file afresh
    // with the header block. Both write to the file of ours for the name
    // (above).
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

    // Test seam: forget the trail, the ring and the file name, as a fresh
    // process would; the files the log made stay known as its own.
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
    // The file of ours that lines meant for name go to ("" when there is
    // none), as above; fresh starts it afresh, and header then says whether
    // it was emptied and wants the header block.
    std::string OwnLogFile(const std::string& name, bool fresh, bool& header);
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
    std::string currentLogFilename_; // the name asked for (the default or an override)
    std::map<std::string, std::string> ownLogFiles_; // a name asked for -> the file of ours used ("" none)
    std::set<std::string> madeLogFiles_; // files the log made or started in this run
    bool noLogging_ = false;
    bool flushing_ = false;
    double pausedUntil_ = -1; // date value; -1 when not paused
};
