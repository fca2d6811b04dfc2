#pragma once
// The PalmDOC compression (a byte-oriented LZ77): one record at a time into a
// shared output, the output position carried from record to record. The
// output grows as it is written; no declared length is trusted. The bit
// operations are the text library's integer routines.
#include <string>
#include <string_view>

namespace palmdoc {

struct OutputBuffer {
    std::string bytes; // everything decoded so far; its end is the output position
};

enum class RecordEnd {
    Complete,
    NextCharMissing, // the record ended inside a back-reference
    IndexTooHigh,    // a back-reference reached before the start of the output
};

// Decodes one record onto the end of out. Each record byte yields at most ten
// output bytes, so the output stays within five times the input.
RecordEnd DecompressRecord(std::string_view record, OutputBuffer& out);

} // namespace palmdoc
