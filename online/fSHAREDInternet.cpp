/*
 * Drives one web or FTP transfer at a time through an InetControl made on first use, either into a
 * file (DownloadFile returns at once) or into text (OpenURL waits in an event loop until the
 * transfer ends). Start methods reset the result flags, start the watchdog and hand the address to
 * StartRequest; the control then calls back through inet1_StateChanged, where state 8 reads status
 * and length and may refuse the answer, state 12 opens the target on first call and drains pieces,
 * and state 11 ends with an error. Each start bumps transfer_, so code that calls out to a handler
 * can notice a restart and stop touching state. A download goes into a HeldFile and gets its name
 * only in CloseTarget(true).
 */
#include "online/fSHAREDInternet.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "formats/cSharedHTML.h"
#include "online/EventWait.h"
#include "online/InetControl.h"
#include "online/cSharedDecrypt.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DialogTwips.h"
#include "platform/FileSystem.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"
#include "platform/HeldFiles.h"
#include "platform/Variant.h"

namespace {

constexpr const char* kModule = "fSHAREDInternet";
// Error number recorded when a transfer is asked for while another is still running.
constexpr int kStillExecuting = 35764;
// Bytes asked of GetChunk per read; bytesRead_ counts every non-empty piece as this many.
constexpr int kPieceSize = 1024;
// Ticks allowed without any sign of the transfer; Timer1_Timer ends it on the 61st, about 61
// seconds with the default 1000 ms tick.
constexpr int kTicksAllowed = 60;

// Process-wide values read at each start, so a test seam set once holds for every window made
// afterwards.
int g_watchdogTick = 1000;
int g_stallSeconds = InetControl::kStallSeconds;

using rt::Px;

// Changes ASCII letters only, so code-page bytes above 127 pass unchanged.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Gets the runtime's error for an errno by letting RaiseErrno throw and catching it; if it returns
// without throwing, a general path/file access error stands in.
rt::RtError ErrnoError(int err)
{
    try {
        rt::RaiseErrno(err);
    } catch (const rt::RtError& e) {
        return e;
    }
    return rt::RtError(rt::errPathFileAccess);
}

// The leading number of a header text, as the runtime's Val reads it.
double LeadingNumber(const std::string& text)
{
    const std::string trimmed = rt::TrimBlanks(text);
    char* end = nullptr;
    // strtod stops at the first byte that is not part of a number: " 12abc" gives 12; "abc" leaves
    // end at the start and gives 0.
    const double value = std::strtod(trimmed.c_str(), &end);
    return end == trimmed.c_str() ? 0.0 : value;
}

// An address as the log may show it: without a user name or password.
std::string WithoutCredentials(const std::string& address)
{
    const size_t scheme = address.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = address.find('/', hostStart);
    const size_t at = address.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return address;
    return address.substr(0, hostStart) + address.substr(at + 1);
}

} // namespace

fSHAREDInternet::FtpAddress fSHAREDInternet::SplitFtpAddress(std::string address)
{
    for (char& c : address)
        if (c == '\\')
            c = '/';
    FtpAddress parts;
    std::string path;
    if (Upper(address.substr(0, 4)) == "FTP.") {
        const size_t split = address.find('/');
        parts.host = address.substr(0, split);
        path = split == std::string::npos ? "/" : address.substr(split);
    } else {
        const size_t first = address.find('/');
        if (first == std::string::npos)
            return parts; // no host
        // Two characters are skipped after the first slash whatever they are; "ftp:/" has
        // hostStart 6 past its length 5 and so returns with no host.
        const size_t hostStart = first + 2;
        if (hostStart > address.size())
            return parts;
        const size_t split = address.find('/', hostStart);
        parts.host = address.substr(hostStart, split == std::string::npos ? std::string::npos : split - hostStart);
        path = split == std::string::npos ? "/" : address.substr(split);
    }
    parts.file = rt::FileOnly(path);
    parts.folder = rt::PathOnly(path);
    return parts;
}

