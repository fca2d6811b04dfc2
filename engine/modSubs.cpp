#include "engine/modSubs.h"

#include <cstdlib>

#include "core/cSharedText.h"
#include "platform/LibraryForm.h"

namespace modSubs {

std::string JoinWordPart(std::string_view Word, bool CutAtHyphen)
{
    return cSharedText::Instance().JoinStrings(std::string(Word), CutAtHyphen ? "-" : " ");
}

double LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    return std::strtod(number.c_str(), nullptr);
}

bool OlderForm() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

const char* ProcName(const char* current, const char* older) { return OlderForm() ? older : current; }

std::string Trim(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimRight(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ')
        --e;
    return std::string(s.substr(0, e));
}

} // namespace modSubs
