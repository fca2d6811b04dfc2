/*
 * Associates a file extension with a program on a freedesktop desktop by keeping two files per
 * product under the desktop data folder: a shared-mime-info package with one glob per extension,
 * and a hidden .desktop entry that runs the program on the opened file. Each call reads back the
 * extensions the package already lists, adds the new one and rewrites either file only when its
 * text differs. A rewrite queues a cache refresh; queued refreshes merge and run together at the
 * next event-loop turn, or at once when there is no application object.
 */
#include "core/mSHAREDRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QXmlStreamReader>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/HeldFiles.h"

namespace {

// When false, Refresh drops every request, so nothing is queued or run.
bool g_refresh = true;

// A name that goes into a file name, a mime type or a glob: letters, digits,
// '-', '_' and '+' only, so nothing from a caller can reach another folder or
// widen a pattern.
bool IsPlainName(const std::string& s)
{
    // An empty name is refused, so no glob "*." or file named ".xml" can come of it.
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '-' || c == '_' || c == '+'))
            return false;
    return true;
}

std::string Lower(const std::string& s) { return cp1252::ToLower(s); }

QString MimeTypeFor(const std::string& product, const std::string& ext)
{
    // Both parts are lowercased: product "Abc" with extension "XYZ" gives "application/x-abc-xyz".
    return QString::fromLatin1("application/x-%1-%2")
        .arg(QString::fromLatin1(Lower(product)), QString::fromLatin1(Lower(ext)));
}

// The extensions (without dot) already filed in a package this module wrote.
std::set<std::string> ReadPackage(const QString& file)
{
    std::set<std::string> exts;
    QFile f(file);
    // An unreadable or over-1 MiB package reads as no extensions, so the next write lists only the
    // new one.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return exts;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("glob")) {
            const QString pattern = xml.attributes().value(QLatin1String("pattern")).toString();
            // Only "*.ext" globs with a plain extension are kept, which is exactly the form
            // PackageText writes; anything else in the file is dropped.
            if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2) {
                const std::string ext = pattern.mid(2).toStdString();
                if (IsPlainName(ext))
                    exts.insert(ext);
            }
        }
    }
    return exts;
}

QByteArray XmlEscape(const std::string& text)
{
    // The product text is turned from cp1252 into UTF-8 first, then &, <, > and quotes become
    // entities.
    return QString::fromUtf8(cp1252::ToUtf8(text)).toHtmlEscaped().toUtf8();
}

QByteArray PackageText(const std::string& product, const std::set<std::string>& exts)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    // The set is sorted and unique, so the same extensions always give the same text, which lets
    // WriteIfDifferent find nothing to do.
    for (const std::string& ext : exts) {
        out += "  <mime-type type=\"" + MimeTypeFor(product, ext).toUtf8() + "\">\n";
        out += "    <comment>" + XmlEscape(product) + "</comment>\n";
        out += "    <glob pattern=\"*." + QByteArray::fromStdString(ext) + "\"/>\n";
        out += "  </mime-type>\n";
    }
    out += "</mime-info>\n";
    return out;
}