std::string fSHAREDInternet::StatusRefusal(long httpStatus)
{
    // 0 stands for a protocol without HTTP status, so FTP answers pass; every status outside 200
    // to 299, redirects included, gives a refusal, e.g. 404 gives "The server answered with status
    // 404".
    if (httpStatus == 0 || (httpStatus >= 200 && httpStatus <= 299))
        return "";
    return "The server answered with status " + std::to_string(httpStatus);
}

void fSHAREDInternet::SetWatchdogTickForTests(int ms) { g_watchdogTick = ms > 0 ? ms : 1000; }

void fSHAREDInternet::SetStallTimeForTests(int seconds)
{
    g_stallSeconds = seconds > 0 ? seconds : InetControl::kStallSeconds;
}

// Builds the widgets by hand; Form_Load runs last, so the window starts minimized. The timer's
// 1000 ms here is replaced by StartWatchdog at each transfer.
fSHAREDInternet::fSHAREDInternet(QWidget* parent) : QDialog(parent)
{
    setObjectName("fSHAREDInternet");
    setWindowTitle("Internet");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Px(4440), Px(1752));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(Px(60), Px(60), Px(4335), Px(675));
    lblFile = new QLabel(Frame1);
    lblFile->setObjectName("lblFile");
    lblFile->setGeometry(Px(60), Px(240), Px(4215), Px(315));
    lblFile->setAlignment(Qt::AlignCenter);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    lblProgress->setGeometry(Px(60), Px(840), Px(4275), Px(315));
    lblProgress->setAlignment(Qt::AlignCenter);
    cmdStop = new QPushButton("Stop", this);
    cmdStop->setObjectName("cmdStop");
    cmdStop->setGeometry(Px(3120), Px(1320), Px(1215), Px(375));
    cmdStop->setAutoDefault(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);

    connect(cmdStop, &QPushButton::clicked, this, &fSHAREDInternet::cmdStop_Click);
    connect(Timer1, &QTimer::timeout, this, &fSHAREDInternet::Timer1_Timer);
    Form_Load();
}

fSHAREDInternet::~fSHAREDInternet()
{
    // Unloading ends a running request together with the control.
    if (inet_)
        inet_->Cancel();
    // Removes the temporary file of a download still running, so nothing of it stays behind the
    // window.
    CloseTarget(false);
}

void fSHAREDInternet::Form_Load() { setWindowState(Qt::WindowMinimized); }

// The StateChanged callback captures this; the control is owned by inet_ and goes with the window,
// so it never calls a destroyed window.
InetControl& fSHAREDInternet::Inet1()
{
    if (!inet_) {
        inet_ = std::make_unique<InetControl>();
        inet_->StateChanged = [this](int state) { inet1_StateChanged(state); };
    }
    return *inet_;
}

// True when the control is there; a control that cannot be made counts as missing from then on.
bool fSHAREDInternet::HaveControl(const char* procedure)
{
    if (controlMissing_)
        return false;
    try {
        Inet1();
        return true;
    } catch (...) {
        controlMissing_ = true;
        rt::RecordFailure(rt::ToRtError(std::current_exception()), procedure, kModule);
        return false;
    }
}

void fSHAREDInternet::StartWatchdog()
{
    // Each transfer gets the full allowance of ticks, and the interval is read again so a changed
    // test tick takes effect.
    tickCount_ = 0;
    Timer1->setInterval(g_watchdogTick);
    Timer1->start();
}

void fSHAREDInternet::StopWatchdog() { Timer1->stop(); }

// ---- starting a transfer ----------------------------------------------------

