#include "formats/BookReadAhead.h"

#include <mutex>
#include <system_error>
#include <thread>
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

class Ahead {
public:
    ~Ahead() { Take(); }

    void Start(const std::string& path)
    {
        Take();
        try {
            worker_ = std::thread([this, path] {
                std::optional<Made> made = MakeText(path);
                const std::lock_guard<std::mutex> hold(lock_);
                made_ = std::move(made);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the load reads the book itself.
        }
    }

    std::optional<Made> Take()
    {
        if (worker_.joinable())
            worker_.join();
        const std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(made_, std::nullopt);
    }

private:
    std::mutex lock_;
    std::thread worker_;
    std::optional<Made> made_;
};

Ahead& TheAhead()
{
    static Ahead ahead;
    return ahead;
}

} // namespace

void ReadAhead(const std::string& path) { TheAhead().Start(path); }

std::optional<ReadAheadText> TakeReadAhead(const std::string& path)
{
    std::optional<Made> made = TheAhead().Take();
    // The file the load names, as it stands now, must be the one read, unchanged.
    if (!made || rt::StampOf(path) != made->Stamp)
        return std::nullopt;
    return std::move(made->Text);
}

} // namespace bookloaders
