#include "support/TestServers.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <sstream>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A string of nothing but whitespace trims to "".
std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

void Write(QTcpSocket* socket, const std::string& bytes)
{
    if (!bytes.empty())
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Writes the body in the reply's slices, a pause between them, then calls done.
void SendSlices(QPointer<QTcpSocket> socket, std::string rest, std::vector<size_t> slices, int gapMs,
                std::function<void()> done)
{
    // A socket destroyed meanwhile ends the sending, and done is not called.
    if (!socket)
        return;
    // Once the slices run out, the remaining body goes in a single write followed by done.
    if (slices.empty() || rest.empty()) {
        Write(socket, rest);
        done();
        return;
    }
    // A slice longer than what is left is clamped. For a 10-byte body with slices {4, 100}, 4
    // bytes go, then 6, then the next call finds nothing left and calls done.
    const size_t n = std::min(slices.front(), rest.size());
    Write(socket, rest.substr(0, n));
    socket->flush();
    slices.erase(slices.begin());
    // With the socket as the timer's context, the rest is dropped if the socket is deleted during
    // the gap.
    QTimer::singleShot(gapMs, socket.data(), [socket, rest = rest.substr(n), slices, gapMs, done] {
        SendSlices(socket, rest, slices, gapMs, done);
    });
}

// The body in chunked transfer coding.
std::string Chunked(const std::string& body)
{
    // Chunk sizes are written in hex. A 20000-byte body becomes chunks of 4000 (16384 bytes) and
    // e20 (3616 bytes), followed by the zero-size last chunk.
    constexpr size_t kChunk = 16 * 1024;
    std::ostringstream out;
    for (size_t at = 0; at < body.size(); at += kChunk) {
        const size_t n = std::min(kChunk, body.size() - at);
        out << std::hex << n << "\r\n" << body.substr(at, n) << "\r\n";
    }
    out << "0\r\n\r\n";
    return out.str();
}

} // namespace

HttpReply Body(const std::string& body, bool withLength)
{
    HttpReply r;
    r.body = body;
    r.contentLength = withLength;
    return r;
}

HttpReply NotFound()
{
    HttpReply r = Body("<html>No such page</html>");
    r.status = 404;
    return r;
}

// A repeating alphabet makes any offset recognisable in the received bytes; 28 gives a through z,
// then "ab".
std::string Pattern(size_t n)
{
    std::string s(n, 'a');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// ---- HTTP ----------------------------------------------------------------------

HttpTestServer::HttpTestServer(Handler handler) : handler_(std::move(handler)), server_(new QTcpServer(this))
{
    // Port 0 lets the system choose a free port, which port() and url() then report.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            socket->setParent(this);
            // The buffer is shared by all readyRead calls of this one connection.
            auto buffer = std::make_shared<std::string>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                const QByteArray got = socket->readAll();
                buffer->append(got.constData(), static_cast<size_t>(got.size()));
                // Only the first complete head is served, and the "served" property stops later
                // reads from serving again. Body bytes that arrived in the same reads stay in the
                // stored request.
                if (buffer->find("\r\n\r\n") == std::string::npos || socket->property("served").toBool())
                    return;
                socket->setProperty("served", true);
                socket->setProperty("request", QByteArray::fromStdString(*buffer));
                Serve(socket);
            });
        }
    });
}

HttpTestServer::~HttpTestServer() = default;

int HttpTestServer::port() const { return server_->serverPort(); }

std::string HttpTestServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

