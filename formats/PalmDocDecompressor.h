#pragma once
// The PalmDOC compression (a byte-oriented LZ77): one record at a time into a
// shared output buffer, the output position carried from record to record.
// The bit operations are the text library's integer routines.
#include <string_view>
#include <vector>

namespace palmdoc {

struct OutputBuffer {
    std::vector<unsigned char> bytes; // zero-filled; its size is the limit
    size_t position = 0;              // the next byte to write
};

enum class RecordEnd {
    Complete,
    NextCharMissing, // the record ended inside a back-reference
    IndexTooHigh,    // a back-reference reached before the start of the output
};

// Decodes one record. A byte that would land past the buffer raises 9
// (subscript out of range); what was written before stays.
RecordEnd DecompressRecord(std::string_view record, OutputBuffer& out);

} // namespace palmdoc
