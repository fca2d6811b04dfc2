#pragma once
// The transfer window: the one engine that fetches web and FTP addresses,
// into a file (DownloadFile, which returns at once and reports its end as an
// event) or into memory (OpenURL, which waits and returns the response as
// text). It stays hidden in normal use; the blocking wrapper may show it as a
// small progress window with a Stop button. Every user owns its own window;
// one window carries one transfer at a time.
//
// Only an answer of success is a file or a text: an answer of any other HTTP
// status is the server's page about an error, whatever it holds, and the
// transfer refuses it as soon as its status is known, before any of it is
// kept or read (StatusRefusal, StatusRefused). Every owner gets either the
// whole file or text, or a failure that tells why.
//
// A download never touches its target until it has arrived whole: it is
// written into a temporary file of its own beside the target,
// ".<name>.quirelle-tmp-" and six letters and digits, made and held by the window
// (platform/HeldFiles.h), and given its name only when the whole response
// has arrived (and CheckDownload, when set, accepts it): renamed over the
// target when the caller names a reason to replace it (Replacing), else under
// the first free name of the target's series, replacing nothing. A transfer
// that fails, times out, is refused or cancelled removes only that temporary
// file: a file already there under the target's name, or under any other
// name beside it, stays as it was. The watchdog counts seconds without any sign of
// the transfer (a state change or a piece of the body) and stops the
// transfer on the 61st. A transfer that still brings something, but fewer
// than 10 bytes a second for 30 seconds in a row, has stalled and fails too
// (DownloadError "The transfer stalled: ..."; InetControl's stall rule).
#include <QDialog>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HeldFiles.h"
#include "platform/Removal.h"

