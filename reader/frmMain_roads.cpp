/*
 * Turns a drop onto the reader into a book to open or a refusal, picks the cursor a drag shows,
 * and writes text to a temporary HTML file with a new name. ReadDrop and DragOverEffect look only
 * at the first dropped item, and only a local file counts. A ClipboardBookFile keeps its file's
 * path and erases that file in its destructor.
 */
#include "reader/frmMain_roads.h"

#include <QMimeData>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/RtError.h"
#include "reader/BookPattern.h"

namespace reader {

namespace {

// A list of local files; a dragged web address is none.
bool HasFileList(const QMimeData* data)
{
    return data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile();
}

} // namespace

DropRequest ReadDrop(const QMimeData* data)
{
    DropRequest request;
    if (!HasFileList(data))
        return request;
    const QUrl first = data->urls().first();
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string path = cp1252::FromQString(first.toLocalFile());
    // The extension of the file name, so that a dot in a folder name does not count.
    const std::string extension = cp1252::ToUpper(files.ExtOnly(files.FileOnly(path)));
    // A FindNoCase result of 0 for the upper-cased extension in kBookPattern refuses the drop, as
    // an empty path does.
    if (path.empty() || cp1252::FindNoCase(kBookPattern, extension) == 0) {
        request.kind = DropRequest::Refused;
        return request;
    }
    request.kind = DropRequest::Book;
    request.path = path;
    return request;
}

Qt::DropAction DragOverEffect(const QMimeData* data, Qt::DropActions proposed)
{
    // Copy is shown only when the source offers copying among its proposed actions.
    return HasFileList(data) && (proposed & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

ClipboardBookFile::ClipboardBookFile(const std::string& folder, const std::string& text)
{
    static std::mt19937 random{std::random_device{}()};
    // 100000 possible names, with at most 1000 draws before giving up.
    std::uniform_int_distribution<int> number(0, 99999);
    cSharedFileSubs::Instance().MkMissingDir(folder);
    const std::string base = cSharedFileSubs::Instance().AddSlashIfMissing(folder) + "temp_";
    int fd = -1;
    // O_EXCL: a name in use (or a link planted under it) is never opened; draw again.
    for (int attempt = 0; attempt < 1000 && fd < 0; ++attempt) {
        path_ = base + std::to_string(number(random)) + ".html";
        fd = ::open(rt::NativePath(path_).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Any failure other than a taken name stops the search at once.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // With the path cleared, the destructor erases nothing.
        path_.clear();
        rt::Raise(rt::errPathFileAccess);
    }
    size_t written = 0;
    // write may take only part of the text, so the loop goes on from where it stopped.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // On failure the partial file is closed and removed; a full disk raises errDiskFull, and
        // anything else raises errPathFileAccess.
        if (n <= 0) {
            const int error = errno == ENOSPC ? rt::errDiskFull : rt::errPathFileAccess;
            ::close(fd);
            ::unlink(rt::NativePath(path_).c_str());
            path_.clear();
            rt::Raise(error);
        }
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

ClipboardBookFile::~ClipboardBookFile()
{
    if (!path_.empty())
        cSharedFileSubs::Instance().EraseFile(path_);
}

} // namespace reader
