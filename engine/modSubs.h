#pragma once
// Small text helpers the pagination engine and the page renderer share.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Guard.h"

class clsFontMetrics;

namespace modSubs {

// The word followed by its separator: "-" when it was cut at a hyphen, a blank
// otherwise, joined as 8-bit text (the word ends at its first NUL character).
std::string JoinWordPart(std::string_view Word, bool CutAtHyphen);

// The numeric value at the start of the text, as the runtime's Val reads it:
// leading blanks, a sign, digits and a decimal fraction; 0 when it starts with
// no number.
double LeadingNumber(std::string_view text);

// The bold and italic in force behind Text, from Styles in front of it: each
// of their codes switches its style where it stands, as the text is drawn.
std::array<bool, 2> StylesAfter(std::string_view Text, std::array<bool, 2> Styles);

// The running widths of the word's beginnings (element i is the width of its
// first i + 1 characters), up to and including the first beginning wider than
// LineWidth; empty when the whole word fits in the line. Each character is
// measured in the bold and italic in force where it stands: Styles in front
// of the word, switched by the word's codes (a code in the style it leaves),
// so a beginning's width depends on nothing behind it.
std::vector<float> WidthsPastLine(std::string_view Word, const clsFontMetrics& Tables, std::array<bool, 2> Styles,
                                  float LineWidth);

// Whether a page draws nothing before position at of its text (0-based):
// nothing stands there but blanks, line feeds and page-break codes, so a line
// the page ends there is empty. The renderer draws no line for the first such
// line of a page, and pagination counts none for it. A style code counts as
// something: its line is drawn, empty, with its switch.
bool PageDrawsNothingBefore(std::string_view pageText, size_t at);

// The text without blanks at either end, and without blanks at its end.
std::string Trim(std::string_view s);
std::string TrimRight(std::string_view s);

// The procedure name a failure is logged under: the older library form (the
// stub reader) writes its own lower-case names.
const char* ProcName(const char* current, const char* older);

// True in the older library form (the stub reader).
bool OlderForm();

// Runs body: in the older form under a guard that logs a failure under the
// older name (handlers the stub reader guards and the reader does not), in
// the current form as it is.
template <class F>
void GuardInOlderForm(const char* older, const char* module, F&& body)
{
    if (OlderForm())
        rt::Guard(older, module, std::forward<F>(body));
    else
        std::forward<F>(body)();
}

} // namespace modSubs
