// Record bytes: 0 and 9..127 are literals; 1..8 announce that many literal
// bytes; 128..191 start a two-byte back-reference (11 bits of distance, 3 bits
// of length less 3); 192..255 stand for a blank and the byte xor 128.
#include "formats/PalmDocDecompressor.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include "formats/MarkstripLibrary.h"
#include "platform/ParallelFor.h"

namespace palmdoc {
namespace {

// A back-reference copies in chunks of this many bytes when it reaches at
// least as far back; the spare capacity behind the output takes the overshoot.
constexpr size_t kChunk = 8;
static_assert(2 * kChunk <= kSpareCapacity);

} // namespace

RecordEnd DecompressRecord(std::string_view record, OutputBuffer& out)
{
    const int32_t lengthMask = markstrip::ShiftLeft(1, 3) - 1;
    std::string& output = out.bytes;
    // The output grows once by the most the record can yield; it is cut back
    // to what was written on every way out.
    const size_t start = output.size();
    output.resize(start + kMaxYield * record.size() + kSpareCapacity);
    char* bytes = output.data();
    size_t o = start;
    auto end = [&](RecordEnd how) {
        output.resize(o);
        return how;
    };
    // The library's routines of a back-reference, bound at the record's first one.
    markstrip::SumRoutine rotateThenSum = nullptr;
    markstrip::ShiftRoutine shiftRight = nullptr;
    size_t r = 0;
    while (r < record.size()) {
        unsigned char b = static_cast<unsigned char>(record[r]);
        if (b == 0 || (b >= 9 && b <= 127)) {
            bytes[o++] = static_cast<char>(b);
            ++r;
        } else if (b <= 8) {
            // As many of the announced literals as the record still holds.
            const size_t n = std::min<size_t>(b, record.size() - r - 1);
            for (size_t k = 0; k < n; ++k)
                bytes[o + k] = record[r + 1 + k];
            o += n;
            r += b + 1;
        } else if (b <= 191) {
            if (r + 1 >= record.size())
                return end(RecordEnd::NextCharMissing);
            unsigned char c = static_cast<unsigned char>(record[r + 1]);
            if (!rotateThenSum)
                rotateThenSum = markstrip::BoundRotateThenSum();
            int32_t w = rotateThenSum(b, c, 8);
            if (!shiftRight)
                shiftRight = markstrip::BoundShiftRight();
            size_t distance = static_cast<size_t>(shiftRight(w & 0x3FFF, 3));
            size_t length = static_cast<size_t>((w & lengthMask) + 3);
            if (distance > o)
                return end(RecordEnd::IndexTooHigh);
            if (o + std::max(length, 2 * kChunk) > output.size()) {
                // Only integer routines that break their contract ask for more.
                output.resize(o + length + kMaxYield * (record.size() - r) + kSpareCapacity);
                bytes = output.data();
            }
            // An overlapping copy repeats what it has just written, so it goes
            // one byte at a time. A distance of 0 copies from the output
            // position itself, which holds nothing yet: those bytes come out
            // as zero.
            if (distance == 0) {
                std::memset(bytes + o, 0, length);
            } else if (distance >= kChunk && length <= 2 * kChunk) {
                // Two chunks that each read only bytes already final: the
                // same bytes as the copy one at a time, and some to spare
                // behind them that later output overwrites or the end cuts.
                std::memcpy(bytes + o, bytes + o - distance, kChunk);
                std::memcpy(bytes + o + kChunk, bytes + o + kChunk - distance, kChunk);
            } else {
                for (size_t k = 0; k < length; ++k)
                    bytes[o + k] = bytes[o + k - distance];
            }
            o += length;
            r += 2;
        } else {
            bytes[o++] = ' ';
            bytes[o++] = static_cast<char>(b - 128);
            ++r;
        }
    }
    return end(RecordEnd::Complete);
}

RecordScan ScanRecord(std::string_view record, size_t before, char wanted)
{
    // The distance of a back-reference is at most 2047, so once the output
    // is that long none reaches before its start, and its distance need not
    // be worked out. Until then it is, with the routines DecompressRecord uses.
    constexpr size_t kFarthest = 0x3FFF >> 3;
    RecordScan scan;
    size_t o = before;
    size_t r = 0;
    while (r < record.size()) {
        const unsigned char b = static_cast<unsigned char>(record[r]);
        if (b == 0 || (b >= 9 && b <= 127)) {
            scan.found = scan.found || record[r] == wanted;
            ++o;
            ++r;
        } else if (b <= 8) {
            const size_t n = std::min<size_t>(b, record.size() - r - 1);
            scan.found = scan.found || record.substr(r + 1, n).find(wanted) != std::string_view::npos;
            o += n;
            r += b + 1;
        } else if (b <= 191) {
            if (r + 1 >= record.size())
                break;
            const unsigned char c = static_cast<unsigned char>(record[r + 1]);
            if (o < kFarthest) {
                const int32_t w = markstrip::BoundRotateThenSum()(b, c, 8);
                const size_t distance = static_cast<size_t>(markstrip::BoundShiftRight()(w & 0x3FFF, 3));
                if (distance > o)
                    break;
                o += static_cast<size_t>((w & (markstrip::ShiftLeft(1, 3) - 1)) + 3);
            } else {
                o += (c & 7u) + 3;
            }
            r += 2;
        } else {
            // A blank and a byte of 64..127.
            scan.found = scan.found || static_cast<char>(b - 128) == wanted;
            o += 2;
            ++r;
        }
    }
    scan.yield = o - before;
    return scan;
}

bool DecompressRecordsInParallel(const std::vector<std::string_view>& records, OutputBuffer& out,
                                 std::vector<RecordEnd>& ends, unsigned workers)
{
    out.bytes.clear();
    ends.assign(records.size(), RecordEnd::Complete);
    if (records.empty() || workers == 0)
        return false;
    // The routines are bound here, before any worker calls them.
    markstrip::BoundRotateThenSum();
    markstrip::BoundShiftRight();
    markstrip::BoundShiftLeft();
    const size_t count = records.size();
    // A few groups for each thread, so that one slow group holds up no one.
    const size_t groups = std::min(count, rt::SegmentsWith(workers));
    auto firstOf = [&](size_t g) { return count * g / groups; };
    std::atomic<bool> failed{false};
    using GroupWork = std::function<void(size_t first, size_t last)>;
    auto eachGroup = [&](const GroupWork& work) {
        if (!rt::ParallelForCaught(groups, workers, [&](size_t g) { work(firstOf(g), firstOf(g + 1)); }))
            failed.store(true);
    };
    // Decodes each record on its own into its place: at[i] for record i,
    // which must yield up to at[i + 1], but the last, when its yield is
    // open, anything. A record that refers before its start ends there
    // (IndexTooHigh), and the records are decoded one by one instead.
    auto decodeInPlaces = [&](const std::vector<size_t>& at, bool lastOpen) {
        failed.store(false);
        const size_t capacity =
            lastOpen ? at[count - 1] + kMaxYield * records.back().size() + kSpareCapacity : at[count];
        out.bytes.clear();
        out.bytes.reserve(capacity);
        out.bytes.resize(capacity);
        size_t lastYield = 0;
        eachGroup([&](size_t first, size_t last) {
            OutputBuffer record;
            for (size_t i = first; i < last && !failed.load(std::memory_order_relaxed); ++i) {
                record.bytes.clear();
                ends[i] = DecompressRecord(records[i], record);
                const bool open = lastOpen && i + 1 == count;
                if (ends[i] == RecordEnd::IndexTooHigh || (!open && record.bytes.size() != at[i + 1] - at[i])) {
                    failed.store(true);
                    return;
                }
                std::memcpy(out.bytes.data() + at[i], record.bytes.data(), record.bytes.size());
                if (open)
                    lastYield = record.bytes.size();
            }
        });
        if (failed.load()) {
            out.bytes.clear();
            return false;
        }
        if (lastOpen)
            out.bytes.resize(at[count - 1] + lastYield);
        return true;
    };
    // PalmDOC writers cut a text into records of one length, the last
    // holding the rest: every record but the last is taken to yield what the
    // first does, and each is checked as it is decoded. Some writers cut the
    // source before they drop its CRs, so that the records' yields differ:
    // a few records spread over the book are looked at first, and where one
    // yields otherwise the yields are told ahead at once.
    auto yieldsAsFirst = [&](size_t yield) {
        constexpr size_t kLooks = 16;
        for (size_t k = 1; k < kLooks; ++k)
            if (ScanRecord(records[(count - 1) * k / kLooks], 0, 'x').yield != yield)
                return false;
        return true;
    };
    OutputBuffer firstRecord;
    if (DecompressRecord(records[0], firstRecord) != RecordEnd::IndexTooHigh && !firstRecord.bytes.empty() &&
        yieldsAsFirst(firstRecord.bytes.size())) {
        std::vector<size_t> guessed(count);
        for (size_t i = 0; i < count; ++i)
            guessed[i] = i * firstRecord.bytes.size();
        if (decodeInPlaces(guessed, true))
            return true;
    }
    // Otherwise each record's yield is told ahead: its text goes behind what
    // the records before it yield.
    std::vector<size_t> at(count + 1, 0);
    failed.store(false);
    eachGroup([&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            at[i + 1] = ScanRecord(records[i], 0, 'x').yield;
    });
    if (failed.load())
        return false;
    for (size_t i = 0; i < count; ++i)
        at[i + 1] += at[i];
    return decodeInPlaces(at, false);
}

} // namespace palmdoc
