#include "platform/FileTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/RtError.h"

namespace rt {
namespace {

struct OpenFile {
    std::FILE* file = nullptr;
    OpenMode mode = OpenMode::Input;
};

std::map<int, OpenFile>& Table()
{
    static std::map<int, OpenFile> table;
    return table;
}

OpenFile& Get(int number)
{
    auto it = Table().find(number);
    if (it == Table().end())
        Raise(errBadFileNumber);
    return it->second;
}

int FailureNumber(int err)
{
    switch (err) {
    case ENOENT: return errPathNotFound;
    case ENOSPC:
    case EDQUOT: return errDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return errPermissionDenied;
    case EMFILE:
    case ENFILE: return errTooManyFiles;
    default: return errPathFileAccess;
    }
}

void CheckWrite(std::FILE* f, size_t wanted, size_t written)
{
    if (written != wanted || std::fflush(f) != 0)
        RaiseWriteFailure(errno);
}

} // namespace

int FreeFile()
{
    for (int n = 1; n <= kMaxFileNumber; ++n)
        if (!Table().count(n))
            return n;
    Raise(errTooManyFiles);
}

void Open(int number, const std::string& path, OpenMode mode)
{
    if (number < 1 || number > kMaxFileNumber)
        Raise(errBadFileNumber);
    if (Table().count(number))
        Raise(errFileAlreadyOpen);
    if (path.empty())
        Raise(errBadFileNumber, "Bad file name or number");
    const char* how = "rb";
    switch (mode) {
    case OpenMode::Output: how = "wb"; break;
    case OpenMode::Append: how = "ab"; break;
    case OpenMode::Input: how = "rb"; break;
    case OpenMode::Binary: how = "rb"; break;
    }
    errno = 0;
    std::FILE* f = std::fopen(NativePath(path).c_str(), how);
    if (!f && mode == OpenMode::Binary && errno == ENOENT)
        Raise(errFileNotFound);
    if (!f && mode == OpenMode::Input && errno == ENOENT)
        Raise(errFileNotFound);
    if (!f)
        Raise(FailureNumber(errno));
    Table()[number] = {f, mode};
}

bool IsOpen(int number) { return Table().count(number) != 0; }

void Close(int number)
{
    auto it = Table().find(number);
    if (it == Table().end())
        return;
    std::FILE* f = it->second.file;
    Table().erase(it);
    if (std::fclose(f) != 0)
        RaiseWriteFailure(errno);
}

void CloseAll()
{
    while (!Table().empty()) {
        try {
            Close(Table().begin()->first);
        } catch (const RtError&) {
        }
    }
}

int OpenCount() { return static_cast<int>(Table().size()); }

void Print(int number, std::string_view text)
{
    OpenFile& f = Get(number);
    if (f.mode != OpenMode::Output && f.mode != OpenMode::Append)
        Raise(54); // bad file mode
    CheckWrite(f.file, text.size(), std::fwrite(text.data(), 1, text.size(), f.file));
}

void PrintLine(int number, std::string_view text)
{
    std::string line(text);
    line += "\r\n";
    Print(number, line);
}

std::string LineInput(int number)
{
    OpenFile& f = Get(number);
    if (f.mode != OpenMode::Input)
        Raise(54);
    int c = std::fgetc(f.file);
    if (c == EOF)
        Raise(errInputPastEnd);
    std::string line;
    while (c != EOF && c != '\r' && c != '\n') {
        line += static_cast<char>(c);
        c = std::fgetc(f.file);
    }
    if (c == '\r') {
        const int next = std::fgetc(f.file);
        if (next != '\n' && next != EOF)
            std::ungetc(next, f.file);
    }
    return line;
}

bool Eof(int number)
{
    OpenFile& f = Get(number);
    const int c = std::fgetc(f.file);
    if (c == EOF)
        return true;
    std::ungetc(c, f.file);
    return false;
}

namespace {

// Reads size bytes of fd from offset at into data; fewer when the file ends
// sooner, and errno's failure when the read fails.
struct PieceRead {
    size_t done = 0;
    int failure = 0;
};

PieceRead ReadInto(int fd, off_t at, char* data, size_t size)
{
    PieceRead read;
    while (read.done < size) {
        const ssize_t n = ::pread(fd, data + read.done, size - read.done, at + static_cast<off_t>(read.done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            read.failure = errno;
            break;
        }
        if (n == 0)
            break;
        read.done += static_cast<size_t>(n);
    }
    return read;
}

// The capacity a read of a file of size bytes gives its text, with at least
// extraCapacity more: a sixteenth more than the file holds, so that a book
// text that grows a little as it is reformatted grows in place. Capacity
// never written costs no memory.
size_t CapacityFor(size_t size, size_t extraCapacity) { return size + std::max(size / 16, extraCapacity) + 64; }

} // namespace

std::string ReadRegularFile(int fd, long at, size_t size, size_t extraCapacity, const std::function<bool()>& stopped)
{
    // Read a piece at a time, so that a stop is seen soon: the text grows by
    // each piece only as it is read into, since writing the whole file's
    // length of zeros first (its pages then coming one by one) would hold a
    // stopped read of a large file for about as long as reading it.
    constexpr size_t kPiece = 4 * 1024 * 1024;
    std::string out;
    out.reserve(CapacityFor(size, extraCapacity));
    size_t done = 0;
    while (done < size) {
        if (stopped && stopped())
            break;
        const size_t want = std::min(kPiece, size - done);
        out.resize(done + want);
        const PieceRead read = ReadInto(fd, static_cast<off_t>(at) + static_cast<off_t>(done), out.data() + done, want);
        if (read.failure != 0)
            Raise(errPathFileAccess);
        done += read.done;
        if (read.done < want)
            break;
    }
    out.resize(done);
    return out;
}

std::string ReadAll(int number) { return ReadAll(number, 0); }

std::string ReadAll(int number, size_t extraCapacity)
{
    OpenFile& f = Get(number);
    std::string out;
    // What the file holds behind the read position is read straight into a
    // text of that size; whatever more there is (a file that grew, one whose
    // size is not known) follows in pieces.
    struct stat st {};
    const long at = std::ftell(f.file);
    if (at >= 0 && fstat(fileno(f.file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > at) {
        out = ReadRegularFile(fileno(f.file), at, static_cast<size_t>(st.st_size - at), extraCapacity);
        // The stream goes on behind what was read, its own buffer dropped.
        std::fseek(f.file, at + static_cast<long>(out.size()), SEEK_SET);
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.file)) > 0)
        out.append(buf, n);
    if (std::ferror(f.file))
        Raise(errPathFileAccess);
    return out;
}

long long Lof(int number)
{
    OpenFile& f = Get(number);
    const long pos = std::ftell(f.file);
    std::fseek(f.file, 0, SEEK_END);
    const long end = std::ftell(f.file);
    std::fseek(f.file, pos, SEEK_SET);
    return end;
}

} // namespace rt