void fSHAREDInternet::DownloadFile(const std::string& sUrl, const std::string& Filename, bool bGetSize)
{
    // One transfer at a time: a second one is refused and the running one goes on untouched.
    if (Connected()) {
        rt::RecordFailure(rt::RtError(kStillExecuting, "Still executing last request"), "DownloadFile", kModule);
        return;
    }
    // The flags are reset before the control check, so a missing control leaves this attempt's
    // flags, not the last transfer's.
    responseComplete_ = false;
    responseTooLarge_ = false;
    responseStalled_ = false;
    statusRefused_ = false;
    httpStatus_ = 0;
    currentUrl_ = sUrl;
    getSizeFlag_ = bGetSize;
    if (!HaveControl("DownloadFile")) {
        // Nothing is fetched: a file of that name stays as it is.
        transferEnded_ = true;
        // DownloadFinished comes before NoInternet, so a handler waiting for the end is released
        // even when it ignores NoInternet.
        Raise(DownloadFinished);
        Raise(NoInternet);
        return;
    }
    // Marks a new transfer, so BeginReading and ReadPieces of an earlier one notice they are
    // stale.
    ++transfer_;
    transferEnded_ = false;
    reading_ = false;
    rt::Guard("DownloadFile", kModule, [&] { lblFile->setText(cp1252::ToQString(Filename)); });
    expectedFilesize_ = 0;
    saveToFile_ = true;
    // The target is left alone until a whole download takes its name.
    targetFile_ = Filename;
    // Taken as the download starts, so changing Replacing while it runs does not change where it
    // goes.
    replacing_ = Replacing;
    savedFile_.clear();
    // Only DownloadFile sets the request timeout; OpenURL keeps whatever value the control holds.
    Inet1().RequestTimeout = 60;
    Inet1().LowSpeedTime = g_stallSeconds;
    Inet1().AddressAllowed = AddressAllowed;
    Inet1().MaxBodySize = MaxFileSize;
    StartWatchdog();
    if (Upper(currentUrl_.substr(0, 3)) == "FTP") {
        const FtpAddress ftp = SplitFtpAddress(currentUrl_);
        if (ftp.host.empty()) {
            NoAddress();
            return;
        }
        StartRequest("ftp://" + ftp.host + ftp.folder + ftp.file, "DownloadFile");
        return;
    }
    StartRequest(rt::TrimBlanks(currentUrl_), "DownloadFile");
}

std::string fSHAREDInternet::OpenURL(const std::string& sUrl, bool ShowStatus)
{
    responseComplete_ = false;
    responseTooLarge_ = false;
    responseStalled_ = false;
    statusRefused_ = false;
    if (Connected()) {
        rt::RecordFailure(rt::RtError(kStillExecuting, "Still executing last request"), "OpenURL", kModule);
        return "";
    }
    httpStatus_ = 0;
    currentUrl_ = sUrl;
    if (!HaveControl("OpenURL")) {
        transferEnded_ = true;
        Raise(NoInternet);
        return "";
    }
    SuppressAllButErrors = !ShowStatus;
    const std::uint64_t mine = ++transfer_;
    StartWatchdog();
    expectedFilesize_ = 0;
    responseText_.clear();
    transferEnded_ = false;
    saveToFile_ = false;
    getSizeFlag_ = false;
    reading_ = false;
    Inet1().LowSpeedTime = g_stallSeconds;
    Inet1().AddressAllowed = AddressAllowed;
    Inet1().MaxBodySize = MaxResponseSize;
    StartRequest(rt::TrimBlanks(currentUrl_), "OpenURL");
    // The wait ends when the transfer ends, when the watchdog stops, or when a handler started
    // another transfer; when WaitUntil answers false, the transfer is cancelled and no text is
    // returned.
    if (!online::WaitUntil([&] { return transfer_ != mine || transferEnded_ || !Timer1->isActive(); })) {
        rt::Guard("OpenURL", kModule, [&] { Cancel(); });
        return "";
    }
    // What arrived of a refused answer is dropped, not held.
    if (responseTooLarge_ && transfer_ == mine) {
        responseText_.clear();
        responseText_.shrink_to_fit();
    }
    return responseText_;
}

