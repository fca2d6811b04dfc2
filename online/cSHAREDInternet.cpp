/*
 * Wraps the transfer window fSHAREDInternet in a blocking call. The constructor routes the
 * window's callbacks into the wrapper's events and private handlers, and those handlers set the
 * flags that GetFile waits on through online::WaitUntil. GetFile resets the flags, starts the
 * download and optionally shows the window modally. It then waits until a flag is set, the window
 * reports the transfer ended, or a newer GetFile raises calls_. The remaining members pass
 * straight through to the window, so the limits and rules they set stay on it for later transfers.
 */
#include "online/cSHAREDInternet.h"

#include "online/EventWait.h"
#include "online/fSHAREDInternet.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Trail.h"

#include <utility>

namespace {
constexpr const char* kModule = "cSHAREDInternet";

// The wrapper's log form: no blank before the number.
void RecordGetFileFailure()
{
    // Called only from catch blocks, where std::current_exception holds the caught exception; a
    // description "Timed out" with number 5 is logged as "Timed out(5)".
    const rt::RtError e = rt::ToRtError(std::current_exception());
    rt::RecordInTrail(e.description() + "(" + std::to_string(e.number()) + ")", "GetFile", kModule);
}
} // namespace

cSHAREDInternet::cSHAREDInternet() : fInet(std::make_unique<fSHAREDInternet>())
{
    fInet->Status = [this](const std::string& text) {
        if (Status)
            Status(text);
    };
    fInet->Progress = [this](float percent, const std::string& text) {
        if (Progress)
            Progress(percent, text);
    };
    fInet->Receiving = [this] {
        if (Receiving)
            Receiving();
    };
    fInet->NoInternet = [this] {
        // Recorded before the event is raised, so GetFile answers false for this transfer even
        // when no one listens to NoInternet.
        noInternet_ = true;
        if (NoInternet)
            NoInternet();
    };
    fInet->DownloadFinished = [this] { fInet_DownloadFinished(); };
    fInet->DownloadError = [this](const std::string& message) { fInet_DownloadError(message); };
    // Upload failures take the download error path and set ErrorFlag and the failure reason alike.
    fInet->UploadError = [this](const std::string& message) { fInet_DownloadError(message); };
    fInet->DownloadCancelled = [this] { fInet_DownloadCancelled(); };
}

cSHAREDInternet::~cSHAREDInternet()
{
    // Cancels any transfer still running before the window, whose callbacks capture this, is
    // destroyed with the wrapper.
    if (fInet)
        fInet->Cancel();
}

bool cSHAREDInternet::GetFile(const std::string& strUrl, const std::string& Filename, bool GetSize,
                              bool SuppressAllButDLAndErrors, bool SuppressAllButErrors, bool WithProgressForm)
{
    // Numbers this call; a GetFile started from an event while this one waits raises calls_, and
    // this call then stops waiting and answers false.
    const std::uint64_t mine = ++calls_;
    try {
        fInet->SuppressAllButDLAndErrors = SuppressAllButDLAndErrors;
        fInet->SuppressAllButErrors = SuppressAllButErrors;
    } catch (...) {
        RecordGetFileFailure();
    }
    try {
        // Cancels before the flags are reset below, so any flag set by cancelling the earlier
        // transfer is cleared and does not decide this call.
        if (fInet->Connected())
            fInet->Cancel();
    } catch (...) {
        RecordGetFileFailure();
    }
    CancelFlag = false;
    ErrorFlag = false;
    FinishedFlag = false;
    noInternet_ = false;
    failureReason_.clear();
    try {
        fInet->DownloadFile(strUrl, Filename, GetSize);
    } catch (...) {
        RecordGetFileFailure();
    }
    auto ended = [&] {
        // True once this call is superseded, a handler has set a flag, or the window itself
        // reports that the transfer ended.
        return calls_ != mine || ErrorFlag || FinishedFlag || CancelFlag || fInet->TransferEnded();
    };
    // A transfer that already ended gets no progress window: nothing would close it.
    if (WithProgressForm && !ended()) {
        try {
            rt::Interaction().ShowModal(*fInet);
        } catch (...) {
            RecordGetFileFailure();
        }
    }
    // If the wait gives up before ended() turns true, the transfer is cancelled; a failure there
    // is logged under GetFile.
    if (!online::WaitUntil(ended))
        rt::Guard("GetFile", kModule, [&] { Cancel(); });

    // A transfer that did not end well kept nothing (the transfer window
    // removed its temporary file): a file already there under Filename stays.
    return calls_ == mine && FinishedFlag && !ErrorFlag && !CancelFlag && !noInternet_;
}

std::string cSHAREDInternet::OpenURL(const std::string& Url, bool ShowStatus)
{
    CancelFlag = false;
    failureReason_.clear();
    // Only CancelFlag and the failure reason are reset; the other flags keep what the latest
    // GetFile left.
    return fInet->OpenURL(Url, ShowStatus);
}

void cSHAREDInternet::Cancel()
{
    fInet->Cancel();
    CancelFlag = true;
}

void cSHAREDInternet::ApplyProxy() { fInet->ApplyProxy(); }

std::int32_t cSHAREDInternet::ExpectedFilesize() const { return fInet->ExpectedFilesize(); }

bool cSHAREDInternet::Connected() { return fInet->Connected(); }

void cSHAREDInternet::SuppressAllButDLAndErrors(bool value) { fInet->SuppressAllButDLAndErrors = value; }

void cSHAREDInternet::SuppressAllButErrors(bool value) { fInet->SuppressAllButErrors = value; }

void cSHAREDInternet::AddressAllowed(std::function<bool(const std::string& address)> rule)
{
    fInet->AddressAllowed = std::move(rule);
}

void cSHAREDInternet::MaxResponseSize(std::int64_t bytes) { fInet->MaxResponseSize = bytes; }

void cSHAREDInternet::MaxFileSize(std::int64_t bytes) { fInet->MaxFileSize = bytes; }

void cSHAREDInternet::CheckDownload(std::function<std::string(const std::string& arrived)> check)
{
    fInet->CheckDownload = std::move(check);
}

void cSHAREDInternet::Replacing(std::optional<rt::ReplaceReason> why) { fInet->Replacing = why; }

bool cSHAREDInternet::ResponseComplete() const { return fInet->ResponseComplete(); }

long cSHAREDInternet::HttpStatus() const { return fInet->HttpStatus(); }

bool cSHAREDInternet::StatusRefused() const { return fInet->StatusRefused(); }

bool cSHAREDInternet::ResponseTooLarge() const { return fInet->ResponseTooLarge(); }

bool cSHAREDInternet::ResponseStalled() const { return fInet->ResponseStalled(); }

void cSHAREDInternet::HideWindow()
{
    try {
        // A failure to hide is swallowed without a trail record, so the flag that each handler
        // sets still gets set.
        fInet->hide();
    } catch (...) {
    }
}

void cSHAREDInternet::fInet_DownloadFinished()
{
    HideWindow();
    FinishedFlag = true;
}

void cSHAREDInternet::fInet_DownloadError(const std::string& message)
{
    HideWindow();
    ErrorFlag = true;
    failureReason_ = message;
}

void cSHAREDInternet::fInet_DownloadCancelled()
{
    // The flag is set before the event runs, so a handler sees the cancellation; the window is
    // hidden last.
    CancelFlag = true;
    if (DownloadCancelled)
        DownloadCancelled();
    HideWindow();
}