// One argument of an Exec line: quoted as the desktop entry rules ask, then
// with the backslashes of the quoting escaped once more for the string value.
QByteArray ExecArgument(const QByteArray& path)
{
    // Two passes: a"b%c becomes "a\"b%%c" after the first loop and "a\\"b%%c" after the second.
    QByteArray quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    QByteArray value;
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

QByteArray DesktopText(const std::string& product, const std::string& program,
                       const std::set<std::string>& exts)
{
    QByteArray mimeTypes;
    for (const std::string& ext : exts)
        mimeTypes += MimeTypeFor(product, ext).toUtf8() + ';';
    QByteArray out = "[Desktop Entry]\n"
                     "Type=Application\n";
    out += "Name=" + QByteArray::fromStdString(cp1252::ToUtf8(product)) + "\n";
    // The program path is converted to native form; %f hands it a single file.
    out += "Exec=" + ExecArgument(QByteArray::fromStdString(rt::NativePath(program))) + " %f\n";
    out += "MimeType=" + mimeTypes + "\n";
    // NoDisplay keeps the entry out of application menus while it still serves the mime types.
    out += "NoDisplay=true\n"
           "Terminal=false\n";
    return out;
}

QByteArray ReadSmallFile(const QString& file)
{
    QFile f(file);
    // An oversized file reads as empty, so it never matches new text and is always rewritten.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return {};
    return f.readAll();
}

// Writes through a held temporary file beside the target (platform/HeldFiles.h);
// true when it changed.
bool WriteIfDifferent(const QString& file, const QByteArray& text)
{
    // Comparing first leaves an unchanged file and its time alone, and the caller then queues no
    // refresh.
    if (QFileInfo::exists(file) && ReadSmallFile(file) == text)
        return false;
    // Makes the packages or applications folder on first use.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray native = QFile::encodeName(file);
    const int failure = rt::ReplaceThroughHeldFile(native.toStdString(), [&text](int fd) {
        return rt::WriteWhole(fd, std::string_view(text.constData(), static_cast<size_t>(text.size())));
    }, true, rt::ReplaceReason::OwnFixedFile);
    // A nonzero code from the held-file replace is raised as an error.
    if (failure != 0)
        rt::RaiseWriteFailure(failure);
    return true;
}

// The refreshes asked for since the last ones ran: a start that registers
// several extensions refreshes each cache once, when its registering is done,
// not once for every extension.
std::set<std::pair<QString, QString>> g_pendingRefreshes;
bool g_refreshScheduled = false;

void RunPendingRefreshes()
{
    // Cleared before the run, and the queue emptied by exchange, so a Refresh made while running
    // schedules a fresh pass.
    g_refreshScheduled = false;
    const auto pending = std::exchange(g_pendingRefreshes, {});
    for (const auto& [program, folder] : pending) {
        const QString tool = QStandardPaths::findExecutable(program);
        // A tool not on the path is skipped silently; a started tool is not waited for.
        if (!tool.isEmpty())
            QProcess::startDetached(tool, {folder});
    }
}

void Refresh(const QString& program, const QString& folder)
{
    if (!g_refresh)
        return;
    // The set is keyed on program and folder, so several asks for one cache merge into one entry.
    g_pendingRefreshes.emplace(program, folder);
    if (g_refreshScheduled)
        return;
    // Without an application object there is no event loop to defer to, so the queue runs now.
    if (!QCoreApplication::instance()) {
        RunPendingRefreshes();
        return;
    }
    g_refreshScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), RunPendingRefreshes);
}

// The reader program in the program folder: the given name, or the same name
// without a Windows ".exe" ending, which programs here do not carry.
std::string ProgramFile(const std::string& exeName)
{
    const std::string folder = rt::ProgramFolder();
    const std::string direct = folder + "/" + exeName;
    if (QFileInfo(QString::fromStdString(rt::NativePath(direct))).isFile())
        return direct;
    // "viewer.exe" (or "viewer.EXE") missing from the folder falls back to "viewer".
    if (exeName.size() > 4 && cp1252::EqualsNoCase(exeName.substr(exeName.size() - 4), ".exe")) {
        const std::string bare = folder + "/" + exeName.substr(0, exeName.size() - 4);
        if (QFileInfo(QString::fromStdString(rt::NativePath(bare))).isFile())
            return bare;
    }
    // An empty answer makes RegisterExt return without writing anything.
    return {};
}

} // namespace

namespace registry {

void SetRefreshDatabases(bool on) { g_refresh = on; }

} // namespace registry

void RegisterExt(std::string Extension, std::string ExeName, std::string ProductName)
{
    rt::Guard("sub registerext", "mSHAREDRegisterExt", [&] {
        if (ProductName.empty()) {
            cSharedLogging::Instance().AddAction("Product name is blank.  Cannot register extension", "", "");
            return;
        }
        // One leading dot is stripped and the rest lowercased: ".QRB" gives "qrb"; "..x" leaves
        // ".x", which IsPlainName refuses.
        const std::string ext = Lower(!Extension.empty() && Extension[0] == '.' ? Extension.substr(1) : Extension);
        if (!IsPlainName(ext) || !IsPlainName(ProductName))
            rt::Raise(5, "Invalid extension or product name");
        const std::string program = ProgramFile(ExeName);
        const std::string dataHome = rt::DesktopDataHome();
        // No program or no data folder means no files are touched.
        if (program.empty() || dataHome.empty())
            return;
        const QString base = QString::fromStdString(dataHome);
        const QString mimeFolder = base + QLatin1String("/mime");
        const QString appsFolder = base + QLatin1String("/applications");
        const QString name = QString::fromLatin1(Lower(ProductName));
        const QString package = mimeFolder + QLatin1String("/packages/") + name + QLatin1String(".xml");
        const QString desktop = appsFolder + QLatin1String("/") + name + QLatin1String(".desktop");

        // Merging with the package's own list keeps every extension registered before in both
        // files.
        std::set<std::string> exts = ReadPackage(package);
        exts.insert(ext);
        if (WriteIfDifferent(package, PackageText(ProductName, exts)))
            Refresh(QStringLiteral("update-mime-database"), mimeFolder);
        // The desktop entry's MimeType line lists every type of the merged set, so it is rewritten
        // whenever that set grows.
        if (WriteIfDifferent(desktop, DesktopText(ProductName, program, exts)))
            Refresh(QStringLiteral("update-desktop-database"), appsFolder);
    });
}
