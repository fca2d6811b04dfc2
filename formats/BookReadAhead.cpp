#include "formats/BookReadAhead.h"

#include <future>
#include <system_error>
#include <utility>

#include "formats/BookEncoding.h"
#include "platform/FileSystem.h"

namespace bookloaders {

namespace {

struct Made {
    rt::FileStamp Stamp;
    ReadAheadText Text;
};

// The file's text as the text loader makes it; none when the file cannot be
// read whole as it stood.
std::optional<Made> MakeText(const std::string& path)
{
    try {
        std::optional<rt::StampedBytes> read = rt::ReadStampedFile(path);
        if (!read)
            return std::nullopt;
        std::string text = bookencoding::ToBookText(std::move(read->Bytes));
        const PlainTextSigns signs = ReadPlainTextSigns(text);
        return Made{read->Stamp, {std::move(text), signs}};
    } catch (...) {
        return std::nullopt;
    }
}

// The read under way or done; its end is waited for at the latest when the
// program ends.
std::future<std::optional<Made>>& Ahead()
{
    static std::future<std::optional<Made>> ahead;
    return ahead;
}

std::optional<Made> TakeMade() { return Ahead().valid() ? Ahead().get() : std::nullopt; }

} // namespace

void ReadAhead(const std::string& path)
{
    TakeMade();
    try {
        Ahead() = std::async(std::launch::async, MakeText, path);
    } catch (const std::system_error&) {
        // No thread to be had: the load reads the book itself.
    }
}

std::optional<ReadAheadText> TakeReadAhead(const std::string& path)
{
    std::optional<Made> made = TakeMade();
    // The file the load names, as it stands now, must be the one read, unchanged.
    if (!made || rt::StampOf(path) != made->Stamp)
        return std::nullopt;
    return std::move(made->Text);
}

} // namespace bookloaders
