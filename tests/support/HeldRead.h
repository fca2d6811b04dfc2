#pragma once
// A read ahead of a file of more than two pieces, held by its worker thread
// before its second piece until the test lets it go on: whatever ended the
// read meanwhile is seen in the pieces it began (two when it stopped there,
// all of them when it read on). A read that the code under test waits for
// after all is let go on after a minute, so that the test fails instead of
// waiting for ever; a passing test never waits for that clock.
#include <QFuture>
#include <QSemaphore>

#include <atomic>
#include <string>

#include "platform/FileReadAhead.h"

class HeldRead {
public:
    // The read of the file at path, started and held at its second piece.
    // Needs a second usable processor (rt::UsableProcessors).
    explicit HeldRead(const std::string& path)
        : read(rt::FileReadAhead::Start(path, 0,
                                        [this](size_t piece) {
                                            ++begun_;
                                            if (piece == 1) {
                                                atSecond_.release();
                                                goOn_.tryAcquire(1, 60000);
                                            }
                                        })),
          future(read.Future())
    {
        atSecond_.acquire();
    }
    ~HeldRead() { Finish(); }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // Lets the read go on and waits for its worker thread to be through with
    // it; the pieces the read began.
    int Finish()
    {
        goOn_.release(1000);
        future.waitForFinished();
        return begun_.load();
    }

private:
    QSemaphore atSecond_;
    QSemaphore goOn_;
    std::atomic<int> begun_{0};

public:
    // The read, for the test to hand on, and its future to watch it end.
    rt::FileReadAhead read;
    QFuture<void> future;
};
