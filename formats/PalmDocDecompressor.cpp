// Record bytes: 0 and 9..127 are literals; 1..8 announce that many literal
// bytes; 128..191 start a two-byte back-reference (11 bits of distance, 3 bits
// of length less 3); 192..255 stand for a blank and the byte xor 128.
#include "formats/PalmDocDecompressor.h"

#include "formats/MarkstripLibrary.h"
#include "platform/RtError.h"

namespace palmdoc {
namespace {

void Put(OutputBuffer& out, unsigned char byte)
{
    if (out.position >= out.bytes.size())
        rt::Raise(rt::errSubscript); // the text is longer than its header said
    out.bytes[out.position++] = byte;
}

} // namespace

RecordEnd DecompressRecord(std::string_view record, OutputBuffer& out)
{
    const int32_t lengthMask = markstrip::ShiftLeft(1, 3) - 1;
    size_t r = 0;
    while (r < record.size()) {
        unsigned char b = static_cast<unsigned char>(record[r]);
        if (b == 0 || (b >= 9 && b <= 127)) {
            Put(out, b);
            ++r;
        } else if (b <= 8) {
            for (size_t k = 1; k <= b && r + k < record.size(); ++k)
                Put(out, static_cast<unsigned char>(record[r + k]));
            r += b + 1;
        } else if (b <= 191) {
            if (r + 1 >= record.size())
                return RecordEnd::NextCharMissing;
            unsigned char c = static_cast<unsigned char>(record[r + 1]);
            int32_t w = markstrip::RotateThenSum(b, c, 8);
            size_t distance = static_cast<size_t>(markstrip::ShiftRight(w & 0x3FFF, 3));
            size_t length = static_cast<size_t>((w & lengthMask) + 3);
            if (distance > out.position)
                return RecordEnd::IndexTooHigh;
            for (size_t k = 0; k < length; ++k) {
                if (out.position >= out.bytes.size())
                    rt::Raise(rt::errSubscript);
                // One byte at a time: an overlapping copy repeats what it has just written.
                Put(out, out.bytes[out.position - distance]);
            }
            r += 2;
        } else {
            Put(out, ' ');
            Put(out, static_cast<unsigned char>(b - 128));
            ++r;
        }
    }
    return RecordEnd::Complete;
}

} // namespace palmdoc
