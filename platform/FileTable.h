#pragma once
// The runtime's process-wide table of open files, addressed by small numbers.
// FreeFile hands out the lowest free number; Close frees it again.
#include <functional>
#include <string>
#include <string_view>

namespace rt {

enum class OpenMode {
    Output, // created, or emptied when it exists
    Append, // created when missing; written at its end
    Input,  // read line by line; a line ends at CR, LF or CR LF
    Binary, // read and written as bytes
};

constexpr int kMaxFileNumber = 511;

// The lowest number not in use; raises 67 when all are taken.
int FreeFile();
// Opens path (code-page text) under number: 52 for a bad number, 55 when the
// number is in use, 53 when an input file is missing, 75 for other failures.
void Open(int number, const std::string& path, OpenMode mode);
bool IsOpen(int number);
void Close(int number);
void CloseAll();
int OpenCount();

// Writes text; PrintLine adds CR LF. Raise 61 when the disk is full, 52 for a
// number that is not open for writing.
void Print(int number, std::string_view text);
void PrintLine(int number, std::string_view text);
// Reads the next line without its line end; raises 62 past the end.
std::string LineInput(int number);
bool Eof(int number);
// The whole rest of the file as bytes.
std::string ReadAll(int number);
// The same, in a text with capacity for at least extraCapacity more bytes
// behind it (capacity never written costs no memory).
std::string ReadAll(int number, size_t extraCapacity);
// size bytes of a regular file open as fd, from offset at, into a text with
// capacity as ReadAll gives; fewer when the file ends sooner, or when stopped
// answers true (it is asked before each piece of a few megabytes). Raises 75
// when it cannot be read. Touches no file number: any thread may call it.
std::string ReadRegularFile(int fd, long at, size_t size, size_t extraCapacity,
                            const std::function<bool()>& stopped = {});
// The file's length in bytes.
long long Lof(int number);

} // namespace rt
