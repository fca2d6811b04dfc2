#include "formats/modChapterSetup.h"

#include "formats/cSharedHTML.h"
#include "platform/Guard.h"
#include "platform/LongTextSearch.h"

namespace modChapterSetup {
namespace {

const std::string kN = " \n ";        // the break token
const std::string kS = " ";
const std::string kBold(1, '\x80');
const std::string kCentre(1, '\x84');
const std::string kPageBreak(1, '\x86');

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

void InsertChapterBreaks(std::string& BookText)
{
    // Six break tokens, the first five followed by a blank, before the line:
    // the page-break code, then five tokens (the first four with their blank).
    const std::string run = Repeat(kN + kS, 5) + kN;
    const std::string broken = kPageBreak + Repeat(kN + kS, 4) + kN;
    // Rule three: six tokens each followed by a centre code, the first five also by a blank.
    const std::string centredRun = Repeat(kN + kCentre + kS, 5) + kN + kCentre;

    const std::pair<std::string, std::string> rules[] = {
        {run + kBold, broken + kBold},
        {run + kCentre, broken + kCentre},
        {centredRun, broken + kCentre},
    };
    for (const auto& [find, replacement] : rules) {
        // The replace matches exactly: a book without the run is left as it
        // is, without the copy that keeps it whole should the replace fail.
        if (rt::FindInLongText(BookText, find) == std::string_view::npos)
            continue;
        rt::Guard("InsertChapterBreaks", "modChapterSetup", [&] {
            std::string text = BookText;
            cSharedHTML::Instance().ReplaceWith_NC(text, find, replacement);
            BookText = std::move(text);
        });
    }
}

} // namespace modChapterSetup
