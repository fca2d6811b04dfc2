/*
 * Checks that RegisterExt files the program's eight extensions for the desktop. It writes a MIME
 * package and a desktop entry under XDG_DATA_HOME, pointing at a Quirelle program in the program
 * folder. Each test gets its own temporary data folder and program folder, with cache refreshing
 * switched off so no outside tool runs. Only the last test turns refreshing on, with stub tools
 * first on PATH. The cases cover a missing reader, unchanged entries, a moved program folder,
 * refused input, a full disk and the refresh calls.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>


#include "core/cSharedLogging.h"
#include "core/mSHAREDRegistry.h"
#include "platform/AppPaths.h"
#include "support/EnvSetting.h"
#include "support/OtherProcess.h"
#include "support/SystemCallFilter.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

namespace {

// Each extension becomes a pattern "*.ext" in the package and a MIME type
// application/x-quirelle-ext, without the dot, in the desktop entry.
const char* const kExtensions[] = {".text", ".qrtxt", ".qrhtm", ".bfl", ".brn", ".qrrtf", ".qrzip", ".qrrar"};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder starts empty. Tests that need the reader write a Quirelle script into
        // it.
        rt::SetProgramFolder(program.path());
        // With refreshing off, registering never starts the desktop's cache tools.
        registry::SetRefreshDatabases(false);
        cSharedLogging::Instance().ResetForTests();
    }
    void TearDown() override
    {
        RestoreTestProgramFolder();
    }
    void RegisterAll()
    {
        for (const char* ext : kExtensions)
            RegisterExt(ext, "Quirelle.exe", "Quirelle");
    }
    std::string Package() const { return data.file("mime/packages/quirelle.xml"); }
    std::string Desktop() const { return data.file("applications/quirelle.desktop"); }

    TempDir data;
    // Members are built in declaration order, so `data` exists before XDG_DATA_HOME is set to its
    // path.
    EnvSetting xdg{"XDG_DATA_HOME", data.path()};
    TempDir program;
};

// Without a Quirelle program in the program folder, neither file is written.
TEST_F(RegistryTest, NothingIsWrittenWhileTheReaderIsMissing)
{
    RegisterAll();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Package())));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Desktop())));
}

TEST_F(RegistryTest, AllEightExtensionsPointAtTheReader)
{
    WriteBytes(program.file("Quirelle"), "#!/bin/sh\n");
    RegisterAll();
    const std::string package = ReadBytes(Package());
    const std::string desktop = ReadBytes(Desktop());
    for (const char* ext : kExtensions) {
        EXPECT_NE(package.find("pattern=\"*" + std::string(ext) + "\""), std::string::npos) << ext;
        EXPECT_NE(desktop.find("application/x-quirelle-" + std::string(ext + 1) + ";"), std::string::npos) << ext;
    }
    // The Exec line quotes the reader's full path and passes the opened file as %f.
    EXPECT_NE(desktop.find("Exec=\"" + program.path() + "/Quirelle\" %f\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("Name=Quirelle\n"), std::string::npos);
}

// The package's time is moved an hour back. A second RegisterAll that finds the entries right
// leaves that older time and the desktop entry's bytes unchanged.
TEST_F(RegistryTest, EntriesThatAreRightAreNotRewritten)
{
    WriteBytes(program.file("Quirelle"), "#!/bin/sh\n");
    RegisterAll();
    const QDateTime packageTime = QFileInfo(QString::fromStdString(Package())).lastModified();
    const std::string before = ReadBytes(Desktop());
    // Stamp the files so that a rewrite would show in their dates.
    QFile package(QString::fromStdString(Package()));
    ASSERT_TRUE(package.open(QIODevice::ReadWrite));
    const QDateTime old = packageTime.addSecs(-3600);
    ASSERT_TRUE(package.setFileTime(old, QFileDevice::FileModificationTime));
    package.close();

    RegisterAll();
    EXPECT_EQ(QFileInfo(QString::fromStdString(Package())).lastModified(), old);
    EXPECT_EQ(ReadBytes(Desktop()), before);
}

TEST_F(RegistryTest, AnotherProgramFolderReplacesTheCommand)
{
    WriteBytes(program.file("Quirelle"), "#!/bin/sh\n");
    RegisterAll();
    TempDir other;
    // A folder name with a blank and a $ tests the quoting. The blank stays inside the double
    // quotes, and the $ is written as \\$ in the file; the C++ literal shows each backslash
    // doubled.
    const std::string folder = other.path() + "/with blank $x";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteBytes(folder + "/Quirelle", "#!/bin/sh\n");
    rt::SetProgramFolder(folder);
    RegisterExt(".text", "Quirelle.exe", "Quirelle");
    const std::string desktop = ReadBytes(Desktop());
    EXPECT_NE(desktop.find("Exec=\"" + other.path() + "/with blank \\\\$x/Quirelle\" %f\n"), std::string::npos)
        << desktop;
    // The other extensions stay filed.
    EXPECT_NE(ReadBytes(Package()).find("*.qrrar"), std::string::npos);
}

// A blank product name writes nothing, and the trail holds exactly this message.
TEST_F(RegistryTest, BlankProductNameWritesNothingAndLeavesOneTrailEntry)
{
    WriteBytes(program.file("Quirelle"), "#!/bin/sh\n");
    RegisterExt(".text", "Quirelle.exe", "");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Package())));
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "Product name is blank.  Cannot register extension");
}

TEST_F(RegistryTest, AnExtensionThatIsNoPlainNameIsRefused)
{
    WriteBytes(program.file("Quirelle"), "#!/bin/sh\n");
    // An extension with a wildcard and path parts is refused before anything is written. The trail
    // names the routine that refused it.
    RegisterExt(".t*/../x", "Quirelle.exe", "Quirelle");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Package())));
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("sub registerext of module mSHAREDRegisterExt"),
              std::string::npos);
}

