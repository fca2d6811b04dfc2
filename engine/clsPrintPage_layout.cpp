// Line layout of the page renderer: the lines pagination counts for one page
// (clsReindex::LayOutPage) become the stored lines that the drawing half
// draws, with their paragraph indent, paragraph ends, chapter headings,
// markers and picture tags.
#include "engine/clsPrintPage.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/EngineHost.h"
#include "engine/clsFontMetrics.h"
#include "engine/clsReindex.h"
#include "engine/modSubs.h"
#include "formats/BookText.h"
#include "platform/LibraryForm.h"
#include "formats/cSharedHTML_Replace.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Surface.h"

using namespace booktext;

using modSubs::Trim;
using modSubs::TrimRight;

namespace {

const char* kModule = "clsPrintPage";

void RemoveAll(std::string& s, char c) { std::erase(s, c); }

bool StartsParagraph(const std::string& line) { return line.compare(0, 3, "   ") == 0; }

// A paragraph line that names a chapter ("Chapter 12", "CHAPTER IX") becomes
// a centred bold heading.
bool IsChapterHeading(const std::string& line)
{
    if (cp1252::FindNoCase(line, "chapter") == 0)
        return false;
    const std::string t = Trim(line);
    const size_t firstBlank = t.find(' ');
    if (firstBlank == std::string::npos || firstBlank != t.rfind(' '))
        return false;
    const size_t chapter = cp1252::FindNoCase(t, "chapter");
    return chapter != 0 && chapter - 1 < firstBlank;
}

} // namespace

void clsPrintPage::SetupFormatting(const PageFormat& Format)
{
    auto step = [](auto&& body) { rt::GuardDash(modSubs::ProcName("SetupFormatting", "sub setupformatting"), kModule, body); };
    step([&] { output_->SetFontBold(Format.StartBold == -1); });
    step([&] { output_->SetFontItalic(Format.StartItalic == -1); });
    step([&] { output_->SetFontUnderline(Format.StartUnderline == -1); });
    justify_ = Format.Justify == -1;
    searchTerm_ = Format.SearchTerm;
    highlightColour_ = Format.HighlightColour;
}

std::string clsPrintPage::Cleaned(std::string_view Text)
{
    std::string out;
    rt::Guard(modSubs::ProcName("Cleaned", "function cleaned"), kModule, [&] {
        out.reserve(Text.size());
        for (char c : Text)
            if (!IsCode(c))
                out += c;
    });
    return out;
}

void clsPrintPage::CreateLineStore(const PageFormat& Format)
{
    const int size = std::max(0, Format.LinesPerPage + 10) + 1;
    lines_.assign(static_cast<size_t>(size), std::string());
}

void clsPrintPage::StoreLine(const std::string& line)
{
    ++lineCount_;
    if (lineCount_ >= static_cast<int32_t>(lines_.size()))
        rt::Raise(rt::errSubscript);
    lines_[static_cast<size_t>(lineCount_)] = line;
}

void clsPrintPage::StoreSentences(const PageFormat& Format, const clsFontMetrics& FM)
{
    auto step = [](auto&& body) { rt::GuardDash(modSubs::ProcName("StoreSentences", "sub storesentences"), kModule, body); };
    const std::string& slice = Format.Text;
    // The stub reader's layout knows no chapter headings.
    const bool older = rt::CurrentLibraryForm() == LibraryForm::Older;
    lineCount_ = 0;
    step([&] { output_->SetCurrentY(Format.TopY); });

    // The lines are those pagination counts for the page, broken by the same
    // run; the page is measured in the styles open at its start, as
    // SetupFormatting draws it.
    std::vector<clsReindex::PageLine> laid;
    step([&] {
        laid = clsReindex::LayOutPage(slice, Format.TextGoesOn,
                                      {Format.StartBold == -1, Format.StartItalic == -1, Format.StartUnderline == -1},
                                      FM, Format.LineWidth, Format.LinesPerPage);
    });
    for (const clsReindex::PageLine& laidLine : laid) {
        std::string line;
        bool heldLineFeed = false;
        step([&] {
            const size_t from = static_cast<size_t>(laidLine.From - 1);
            line = from < slice.size() ? slice.substr(from, static_cast<size_t>(laidLine.To - laidLine.From)) : "";
            // A paragraph's first line begins behind the separator of the
            // line end before it, with the three-blank indent.
            if (laidLine.Indented)
                line = "   " + line.substr(!line.empty() && line[0] == ' ' ? 1 : 0);
        });
        // Line ends and page-break codes are no characters of the line: a
        // line that held a line feed ends its paragraph.
        step([&] {
            if (line.find(kLineFeed) != std::string::npos) {
                RemoveAll(line, kLineFeed);
                heldLineFeed = true;
            }
            RemoveAll(line, kPageBreak);
        });
        // Word by word: a word that holds a marker loses it, in any letter
        // case; a picture tag is told to the owner, to be drawn below the
        // lines stored so far, and its word becomes blank, line feed, blank.
        step([&] {
            std::string words;
            for (size_t at = 0; at <= line.size();) {
                const size_t blank = std::min(line.find(' ', at), line.size());
                std::string word = line.substr(at, blank - at);
                for (std::string_view marker : {kMarkerR, kMarkerN, kMarkerD})
                    if (word.find(marker) != std::string::npos)
                        cHtml::MyReplace(word, marker, "", false);
                if (word.find(kPictureTag) != std::string::npos) {
                    const double n =
                        std::nearbyint(modSubs::LeadingNumber(std::string_view(word).substr(word.find('=') + 1)));
                    word = std::string(kBreakToken);
                    engine::IEngineHost& host = engine::Host();
                    if (n >= 0 && n <= host.ImageCount() && n <= 32767 && host.Image(static_cast<int>(n)) && events_)
                        events_->AddImage(Format.PageBox, static_cast<int32_t>(n), static_cast<float>(Format.LeftX),
                                          lineCount_);
                }
                words += word;
                if (blank < line.size())
                    words += ' ';
                at = blank + 1;
            }
            line = std::move(words);
        });
        step([&] {
            line = TrimRight(line);
            if (heldLineFeed)
                line += kLineFeed;
            if (StartsParagraph(line)) {
                if (!older && IsChapterHeading(line)) {
                    std::string text = line;
                    RemoveAll(text, kLineFeed);
                    line = std::string("   ") + kCentre + kBoldOn + text + kBoldOff + kLineFeed;
                }
                StoreLine(line);
            } else {
                StoreLine(Trim(line));
            }
        });
    }
}
