#pragma once
// The real reader program started by a benchmark: generated plain-text books,
// a data folder of the benchmark's own, and waiting for a line of the
// program's log. Needs a display (the scripts beside start one under Xvfb).
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <random>
#include <string>

#include "bench/GeneratedBooks.h"
#include "platform/AppPaths.h"

namespace bench {

inline bool WriteBytes(const QString& path, const std::string& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// One run of the reader with its data folder in home.
class ReaderProcess {
public:
    explicit ReaderProcess(const QString& home) : home_(home)
    {
        QFile::remove(home_ + "/log.txt");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUIRELLE_HOME", home_);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
    }
    ~ReaderProcess()
    {
        // A termination signal closes the reader as a close from outside, which stores nothing.
        process_.terminate();
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool Start(const QStringList& arguments)
    {
        clock_.start();
        process_.start(QString::fromStdString(rt::ProgramFolder() + "/../bin/Quirelle"), arguments);
        return process_.waitForStarted(10000);
    }

    // The rest of the first log line that begins with start (after it), or
    // "" when the program ended or a minute passed first.
    QByteArray WaitForLog(const char* start)
    {
        while (clock_.elapsed() < 60000 && process_.state() == QProcess::Running) {
            QFile log(home_ + "/log.txt");
            if (log.open(QIODevice::ReadOnly)) {
                const QByteArray text = log.readAll();
                const qsizetype at = text.indexOf(start);
                const qsizetype end = at >= 0 ? text.indexOf('\n', at) : -1;
                if (end > at) {
                    seenAt_ = clock_.nsecsElapsed() / 1e6;
                    return text.mid(at + qstrlen(start), end - at - qstrlen(start)).trimmed() + " ";
                }
            }
            QThread::usleep(2000);
        }
        return {};
    }
    // Milliseconds from the start to the moment WaitForLog saw its line.
    double SeenAt() const { return seenAt_; }

    // A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); -1 when unknown.
    long StatusKb(const char* field)
    {
        QFile status(QString("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(QByteArray(field) + ":"))
                return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLong();
        return -1;
    }

    // Ends the reader as a user does, with its Q key on the focused window,
    // so that it stores its bookmarks and reading page. Needs xdotool; false
    // when it is missing or the reader did not end within 20 s.
    bool QuitByKey()
    {
        const QString pid = QString::number(process_.processId());
        const int sent = QProcess::execute("sh", {"-c", "w=$(xdotool search --pid " + pid +
                                                            " --onlyvisible | head -n 1) && [ -n \"$w\" ] && "
                                                            "xdotool windowfocus --sync \"$w\" key --window \"$w\" q"});
        return sent == 0 && process_.waitForFinished(20000);
    }

private:
    QString home_;
    QProcess process_;
    QElapsedTimer clock_;
    double seenAt_ = -1;
};

} // namespace bench