void fSHAREDInternet::StartRequest(const std::string& address, const char* procedure)
{
    // A blank address ends the transfer through NoAddress before the control is asked for
    // anything.
    if (rt::TrimBlanks(address).empty()) {
        NoAddress();
        return;
    }
    try {
        Inet1().Execute(address);
    } catch (...) {
        // A request that cannot start ends the transfer now, not at the watchdog.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        rt::RecordFailure(e, procedure, kModule);
        StopWatchdog();
        transferEnded_ = true;
        if (DownloadError)
            DownloadError(e.description());
    }
}

void fSHAREDInternet::NoAddress()
{
    // Stopping the watchdog and setting transferEnded_ before DownloadError lets a handler start
    // the next transfer at once.
    StopWatchdog();
    transferEnded_ = true;
    if (DownloadError)
        DownloadError("No address specified");
}

// ---- stopping -----------------------------------------------------------------

void fSHAREDInternet::StopTransfer()
{
    // Clearing reading_ first ends a ReadPieces loop that a handler called from inside it
    // interrupted. The caller still sets transferEnded_ and stops the watchdog.
    reading_ = false;
    if (inet_)
        inet_->Cancel();
    CloseTarget(false);
}

void fSHAREDInternet::Cancel()
{
    rt::Guard("Cancel", kModule, [&] {
        StopTransfer();
        transferEnded_ = true;
        StopWatchdog();
    });
    // Both reports go out even when the guarded stop failed partway.
    if (Progress)
        Progress(0, "Download cancelled");
    Raise(DownloadCancelled);
}

void fSHAREDInternet::CancelDownload()
{
    // Unlike Cancel, ends with DownloadError rather than DownloadCancelled.
    rt::Guard("CancelDownload", kModule, [&] {
        StopWatchdog();
        StopTransfer();
    });
    if (DownloadError)
        DownloadError("Download cancelled");
}

void fSHAREDInternet::Timer1_Timer()
{
    // Every state change and every piece resets tickCount_ to 0, so only ticks in a row without
    // any sign of the transfer count.
    ++tickCount_;
    if (tickCount_ <= kTicksAllowed)
        return;
    // Stopped before it is reported, so no late piece or end follows the report.
    StopWatchdog();
    transferEnded_ = true;
    StopTransfer();
    if (DownloadError)
        DownloadError("Transfer timed out");
}

bool fSHAREDInternet::Connected()
{
    bool running = false;
    // If the guarded check fails before assigning, running stays false and the window counts as
    // idle.
    rt::Guard("Connected", kModule, [&] { running = inet_ && inet_->StillExecuting(); });
    return running;
}

// ---- proxy ----------------------------------------------------------------------

void fSHAREDInternet::ApplyProxy()
{
    try {
        InetControl& control = Inet1();
        // Credentials never outlive the call that set them.
        control.UserName.clear();
        control.Password.clear();
        cSHAREDSettings& settings = cSHAREDSettings::Instance();
        // A stored type that is neither named nor direct sets AccessType but leaves Proxy as it
        // was.
        const std::int16_t type = settings.sGet("ProxyType", rt::Variant(1)).ToInteger();
        control.AccessType = type;
        if (type == InetControl::kNamedProxy) {
            const std::string server = rt::CStr(settings.sGet("ProxyServer", rt::Variant("")));
            const std::string port = rt::CStr(settings.sGet("ProxyPort", rt::Variant("")));
            // Both parts are needed: "proxy.local" and "8080" give "proxy.local:8080"; a missing
            // server or port gives no proxy.
            control.Proxy = !server.empty() && !port.empty() ? server + ":" + port : "";
        } else if (type == InetControl::kDirect) {
            control.Proxy.clear();
        }
        // The log line is written before the credentials are set, so it never holds them.
        cSharedLogging::Instance().AddAction("Proxy set to: " + std::to_string(control.AccessType) + " " +
                                             control.Proxy);
        if (type == InetControl::kNamedProxy) {
            control.UserName = ProxyUser();
            control.Password = ProxyPassword();
            cSharedLogging::Instance().AddDebug("Proxy username/password set");
        }
    } catch (...) {
        const rt::RtError e = rt::ToRtError(std::current_exception());
        // Only a missing control marks it missing for later calls; any other failure is recorded
        // and the next call tries again.
        if (e.number() == rt::errControlMissing)
            controlMissing_ = true;
        rt::RecordFailure(e, "ApplyProxy", kModule);
    }
}

