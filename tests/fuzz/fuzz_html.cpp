// The HTML pipelines: every routine of the text library on its own (with the
// buffer its contract promises and a guard zone behind it), then the book
// conversion and the plain-text conversion through the library as loaded,
// NUL bytes and all.
#include <cstring>
#include <vector>

#include "FuzzCommon.h"
#include "formats/Markstrip/Markstrip.h"
#include "formats/cSharedHTML.h"
#include "formats/clsHTML.h"
#include "formats/clsNewImages.h"

namespace {

constexpr size_t kGuard = 64;

// Runs one routine with an output buffer of twice the text plus one byte and
// checks that it wrote its result inside it, ended by a NUL.
template <class F>
void IntoBuffer(const std::string& text, F&& routine)
{
    const size_t room = 2 * text.size() + 1;
    std::vector<char> out(room + kGuard, '\x5A');
    const int32_t length = routine(text.c_str(), out.data());
    fuzz::Check(length >= 0 && static_cast<size_t>(length) < room, "a result longer than its buffer");
    fuzz::Check(out[length] == '\0', "a result without its NUL");
    for (size_t i = room; i < out.size(); ++i)
        fuzz::Check(out[i] == '\x5A', "a write past the buffer");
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
    cWordCount(text.c_str());
    if (!text.empty()) {
        inPlace = text;
        cRemoveChar(inPlace.data(), static_cast<unsigned char>(text[0]));
        inPlace = text;
        cReplace(inPlace.data(), static_cast<unsigned char>(text[0]), ' ');
    }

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
