#include "online/InetControl.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>

#include "platform/Cp1252.h"
#include "platform/CurlLibrary.h"
#include "platform/RtError.h"
#include "platform/Trail.h"

namespace {

bool g_unavailable = false;

constexpr long kMaxRedirects = 5;

// The transfer library, loaded on first use. A control exists only once
// StartLibrary found it; everything past that may take it as there.
const rt::CurlLibrary& Curl() { return rt::CurlLibrary::Get(); }

bool StartLibrary()
{
    if (!Curl().loaded) {
        rt::RecordInTrail(Curl().failure, "Class_Initialize", "InetControl");
        return false;
    }
    static const bool started = Curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The address as libcurl takes it: UTF-8, with blanks, control characters and
// everything beyond ASCII percent-escaped; escapes already there stay.
std::string AddressForLibrary(const std::string& address)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : cp1252::ToUtf8(address)) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' ||
            c == '|' || c == '^') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Where a redirect's Location sends the request: the text resolved against
// the address that answered, as libcurl resolves it when it follows; "" when
// it cannot be read.
std::string RedirectTarget(const char* base, const std::string& location)
{
    CURLU* url = Curl().url();
    if (!url)
        return "";
    std::string target;
    char* text = nullptr;
    if (base && Curl().url_set(url, CURLUPART_URL, base, 0) == CURLUE_OK &&
        Curl().url_set(url, CURLUPART_URL, location.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) == CURLUE_OK &&
        Curl().url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        target = text;
    Curl().free(text);
    Curl().url_cleanup(url);
    return target;
}

// "scheme://host" of an address, for a report: no credentials, path or query.
std::string Origin(const std::string& address)
{
    CURLU* url = Curl().url();
    if (!url)
        return "(unreadable address)";
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    if (Curl().url_set(url, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        Curl().url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        origin = std::string(scheme) + "://";
        if (Curl().url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            origin += host;
    }
    Curl().free(scheme);
    Curl().free(host);
    Curl().url_cleanup(url);
    return origin.empty() ? "(unreadable address)" : origin;
}

} // namespace

// One request: what libcurl reported, waiting to be handed to the owner.
struct InetControl::Impl {
    struct Request {
        InetControl::Impl* owner = nullptr;
        CURL* easy = nullptr;
        char error[CURL_ERROR_SIZE] = {};
        std::deque<int> pending;   // notifications not yet handed on
        bool dispatching = false;  // a handler of this request is running
        bool sentConnecting = false;
        bool sentConnected = false;
        bool connected = false;    // the latest connection is made (a new one may follow a redirect)
        bool sentReceiving = false;
        bool sentReceived = false;
        bool complete = false;     // the whole body is in `body`
        bool failed = false;
        bool ended = false;        // the owner took the last piece, or it failed or was cancelled
        bool ftp = false;
        std::map<std::string, std::string> headers; // of the latest response, names lower-cased
        std::string body;
        size_t taken = 0;          // bytes of body handed out
        std::string info;
        long status = 0;
        long code = 0;             // status of the response whose headers are arriving
        std::function<bool(const std::string&)> allowed; // the owner's rule at the start; empty: any
        std::int64_t maxBody = 0;  // 0: no bound
        std::int64_t received = 0; // body bytes received
        bool tooLarge = false;
        int lowSpeedLimit = 0;     // the stall rule at the start; 0: none
        int lowSpeedTime = 0;
        bool stalled = false;
        std::string accepted;      // the last address the rule accepted
        bool refused = false;      // the address of the response, or of a redirect, was refused
        std::string refusal;       // what was refused, for ResponseInfo
    };

    struct Notifiers {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    InetControl& face;
    CURLM* multi = nullptr;
    QTimer timer;
    std::map<int, Notifiers> watched;
    std::shared_ptr<Request> current;

    explicit Impl(InetControl& f) : face(f) {}

    void Queue(Request& r, int state)
    {
        // Data arriving in a row needs one notification, not one per packet.
        if (state == 12 && !r.pending.empty() && r.pending.back() == 12)
            return;
        r.pending.push_back(state);
    }

    // libcurl asks to watch a socket for reading, writing, both, or no more.
    void Watch(int fd, int what)
    {
        if (what == CURL_POLL_REMOVE) {
            auto it = watched.find(fd);
            if (it == watched.end())
                return;
            // A notifier may be the one whose signal is running: let Qt delete it later.
            for (auto* n : {it->second.read.release(), it->second.write.release()}) {
                if (n) {
                    n->setEnabled(false);
                    n->deleteLater();
                }
            }
            watched.erase(it);
            return;
        }
        Notifiers& n = watched[fd];
        auto set = [&](std::unique_ptr<QSocketNotifier>& slot, QSocketNotifier::Type type, bool on, int event) {
            if (on && !slot) {
                slot = std::make_unique<QSocketNotifier>(fd, type);
                QObject::connect(slot.get(), &QSocketNotifier::activated, [this, fd, event] { Drive(fd, event); });
            }
            if (slot)
                slot->setEnabled(on);
        };
        set(n.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT, CURL_CSELECT_IN);
        set(n.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, CURL_CSELECT_OUT);
    }

    void Drive(int fd, int events)
    {
        int running = 0;
        Curl().multi_socket_action(multi, fd, events, &running);
        CollectFinished();
        Dispatch();
    }

    void CollectFinished()
    {
        int left = 0;
        while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            Request* r = nullptr;
            Curl().easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
            if (r && r->easy == easy) {
                if (result == CURLE_OK && Accepted(*r)) {
                    NoteResponse(*r);
                    r->complete = true;
                    Queue(*r, 12);
                } else {
                    r->failed = true;
                    if (result == CURLE_FILESIZE_EXCEEDED)
                        r->tooLarge = true;
                    // No overall time limit is set: a time-out once connected is the stall rule's.
                    if (result == CURLE_OPERATION_TIMEDOUT && r->connected && r->lowSpeedTime > 0)
                        r->stalled = true;
                    if (r->tooLarge)
                        r->info = "The answer is larger than " + std::to_string(r->maxBody) + " bytes";
                    else if (r->stalled)
                        r->info = StallText(r->lowSpeedLimit, r->lowSpeedTime);
                    else if (r->refused)
                        r->info = r->refusal;
                    else
                        r->info = r->error[0] ? std::string(r->error) : std::string(Curl().easy_strerror(result));
                    Queue(*r, 11);
                }
                r->easy = nullptr;
            }
            Curl().multi_remove_handle(multi, easy);
            Curl().easy_cleanup(easy);
        }
    }

    // Hands queued notifications to the owner. A handler that pumps events
    // does not get the next notification of its own request inside it; that
    // one follows when it returns. A request started inside a handler is
    // served at once.
    void Dispatch()
    {
        std::shared_ptr<Request> r = current;
        if (!r || r->dispatching)
            return;
        r->dispatching = true;
        while (r == current && !r->pending.empty()) {
            const int state = r->pending.front();
            r->pending.pop_front();
            if (state == 11)
                r->ended = true;
            if (face.StateChanged)
                face.StateChanged(state);
        }
        r->dispatching = false;
    }

    // The owner's rule on the address that answered, before any of its body
    // is kept or the response is reported complete; asked again whenever
    // that address changes. False: nothing of this response is to be read.
    bool Accepted(Request& r)
    {
        if (r.refused)
            return false;
        if (!r.allowed)
            return true;
        const char* effective = nullptr;
        Curl().easy_getinfo(r.easy, CURLINFO_EFFECTIVE_URL, &effective);
        const std::string address = effective ? effective : "";
        if (!address.empty() && address == r.accepted)
            return true;
        if (!r.allowed(address)) {
            r.refused = true;
            r.refusal = "Refused the answer from " + Origin(address);
            return false;
        }
        r.accepted = address;
        return true;
    }

    // The final response's facts, read while the handle lives: first body
    // bytes, or the end of a response without body.
    void NoteResponse(Request& r)
    {
        if (r.sentReceived)
            return;
        r.sentReceived = true;
        const char* scheme = nullptr;
        Curl().easy_getinfo(r.easy, CURLINFO_SCHEME, &scheme);
        const std::string s = scheme ? Lower(scheme) : "";
        if (s == "http" || s == "https")
            Curl().easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (r.ftp) {
            curl_off_t length = -1;
            Curl().easy_getinfo(r.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length >= 0)
                r.headers["content-length"] = std::to_string(static_cast<long long>(length));
        }
        Queue(r, 8);
    }

    // libcurl's callbacks: they only note what happened.
    static int OnSocket(CURL*, curl_socket_t fd, int what, void* self, void*)
    {
        static_cast<Impl*>(self)->Watch(fd, what);
        return 0;
    }

    static int OnTimer(CURLM*, long timeoutMs, void* self)
    {
        auto* d = static_cast<Impl*>(self);
        if (timeoutMs < 0)
            d->timer.stop();
        else
            d->timer.start(static_cast<int>(timeoutMs));
        return 0;
    }

    static curl_socket_t OnOpenSocket(void* request, curlsocktype, struct curl_sockaddr* address)
    {
        auto* r = static_cast<Request*>(request);
        r->connected = false;
        if (!r->sentConnecting) {
            r->sentConnecting = true;
            r->owner->Queue(*r, 2);
            r->owner->Queue(*r, 3);
        }
        return socket(address->family, address->socktype, address->protocol);
    }

    static int OnPrereq(void* request, char*, char*, int, int)
    {
        auto* r = static_cast<Request*>(request);
        r->connected = true;
        if (!r->sentConnected) {
            r->sentConnected = true;
            for (int state : {4, 5, 6})
                r->owner->Queue(*r, state);
        }
        return CURL_PREREQFUNC_OK;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* request)
    {
        auto* r = static_cast<Request*>(request);
        const std::string line(data, size * count);
        if (r->ftp) {
            // The server's replies: the first one shows the response coming.
            if (!r->sentReceiving) {
                r->sentReceiving = true;
                r->owner->Queue(*r, 7);
            }
        } else if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a redirect or an authentication round) starts afresh.
            r->headers.clear();
            const size_t blank = line.find(' ');
            r->code = blank == std::string::npos ? 0 : std::strtol(line.c_str() + blank + 1, nullptr, 10);
            r->owner->Queue(*r, 7);
        } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
            const std::string name = Lower(Trim(line.substr(0, colon)));
            const std::string value = Trim(line.substr(colon + 1));
            r->headers[name] = value;
            // A redirect is judged before libcurl follows it: a refused one is never requested.
            if (r->allowed && name == "location" && r->code >= 300 && r->code < 400) {
                const char* base = nullptr;
                Curl().easy_getinfo(r->easy, CURLINFO_EFFECTIVE_URL, &base);
                const std::string target = RedirectTarget(base, value);
                if (target.empty() || !r->allowed(target)) {
                    r->refused = true;
                    r->refusal = "Refused the redirect to " + Origin(target.empty() ? value : target);
                    return 0; // ends the request
                }
            }
        }
        return size * count;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* request)
    {
        auto* r = static_cast<Request*>(request);
        if (!r->owner->Accepted(*r))
            return 0; // ends the request
        r->owner->NoteResponse(*r);
        const size_t n = size * count;
        // A body without an announced length is bounded here, before it is kept.
        if (r->maxBody > 0 && r->received + static_cast<std::int64_t>(n) > r->maxBody) {
            r->tooLarge = true;
            return 0;
        }
        r->received += static_cast<std::int64_t>(n);
        r->body.append(data, n);
        r->owner->Queue(*r, 12);
        return size * count;
    }
};

