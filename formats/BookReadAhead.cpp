#include "formats/BookReadAhead.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

#include "formats/BookEncoding.h"
#include "formats/clsStripCR.h"
#include "platform/FileSystem.h"
#include "platform/WorkAhead.h"

namespace bookloaders {

namespace {

// The file is read for the scan a quarter of a megabyte at a time: a piece
// stays in the processor's cache through the passes over it.
constexpr size_t kScanPiece = 256 * 1024;
// The longest a held scan waits to be let go.
constexpr auto kLongestHold = std::chrono::milliseconds(300);

// Whether a scan may go on beyond its first piece.
struct ScanGate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = true;

    void Set(bool to)
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            open = to;
        }
        opened.notify_all();
    }
    // Waits until the gate is open; one kept shut too long is opened.
    void Wait()
    {
        std::unique_lock<std::mutex> hold(lock);
        if (!opened.wait_for(hold, kLongestHold, [this] { return open; }))
            open = true;
    }
};

ScanGate& Gate()
{
    static ScanGate gate;
    return gate;
}

// A file whose bytes are its book text scanned: its beginning, signs and
// names; none for any other, or one that cannot be read whole as it stood.
std::optional<ReadAheadText> ScanText(const std::string& path)
{
    const size_t keep = clsStripCR::kFirstPieceReach + 1;
    std::string beginning;
    bookencoding::HighByteScan high;
    PlainTextScan scan;
    bool first = true;
    const std::optional<rt::FileStamp> stamp = rt::ReadStampedPieces(path, kScanPiece, [&](std::string_view piece) {
        if (!std::exchange(first, false))
            Gate().Wait();
        if (beginning.size() < keep)
            beginning.append(piece.substr(0, keep - beginning.size()));
        high.Read(piece);
        // A text whose bytes cannot be its own is read whole at once; so is
        // one that reads as UTF-8 so far, as it most likely does to its end
        // (a wrong guess costs the scan, not the text).
        const bookencoding::HighBytes sofar = high.Result();
        if (!bookencoding::MayBeBookText(beginning, sofar) || sofar.valid > sofar.stray)
            return false;
        scan.Read(piece);
        return true;
    });
    if (!stamp || !bookencoding::BytesAreBookText(beginning, high.Result()))
        return std::nullopt;
    return ReadAheadText{std::move(beginning), scan.Signs(), *stamp, scan.Names()};
}

// The file's text as the text loader makes it, or its scan; none when the
// file cannot be read whole as it stood.
std::optional<ReadAheadText> MakeText(const std::string& path)
{
    rt::KeepOffTheStartProcessor();
    try {
        if (std::optional<ReadAheadText> scanned = ScanText(path))
            return scanned;
        std::optional<rt::StampedBytes> read = rt::ReadStampedFile(path);
        if (!read)
            return std::nullopt;
        std::string text = bookencoding::ToBookText(std::move(read->Bytes));
        const PlainTextSigns signs = ReadPlainTextSigns(text);
        return ReadAheadText{std::move(text), signs, read->Stamp, std::nullopt};
    } catch (...) {
        return std::nullopt;
    }
}

// The read under way or done; its end is waited for at the latest when the
// program ends.
std::future<std::optional<ReadAheadText>>& Ahead()
{
    static std::future<std::optional<ReadAheadText>> ahead;
    return ahead;
}

std::optional<ReadAheadText> TakeRead() { return Ahead().valid() ? Ahead().get() : std::nullopt; }

} // namespace

void ReadAhead(const std::string& path, bool scanLater)
{
    ScanAheadNow();
    TakeRead();
    Gate().Set(!scanLater);
    try {
        Ahead() = std::async(std::launch::async, MakeText, path);
    } catch (const std::system_error&) {
        // No thread to be had: the load reads the book itself.
    }
}

void ScanAheadNow() { Gate().Set(true); }

std::optional<ReadAheadText> TakeReadAhead(const std::string& path)
{
    ScanAheadNow();
    std::optional<ReadAheadText> read = TakeRead();
    // The file the load names, as it stands now, must be the one read, unchanged.
    if (!read || rt::StampOf(path) != read->Stamp)
        return std::nullopt;
    return read;
}

} // namespace bookloaders