// A disk that finds out only as an entry is flushed that it has no room (the
// call is refused in another process, as such a disk answers it): the action
// trail records a full disk.
TEST_F(RegistryTest, ADiskWithoutRoomIsRecordedAsAFullDisk)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    WriteBytes(program.file("Quirelle"), "#!/bin/sh\n");
    // The refusal is installed in a child process, so only that process sees fdatasync fail with
    // ENOSPC. The child succeeds only if its trail starts with "Disk full (61)". The parent then
    // checks that no package was left behind.
    OtherProcess other([&](OtherProcess&) {
        if (!RefuseSystemCalls({{__NR_fdatasync, ENOSPC}}))
            return false;
        RegisterExt(".text", "Quirelle.exe", "Quirelle");
        return cSharedLogging::Instance().CurrentAction().rfind("Disk full (61)", 0) == 0;
    });
    EXPECT_TRUE(other.Succeeded()) << "recorded as a full disk";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Package())));
}

// The desktop's caches are refreshed once for all the extensions a start
// registers, after the registering, each by its own tool.
TEST_F(RegistryTest, RegisteringTheExtensionsRefreshesEachCacheOnce)
{
    WriteBytes(program.file("Quirelle"), "#!/bin/sh\n");
    TempDir tools;
    const std::string calls = tools.file("calls.txt");
    // Each stub tool appends its own name and first argument to calls.txt. Each is made executable
    // for its owner, and the stub folder comes first on PATH so these run instead of any installed
    // tools.
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
        WriteBytes(tools.file(tool), std::string("#!/bin/sh\necho \"") + tool + " $1\" >> '" + calls + "'\n");
        QFile(QString::fromStdString(tools.file(tool))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EnvSetting path("PATH", tools.path() + ":" + qEnvironmentVariable("PATH").toStdString());
    registry::SetRefreshDatabases(true);
    RegisterAll();
    registry::SetRefreshDatabases(false);
    // Refreshing runs after registering, not during it: the calls file does not yet exist when
    // RegisterAll returns.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(calls))) << "nothing ran while registering";

    auto lines = [&] {
        std::vector<std::string> out;
        QFile file(QString::fromStdString(calls));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty()) out.push_back(line.toStdString());
        return out;
    };
    // The test waits up to 10 s for two calls, then 300 ms more so that a repeated call would also
    // show. Sorting removes the order in which the separate tools finished. Each tool must run
    // once, on its own folder under the data path.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines().size() >= 2; }, 10000));
    QTest::qWait(300);
    std::vector<std::string> seen = lines();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"update-desktop-database " + data.path() + "/applications",
                                              "update-mime-database " + data.path() + "/mime"}));
}

} // namespace