// ---- the control ------------------------------------------------------------

void InetControl::SetUnavailableForTests(bool unavailable) { g_unavailable = unavailable; }

InetControl::InetControl() : d_(std::make_unique<Impl>(*this))
{
    if (g_unavailable || !StartLibrary() || !(d_->multi = Curl().multi_init()))
        rt::Raise(rt::errControlMissing);
    Curl().multi_setopt(d_->multi, CURLMOPT_SOCKETFUNCTION, Impl::OnSocket);
    Curl().multi_setopt(d_->multi, CURLMOPT_SOCKETDATA, d_.get());
    Curl().multi_setopt(d_->multi, CURLMOPT_TIMERFUNCTION, Impl::OnTimer);
    Curl().multi_setopt(d_->multi, CURLMOPT_TIMERDATA, d_.get());
    d_->timer.setSingleShot(true);
    QObject::connect(&d_->timer, &QTimer::timeout, [d = d_.get()] { d->Drive(CURL_SOCKET_TIMEOUT, 0); });
}

InetControl::~InetControl()
{
    Cancel();
    if (d_->multi)
        Curl().multi_cleanup(d_->multi);
}

void InetControl::Execute(const std::string& address)
{
    if (StillExecuting())
        rt::Raise(35764, "Still executing last request");
    auto r = std::make_shared<Impl::Request>();
    r->owner = d_.get();
    CURL* easy = Curl().easy_init();
    if (!easy)
        rt::Raise(rt::errOutOfMemory);
    r->easy = easy;
    const std::string url = AddressForLibrary(address);
    r->ftp = Lower(url.substr(0, 6)) == "ftp://";
    Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PRIVATE, r.get());
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, r->error);
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(RequestTimeout > 0 ? RequestTimeout : 0));
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, "Quirelle");
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, Impl::OnHeader);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, r.get());
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, Impl::OnBody);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
    Curl().easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, Impl::OnOpenSocket);
    Curl().easy_setopt(easy, CURLOPT_OPENSOCKETDATA, r.get());
    Curl().easy_setopt(easy, CURLOPT_PREREQFUNCTION, Impl::OnPrereq);
    Curl().easy_setopt(easy, CURLOPT_PREREQDATA, r.get());
    r->allowed = AddressAllowed;
    if (LowSpeedLimit > 0 && LowSpeedTime > 0) {
        r->lowSpeedLimit = LowSpeedLimit;
        r->lowSpeedTime = LowSpeedTime;
        Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(LowSpeedLimit));
        Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(LowSpeedTime));
    }
    if (MaxBodySize > 0) {
        r->maxBody = MaxBodySize;
        Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxBodySize));
    }

    // The access type: the environment's proxy variables (libcurl reads them
    // when no proxy is named), none at all, or the named proxy for every host.
    if (AccessType == kNamedProxy && !Proxy.empty()) {
        Curl().easy_setopt(easy, CURLOPT_PROXY, Proxy.c_str());
        Curl().easy_setopt(easy, CURLOPT_NOPROXY, "");
        Curl().easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        if (!UserName.empty() || !Password.empty()) {
            Curl().easy_setopt(easy, CURLOPT_PROXYUSERNAME, UserName.c_str());
            Curl().easy_setopt(easy, CURLOPT_PROXYPASSWORD, Password.c_str());
        }
    } else if (AccessType != kSystemProxy) {
        Curl().easy_setopt(easy, CURLOPT_PROXY, "");
    }

    d_->current = r;
    d_->Queue(*r, 1);
    if (Curl().multi_add_handle(d_->multi, easy) != CURLM_OK) {
        d_->current.reset();
        Curl().easy_cleanup(easy);
        rt::Raise(rt::errOutOfMemory);
    }
}

