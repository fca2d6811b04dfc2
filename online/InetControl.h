#pragma once
// The transfer control behind the transfer window: one HTTP, HTTPS or FTP
// request at a time over libcurl's multi interface, driven by the Qt event
// loop of the one UI thread (a socket notifier per socket libcurl watches and
// one single-shot timer for its timeouts). Nothing runs on another thread.
//
// Progress reaches the owner as numbered state notifications, always from
// the event loop and never from inside libcurl, so a handler may cancel the
// request or start the next one:
//   1 resolving host, 2 host resolved, 3 connecting, 4 connected,
//   5 requesting, 6 request sent, 7 receiving response (each response),
//   8 response received (once, before any body), 11 error (ResponseInfo
//   tells), 12 body data waiting or the response completed.
// The body is kept until the owner takes it with GetChunk.
//
// A request that, once connected, brings fewer than LowSpeedLimit bytes a
// second for LowSpeedTime seconds in a row has stalled and fails (state 11),
// as a browser gives up on a page that never comes: a server that trickles
// its answer cannot hold a request open without end.
//
// Safety: certificate checks stay on; only http, https and ftp are spoken;
// redirects are followed at most five times and only to http or https. An
// owner may narrow the addresses further (AddressAllowed) and bound the body
// (MaxBodySize).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class InetControl {
public:
    // Fails with error 339 when the transfer library cannot be started.
    InetControl();
    ~InetControl();
    InetControl(const InetControl&) = delete;
    InetControl& operator=(const InetControl&) = delete;

    // Access types.
    static constexpr int kSystemProxy = 0; // the environment's proxy variables
    static constexpr int kDirect = 1;
    static constexpr int kNamedProxy = 2;

    int AccessType = kDirect;
    std::string Proxy;     // "server:port" for kNamedProxy
    std::string UserName;  // proxy credentials, presented only to a named proxy
    std::string Password;
    int RequestTimeout = 60; // seconds allowed for connecting
    // The stall rule: fewer than LowSpeedLimit bytes a second for LowSpeedTime
    // seconds fail the request; either at 0 turns the rule off.
    static constexpr int kStallBytesPerSecond = 10;
    static constexpr int kStallSeconds = 30;
    int LowSpeedLimit = kStallBytesPerSecond;
    int LowSpeedTime = kStallSeconds;
    // When set, a request reads only from addresses this accepts (given as
    // libcurl names them, the effective address after redirects): a redirect
    // to a refused address is not followed, and a response from one is not
    // read. Either fails the request (state 11) before any of its body is kept.
    std::function<bool(const std::string& address)> AddressAllowed;
    // A body longer than this fails the request (state 11) as soon as its
    // announced length or the bytes received pass it; 0: no bound.
    std::int64_t MaxBodySize = 0;

    // Starts a GET of the address (code-page text) and returns at once.
    // Fails with error 35764 while a request is still running.
    void Execute(const std::string& address);
    // Abandons the running request; nothing more is notified for it.
    void Cancel();
    // A request is running or its response has not been taken to its end.
    bool StillExecuting() const;

    // True when GetChunk has a piece: a full one, or once the response is
    // complete the last short one and after it the empty one.
    bool PieceReady() const;
    // The next piece of at most size bytes; empty once the response is exhausted.
    std::vector<unsigned char> GetChunk(size_t size);
    // A header of the final response ("" when absent); for FTP the announced
    // size answers as "Content-Length".
    std::string GetHeader(const std::string& name) const;
    // What went wrong, for state 11.
    std::string ResponseInfo() const;
    // The HTTP status of the final response; 0 for other protocols or before one.
    long HttpStatus() const;
    // The request failed because its body was longer than MaxBodySize.
    bool BodyTooLarge() const;
    // The request failed because it stalled (LowSpeedLimit, LowSpeedTime).
    bool Stalled() const;

    // The report of a stalled request, as ResponseInfo gives it.
    static std::string StallText(int bytesPerSecond, int seconds);

    std::function<void(int state)> StateChanged;

    // Test seam: when set, creating a control fails as a missing library would.
    static void SetUnavailableForTests(bool unavailable);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
