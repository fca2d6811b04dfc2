/*
 * Writes bytes to a path through QSaveFile, which renames its temporary file over the target only
 * on commit, and raises a runtime error when any step fails.
 */
#include "reader/ReplaceFile.h"

#include <QSaveFile>
#include <QString>

#include "platform/AppPaths.h"
#include "platform/RtError.h"

namespace reader {

void ReplaceFileContent(const std::string& path, const std::string& bytes)
{
    QSaveFile file(QString::fromStdString(rt::NativePath(path)));
    if (!file.open(QIODevice::WriteOnly)) rt::Raise(rt::errPathFileAccess);
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        // The error is read before cancelWriting; a short write with ResourceError is reported as
        // disk full.
        const bool full = file.error() == QFileDevice::ResourceError;
        file.cancelWriting();
        rt::Raise(full ? rt::errDiskFull : rt::errPathFileAccess);
    }
    if (!file.commit()) rt::Raise(rt::errPathFileAccess);
}

} // namespace reader