void HttpTestServer::Serve(QTcpSocket* socket)
{
    const std::string raw = socket->property("request").toByteArray().toStdString();
    std::istringstream lines(raw);
    std::string line;
    HttpRequest request;
    std::getline(lines, line);
    std::istringstream first(line);
    first >> request.method >> request.target;
    // Headers end at the first blank line; Trim also removes the \r. Names are lowercased, and a
    // repeated header keeps its last value.
    while (std::getline(lines, line) && Trim(line) != "") {
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
    // The request is recorded before the handler runs, so it is in the log even when the reply is
    // shaped to fail.
    requests.push_back(request);
    HttpReply reply = handler_(request);

    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
        // From here on, closeAfter, stallAfter and slices count bytes of the chunked encoding, not
        // of the handler's body.
        reply.body = Chunked(reply.body); // from here on the body is what goes on the wire
    } else if (reply.contentLength) {
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    // Every reply closes its connection, so each connection serves one request.
    head += "Connection: close\r\n\r\n";
    Write(socket, head);

    QPointer<QTcpSocket> s(socket);
    auto hangUp = [s] {
        if (s)
            s->disconnectFromHost();
    };
    // Sends only the first closeAfter bytes, then aborts 20 ms later: a reset, not an orderly
    // close.
    if (reply.closeAfter != std::string::npos) {
        Write(socket, reply.body.substr(0, reply.closeAfter));
        socket->flush();
        QTimer::singleShot(20, socket, [s] {
            if (s)
                s->abort();
        });
        return;
    }
    if (reply.stallAfter != std::string::npos) {
        Write(socket, reply.body.substr(0, reply.stallAfter));
        socket->flush();
        // A negative delay holds the rest until ResumeStalled; otherwise a timer sends it and
        // hangs up.
        if (reply.resumeAfterMs < 0)
            stalled_.emplace_back(socket, reply.body.substr(reply.stallAfter));
        else
            QTimer::singleShot(reply.resumeAfterMs, socket, [s, rest = reply.body.substr(reply.stallAfter), hangUp] {
                // A client that has already disconnected gets nothing.
                if (!s || s->state() != QAbstractSocket::ConnectedState)
                    return;
                Write(s, rest);
                hangUp();
            });
        return;
    }
    // Without slices the whole body goes at once, then the connection is closed.
    SendSlices(s, reply.body, reply.slices, reply.sliceGapMs, hangUp);
}

// Sends each held rest to sockets still connected and closes them. Disconnected ones are skipped,
// and the list is emptied either way.
void HttpTestServer::ResumeStalled()
{
    for (auto& [socket, rest] : stalled_) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        Write(socket, rest);
        socket->disconnectFromHost();
    }
    stalled_.clear();
}

// ---- FTP -----------------------------------------------------------------------

namespace {

class FtpServer : public QObject {
public:
    // The command log and its lock belong to FtpTestServer::Thread and are only referenced here.
    FtpServer(std::map<std::string, std::string> files, std::vector<std::string>& commands, std::mutex& lock)
        : files_(std::move(files)), commands_(commands), lock_(lock), server_(new QTcpServer(this))
    {
        server_->listen(QHostAddress::LocalHost, 0);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                socket->setParent(this);
                auto session = std::make_shared<Session>();
                session->control = socket;
                Write(socket, "220 Test server ready\r\n");
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, session] {
                    const QByteArray got = socket->readAll();
                    session->buffer.append(got.constData(), static_cast<size_t>(got.size()));
                    size_t end;
                    // Splits on CRLF. A partial line waits in the buffer until the next read
                    // completes it.
                    while ((end = session->buffer.find("\r\n")) != std::string::npos) {
                        const std::string line = session->buffer.substr(0, end);
                        session->buffer.erase(0, end + 2);
                        Command(session, line);
                    }
                });
            }
        });
    }
    int port() const { return server_->serverPort(); }

private:
    // One per control connection. It keeps that connection's directory and passive data channel,
    // and the file RETR still has to send.
    struct Session {
        QPointer<QTcpSocket> control;
        QTcpServer* passive = nullptr;
        QPointer<QTcpSocket> data;
        std::string cwd = "/";
        std::string pendingFile; // RETR waiting for the data connection
        std::string buffer;
    };
    void Command(const std::shared_ptr<Session>& session, const std::string& line);

    std::map<std::string, std::string> files_;
    std::vector<std::string>& commands_;
    std::mutex& lock_;
    QTcpServer* server_;
};

} // namespace

class FtpTestServer::Thread : public QThread {
public:
    explicit Thread(std::map<std::string, std::string> files) : files_(std::move(files)) {}
    std::vector<std::string> commands;
    mutable std::mutex lock;
    std::atomic<int> port{0};

protected:
    // The FtpServer is built inside run, so it and its sockets live in this thread's event loop
    // and are destroyed when exec returns. port is atomic because the constructor polls it from
    // the other thread.
    void run() override
    {
        FtpServer server(files_, commands, lock);
        port = server.port();
        exec();
    }

private:
    std::map<std::string, std::string> files_;
};

FtpTestServer::FtpTestServer(std::map<std::string, std::string> files)
    : thread_(std::make_unique<Thread>(std::move(files)))
{
    thread_->start();
    // Polls until run has published the listening port.
    while (thread_->port == 0)
        QThread::msleep(1);
    port_ = thread_->port;
}