void InetControl::Cancel()
{
    std::shared_ptr<Impl::Request> r = std::move(d_->current);
    if (!r)
        return;
    r->ended = true;
    r->pending.clear();
    if (r->easy) {
        Curl().multi_remove_handle(d_->multi, r->easy);
        Curl().easy_cleanup(r->easy);
        r->easy = nullptr;
    }
}

bool InetControl::StillExecuting() const { return d_->current && !d_->current->ended; }

bool InetControl::PieceReady() const
{
    const auto& r = d_->current;
    if (!r || r->ended || r->failed)
        return false;
    return r->complete || r->body.size() - r->taken >= 1024;
}

std::vector<unsigned char> InetControl::GetChunk(size_t size)
{
    std::vector<unsigned char> piece;
    const auto& r = d_->current;
    if (!r || r->ended)
        return piece;
    const size_t n = std::min(size, r->body.size() - r->taken);
    piece.assign(r->body.begin() + static_cast<std::ptrdiff_t>(r->taken),
                 r->body.begin() + static_cast<std::ptrdiff_t>(r->taken + n));
    r->taken += n;
    // Keep the buffer small on long transfers: drop what was handed out.
    if (r->taken > (1u << 20)) {
        r->body.erase(0, r->taken);
        r->taken = 0;
    }
    if (n == 0 && r->complete)
        r->ended = true;
    return piece;
}

std::string InetControl::GetHeader(const std::string& name) const
{
    const auto& r = d_->current;
    if (!r)
        return "";
    auto it = r->headers.find(Lower(name));
    return it == r->headers.end() ? "" : it->second;
}

std::string InetControl::ResponseInfo() const { return d_->current ? d_->current->info : ""; }

long InetControl::HttpStatus() const { return d_->current ? d_->current->status : 0; }

bool InetControl::BodyTooLarge() const { return d_->current && d_->current->tooLarge; }

bool InetControl::Stalled() const { return d_->current && d_->current->stalled; }

std::string InetControl::StallText(int bytesPerSecond, int seconds)
{
    return "The transfer stalled: fewer than " + std::to_string(bytesPerSecond) + " bytes a second arrived for " +
           std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") + ", so it was given up";
}