std::string fSHAREDInternet::ProxyUser()
{
    std::string user;
    rt::Guard("ProxyUser", kModule,
              [&] { user = rt::CStr(cSHAREDSettings::Instance().sGet("ProxyUser", rt::Variant(""))); });
    return user;
}

std::string fSHAREDInternet::ProxyPassword()
{
    std::string password;
    rt::Guard("ProxyPassword", kModule, [&] {
        // The stored value is decrypted each time it is asked for; a failure leaves the answer "".
        password = cSharedDecrypt::Instance().Decrypt(rt::CStr(cSHAREDSettings::Instance().sGet("ProxyPwd", rt::Variant(""))));
    });
    return password;
}

// ---- notifications ----------------------------------------------------------------

void fSHAREDInternet::inet1_StateChanged(int State)
{
    static const char* const labels[] = {"Other response",     "Resolving Host",    "Host Resolved",
                                         "Connecting",         "Connected",         "Requesting",
                                         "Request Sent",       "Receiving Response", "Response Received",
                                         "Disconnecting",      "Disconnected",      "Error",
                                         "Response Completed"};
    const bool known = State >= 1 && State <= 12;
    // States 1 to 12 get their own label; 0, negative and larger states show "Other response".
    lblProgress->setText(labels[known ? State : 0]);
    try {
        // States 5, 6, 9 and 10 fall to default and only reset the ticks; only unknown states get
        // OtherStateReport.
        switch (State) {
        case 1:
        case 2:
        case 3:
        case 4: {
            static const char* const texts[] = {"", "Resolving host", "Resolved host", "Connecting", "Connected"};
            if (!SuppressAllButErrors && Status)
                Status(texts[State]);
            tickCount_ = 0;
            break;
        }
        case 7:
            Raise(Receiving);
            tickCount_ = 0;
            break;
        case 8:
            tickCount_ = 0;
            LengthStep();
            // Checked after LengthStep has stored the status; if LengthStep throws, the catch
            // below records it and this check is skipped for that state.
            if (const std::string refusal = StatusRefusal(httpStatus_); !refusal.empty())
                RefuseAnswer(refusal);
            break;
        case 11:
            ErrorState();
            break;
        case 12:
            tickCount_ = 0;
            // State 12 may come many times per response; the target is opened only on the first,
            // and each call drains what is ready.
            if (!reading_)
                BeginReading();
            ReadPieces();
            break;
        default:
            tickCount_ = 0;
            if (!known)
                OtherStateReport();
            break;
        }
    } catch (...) {
        rt::RecordFailure(rt::ToRtError(std::current_exception()), "inet1_StateChanged", kModule);
    }
}

void fSHAREDInternet::LengthStep()
{
    httpStatus_ = Inet1().HttpStatus();
    if (httpStatus_ > 0)
        cSharedLogging::Instance().AddAction("HTTP status " + std::to_string(httpStatus_) + " from " +
                                             WithoutCredentials(rt::TrimBlanks(currentUrl_)));
    // expectedFilesize_ turns from 0 to -1 on the first state 8 of a transfer, so the length is
    // parsed at most once per transfer. Without bGetSize, or without the header, it stays -1.
    if (expectedFilesize_ != 0)
        return;
    expectedFilesize_ = -1;
    if (!getSizeFlag_)
        return;
    const std::string h = Inet1().GetHeader("Content-Length");
    if (!h.empty()) {
        // "1048576" gives 1048576; a value past the 32-bit range such as "3000000000" raises an
        // overflow and leaves -1.
        const double length = std::nearbyint(LeadingNumber(h));
        if (length < std::numeric_limits<std::int32_t>::min() || length > std::numeric_limits<std::int32_t>::max())
            rt::Raise(rt::errOverflow);
        expectedFilesize_ = static_cast<std::int32_t>(length);
    }
    lblProgress->setText(cp1252::ToQString("File size: " + std::to_string(expectedFilesize_)));
}

