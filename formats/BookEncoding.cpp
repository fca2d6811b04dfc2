#include "formats/BookEncoding.h"

#include "platform/Cp1252.h"

namespace bookencoding {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Declarations stand near the top of a file; only that much is searched.
constexpr size_t kDeclarationWindow = 4096;

// "charset=utf-8" of a meta tag or "encoding="utf-8"" of an XML declaration,
// with optional quotes and blanks, in any letter case.
bool DeclaresUtf8(std::string_view bytes)
{
    const std::string head = cp1252::ToLower(bytes.substr(0, kDeclarationWindow));
    for (std::string_view key : {std::string_view("charset"), std::string_view("encoding")}) {
        size_t at = head.find(key);
        while (at != std::string::npos) {
            size_t p = at + key.size();
            while (p < head.size() && (head[p] == ' ' || head[p] == '\t'))
                ++p;
            if (p < head.size() && head[p] == '=') {
                ++p;
                while (p < head.size() && (head[p] == ' ' || head[p] == '"' || head[p] == '\''))
                    ++p;
                std::string_view value = std::string_view(head).substr(p, 5);
                if (value == "utf-8" || value.substr(0, 4) == "utf8")
                    return true;
            }
            at = head.find(key, at + key.size());
        }
    }
    return false;
}

} // namespace

bool IsUtf8Book(std::string_view bytes)
{
    return bytes.substr(0, kBom.size()) == kBom || DeclaresUtf8(bytes) || cp1252::LooksLikeUtf8(bytes);
}

std::string ToBookText(std::string bytes)
{
    if (!IsUtf8Book(bytes))
        return bytes;
    std::string_view text(bytes);
    if (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());
    return cp1252::FromUtf8(text);
}

} // namespace bookencoding