FtpTestServer::~FtpTestServer()
{
    // quit ends exec, and wait lets run finish, destroying the FtpServer on its own thread before
    // thread_ goes.
    thread_->quit();
    thread_->wait();
}

std::vector<std::string> FtpTestServer::Commands() const
{
    // Returns a copy made under the lock, because the server thread appends while the test reads.
    std::lock_guard<std::mutex> hold(thread_->lock);
    return thread_->commands;
}

void FtpServer::Command(const std::shared_ptr<Session>& session, const std::string& line)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Every line is logged first, unknown verbs included, even when the control connection is
        // already gone.
        commands_.push_back(line);
    }
    QTcpSocket* control = session->control;
    if (!control)
        return;
    const size_t blank = line.find(' ');
    // The verb is lowercased so that RETR and retr match; the argument keeps its case.
    const std::string verb = Lower(line.substr(0, blank));
    const std::string arg = blank == std::string::npos ? "" : line.substr(blank + 1);
    auto reply = [control](const std::string& text) { Write(control, text + "\r\n"); };
    // Joins a relative name to cwd. With cwd "/pub", "a.txt" becomes "/pub/a.txt"; with cwd "/",
    // it becomes "/a.txt".
    auto full = [session](const std::string& name) {
        if (!name.empty() && name[0] == '/')
            return name;
        return session->cwd + (session->cwd.back() == '/' ? "" : "/") + name;
    };
    // The final reply goes out with the data, before the data connection
    // closes: the client waits for it without serving our event loop.
    auto send = [this, session, reply] {
        // Takes the pending file and clears it, so a second data connection does not send it
        // again.
        const std::string content = files_[session->pendingFile];
        session->pendingFile.clear();
        QTcpSocket* data = session->data;
        Write(data, content);
        data->flush();
        reply("226 Transfer complete");
        session->control->flush();
        data->disconnectFromHost();
    };

    if (verb == "user")
        reply("331 Password required");
    else if (verb == "pass")
        reply("230 Logged in");
    else if (verb == "pwd")
        reply("257 \"" + session->cwd + "\" is the current directory");
    else if (verb == "cwd") {
        const std::string dir = full(arg);
        bool exists = false;
        // A directory exists only as a prefix of some stored file path. With "/pub/a.txt" stored,
        // CWD pub from "/" moves to "/pub".
        for (const auto& [name, content] : files_)
            exists = exists || name.rfind(dir + "/", 0) == 0;
        if (exists) {
            session->cwd = dir;
            reply("250 Directory changed");
        } else {
            reply("550 No such directory");
        }
    } else if (verb == "epsv") {
        reply("500 EPSV not understood"); // the client falls back to PASV
    } else if (verb == "pasv") {
        // A new PASV replaces the previous listener.
        delete session->passive;
        session->passive = new QTcpServer(this);
        session->passive->listen(QHostAddress::LocalHost, 0);
        // Either the data connection or RETR may come second; whichever completes the pair
        // triggers the send.
        connect(session->passive, &QTcpServer::newConnection, this, [session, send] {
            session->data = session->passive->nextPendingConnection();
            if (!session->pendingFile.empty())
                send();
        });
        const int p = session->passive->serverPort();
        // The port is split into two bytes; 50000 gives 195,80.
        reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(p / 256) + "," + std::to_string(p % 256) + ")");
    } else if (verb == "type") {
        reply("200 Type set");
    } else if (verb == "size") {
        auto it = files_.find(full(arg));
        // Reports the byte count of the stored content.
        reply(it == files_.end() ? "550 No such file" : "213 " + std::to_string(it->second.size()));
    } else if (verb == "retr") {
        // An unknown file gets 550, and no transfer is prepared.
        if (!files_.count(full(arg))) {
            reply("550 No such file");
            return;
        }
        session->pendingFile = full(arg);
        reply("150 Opening BINARY mode data connection for " + arg + " (" +
              std::to_string(files_[session->pendingFile].size()) + " bytes)");
        // If the data connection is already open the file goes now; otherwise the newConnection
        // handler sends it.
        if (session->data)
            send();
    } else if (verb == "quit") {
        reply("221 Bye");
        control->disconnectFromHost();
    } else {
        // Any other verb is answered 502 and otherwise ignored.
        reply("502 Not implemented");
    }
}
