#include "formats/InPlacePieces.h"

#include <algorithm>
#include <cstring>

#include "platform/ParallelFor.h"
#include "platform/RtError.h"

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
    pieces_.Put(made_, end_);
    made_.clear();
    if (segment_)
        pieces_.FinishSegment();
    else
        pieces_.Finish();
}

void JoinStretches(std::string& text, const std::vector<Stretch>& order)
{
    // Where each stretch's bytes go: the stretches' bytes lie in order, apart,
    // and so do their places.
    std::vector<size_t> place(order.size());
    size_t at = 0;
    for (size_t j = 0; j < order.size(); ++j) {
        place[j] = at;
        at += order[j].to - order[j].from + order[j].own.size();
    }
    const size_t joined = at;
    if (joined > text.size())
        text.resize(joined);
    char* const base = text.data();
    // The stretches that move back go from the last on, those that move to
    // the front from the first on: neither meets bytes of another that have
    // not moved yet. The own texts go last, between them.
    for (size_t j = order.size(); j-- > 0;)
        if (place[j] > order[j].from)
            std::memmove(base + place[j], base + order[j].from, order[j].to - order[j].from);
    for (size_t j = 0; j < order.size(); ++j)
        if (place[j] < order[j].from)
            std::memmove(base + place[j], base + order[j].from, order[j].to - order[j].from);
    for (size_t j = 0; j < order.size(); ++j)
        std::memcpy(base + place[j] + order[j].to - order[j].from, order[j].own.data(), order[j].own.size());
    text.resize(joined);
}

std::vector<size_t> SegmentStarts(size_t size, size_t segments,
                                  const std::function<size_t(size_t from, size_t before)>& placeIn)
{
    std::vector<size_t> starts{0};
    for (size_t k = 1; k < segments; ++k) {
        const size_t place = placeIn(std::max(starts.back() + 1, size * k / segments), size * (k + 1) / segments);
        if (place != std::string::npos && place < size)
            starts.push_back(place);
    }
    return starts;
}

void InPlaceSegments(std::string& text, const std::vector<size_t>& starts, unsigned workers,
                     const std::function<void(size_t from, size_t to, InPlaceWriter& writer)>& makeSegment)
{
    std::vector<Stretch> order(starts.size());
    char* const base = text.data();
    if (!rt::ParallelForCaught(starts.size(), workers, [&](size_t k) {
            const size_t from = starts[k];
            const size_t to = k + 1 < starts.size() ? starts[k + 1] : text.size();
            InPlaceWriter writer(text, base, from, to);
            makeSegment(from, to, writer);
            writer.Finish();
            order[k] = {from, writer.Written(), std::string(writer.Waiting())};
        }))
        rt::Raise(rt::errOutOfMemory);
    JoinStretches(text, order);
}