void fSHAREDInternet::OtherStateReport()
{
    if (SuppressAllButErrors || SuppressAllButDLAndErrors || !Status)
        return;
    // K2 of 2048 bytes gives "2".
    if (expectedFilesize_ > 0)
        Status("File Size: " + K2(expectedFilesize_) + " kb.  Downloaded " + K2(static_cast<double>(bytesRead_)) +
               " kb (" + rt::FormatNumber(percentDone_) + "%)");
    else
        Status("Downloaded " + K2(static_cast<double>(bytesRead_)) + "kb");
}

void fSHAREDInternet::ErrorState()
{
    reading_ = false;
    CloseTarget(false);
    tickCount_ = 0;
    lblProgress->setText("Error");
    transferEnded_ = true;
    // Read from the control so the caller can tell a size bound or a stall from other failures.
    responseTooLarge_ = Inet1().BodyTooLarge();
    responseStalled_ = Inet1().Stalled();
    // The watchdog stops before the reports: a handler may start the next transfer.
    StopWatchdog();
    const std::string info = Inet1().ResponseInfo();
    if (Status)
        Status(info);
    if (DownloadError)
        DownloadError(info);
    cSHAREDDelay::Instance().RegularDoEvents();
}

void fSHAREDInternet::RefuseAnswer(const std::string& refusal)
{
    statusRefused_ = true;
    cSharedLogging::Instance().AddAction("Answer refused: " + refusal, "inet1_StateChanged", kModule);
    // The answer is not read at all: nothing of it reaches the target or the text.
    StopWatchdog();
    transferEnded_ = true;
    // The control is cancelled before any piece is read, and a temporary file, if one was opened,
    // is removed.
    StopTransfer();
    lblProgress->setText("Error");
    // The watchdog stopped before the reports: a handler may start the next transfer.
    if (Status)
        Status(refusal);
    if (DownloadError)
        DownloadError(refusal);
}

// ---- reading the response ------------------------------------------------------------

void fSHAREDInternet::BeginReading()
{
    // A Status handler may cancel or start another transfer; the check after it stops this one
    // from touching that transfer's state.
    const std::uint64_t mine = transfer_;
    reading_ = true;
    bytesRead_ = 0;
    percentDone_ = 0;
    if (!SuppressAllButErrors && Status) {
        Status("Downloading");
        if (transfer_ != mine || !reading_)
            return;
    }
    // Only downloads write a file; OpenURL gathers its pieces in responseText_.
    if (saveToFile_) {
        CloseTarget(false); // what an earlier reading of this request wrote
        // A file that replaces another is written beside the file it replaces
        // (through a link, the link's file, rt::ReplacementOf); a read-only
        // one is not replaced.
        const std::string native = rt::NativePath(targetFile_);
        into_.reset();
        // When replacing, the temporary file is made for the place ReplacementOf finds; otherwise
        // a new one is made from a name pattern beside the target.
        if (replacing_) into_ = rt::ReplacementOf(native, *replacing_);
        held_ = into_ ? std::make_unique<rt::HeldFile>(*into_, std::nothrow)
                      : std::make_unique<rt::HeldFile>(rt::TemporaryPatternOf(native), rt::HeldFile::Naming::Pattern,
                                                       std::nothrow);
        // The nothrow constructors report failure as a negative descriptor with error() telling
        // why.
        if (held_->fd() < 0) {
            const int err = held_->error();
            held_.reset();
            FailWriting(err);
            return;
        }
        // The stream writes through a second descriptor of the held file, so
        // closing it leaves the file held until it is in place or removed.
        const int fd = ::dup(held_->fd());
        target_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
        if (!target_) {
            const int err = errno;
            if (fd >= 0)
                ::close(fd);
            held_.reset();
            FailWriting(err);
            return;
        }
        std::setvbuf(target_, nullptr, _IOFBF, 256 * 1024); // pieces are small: write in large blocks
    }
}

