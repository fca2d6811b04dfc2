// The desktop's trash, pointed at a temporary data folder: a file goes into
// its "files" folder; where no trash can be made the file stays, and nothing
// lands below the current folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/Removal.h"
#include "support/EnvSetting.h"
#include "support/TempDir.h"

namespace {

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

TEST(Trash, TakesAFileOrLeavesItWhereItWas)
{
    TempDir xdg;
    TempDir work;
    // A home on the same volume as the file: no trash of the volume itself is used.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(xdg.file("home"))));
    EnvSetting home("HOME", xdg.file("home"));
    WriteBytes(xdg.file("not-a-folder"), "");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.path())));
    const struct {
        const char* what;
        std::string dataFolder;
        bool trashed;
    } cases[] = {
        {"a usable data folder", xdg.file("data"), true},
        {"a data folder that cannot be made", xdg.file("not-a-folder/data"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnvSetting data("XDG_DATA_HOME", c.dataFolder);
        const std::string file = work.file("book.txt");
        WriteBytes(file, "a book");
        EXPECT_EQ(rt::MoveDiscardedToTrash(file), c.trashed);
        EXPECT_EQ(Exists(file), !c.trashed);
        EXPECT_EQ(Exists(c.dataFolder + "/Trash/files/book.txt"), c.trashed);
        EXPECT_FALSE(Exists(work.file("files")));
        EXPECT_FALSE(Exists(work.file("info")));
        QFile::remove(QString::fromStdString(file));
    }
    QDir::setCurrent(before);
}

} // namespace
