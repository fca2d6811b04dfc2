#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include "platform/AppPaths.h"

namespace rt {
namespace {

// True when the trash in the user's data folder can be used. Qt's trash
// hand-over puts the file into "files" and "info" below the current folder
// when it cannot make that trash, so the data folder is made first, and a
// trash that cannot be made is never handed a file.
bool HomeTrashReady()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    const QFileInfo trash(data + "/Trash");
    return trash.exists() ? trash.isDir() : QFileInfo(data).isWritable();
}

} // namespace

bool MoveToTrash(const std::string& path)
{
    return HomeTrashReady() && QFile::moveToTrash(QString::fromStdString(NativePath(path)));
}

} // namespace rt
