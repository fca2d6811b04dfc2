#include "platform/Shell.h"

#include <sys/stat.h>

#include <cctype>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "platform/Trail.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

namespace rt {
namespace {

// The scheme of target in lower case, or empty when it has none. A single
// letter before the colon is a drive letter, not a scheme.
std::string SchemeOf(const std::string& target)
{
    size_t i = 0;
    while (i < target.size() && target[i] == ' ')
        ++i;
    const size_t start = i;
    if (i >= target.size() || !std::isalpha(static_cast<unsigned char>(target[i])))
        return {};
    while (i < target.size()) {
        const unsigned char c = static_cast<unsigned char>(target[i]);
        if (c == ':')
            break;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
        ++i;
    }
    if (i >= target.size() || i - start < 2)
        return {};
    return cp1252::ToLower(target.substr(start, i - start));
}

void RecordRefusal(const std::string& target, const std::string& reason)
{
    RecordInTrail("Not opened (" + reason + "): " + target, "ShellOpen", "Shell");
}

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           cp1252::EqualsNoCase(std::string_view(text).substr(text.size() - tail.size()), tail);
}

// Without a browser or mail program the desktop hands an address to nobody;
// the user gets the address to take elsewhere instead of a silent click.
void TellNothingOpenedAddress(const std::string& target)
{
    RecordRefusal(target, "no program on the desktop opens it");
    if (SchemeOf(target) != "mailto") {
        TellNoBrowser(target);
        return;
    }
    const size_t colon = target.find(':');
    Interaction().MsgBox("No e-mail program could be started. To write, send your message to:\n\n" +
                             target.substr(colon + 1, target.find('?', colon) - colon - 1),
                         vbOKOnly | vbExclamation, ProgramName());
}

// How long after its start the opener's failure still counts as its answer.
// It answers within a second or two; an opener that runs the browser itself
// ends only when the browser does, and what that says much later is not
// about the opening.
constexpr qint64 kOpenerAnswerMs = 15000;

// A later failure reaches its handler guarded: no caller's guard is around it any more.
std::function<void()> GuardedLater(std::function<void()> nothingOpened)
{
    if (!nothingOpened)
        return nullptr;
    return [nothingOpened = std::move(nothingOpened)] { Guard("ShellOpen", "Shell", nothingOpened); };
}

bool StartOpener(const QUrl& url, std::function<void()> failedLater)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // Owned by nobody until it ends: the program it starts may outlive the
    // program that asked, and a process object destroyed while it runs would
    // kill it.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, clock, failedLater = std::move(failedLater)](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && code != 0 && failedLater &&
                             !clock.hasExpired(kOpenerAnswerMs))
                             failedLater();
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

} // namespace

bool DesktopOpenUrl(const std::string& address, std::function<void()> failedLater)
{
    return StartOpener(QUrl(cp1252::ToQString(address), QUrl::TolerantMode), std::move(failedLater));
}

bool DesktopOpenLocal(const std::string& path, std::function<void()> failedLater)
{
    return StartOpener(QUrl::fromLocalFile(QString::fromUtf8(NativePath(path))), std::move(failedLater));
}

void TellNoBrowser(const std::string& address)
{
    Interaction().MsgBox("No web browser could be started. To visit the page, copy this address into a web browser:\n\n" +
                             address,
                         vbOKOnly | vbExclamation, ProgramName());
}

ShellTarget ClassifyShellTarget(const std::string& target)
{
    const std::string scheme = SchemeOf(target);
    if (scheme.empty() || scheme == "file")
        return target.empty() ? ShellTarget::Refused : ShellTarget::Local;
    if (scheme == "http" || scheme == "https" || scheme == "mailto")
        return ShellTarget::Url;
    return ShellTarget::Refused;
}

ShellResult ShellOpen(const std::string& target, const std::string& /*workingFolder*/,
                      std::function<void()> nothingOpened)
{
    switch (ClassifyShellTarget(target)) {
    case ShellTarget::Refused:
        RecordRefusal(target, target.empty() ? "empty name" : "not a web, mail or local address");
        return ShellResult::Refused;
    case ShellTarget::Url: {
        if (!nothingOpened)
            nothingOpened = [target] { TellNothingOpenedAddress(target); };
        if (Interaction().OpenUrl(target, GuardedLater(nothingOpened)))
            return ShellResult::Opened;
        nothingOpened();
        return ShellResult::Failed;
    }
    case ShellTarget::Local:
        break;
    }

    std::string path = target;
    if (SchemeOf(target) == "file") {
        const QUrl url(cp1252::ToQString(target));
        if (!url.isLocalFile() || !url.host().isEmpty()) {
            RecordRefusal(target, "not a local file");
            return ShellResult::Refused;
        }
        const QByteArray utf8 = url.toLocalFile().toUtf8();
        path = FromNativePath(std::string(utf8.constData(), utf8.size())).value_or(std::string());
        if (path.empty()) {
            RecordRefusal(target, "not a local file");
            return ShellResult::Refused;
        }
    }
    if (path.front() != '/')
        path = CurrentFolder() + "/" + path;

    struct stat st {};
    if (stat(NativePath(path).c_str(), &st) != 0)
        return ShellResult::NotFound;
    // A desktop entry or an executable would start a program rather than show a document.
    if (S_ISREG(st.st_mode) &&
        ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || EndsWithNoCase(path, ".desktop"))) {
        RecordRefusal(target, "a program");
        return ShellResult::Refused;
    }
    if (Interaction().OpenLocal(path, GuardedLater(nothingOpened)))
        return ShellResult::Opened;
    if (nothingOpened)
        nothingOpened();
    return ShellResult::Failed;
}

} // namespace rt
