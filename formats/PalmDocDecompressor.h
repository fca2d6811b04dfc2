#pragma once
// The PalmDOC compression (a byte-oriented LZ77): one record at a time into a
// shared output, the output position carried from record to record. Each
// record reserves capacity for the most it can yield before it is decoded; no
// declared length is trusted. The bit operations are the text library's
// integer routines.
#include <string>
#include <string_view>
#include <vector>

namespace palmdoc {

struct OutputBuffer {
    std::string bytes; // everything decoded so far; its end is the output position
};

enum class RecordEnd {
    Complete,
    NextCharMissing, // the record ended inside a back-reference
    IndexTooHigh,    // a back-reference reached before the start of the output
};

// The most output one record byte yields: a back-reference of two bytes gives
// at most ten, so the output stays within five times the input.
inline constexpr size_t kMaxYield = 5;
// Each record reserves capacity for kMaxYield bytes per record byte and this many more.
inline constexpr size_t kSpareCapacity = 16;

// Decodes one record onto the end of out.
RecordEnd DecompressRecord(std::string_view record, OutputBuffer& out);

// What DecompressRecord would make of a record without writing it: how many
// bytes it yields, and whether one of its literals brings the byte wanted
// into the output (a back-reference only repeats what is there, so the
// output holds wanted exactly when some record's scan found it). before is
// the length of the output in front of the record (a back-reference that
// reaches before its start ends the record there). wanted is neither a zero
// nor a blank.
struct RecordScan {
    size_t yield = 0;
    bool found = false;
};
RecordScan ScanRecord(std::string_view record, size_t before, char wanted);

// Decodes the records one after another into out (empty), to the same bytes
// DecompressRecord gives them one by one, with worker threads decoding groups
// of them in parallel; ends[i] is how record i ended. For records that each
// refer to nothing before their own start, as PalmDOC writers make them: each
// record's text goes straight to its place, every record but the last taken
// to yield what the first does (the records of one length writers make),
// or, where one does not, each record's yield told ahead (ScanRecord). False,
// with out empty, when a record refers before its start or does not yield
// what was told; the caller then decodes them one by one.
bool DecompressRecordsInParallel(const std::vector<std::string_view>& records, OutputBuffer& out,
                                 std::vector<RecordEnd>& ends, unsigned workers);

} // namespace palmdoc
