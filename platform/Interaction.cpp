/*
 * Implements the answer rules for message boxes, the parsing of filter texts, wildcard matching of
 * file names, and the process-wide choice of interaction. MsgBoxButtonResults turns a style's
 * button bits into results, and MsgBoxEscapeResult and UnansweredResult build on it to pick the
 * answer of a box dismissed without a click, which the headless interaction gives to every message
 * box. Two pointers decide who answers: g_interaction is what Interaction() returns, g_own is the
 * program's own, and both start at the headless one.
 */
#include "platform/Interaction.h"

#include <QString>

#include <atomic>

#include "platform/Cp1252.h"
#include "platform/Trail.h"

namespace rt {

std::vector<MsgBoxResult> MsgBoxButtonResults(int style)
{
    // Only the low three bits count, so values 6 and 7, which name no button set, fall to the
    // default and give a lone OK.
    switch (MsgBoxButtons(style)) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int MsgBoxEscapeResult(int style)
{
    // Example: vbYesNo (4) holds no Cancel and two buttons, so the answer is 0, while vbOKOnly
    // gives vbOK.
    const auto buttons = MsgBoxButtonResults(style);
    for (MsgBoxResult r : buttons)
        if (r == vbCancel)
            return vbCancel;
    if (buttons.size() == 1)
        return vbOK;
    return 0;
}

int UnansweredResult(int style)
{
    // A box closed without a click (the program ending under it) must never
    // count as a Yes: "Do you really want to erase ...?" would erase.
    if (const int escape = MsgBoxEscapeResult(style))
        return escape;
    const auto buttons = MsgBoxButtonResults(style);
    for (MsgBoxResult r : buttons)
        if (r == vbNo)
            return vbNo;
    // The list is never empty, so front() always has a button: vbAbortRetryIgnore has no Cancel
    // and no No and escapes to 0, so it answers vbAbort.
    return buttons.front();
}

std::vector<FileFilter> ParseFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" lets an empty text or a trailing bar add a last empty part. Example:
    // "Text|*.txt;*.text|All" gives three parts, and the pairing below drops the lone "All".
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilter> result;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter entry;
        entry.description = parts[i];
        const std::string& list = parts[i + 1];
        size_t from = 0;
        // An empty list still runs once. Empty or all-space patterns, as from ";;", are dropped
        // after trimming.
        while (from <= list.size()) {
            size_t semi = list.find(';', from);
            if (semi == std::string::npos)
                semi = list.size();
            std::string pattern = list.substr(from, semi - from);
            while (!pattern.empty() && pattern.front() == ' ')
                pattern.erase(0, 1);
            while (!pattern.empty() && pattern.back() == ' ')
                pattern.pop_back();
            if (!pattern.empty())
                entry.patterns.push_back(pattern);
            from = semi + 1;
        }
        // A pair with both sides empty, as from "||", adds no entry.
        if (!entry.description.empty() || !entry.patterns.empty())
            result.push_back(std::move(entry));
    }
    return result;
}

namespace {

bool GlobNoCase(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match with one back-tracking point for the last '*'.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    // Trace of "abxc" against "a*c": 'a' matches, then '*' marks p=1 and n=1. 'c' fails against
    // 'b' and then against 'x', so each failure retries one character further. 'c' then matches at
    // n=3, and the match ends at p=3.
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || cp1252::ToLower(pattern[p]) == cp1252::ToLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc" matches "abc*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchesFilePatterns(const std::string& fileName, const std::vector<std::string>& patterns)
{
    for (const std::string& pattern : patterns) {
        // "*.*" means every file, also those without a dot.
        if (pattern == "*.*" || GlobNoCase(fileName, pattern))
            return true;
    }
    return false;
}


namespace {

// Where nobody can be asked: every question is dismissed at once, as a user
// who closes it without a choice would (Interaction.h). The first question so
// answered goes to the action trail with its text (a dialog's title), as a
// sign that something asked a program that has no windows; the rest would
// only repeat it.
class HeadlessInteraction : public IInteraction {
public:
    int MsgBox(const std::string& prompt, int style, const std::string&) override
    {
        RecordFirstQuestion(prompt, "MsgBox");
        return UnansweredResult(style);
    }
    std::string InputBox(const std::string& prompt, const std::string&, const std::string&) override
    {
        RecordFirstQuestion(prompt, "InputBox");
        return {};
    }
    FileDialogResult OpenFile(const FileDialogRequest& request) override
    {
        RecordFirstQuestion(request.title, "OpenFile");
        return {};
    }
    FileDialogResult SaveFile(const FileDialogRequest& request) override
    {
        RecordFirstQuestion(request.title, "SaveFile");
        return {};
    }
    std::string ChooseFolder(const std::string& title, const std::string&) override
    {
        RecordFirstQuestion(title, "ChooseFolder");
        return {};
    }
    ColorResult ChooseColor(ColorRequest& request) override
    {
        RecordFirstQuestion(request.title, "ChooseColor");
        return {};
    }
    FontResult ChooseFont(const FontRequest& request) override
    {
        RecordFirstQuestion(request.title, "ChooseFont");
        return {false, request.initial};
    }
    bool PrintDialog(PrintSettings& settings) override
    {
        RecordFirstQuestion(settings.title, "PrintDialog");
        return false;
    }
    bool PageSetupDialog(PageSetupSettings& settings) override
    {
        RecordFirstQuestion(settings.title, "PageSetupDialog");
        return false;
    }
    int ShowModal(QDialog&) override { return 0; }
    bool OpenUrl(const std::string&, std::function<void()>) override { return false; }
    bool OpenLocal(const std::string&, std::function<void()>) override { return false; }

    void ForgetAsked() { asked_.store(false); }

private:
    void RecordFirstQuestion(const std::string& text, const char* procedure)
    {
        // The exchange lets only the first question record, even when questions come from several
        // threads at once. ForgetAsked clears the flag again.
        if (!asked_.exchange(true))
            RecordInTrail("Answered without a window: " + text, procedure, "Interaction");
    }

    std::atomic<bool> asked_{false};
};

HeadlessInteraction g_headless;
IInteraction* g_own = &g_headless;
IInteraction* g_interaction = &g_headless;

} // namespace

int IInteraction::MsgBoxUnicode(const QString& prompt, int style, const std::string& title)
{
    return MsgBox(cp1252::FromQString(prompt), style, title);
}

IInteraction& Interaction() { return *g_interaction; }

void ForgetHeadlessQuestionsForTests() { g_headless.ForgetAsked(); }

void SetProgramInteraction(IInteraction& own)
{
    // While a replacement is installed it stays current. g_own still changes, so
    // SetInteraction(nullptr) later brings back the program's own.
    if (g_interaction == g_own)
        g_interaction = &own;
    g_own = &own;
}

IInteraction* SetInteraction(IInteraction* replacement)
{
    IInteraction* previous = g_interaction;
    // Returning the previous pointer lets a caller put it back once it is done.
    g_interaction = replacement ? replacement : g_own;
    return previous;
}

} // namespace rt
