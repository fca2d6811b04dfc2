// Download throughput over loopback: a 50 MiB file served from a server on
// 127.0.0.1 (in a thread of its own), fetched through the transfer window
// (1024-byte pieces, progress reports, written to a file) and, in the same
// run from the same server, by the curl command-line tool. Prints MB/s of the
// best of three runs each.
#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "online/EventWait.h"
#include "online/fSHAREDInternet.h"
#include "platform/FileSystem.h"

namespace {

constexpr qint64 kFileBytes = 50ll * 1024 * 1024;
constexpr int kRuns = 3;

// Serves the same body to every GET, with its length, one connection at a time or many.
class LoopbackServer : public QThread {
public:
    std::atomic<int> port{0};

protected:
    void run() override
    {
        QByteArray body(kFileBytes, Qt::Uninitialized);
        for (qint64 i = 0; i < kFileBytes; ++i)
            body[i] = static_cast<char>('a' + i % 26);
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kFileBytes) +
                                "\r\nConnection: close\r\n\r\n";
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, [s, &body, head] {
                    if (!s->readAll().contains("\r\n\r\n") || s->property("sent").toBool())
                        return;
                    s->setProperty("sent", true);
                    s->write(head);
                    s->write(body);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        port = server.serverPort();
        exec();
    }
};

double MBps(qint64 bytes, qint64 ns) { return ns > 0 ? bytes / 1e6 / (ns / 1e9) : 0; }

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The data folder, where the program keeps the update package.
    setenv("QUIRELLE_HOME", dir.path().toUtf8().constData(), 1);
    LoopbackServer server;
    server.start();
    while (server.port == 0)
        QThread::msleep(10);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port.load()) + "/big.bin";
    std::printf("50 MiB over loopback from %s, best of %d runs\n", url.c_str(), kRuns);

    double window = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The update package: a file of the program's own, the same each run.
        const std::string file = dir.filePath("QuirelleEXE.exe").toStdString();
        fSHAREDInternet w;
        w.Replacing = rt::ReplaceReason::OwnFixedFile;
        bool ended = false;
        bool ok = false;
        w.DownloadFinished = [&] { ended = ok = true; };
        w.DownloadError = [&](const std::string& m) {
            ended = true;
            std::printf("  transfer window failed: %s\n", m.c_str());
        };
        QElapsedTimer t;
        t.start();
        w.DownloadFile(url, file, true);
        online::WaitUntil([&] { return ended; });
        const qint64 ns = t.nsecsElapsed();
        if (ok && rt::FileLength(file) == kFileBytes)
            window = std::max(window, MBps(kFileBytes, ns));
    }
    std::printf("transfer window: %8.1f MB/s\n", window);

    const QString curl = QStandardPaths::findExecutable("curl");
    if (curl.isEmpty()) {
        std::printf("curl:            not installed (scripts/setup installs it)\n");
    } else {
        double best = 0;
        for (int run = 0; run < kRuns; ++run) {
            const QString file = dir.filePath("curl.bin");
            QElapsedTimer t;
            t.start();
            const int rc = QProcess::execute(curl, {"-s", "-o", file, QString::fromStdString(url)});
            const qint64 ns = t.nsecsElapsed();
            if (rc == 0 && rt::FileLength(file.toStdString()) == kFileBytes)
                best = std::max(best, MBps(kFileBytes, ns));
        }
        std::printf("curl:            %8.1f MB/s\n", best);
    }
    server.quit();
    server.wait();
    return 0;
}
