// Line layout of the page renderer: one page's slice of the book text becomes
// the stored lines that the drawing half draws.
#include "engine/clsPrintPage.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/EngineHost.h"
#include "engine/clsFontMetrics.h"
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
    indent_ = Format.Indent == -1;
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
    const float lineWidthSingle = static_cast<float>(Format.LineWidth);

    size_t pos = 1;  // where the next word starts (1-based)
    size_t brk = 0;  // the break found after it; 0 when no blank was left
    bool cutAtHyphen = false;
    bool lastWord = false;
    bool mustEnd = false;
    bool heldLineFeed = false;
    // The page is measured in the styles open at its start, as pagination
    // measured it and as SetupFormatting draws it: a book whose bold runs on
    // over pages would otherwise be laid out plain and drawn bold.
    bool bold = Format.StartBold == -1;
    bool italic = Format.StartItalic == -1;
    bool underline = Format.StartUnderline == -1;
    std::string line;
    double widthSoFar = 0;
    // The stub reader's layout knows no chapter headings and always measures
    // a paragraph's three blanks, in the style in force.
    const bool older = rt::CurrentLibraryForm() == LibraryForm::Older;
    bool skippedEmpty = false;
    // The last line ended with the page-break code and nothing came since.
    bool pageBreakEnded = false;

    // A word wider than a line is placed piece by piece: the pieces come from
    // one copy of the word after its codes were handled, and the remainder is
    // its suffix from remainderAt. While no marker is left in the suffix, its
    // codes are known from the last places of each code in the copy.
    std::string longWord;
    std::array<int64_t, 256> lastCode{};
    int64_t lastMarker = -1;
    bool remainderPending = false;
    size_t remainderAt = 0;
    // Where the word read last starts in the slice and where the text behind
    // it begins (0-based); a piece of a word wider than a line counts as
    // standing at the word's end.
    size_t wordFrom = 0;
    size_t wordEnd = 0;

    lineCount_ = 0;
    // A slice that begins with a blank begins with the separator in front of
    // the page's first word: pagination started the page's first line with
    // that word, so the blank adds no empty word and no width here.
    if (!slice.empty() && slice[0] == ' ')
        pos = 2;
    step([&] { output_->SetCurrentY(Format.TopY); });

    while (!lastWord) {
        std::string wordBuf;
        std::string_view word;
        bool wordInLong = false;
        size_t wordAt = 0;
        bool heldPageBreak = false;
        const bool afterPageBreak = pageBreakEnded;
        pageBreakEnded = false;

        // Next word.
        step([&] {
            heldLineFeed = false;
            if (remainderPending) {
                remainderPending = false;
                if (lastMarker < static_cast<int64_t>(remainderAt)) {
                    word = std::string_view(longWord).substr(remainderAt);
                    wordInLong = true;
                    wordAt = remainderAt;
                } else {
                    wordBuf = longWord.substr(remainderAt);
                    word = wordBuf;
                }
                if (brk == 0)
                    lastWord = true;
                wordFrom = wordEnd;
                return;
            }
            const size_t from = pos - 1;
            wordFrom = from;
            const size_t b = from < slice.size() ? slice.find(' ', from) : std::string::npos;
            const size_t blank = b == std::string::npos ? 0 : b + 1;
            // A slice that ends with a dash ends where pagination cut a
            // hyphenated word and opened the next page with its second part:
            // its last word is cut at that dash, as pagination measured it.
            const size_t dashBefore = blank != 0 ? blank : (slice.size() > from && slice.back() == '-' ? slice.size() + 1 : 0);
            size_t dash = 0;
            if (dashBefore != 0) {
                const size_t d = slice.find('-', from);
                dash = d == std::string::npos ? 0 : d + 1;
            }
            if (dash > pos && dash < dashBefore) {
                brk = dash;
                cutAtHyphen = true;
            } else {
                brk = blank;
                cutAtHyphen = false;
            }
            // A page-break code with more of the word behind it ends the
            // word there, with the code, as pagination reads it; a picture
            // tag in front of it keeps the word whole.
            bool endsAtCode = false;
            if (from < slice.size()) {
                const size_t end = brk == 0 ? slice.size() : brk - (cutAtHyphen ? 0 : 1);
                const std::string_view word = std::string_view(slice).substr(from, end - from);
                const size_t code = word.find(kPageBreak);
                if (code != std::string_view::npos && code + 1 < word.size() &&
                    word.substr(0, code).find(kPictureTag) == std::string_view::npos) {
                    brk = from + code + 1;
                    cutAtHyphen = false;
                    endsAtCode = true;
                }
            }
            if (brk == 0) {
                wordBuf = from < slice.size() ? slice.substr(from) : std::string();
                lastWord = true;
                mustEnd = true;
                wordEnd = slice.size();
            } else {
                wordBuf = slice.substr(from, brk - pos + (endsAtCode ? 1 : 0));
                pos = brk + 1;
                wordEnd = brk;
            }
            word = wordBuf;
        });

        // Codes in the word.
        if (wordInLong) {
            auto holds = [&](char c) { return lastCode[static_cast<unsigned char>(c)] >= static_cast<int64_t>(wordAt); };
            if (holds(kBoldOn))
                bold = true;
            if (holds(kItalicOn))
                italic = true;
            if (holds(kUnderlineOn))
                underline = true;
        } else {
            step([&] {
                if (wordBuf.find(kLineFeed) != std::string::npos) {
                    RemoveAll(wordBuf, kLineFeed);
                    mustEnd = true;
                    heldLineFeed = true;
                }
            });
            step([&] {
                if (wordBuf.find(kPageBreak) != std::string::npos) {
                    RemoveAll(wordBuf, kPageBreak);
                    mustEnd = true;
                    heldPageBreak = true;
                }
            });
            step([&] {
                if (wordBuf.find(kBoldOn) != std::string::npos)
                    bold = true;
            });
            step([&] {
                if (wordBuf.find(kItalicOn) != std::string::npos)
                    italic = true;
            });
            step([&] {
                if (wordBuf.find(kUnderlineOn) != std::string::npos)
                    underline = true;
            });
            for (std::string_view marker : {kMarkerR, kMarkerN, kMarkerD}) {
                step([&] {
                    if (wordBuf.find(marker) != std::string::npos)
                        cHtml::MyReplace(wordBuf, marker, "", false);
                });
            }
            step([&] {
                const size_t tag = wordBuf.find(kPictureTag);
                if (tag == std::string::npos)
                    return;
                const size_t eq = wordBuf.find('=');
                const double n = std::nearbyint(modSubs::LeadingNumber(std::string_view(wordBuf).substr(eq + 1)));
                wordBuf = std::string(kBreakToken);
                engine::IEngineHost& host = engine::Host();
                if (n >= 0 && n <= host.ImageCount() && n <= 32767 && host.Image(static_cast<int>(n))
                    && events_)
                    events_->AddImage(Format.PageBox, static_cast<int32_t>(n), static_cast<float>(Format.LeftX),
                                      lineCount_);
            });
            word = wordBuf;
        }

        // A word of more than 20 characters wider than the line is split: the
        // part is the shortest beginning at least as wide as the line, found
        // by shortening 25 characters at a time and then lengthening by one.
        step([&] {
            if (word.size() <= 20)
                return;
            const std::vector<float> prefix =
                modSubs::WidthsPastLine(word, FM.Table(bold, italic), lineWidthSingle);
            if (prefix.empty())
                return;
            const size_t first = prefix.size();
            // Widths of beginnings of first or more characters exceed the line.
            // Shortening by 25 stops at the first length below first (or at 1).
            const int64_t len = static_cast<int64_t>(word.size());
            int64_t n = len - 25 * ((len - static_cast<int64_t>(first)) / 25 + 1);
            if (n < 1)
                n = 1;
            while (prefix[static_cast<size_t>(n) - 1] < lineWidthSingle)
                ++n;
            if (!wordInLong) {
                longWord.assign(word);
                wordAt = 0;
                lastCode.fill(-1);
                for (size_t i = 0; i < longWord.size(); ++i)
                    lastCode[static_cast<unsigned char>(longWord[i])] = static_cast<int64_t>(i);
                lastMarker = -1;
                for (std::string_view marker : {kMarkerR, kMarkerN, kMarkerD}) {
                    const size_t at = longWord.rfind(marker);
                    if (at != std::string::npos)
                        lastMarker = std::max(lastMarker, static_cast<int64_t>(at));
                }
            }
            const size_t end = wordAt + static_cast<size_t>(n);
            remainderPending = end < longWord.size();
            remainderAt = end;
            wordBuf = longWord.substr(wordAt, static_cast<size_t>(n));
            word = wordBuf;
            if (remainderPending)
                lastWord = false;
            mustEnd = false;
        });

        // Ends the line: stores it (or skips the page's empty first line, in
        // front of which the page draws nothing: pagination counts no line
        // for it) and starts the next one, with the paragraph indent after a
        // forced end or with the joined word otherwise. The line ends in
        // front of the word or behind it.
        std::string joined;
        auto endTheLine = [&](bool lineMustEnd, bool lineHeldFeed, bool behindWord) {
            bool skip = false;
            step([&] { line = TrimRight(line); });
            step([&] {
                if (!skippedEmpty && modSubs::PageDrawsNothingBefore(slice, behindWord ? wordEnd : wordFrom)) {
                    skippedEmpty = true;
                    skip = true;
                }
            });
            if (!skip) {
                step([&] {
                    if (lineHeldFeed)
                        line += kLineFeed;
                });
                step([&] {
                    if (StartsParagraph(line)) {
                        std::string keep = line;
                        if (!older && IsChapterHeading(keep)) {
                            std::string text = keep;
                            RemoveAll(text, kLineFeed);
                            keep = std::string("   ") + kCentre + kBoldOn + text + kBoldOff + kLineFeed;
                        }
                        StoreLine(keep);
                    } else {
                        const std::string keep = Trim(line);
                        StoreLine(keep);
                        // A second line moves up over an empty first one; an
                        // empty second line (a page-break code's own) stays,
                        // as pagination counts it.
                        if (lineCount_ == 2 && lines_.size() > 2 && lines_[1] == "\n" && keep != "\n" && !keep.empty()) {
                            lines_[1] = keep;
                            lineCount_ = 1;
                        }
                    }
                });
            }
            step([&] {
                if (lineMustEnd) {
                    // The indent is drawn behind the line's codes, in the
                    // styles they leave open, and measured so, as pagination
                    // measures it.
                    line = "   ";
                    widthSoFar = older || indent_ ? FM.WordWidth(bold && word.find(kBoldOff) == std::string_view::npos,
                                                                 italic && word.find(kItalicOff) == std::string_view::npos,
                                                                 line)
                                                  : 0.0;
                } else {
                    line = joined;
                    widthSoFar = FM.WordWidth(bold, italic, joined);
                }
            });
        };

        // Place the word, and end the line when it must end or is full.
        bool endLine = false;
        bool splitFirst = false;
        step([&] {
            joined = modSubs::JoinWordPart(word, cutAtHyphen);
            const float w = FM.WordWidth(bold, italic, joined);
            const bool fits = widthSoFar + w <= Format.LineWidth;
            if (!mustEnd && fits) {
                line += joined;
                widthSoFar += w;
            } else if (lastWord && word.empty() && afterPageBreak) {
                // The page break ended the page: the slice's last blank is
                // where the next page starts, and opens no line here.
            } else if (lastWord) {
                endLine = true;
                // An empty last word (the slice ends with its separator) has
                // nothing to place and opens no line.
                if (!fits && !word.empty()) {
                    if (heldLineFeed)
                        line += kLineFeed;
                    std::string keep = StartsParagraph(line) ? line : Trim(line);
                    line = joined;
                    step([&] { StoreLine(keep); });
                } else {
                    line.append(word);
                }
            } else if (mustEnd && !fits && !word.empty() && !line.empty()) {
                // A word that ends its line but does not fit after the line so
                // far goes on a line of its own, so no line runs past the line
                // width; the line so far ends as for a word that does not fit.
                splitFirst = true;
                endLine = true;
            } else {
                if (mustEnd)
                    line += joined;
                endLine = true;
            }
        });

        if (splitFirst)
            endTheLine(false, false, false); // the word now begins the next line
        if (endLine) {
            pageBreakEnded = heldPageBreak && mustEnd;
            endTheLine(mustEnd, heldLineFeed, mustEnd || lastWord);
            mustEnd = false;
            // A page-break code behind something drawn and with nothing drawn
            // behind it ends the text (elsewhere it ends the page's slice):
            // pagination opens no page for what follows, and it makes no line
            // here.
            const auto behind = slice.begin() + static_cast<std::ptrdiff_t>(std::min(wordEnd, slice.size()));
            if (pageBreakEnded && !remainderPending && std::any_of(slice.begin(), behind, IsDrawn) &&
                std::none_of(behind, slice.end(), IsDrawn))
                lastWord = true;
        }

        // Styles end after the word that closes them.
        if (word.find(kBoldOff) != std::string_view::npos)
            bold = false;
        if (word.find(kItalicOff) != std::string_view::npos)
            italic = false;
        if (word.find(kUnderlineOff) != std::string_view::npos)
            underline = false;
    }
    (void)underline;
}
