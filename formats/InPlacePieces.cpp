#include "formats/InPlacePieces.h"

#include <algorithm>
#include <cstring>

namespace {

// The queue's written part is dropped once it is all written, or large and
// no shorter than the part still waiting (so that a long queue is not moved
// again for every piece that leaves it).
constexpr size_t kDropWritten = 64 * 1024;

} // namespace

InPlacePieces::~InPlacePieces()
{
    if (finished_ || segment_)
        return;
    try {
        Put(std::string_view(text_).substr(read_), text_.size());
        Finish();
    } catch (...) {
    }
}

void InPlacePieces::Put(std::string_view made, size_t readEnd)
{
    std::string_view out = made;
    if (waitingAt_ < waiting_.size()) {
        waiting_ += made;
        out = std::string_view(waiting_).substr(waitingAt_);
    }
    const size_t fits = std::min(out.size(), readEnd - written_);
    if (out.data() != base_ + written_) // a stretch kept where it stands stays there
        std::memmove(base_ + written_, out.data(), fits);
    written_ += fits;
    read_ = readEnd;
    if (out.data() == made.data()) {
        waiting_.assign(out.substr(fits));
        waitingAt_ = 0;
    } else {
        waitingAt_ += fits;
        if (waitingAt_ == waiting_.size() ||
            (waitingAt_ > kDropWritten && waitingAt_ >= waiting_.size() - waitingAt_)) {
            waiting_.erase(0, waitingAt_);
            waitingAt_ = 0;
        }
    }
}

void InPlacePieces::Finish()
{
    finished_ = true;
    text_.resize(written_);
    text_.append(waiting_, waitingAt_);
    waiting_.clear();
    waitingAt_ = 0;
}

InPlaceWriter::~InPlaceWriter()
{
    if (finished_)
        return;
    // The pieces end with the rest behind what this stands for.
    try {
        pieces_.Put(made_, read_);
    } catch (...) {
    }
}

void InPlaceWriter::Keep(size_t from, size_t to)
{
    if (to <= from)
        return;
    last_ = text_[to - 1];
    if (to - from < pieceBytes_) {
        made_.append(text_, from, to - from);
        Read(to);
        return;
    }
    pieces_.Put(made_, from);
    made_.clear();
    read_ = from;
    for (size_t at = from; at < to;) {
        const size_t n = std::min(pieceBytes_, to - at);
        pieces_.Put(std::string_view(text_).substr(at, n), at + n);
        at += n;
        read_ = at;
    }
}

void InPlaceWriter::Finish()
{
    finished_ = true;
    pieces_.Put(made_, text_.size());
    made_.clear();
    pieces_.Finish();
}