class InetControl;
namespace rt {
class HeldFile;
}
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class fSHAREDInternet : public QDialog {
    Q_OBJECT
public:
    explicit fSHAREDInternet(QWidget* parent = nullptr);
    ~fSHAREDInternet() override;

    // Set by the user before a transfer.
    bool SuppressAllButDLAndErrors = false; // no progress while reading, no reports of unknown states
    bool SuppressAllButErrors = false;      // no connection texts, "Downloading" or progress
    // When set, a transfer reads only from addresses this accepts: a redirect
    // elsewhere is not followed and an answer from elsewhere is not read; the
    // transfer fails instead. Empty: any address the control speaks.
    std::function<bool(const std::string& address)> AddressAllowed;
    // OpenURL refuses a response longer than this many bytes and returns no
    // text (ResponseTooLarge tells); 0: no bound.
    std::int64_t MaxResponseSize = 0;
    // DownloadFile refuses a file longer than this many bytes, on its
    // announced length or as soon as the bytes received pass it, and keeps
    // nothing of it (DownloadError; ResponseTooLarge tells); 0: no bound.
    std::int64_t MaxFileSize = 0;
    // When set, a DownloadFile that arrived whole replaces its target only
    // when this accepts it. It is given the temporary file that holds the
    // download (code-page path) of an answer of success (the transfer itself
    // refuses any other), and answers "" to accept or what is wrong with its
    // content. A refused download is removed, the target stays as it was, and
    // the transfer ends with DownloadError(that answer).
    std::function<std::string(const std::string& arrived)> CheckDownload;
    // The rule the transfer applies to the status of every answer: "" for a
    // success (200 to 299) and for other protocols (0), else "The server
    // answered with status <n>": the body is the server's page about an
    // error, whatever it holds and however long it is.
    static std::string StatusRefusal(long httpStatus);
    // How a DownloadFile that arrives whole takes its target's name, as it
    // stands when the download starts. Set: the download replaces what is
    // named target, for the reason given (platform/Removal.h). Unset: the
    // target names a series of free names in its folder (the name itself,
    // then "<root> (2)<.ext>", ...: rt::FreePathInFolder), and the download
    // takes the first name of it that is free when it arrives without
    // replacing anything, also when a file took a name of it while the
    // download ran; SavedFile tells which name it took. Where no name can
    // be taken so, the transfer ends with DownloadError.
    std::optional<rt::ReplaceReason> Replacing;

    // Starts fetching sUrl into Filename and returns; the end comes as
    // DownloadFinished or DownloadError. bGetSize reads the announced length.
    void DownloadFile(const std::string& sUrl, const std::string& Filename, bool bGetSize);
    // Fetches sUrl, letting events run meanwhile, and returns the response as
    // text (each 1024-byte piece up to a zero byte, trimmed of blanks).
    std::string OpenURL(const std::string& sUrl, bool ShowStatus);
    // Abandons the running transfer: Progress(0, "Download cancelled") and DownloadCancelled.
    void Cancel();
    // Abandons the running transfer, drops what was written of it and reports
    // DownloadError("Download cancelled"); the target stays as it was.
    void CancelDownload();
    // Loads the stored proxy choice into the transfer control.
    void ApplyProxy();
    std::string ProxyUser();
    std::string ProxyPassword();

    // The file (code-page path) the latest DownloadFile that arrived whole
    // was saved as; "" until one has.
    const std::string& SavedFile() const { return savedFile_; }
    // The HTTP status of the latest transfer's answer; 0 before one arrived,
    // and for other protocols.
    long HttpStatus() const { return httpStatus_; }
    // 0 before a response, -1 when none was announced, else its length in bytes.
    std::int32_t ExpectedFilesize() const { return expectedFilesize_; }
    // A transfer is running.
    bool Connected();
    // The current transfer has ended (completed, failed, timed out or cancelled).
    bool TransferEnded() const { return transferEnded_; }
    // The latest transfer read its whole response (False while it runs, and
    // after a failure, a refusal, a timeout or a cancel).
    bool ResponseComplete() const { return responseComplete_; }
    // The latest transfer was refused for a response longer than its bound
    // (MaxResponseSize for OpenURL, MaxFileSize for DownloadFile).
    bool ResponseTooLarge() const { return responseTooLarge_; }
    // The latest transfer was given up because the server stopped sending
    // its answer partway (the stall rule).
    bool ResponseStalled() const { return responseStalled_; }
    // The latest transfer's answer had a status other than success
    // (HttpStatus tells which): it ended with DownloadError(StatusRefusal)
    // before any of the answer was kept or read.
    bool StatusRefused() const { return statusRefused_; }

    // Events.
    std::function<void(const std::string& text)> Status;
    std::function<void(float percent, const std::string& text)> Progress;
    std::function<void()> DownloadFinished;
    std::function<void()> DownloadCancelled;
    std::function<void(const std::string& message)> DownloadError;
    std::function<void(const std::string& message)> UploadError;
    std::function<void()> Receiving;
    std::function<void()> NoInternet;

    // Handlers.
    void Form_Load();
    void cmdStop_Click() { Cancel(); }
    void Timer1_Timer();
    void inet1_StateChanged(int State);

    QGroupBox* Frame1;
    QLabel* lblFile;
    QLabel* lblProgress;
    QPushButton* cmdStop;
    QTimer* Timer1;

    // Number texts of the reports: kilobytes rounded to whole ones (K0) or
    // to two decimals (K2), halves to even, with the user's decimal mark.
    static std::string K0(double bytes);
    static std::string K2(double bytes);

    // An FTP address taken apart: "ftp.host/folder/file" or "scheme://host/folder/file"
    // ("\" counts as "/"); the folder begins and ends with "/"; no host when there is none.
    struct FtpAddress {
        std::string host;
        std::string folder;
        std::string file;
    };
    static FtpAddress SplitFtpAddress(std::string address);

    // Test seam: the watchdog's tick in milliseconds (1000 unless set; 0 restores it).
    static void SetWatchdogTickForTests(int ms);
    // Test seam: the seconds of the stall rule (30 unless set; 0 restores it).
    static void SetStallTimeForTests(int seconds);

private:
    // The transfer control, made on first use; error 339 when it cannot be.
    InetControl& Inet1();
    bool HaveControl(const char* procedure);
    void StartWatchdog();
    void StopWatchdog();
    void StartRequest(const std::string& address, const char* procedure);
    void NoAddress();
    void LengthStep();
    void OtherStateReport();
    void BeginReading();
    void ReadPieces();
    void EndReading();
    void ErrorState();
    // Ends the transfer whose answer's status is no success (StatusRefusal).
    void RefuseAnswer(const std::string& refusal);
    void FailWriting(int err);
    // Stops the request and drops the partial file; the caller reports.
    void StopTransfer();
    // Closes the temporary file; keep puts it in place over the target once
    // CheckDownload accepts it, else (or when that fails) it is removed.
    // The failure's description or the refusal when it was not kept, else "".
    std::string CloseTarget(bool keep);
    // Gives held, the whole download, the first free name of the target's
    // series, replacing nothing; 0 or the failure's errno.
    int TakeFreeName(rt::HeldFile& held);
    // Reports progress at most four times a second; makeText gives the report's text.
    void RaiseProgress(const std::function<std::string()>& makeText, float percent);
    void Raise(const std::function<void()>& event) { if (event) event(); }

    std::unique_ptr<InetControl> inet_;
    bool controlMissing_ = false;
    std::string currentUrl_;
    std::string targetFile_;
    std::optional<rt::ReplaceReason> replacing_; // Replacing, as the running download started
    std::string savedFile_;
    bool saveToFile_ = false;
    bool getSizeFlag_ = false;
    std::int32_t expectedFilesize_ = 0;
    long httpStatus_ = 0;
    std::string responseText_;
    bool transferEnded_ = false;
    bool responseComplete_ = false;
    bool responseTooLarge_ = false;
    bool responseStalled_ = false;
    bool statusRefused_ = false;
    std::int16_t tickCount_ = 0;
    float lastProgressTime_ = 0;
    std::int64_t bytesRead_ = 0;
    float percentDone_ = 0;
    std::unique_ptr<rt::HeldFile> held_; // the temporary file of a download, from its reading on
    // Where a replacing download's file goes (through a link, the link's
    // file), found once as its reading starts: the temporary file is made
    // beside it and renamed over it.
    std::optional<rt::Replacement> into_;
    std::FILE* target_ = nullptr;        // held_ while a reading writes it
    bool reading_ = false;
    bool responseSeen_ = false;
    std::uint64_t transfer_ = 0; // counts the transfers started, so a handler's restart is noticed
};
