#pragma once
// Scans over long runs of text for the few bytes that end them, sixteen
// bytes at a time where the processor compares that many at once.
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {

// The first place from `from` on, below `size`, whose byte is one of
// Bytes; size when there is none.
template <char... Bytes>
inline size_t FirstOf(const char* data, size_t from, size_t size)
{
    size_t i = from;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i found = (_mm_setzero_si128() | ... | _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)));
        if (const int mask = _mm_movemask_epi8(found); mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < size; ++i) {
        if (((data[i] == Bytes) || ...))
            return i;
    }
    return size;
}

// The first place from `from` on, below `size`, whose byte is one of Bytes
// or a control character (below 32) or above 127; size when there is none.
template <char... Bytes>
inline size_t FirstOfOrNotPrintable(const char* data, size_t from, size_t size)
{
    size_t i = from;
#if defined(__SSE2__)
    // As signed bytes, those above 127 are below zero: one comparison takes both.
    const __m128i printable = _mm_set1_epi8(0x20);
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i found =
            (_mm_cmplt_epi8(block, printable) | ... | _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)));
        if (const int mask = _mm_movemask_epi8(found); mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte < 0x20 || byte >= 0x80 || ((data[i] == Bytes) || ...))
            return i;
    }
    return size;
}

// The first place from `from` on where byte stands twice in a row (both
// below size); size when there is none.
template <char Byte>
inline size_t FirstDoubled(const char* data, size_t from, size_t size)
{
    size_t i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(Byte);
    for (; i + 17 <= size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        const __m128i found = _mm_and_si128(_mm_cmpeq_epi8(here, wanted), _mm_cmpeq_epi8(next, wanted));
        if (const int mask = _mm_movemask_epi8(found); mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i + 1 < size; ++i) {
        if (data[i] == Byte && data[i + 1] == Byte)
            return i;
    }
    return size;
}

// Whether the text holds a NUL byte: looked through at memchr's speed, a
// long one by worker threads beside the calling one.
bool HoldsNul(std::string_view text);
// Drops the text's NUL bytes; a text without any, the usual case, is only
// looked through (HoldsNul).
void EraseNul(std::string& text);

} // namespace rt
