// Record bytes: 0 and 9..127 are literals; 1..8 announce that many literal
// bytes; 128..191 start a two-byte back-reference (11 bits of distance, 3 bits
// of length less 3); 192..255 stand for a blank and the byte xor 128.
#include "formats/PalmDocDecompressor.h"

#include "formats/MarkstripLibrary.h"

namespace palmdoc {

RecordEnd DecompressRecord(std::string_view record, OutputBuffer& out)
{
    const int32_t lengthMask = markstrip::ShiftLeft(1, 3) - 1;
    std::string& output = out.bytes;
    size_t r = 0;
    while (r < record.size()) {
        unsigned char b = static_cast<unsigned char>(record[r]);
        if (b == 0 || (b >= 9 && b <= 127)) {
            output += static_cast<char>(b);
            ++r;
        } else if (b <= 8) {
            // As many of the announced literals as the record still holds.
            output.append(record.substr(r + 1, b));
            r += b + 1;
        } else if (b <= 191) {
            if (r + 1 >= record.size())
                return RecordEnd::NextCharMissing;
            unsigned char c = static_cast<unsigned char>(record[r + 1]);
            int32_t w = markstrip::RotateThenSum(b, c, 8);
            size_t distance = static_cast<size_t>(markstrip::ShiftRight(w & 0x3FFF, 3));
            size_t length = static_cast<size_t>((w & lengthMask) + 3);
            if (distance > output.size())
                return RecordEnd::IndexTooHigh;
            // One byte at a time: an overlapping copy repeats what it has just
            // written. A distance of 0 copies from the output position itself,
            // which holds nothing yet: those bytes come out as zero.
            for (size_t k = 0; k < length; ++k)
                output += distance == 0 ? '\0' : output[output.size() - distance];
            r += 2;
        } else {
            output += ' ';
            output += static_cast<char>(b - 128);
            ++r;
        }
    }
    return RecordEnd::Complete;
}

} // namespace palmdoc
