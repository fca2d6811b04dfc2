// Block access to files through file handles at 64-bit positions, and the
// questions about disks: short names, drive types, volume labels, free and
// total space.
#include "files/cSharedFileSubs.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/AppPaths.h"
#include "platform/Cp1252.h"

namespace {

constexpr std::int64_t k4GiB = 4294967296LL;

// Only handles this service opened are read, written or closed: a number the
// caller made up never reaches a descriptor that belongs to someone else.
std::set<int>& OpenHandles()
{
    static std::set<int> handles;
    return handles;
}

bool Known(std::int32_t handle) { return handle >= 0 && OpenHandles().count(handle) > 0; }

// Reads or writes a block: Transfer(done, count) moves count bytes at done
// bytes into the block (a pread or a pwrite) and is repeated until the block
// is done, the file ends or a call fails. The block is never more than the
// array holds from its first element. Returns the bytes moved.
template <class Transfer>
std::int32_t TransferBlock(std::int32_t FileNumber, std::int64_t Position, std::int32_t BlockSize, size_t available,
                           Transfer transfer)
{
    const std::int64_t wanted = std::clamp<std::int64_t>(BlockSize, 0, static_cast<std::int64_t>(available));
    if (!Known(FileNumber) || Position < 0 || wanted == 0)
        return 0;
    std::int64_t done = 0;
    while (done < wanted) {
        const ssize_t n = transfer(done, static_cast<size_t>(wanted - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return static_cast<std::int32_t>(done);
}

// Drive types of the classic drive query.
enum DriveType : std::int32_t {
    DriveUnknown = 0,
    DriveNoRoot = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdrom = 5,
    DriveRamdisk = 6,
};

bool IsDriveLetterName(const std::string& text)
{
    return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// The folder a disk question is about; nothing for a drive letter, which no disk here answers to.
bool DiskPath(const std::string& name, std::string& native)
{
    if (name.empty() || IsDriveLetterName(name))
        return false;
    native = rt::NativePath(name);
    return true;
}

} // namespace

void cSharedFileSubs::SplitFilePosition(std::int64_t Position, std::int32_t& Low, std::int32_t& High)
{
    const std::int64_t whole = Position;
    const std::int64_t high = whole / k4GiB;
    std::int64_t low = whole % k4GiB;
    if (low >= 2147483648LL)
        low -= k4GiB;
    High = static_cast<std::int32_t>(high);
    Low = static_cast<std::int32_t>(low);
}

std::int64_t cSharedFileSubs::JoinFilePosition(std::int32_t Low, std::int32_t High)
{
    const std::int64_t low = Low < 0 ? static_cast<std::int64_t>(Low) + k4GiB : Low;
    return static_cast<std::int64_t>(High) * k4GiB + low;
}

void cSharedFileSubs::API_OpenFile(const std::string& Filename, std::int32_t& FileNumber, std::int64_t& FileSize)
{
    FileNumber = -1;
    try {
        const int fd = ::open(rt::NativePath(Filename).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return;
        }
        OpenHandles().insert(fd);
        FileNumber = fd;
        API_FileSize(FileNumber, FileSize);
    } catch (...) {
        FileNumber = -1;
    }
}

void cSharedFileSubs::API_FileSize(std::int32_t FileNumber, std::int64_t& FileSize)
{
    std::int32_t low = 0, high = 0;
    struct stat st {};
    if (Known(FileNumber) && ::fstat(FileNumber, &st) == 0)
        SplitFilePosition(st.st_size, low, high);
    FileSize = JoinFilePosition(low, high);
}

void cSharedFileSubs::API_ReadFile(std::int32_t FileNumber, std::int64_t Position, std::int32_t& BlockSize,
                                   std::vector<unsigned char>& Data)
{
    BlockSize = TransferBlock(FileNumber, Position, BlockSize, Data.size(), [&](std::int64_t done, size_t count) {
        return ::pread(FileNumber, Data.data() + done, count, Position + done);
    });
}

void cSharedFileSubs::API_WriteFile(std::int32_t FileNumber, std::int64_t Position, std::int32_t& BlockSize,
                                    const std::vector<unsigned char>& Data)
{
    BlockSize = TransferBlock(FileNumber, Position, BlockSize, Data.size(), [&](std::int64_t done, size_t count) {
        return ::pwrite(FileNumber, Data.data() + done, count, Position + done);
    });
}

void cSharedFileSubs::API_SetEndOfFile(std::int32_t FileNumber, std::int64_t Position)
{
    if (Known(FileNumber) && Position >= 0)
        (void)::ftruncate(FileNumber, Position);
}

void cSharedFileSubs::API_CloseFile(std::int32_t FileNumber)
{
    if (!Known(FileNumber))
        return;
    OpenHandles().erase(FileNumber);
    ::close(FileNumber);
}

std::string cSharedFileSubs::GetShortName(const std::string& sLongFileName)
{
    // Names have no short form here: an existing path is its own short form.
    std::error_code ec;
    if (sLongFileName.empty() || !std::filesystem::exists(rt::NativePath(sLongFileName), ec))
        return "";
    return sLongFileName;
}

std::int32_t cSharedFileSubs::DriveTypeOfPath(const std::string& Path)
{
    std::string letters;
    for (char c : cp1252::ToUpper(Path))
        if (c != ':' && c != '\\')
            letters += c;
    if (!letters.empty() && letters[0] >= 'A' && letters[0] <= 'Z')
        return DriveNoRoot; // drive letters name no disk here
    if (Path.empty() || Path[0] != '/')
        return DriveUnknown;
    struct statfs fs {};
    if (::statfs(rt::NativePath(Path).c_str(), &fs) != 0)
        return DriveNoRoot;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42UL: // cifs
    case 0xFE534D42UL: // smb2
    case 0x65735546UL: // fuse
        return DriveRemote;
    case ISOFS_SUPER_MAGIC:
    case 0x15013346UL: // udf
        return DriveCdrom;
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return DriveRamdisk;
    default:
        return DriveFixed;
    }
}

std::string cSharedFileSubs::VolumeLabel(const std::string& Drive)
{
    // The label of the file system that holds Drive, as the disk's by-label
    // entries name it; "" when it has none or anything fails.
    try {
        std::string native;
        if (!DiskPath(Drive, native))
            return "";
        struct stat target {};
        if (::stat(native.c_str(), &target) != 0)
            return "";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
            struct stat device {};
            if (::stat(entry.path().c_str(), &device) != 0 || !S_ISBLK(device.st_mode))
                continue;
            if (device.st_rdev != target.st_dev)
                continue;
            // udev writes unusual characters as \xHH.
            const std::string raw = entry.path().filename().string();
            std::string label;
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
                    label += static_cast<char>(std::stoi(raw.substr(i + 2, 2), nullptr, 16));
                    i += 3;
                } else {
                    label += raw[i];
                }
            }
            return cp1252::FromUtf8(label);
        }
    } catch (...) {
    }
    return "";
}

double cSharedFileSubs::DiskFree(const std::string& Driveletter)
{
    std::string native;
    struct statvfs vfs {};
    if (!DiskPath(Driveletter, native) || ::statvfs(native.c_str(), &vfs) != 0)
        return 0;
    return static_cast<double>(vfs.f_bfree) * static_cast<double>(vfs.f_frsize) / 1000.0;
}

double cSharedFileSubs::DiskSize(const std::string& Driveletter)
{
    std::string native;
    struct statvfs vfs {};
    if (!DiskPath(Driveletter, native) || ::statvfs(native.c_str(), &vfs) != 0)
        return 0;
    return static_cast<double>(vfs.f_blocks) * static_cast<double>(vfs.f_frsize) / 1000.0;
}
