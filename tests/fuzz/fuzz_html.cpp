// The HTML pipelines: every routine of the text library on its own (with the
// buffer its contract promises and a guard zone behind it), then the book
// conversion and the plain-text conversion through the library as loaded,
// NUL bytes and all; and the UTF-8 sequence check on the file's bytes, on its
// own and through the book-text decoding and the code-page conversion; and
// the scan of a plain text in pieces, which must find what reading it whole
// finds, and call bytes their own book text only when they are; and the
// whitespace, entity and tag steps done in segments in parallel,
// which must give what they give done whole.
#include <algorithm>
#include <cstring>
#include <vector>

#include "FuzzCommon.h"
#include "formats/Markstrip/Markstrip.h"
#include "formats/cSharedHTML.h"
#include "formats/clsHTML.h"
#include "formats/BookEncoding.h"
#include "formats/BookLoaders.h"
#include "formats/MarkstripLibrary.h"
#include "formats/cSharedHTML_detail.h"
#include "formats/clsNewImages.h"
#include "platform/Cp1252.h"
#include "platform/Utf8.h"

namespace {

constexpr size_t kGuard = 64;

// Runs one routine with an output buffer of twice the text plus one byte and
// checks that it wrote its result inside it, ended by a NUL.
template <class F>
void IntoBuffer(const std::string& text, F&& routine)
{
    const size_t capacity = 2 * text.size() + 1;
    std::vector<char> out(capacity + kGuard, '\x5A');
    const int32_t length = routine(text.c_str(), out.data());
    fuzz::Check(length >= 0 && static_cast<size_t>(length) < capacity, "a result longer than its buffer");
    fuzz::Check(out[length] == '\0', "a result without its NUL");
    for (size_t i = capacity; i < out.size(); ++i)
        fuzz::Check(out[i] == '\x5A', "a write past the buffer");
}

// Walks the bytes with the UTF-8 sequence check: a read either takes the
// shortest form of a Unicode scalar value or leaves the position where it was.
void WalkUtf8(std::string_view bytes)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t from = pos;
        const auto cp = utf8::Next(bytes, pos);
        if (!cp) {
            fuzz::Check(pos == from, "a failed read moved the position");
            ++pos;
            continue;
        }
        const size_t length = *cp < 0x80 ? 1 : *cp < 0x800 ? 2 : *cp < 0x10000 ? 3 : 4;
        fuzz::Check(*cp <= 0x10FFFF && (*cp < 0xD800 || *cp > 0xDFFF), "a read gave no Unicode scalar value");
        fuzz::Check(pos - from == length, "a read took other than the shortest form");
    }
}

// The source collapsed, its blanks removed, its entities turned and its tags
// stripped in a few segments, against the same done whole.
void InSegments(const std::string& text, size_t segments)
{
    // A pass done over input whole and in segments: the same, or the failure
    // told; what it made of input whole.
    auto same = [&](const std::string& input, auto&& pass, const char* failure) {
        std::string whole = input;
        pass(whole, 1);
        std::string cut = input;
        pass(cut, segments);
        fuzz::Check(cut == whole, failure);
        return whole;
    };
    const std::string collapsed = same(
        text, [](std::string& t, size_t n) { htmldetail::CollapseSourceLines(t, InPlaceWriter::kPieceBytes, n); },
        "the source collapsed in segments is not the source collapsed whole");
    // Its head dropped by the collapse: as dropped first.
    const size_t head = cSharedHTML::HeadEnd(text);
    same(
        text,
        [head](std::string& t, size_t n) {
            if (n == 1) {
                t.erase(0, head);
                htmldetail::CollapseSourceLines(t, InPlaceWriter::kPieceBytes, 1);
            } else {
                htmldetail::CollapseSourceLines(t, InPlaceWriter::kPieceBytes, n, head);
            }
        },
        "the source collapsed with its head dropped is not the source collapsed after the head's removal");
    same(collapsed, [](std::string& t, size_t n) { markstrip::RemoveExtraSpacesInPlace(t, n); },
         "the blanks removed in segments are not those removed whole");
    same(text, [](std::string& t, size_t n) { markstrip::HtmlToCharInPlace(t, n); },
         "the entities turned in segments are not those turned whole");
    same(text, [](std::string& t, size_t n) { markstrip::StripHTML(t, n); },
         "the tags stripped in segments are not those stripped whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string whole = fuzz::AsString(data, size);
    // The library's own texts end at their first NUL; the pipelines take NUL
    // bytes inside a text.
    std::string text = whole.substr(0, std::strlen(whole.c_str()));

    IntoBuffer(text, cHtmlToChar);
    IntoBuffer(text, cConvertKnownFormatting);
    IntoBuffer(text, cRemoveExtraSpaces);
    std::string inPlace = text;
    const int32_t stripped = cStripHTML(inPlace.data());
    fuzz::Check(stripped >= 0 && static_cast<size_t>(stripped) <= text.size(), "cStripHTML grew the text");
    std::string withoutNul = whole;
    withoutNul.erase(std::remove(withoutNul.begin(), withoutNul.end(), '\0'), withoutNul.end());
    fuzz::Check(cWordCountOf(whole.data(), static_cast<int32_t>(whole.size())) == cWordCount(withoutNul.c_str()),
                "the words of a length are not those of the text without its NUL bytes");
    if (!text.empty()) {
        inPlace = text;
        cRemoveChar(inPlace.data(), static_cast<unsigned char>(text[0]));
        inPlace = text;
        cReplace(inPlace.data(), static_cast<unsigned char>(text[0]), ' ');
    }

    InSegments(whole, whole.empty() ? 2 : 2 + static_cast<unsigned char>(whole[whole.size() - 1]) % 7);

    WalkUtf8(whole);
    bookencoding::ToBookText(whole);
    cp1252::FromUtf8(whole);
    cp1252::LooksLikeUtf8(whole);

    try {
        clsHTML().Convert(whole);
    } catch (...) {
    }
    try {
        std::string plain = whole;
        cSharedHTML::Instance().HtmlToPlainText(plain);
    } catch (...) {
    }
    clsNewImages::Instance().ClearAll();
    return 0;
}
