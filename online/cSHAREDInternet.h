#pragma once
// The blocking face of the transfer window: GetFile returns only when the
// download has ended and answers whether the file arrived; when it did not,
// nothing was kept, a file already there under its name stays as it was, and
// FailureReason tells why. Each wrapper owns a transfer window of its own; the
// window's status, progress, receiving, cancellation and missing-control
// notices come out again as the wrapper's events.
//
// A GetFile started from one of these events while another one waits
// cancels the transfer of the waiting one, which then answers False.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Removal.h"

class fSHAREDInternet;

class cSHAREDInternet {
public:
    cSHAREDInternet();
    ~cSHAREDInternet();
    cSHAREDInternet(const cSHAREDInternet&) = delete;
    cSHAREDInternet& operator=(const cSHAREDInternet&) = delete;

    // Downloads strUrl into Filename; True when the whole file arrived.
    bool GetFile(const std::string& strUrl, const std::string& Filename, bool GetSize,
                 bool SuppressAllButDLAndErrors, bool SuppressAllButErrors, bool WithProgressForm);
    // The response of strUrl as text (the transfer window's OpenURL).
    std::string OpenURL(const std::string& Url, bool ShowStatus);
    void Cancel();
    void ApplyProxy();
    std::int32_t ExpectedFilesize() const;
    bool Connected();
    void SuppressAllButDLAndErrors(bool value);
    void SuppressAllButErrors(bool value);
    // The window's address rule, OpenURL's bound and GetFile's bound, for
    // every later transfer.
    void AddressAllowed(std::function<bool(const std::string& address)> rule);
    void MaxResponseSize(std::int64_t bytes);
    void MaxFileSize(std::int64_t bytes);
    // The window's check of a whole download before it replaces its target
    // (fSHAREDInternet::CheckDownload), for every later GetFile.
    void CheckDownload(std::function<std::string(const std::string& arrived)> check);
    // Why a whole download may replace what is named its target
    // (fSHAREDInternet::Replacing), for every later GetFile; none: it takes
    // the first free name of the target's series instead.
    void Replacing(std::optional<rt::ReplaceReason> why);
    // The latest OpenURL or GetFile read its whole response.
    bool ResponseComplete() const;
    // The HTTP status of the latest OpenURL's or GetFile's answer; 0 before
    // one, and for other protocols.
    long HttpStatus() const;
    // The latest OpenURL's or GetFile's answer had a status other than
    // success, and was refused unread (fSHAREDInternet::StatusRefused).
    bool StatusRefused() const;
    // Why the latest OpenURL or GetFile ended without its text or file: the
    // transfer window's message ("The server answered with status 404",
    // "Transfer timed out", the transfer library's account of a connection
    // cut midway, a check's refusal); "" when it did not fail so (also after
    // a cancel and without a transfer control).
    const std::string& FailureReason() const { return failureReason_; }
    // The latest OpenURL or GetFile was refused for a response longer than
    // its bound (MaxResponseSize, MaxFileSize).
    bool ResponseTooLarge() const;
    // The latest OpenURL or GetFile was given up because the server stopped
    // sending partway (the transfer window's stall rule).
    bool ResponseStalled() const;

    // Events.
    std::function<void(const std::string& text)> Status;
    std::function<void(float Progresspercent, const std::string& Message)> Progress;
    std::function<void()> NoInternet;
    std::function<void()> Receiving;
    std::function<void()> DownloadCancelled;

    // The window this wrapper drives (shown as a progress window by GetFile on request).
    fSHAREDInternet& Window() { return *fInet; }

private:
    void fInet_DownloadFinished();
    void fInet_DownloadError(const std::string& message);
    void fInet_DownloadCancelled();
    void HideWindow();

    std::unique_ptr<fSHAREDInternet> fInet;
    bool FinishedFlag = false;
    bool ErrorFlag = false;
    bool CancelFlag = false;
    bool noInternet_ = false;
    std::string failureReason_;
    std::uint64_t calls_ = 0;  // GetFile calls so far: a newer one supersedes a waiting one
};
