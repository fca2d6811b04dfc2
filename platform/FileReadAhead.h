#pragma once
// The read ahead of a book file's bytes: a worker thread reads the whole file
// while the load that owns the read does other things first, and the load
// hands it to the loader, whose whole read of that file takes the bytes
// (Take) instead of reading them again. The read goes a piece at a time and
// ends at its next piece once its QFuture is cancelled; the owner's end
// cancels it, so no way out of a load (nor of the program) waits for the rest
// of the file. Move-only: one owner at a time.
#include <QFuture>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rt {

class FileReadAhead {
public:
    // No read.
    FileReadAhead() = default;
    FileReadAhead(FileReadAhead&& other) noexcept;
    // Cancels the read held before.
    FileReadAhead& operator=(FileReadAhead&& other) noexcept;
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;
    // Cancels the read.
    ~FileReadAhead();

    // Starts reading the regular file the name leads to on a worker thread,
    // its bytes with capacity for at least extraCapacity more behind them
    // (ReadStampedFile). Nothing is read on a single usable processor, where
    // a read in parallel with the load only takes turns with it, nor of a
    // name that leads to no file. beforePiece, when given, is called on the
    // worker thread before each piece is read, with the piece's number from
    // 0: a seam for tests that hold the read at a piece.
    static FileReadAhead Start(const std::string& name, size_t extraCapacity,
                               std::function<void(size_t piece)> beforePiece = {});

    // True while a read is held: started, and not yet taken or cancelled.
    explicit operator bool() const { return reading_ != nullptr; }

    // The bytes read, when they are those of the file the name leads to as it
    // stands now and the read was started with at least extraCapacity; waits
    // for the read to end. None when they are not (the loader then reads the
    // file itself). Taken or not, the read is no longer held.
    std::optional<std::string> Take(const std::string& name, size_t extraCapacity);

    // Waits at most that long for the read to end: true once it has ended
    // (Take then waits no more), or when no read is held. For a load that
    // does other things between waits (its window paints, it may be stopped).
    bool WaitFor(std::chrono::milliseconds wait);

    // Stops the read at its next piece, without waiting for it, and lets go
    // of what it read. Nothing when no read is held.
    void Cancel();

    // The read's future: cancelled once the read is, finished when its
    // worker thread is through. For tests to watch the read end.
    QFuture<void> Future() const { return future_; }

private:
    // What the load and the worker thread share.
    struct Reading;
    std::shared_ptr<Reading> reading_;
    QFuture<void> future_;
    size_t extraCapacity_ = 0;
};

} // namespace rt
