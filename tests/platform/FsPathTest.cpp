#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/FsPath.h"
#include "platform/HeldFiles.h"
#include "support/TempDir.h"

namespace {

// Every name the code page spells crosses to the file system's side and back
// unchanged, and a file of that name in a held folder is reached through the
// folder's descriptor by its code-page name, converted once on the way to the
// system.
TEST(FsPath, EveryCodePageNameCrossesOnceAndIsReachedThroughTheHeldFolder)
{
    TempDir parent;
    rt::ReadingHold hold;
    const rt::FsPath folder = rt::FsPath::Given(rt::MakeHeldFolder(parent.path(), hold));
    ASSERT_FALSE(folder.empty());
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/' || byte == '.') continue;
        const std::string name = std::string("book ") + static_cast<char>(byte) + ".txt";
        SCOPED_TRACE(byte);
        const rt::FsPath native = rt::FsPath::Of(name);
        EXPECT_EQ(native.native(), cp1252::ToUtf8(name));
        EXPECT_EQ(native.CodePage(), name);
        EXPECT_EQ(folder.Entry(native).LastStep(), native.native());
        EXPECT_EQ(folder.Entry(native).Folder(), folder);

        const int fd = ::openat(hold.fd(), native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "text", 4), 4);
        ::close(fd);
        const std::string through = hold.PathThrough(name);
        EXPECT_EQ(through.substr(through.rfind('/') + 1), name) << "code-page text, like the name";
        EXPECT_EQ(rt::FileLength(through), 4);
    }
    // A name the code page cannot spell is not taken for one.
    EXPECT_EQ(rt::FsPath::Given("\xE4\xB8\xAD.txt").CodePage(), std::nullopt);
    EXPECT_EQ(rt::OwnFolderHolding(folder.Entry(rt::FsPath::Of("a.txt"))), folder);
    EXPECT_TRUE(rt::OwnFolderHolding(rt::FsPath::Of(parent.file("a.txt"))).empty());
}

} // namespace