void fSHAREDInternet::FailWriting(int err)
{
    // Turns the errno into the runtime's error, so the report carries its usual description.
    const rt::RtError failure = ErrnoError(err);
    rt::RecordFailure(failure, "inet1_StateChanged", kModule);
    // A file that cannot be written is no download: the transfer stops and says so.
    StopWatchdog();
    transferEnded_ = true;
    StopTransfer();
    if (DownloadError)
        DownloadError(failure.description());
}

void fSHAREDInternet::ReadPieces()
{
    const std::uint64_t mine = transfer_;
    // The loop stops when a handler cleared reading_, started another transfer, or nothing is
    // ready; what is not ready yet waits for the next state 12.
    while (reading_ && transfer_ == mine && Inet1().PieceReady()) {
        const std::vector<unsigned char> piece = Inet1().GetChunk(kPieceSize);
        tickCount_ = 0;
        // An empty piece marks the end of the body: it is reported like the others and then ends
        // the reading.
        if (!piece.empty()) {
            if (saveToFile_ && std::fwrite(piece.data(), 1, piece.size(), target_) != piece.size()) {
                FailWriting(errno);
                return;
            }
            bytesRead_ += kPieceSize; // a piece counts whole, whatever its length
            if (!saveToFile_)
                responseText_ += cSharedHTML::Instance().ByteArrayToString(piece);
        }
        // As pieces count whole, the percent can pass 100: three pieces, 3072 bytes, against 2500
        // expected give nearbyint(122.88) = 123.
        if (expectedFilesize_ > 0)
            percentDone_ = static_cast<float>(
                std::nearbyint(static_cast<double>(bytesRead_) / expectedFilesize_ * 100.0));
        if (!SuppressAllButErrors && !SuppressAllButDLAndErrors) {
            // The text is made only when the report goes out.
            if (expectedFilesize_ > 0 && getSizeFlag_)
                RaiseProgress(
                    [&] {
                        return K0(static_cast<double>(bytesRead_)) + " kb of " + K0(expectedFilesize_) + " kb (" +
                               rt::FormatNumber(percentDone_) + "%)";
                    },
                    percentDone_);
            else if (expectedFilesize_ > 0)
                RaiseProgress([&] { return K0(static_cast<double>(bytesRead_)) + " kb downloaded"; }, 0);
            else
                RaiseProgress([&] { return "Downloaded " + K2(static_cast<double>(bytesRead_)) + "kb"; }, 100);
        }
        if (piece.empty() && reading_ && transfer_ == mine) {
            EndReading();
            return;
        }
    }
}

void fSHAREDInternet::EndReading()
{
    // The state is ended and the watchdog stopped before any report, so a handler may start the
    // next transfer.
    reading_ = false;
    transferEnded_ = true;
    StopWatchdog();
    if (saveToFile_) {
        const std::string failure = CloseTarget(true);
        // A file that cannot be kept ends with DownloadError; responseComplete_ stays false and
        // DownloadFinished is not raised.
        if (!failure.empty()) {
            if (DownloadError)
                DownloadError(failure);
            return;
        }
    }
    responseComplete_ = true;
    if (Status)
        Status("Downloaded " + K2(static_cast<double>(bytesRead_)) + " kb (100%)");
    Raise(DownloadFinished);
}

