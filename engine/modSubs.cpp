#include "engine/modSubs.h"

#include <cstdlib>

#include "platform/LibraryForm.h"

namespace modSubs {

std::string JoinWordPart(std::string_view Word, bool CutAtHyphen)
{
    const size_t nul = Word.find('\0');
    if (nul != std::string_view::npos)
        Word = Word.substr(0, nul);
    std::string joined;
    joined.reserve(Word.size() + 1);
    joined.append(Word);
    joined += CutAtHyphen ? '-' : ' ';
    return joined;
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

const char* ProcName(const char* current, const char* older)
{
    return rt::CurrentLibraryForm() == LibraryForm::Older ? older : current;
}

} // namespace modSubs
