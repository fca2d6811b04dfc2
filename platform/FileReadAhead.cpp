#include "platform/FileReadAhead.h"

#include <QPromise>

#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/Processors.h"
#include "platform/WorkerPool.h"

namespace rt {

// The read's promise is the worker's to keep (isCanceled between pieces,
// finish at the end); the bytes pass from the worker to the load under the
// lock. Whichever of the two lets go of it last frees it, bytes and all.
struct FileReadAhead::Reading {
    std::string name;
    size_t extraCapacity = 0;
    std::function<void(size_t piece)> beforePiece;
    QPromise<void> promise;
    std::mutex lock;
    std::optional<StampedBytes> read;
    // Set under the lock once the worker is through with the file.
    bool ended = false;
    std::condition_variable readEnded;
};

FileReadAhead::FileReadAhead(FileReadAhead&& other) noexcept
    : reading_(std::move(other.reading_)), future_(std::exchange(other.future_, {})),
      extraCapacity_(other.extraCapacity_)
{
}

FileReadAhead& FileReadAhead::operator=(FileReadAhead&& other) noexcept
{
    if (this != &other) {
        Cancel();
        reading_ = std::move(other.reading_);
        future_ = std::exchange(other.future_, {});
        extraCapacity_ = other.extraCapacity_;
    }
    return *this;
}

FileReadAhead::~FileReadAhead() { Cancel(); }

FileReadAhead FileReadAhead::Start(const std::string& name, size_t extraCapacity,
                                   std::function<void(size_t piece)> beforePiece)
{
    FileReadAhead ahead;
    if (UsableProcessors() < 2 || !FileExists(name))
        return ahead;
    auto reading = std::make_shared<Reading>();
    reading->name = name;
    reading->extraCapacity = extraCapacity;
    reading->beforePiece = std::move(beforePiece);
    reading->promise.start();
    ahead.future_ = reading->promise.future();
    ahead.reading_ = reading;
    ahead.extraCapacity_ = extraCapacity;
    QueueOnWorker([reading] {
        size_t piece = 0;
        const auto stopped = [&] {
            if (reading->beforePiece)
                reading->beforePiece(piece);
            ++piece;
            return reading->promise.isCanceled();
        };
        std::optional<StampedBytes> read;
        try {
            read = ReadStampedFile(reading->name, reading->extraCapacity, stopped);
        } catch (...) {
            // Not read: the loader reads the file itself.
        }
        {
            const std::lock_guard<std::mutex> held(reading->lock);
            reading->read = std::move(read);
            reading->ended = true;
        }
        reading->readEnded.notify_all();
        reading->promise.finish();
    });
    return ahead;
}

std::optional<std::string> FileReadAhead::Take(const std::string& name, size_t extraCapacity)
{
    if (!reading_)
        return std::nullopt;
    // Read with less capacity than asked for: not waited for.
    if (extraCapacity > extraCapacity_) {
        Cancel();
        return std::nullopt;
    }
    const std::shared_ptr<Reading> reading = std::move(reading_);
    std::exchange(future_, {}).waitForFinished();
    std::optional<StampedBytes> read;
    {
        const std::lock_guard<std::mutex> held(reading->lock);
        read = std::move(reading->read);
    }
    const std::optional<FileStamp> now = StampOf(name);
    if (!read || !now || !(*now == read->Stamp))
        return std::nullopt;
    return std::move(read->Bytes);
}

bool FileReadAhead::WaitFor(std::chrono::milliseconds wait)
{
    if (!reading_)
        return true;
    std::unique_lock<std::mutex> held(reading_->lock);
    return reading_->readEnded.wait_for(held, wait, [&] { return reading_->ended; });
}

void FileReadAhead::Cancel()
{
    if (!reading_)
        return;
    // The worker sees the cancel before its next piece; what it read goes
    // with the last of the two to let go of the reading.
    future_.cancel();
    future_ = {};
    reading_.reset();
}

} // namespace rt