std::string fSHAREDInternet::CloseTarget(bool keep)
{
    // Both members are taken out first, so they are empty on every return path; the local held
    // ends with the call.
    std::unique_ptr<rt::HeldFile> held = std::move(held_);
    std::FILE* stream = std::exchange(target_, nullptr);
    const bool closed = !stream || std::fclose(stream) == 0;
    // errno is read right after fclose, so the close's own error is kept; it is used only when the
    // close failed.
    const int closeError = errno;
    if (!held || !keep)
        return ""; // the temporary file goes with held
    auto failed = [&](int err) {
        const rt::RtError e = ErrnoError(err);
        rt::RecordFailure(e, "inet1_StateChanged", kModule);
        return e.description();
    };
    if (!closed)
        return failed(closeError);
    // CheckDownload sees the closed file under its temporary path, before its mode is set and
    // before it takes any name.
    if (CheckDownload) {
        const std::string arrived = rt::FromNativePath(held->path()).value_or(held->path());
        const std::string refusal = CheckDownload(arrived);
        if (!refusal.empty()) {
            cSharedLogging::Instance().AddAction("Download not kept: " + refusal, "inet1_StateChanged", kModule);
            return refusal;
        }
    }
    // A download is a new file, with the permissions any new file gets.
    if (::fchmod(held->fd(), static_cast<mode_t>(rt::NewFileMode())) != 0)
        return failed(errno);
    int err = 0;
    // A replacing download is renamed over the place ReplacementOf found; otherwise it takes a
    // free name of the target's series.
    if (into_) {
        err = held->PutInPlace(into_->file, true, into_->why);
    } else {
        err = TakeFreeName(*held);
    }
    if (err != 0)
        return failed(err);
    // TakeFreeName sets savedFile_ itself, to the name it took.
    if (replacing_)
        savedFile_ = targetFile_;
    return "";
}

int fSHAREDInternet::TakeFreeName(rt::HeldFile& held)
{
    // The data is on disk before the file takes a visible name.
    if (::fdatasync(held.fd()) != 0)
        return errno;
    const rt::FreeNameTaken taken =
        rt::TakeFreeNameInFolder(rt::PathOnly(targetFile_), rt::FileOnly(targetFile_), [&](const std::string& candidate) {
            const int err = held.TakeFreeName(rt::NativePath(candidate), false);
            // A name taken by another file meanwhile answers EEXIST; it is logged, and the answer
            // goes back to TakeFreeNameInFolder.
            if (err == EEXIST)
                cSharedLogging::Instance().AddAction(
                    candidate + " was taken while the download ran: the next free name is tried",
                    "inet1_StateChanged", kModule);
            return err;
        });
    const int err = taken.error;
    if (err == 0)
        savedFile_ = taken.path;
    else
        cSharedLogging::Instance().AddAction("The download cannot be saved as " + targetFile_ + ": " +
                                                 rt::RenameFailureText(err),
                                             "inet1_StateChanged", kModule);
    return err;
}

void fSHAREDInternet::RaiseProgress(const std::function<std::string()>& makeText, float percent)
{
    const float now = static_cast<float>(rt::Clock().Timer());
    // Past midnight the time of day starts again from 0: that counts as time gone by.
    if (lastProgressTime_ + 0.25f < now || now < lastProgressTime_) {
        lastProgressTime_ = now;
        const std::string text = makeText();
        const std::uint64_t mine = transfer_;
        if (Status)
            Status(text);
        // Progress goes out only if the Status handler neither started another transfer nor
        // stopped this one.
        if (Progress && transfer_ == mine && reading_)
            Progress(percent, text);
    }
}

// Under the default rounding mode halves go to even: 2560 bytes (2.5) gives 2, 1536 bytes (1.5)
// gives 2.
std::string fSHAREDInternet::K0(double bytes) { return rt::FormatNumber(std::nearbyint(bytes / 1024.0)); }

std::string fSHAREDInternet::K2(double bytes)
{
    // Rounds to hundredths: 1536 bytes gives 1.5, 1000 bytes gives 0.98.
    return rt::FormatNumber(std::nearbyint(bytes / 1024.0 * 100.0) / 100.0);
}
