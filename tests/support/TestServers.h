#pragma once
// Small servers on 127.0.0.1 for the tests that fetch files, served by the test's own
// event loop: an HTTP server (also a proxy, since it records whatever request
// line arrives) and an FTP server with passive mode. Each listens on a free
// port from its creation to its end.
#include <QObject>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

struct HttpRequest {
    std::string method;
    std::string target; // as sent: "/path", or "http://host:port/path" through a proxy
    std::map<std::string, std::string> headers; // names lower-cased
};

struct HttpReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool contentLength = true;         // announce the body's length
    bool chunked = false;              // send the body in chunks of 16 KiB, no length announced
                                       // (the offsets below then count the coded bytes)
    std::vector<size_t> slices;        // body bytes per write, the rest in one
    int sliceGapMs = 0;                // pause between writes
    size_t stallAfter = std::string::npos;  // send this much of the body, then nothing for a while
    int resumeAfterMs = -1;            // after a stall, send the rest this much later (-1: when asked)
    size_t closeAfter = std::string::npos;  // send this much of the body, then hang up
};

class HttpTestServer : public QObject {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    explicit HttpTestServer(Handler handler);
    ~HttpTestServer() override;

    int port() const;
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;
    std::vector<HttpRequest> requests;
    // Sends the rest of every stalled body that waits to be asked, and hangs up.
    void ResumeStalled();

private:
    void Serve(QTcpSocket* socket);
    std::vector<std::pair<QTcpSocket*, std::string>> stalled_;
    Handler handler_;
    QTcpServer* server_;
};

// Runs in a thread of its own: libcurl waits for some FTP replies (the one
// after the data, the one to QUIT) without returning to the event loop.
class FtpTestServer {
public:
    // files: full path ("/pub/book.txt") to content.
    explicit FtpTestServer(std::map<std::string, std::string> files);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int port() const { return port_; }
    // The commands received so far, without line ends.
    std::vector<std::string> Commands() const;

private:
    class Thread;
    std::unique_ptr<Thread> thread_;
    int port_ = 0;
};

// A reply of the given body, with or without its length announced.
HttpReply Body(const std::string& body, bool withLength = true);
// The server's page for a missing file: 404 with "<html>No such page</html>".
HttpReply NotFound();
// n bytes of a repeating pattern that holds no zero byte.
std::string Pattern(size_t n);
