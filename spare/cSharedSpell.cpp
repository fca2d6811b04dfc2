/*
 * Checks the spelling of a rich text box against word lists loaded from a folder. InitDict loads
 * one cDict per list file; list 0 is the custom list that new words are appended to. WordOK
 * accepts numbers, dates, listed words, and words whose form without 's is listed.
 * SpellCheckRichText gives the whole box the normal colour, then colours each word WordOK rejects.
 * The caret is kept and window updates are locked while this runs.
 */
#include "spare/cSharedSpell.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "core/cSHAREDDelay.h"
#include "core/cSharedGraphicsAPI.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "platform/SurfacePainter.h"
#include "platform/Variant.h"

namespace {

constexpr const char* kModule = "cSpell";

// The letters, digits, blank and apostrophe a word may hold, and the six
// accented letters the lists spell with (á é í ñ ó ú).
bool WordCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '\'' ||
           c == 225 || c == 233 || c == 237 || c == 241 || c == 243 || c == 250;
}

// Whether the test accepts the word: a conversion that refuses it (error 13)
// says no; any other failure is logged and counts as yes.
template <class F>
bool Reads(const std::string& word, F convert)
{
    try {
        convert(word);
        return true;
    } catch (const rt::RtError& e) {
        if (e.number() == rt::errTypeMismatch) return false;
        rt::RecordFailure(e, "WordOK", kModule);
        return true;
    } catch (...) {
        rt::RecordFailure(rt::ToRtError(std::current_exception()), "WordOK", kModule);
        return true;
    }
}

// The box's text with one code-page character per position of the box: a
// character the code page lacks (each half of a surrogate pair too) is "?".
std::string BoxText(const QTextEdit* box)
{
    const QString text = box->toPlainText();
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    // One byte per QChar keeps each string position equal to the document position, which Colour
    // relies on. Because of this, a surrogate pair gives two '?'.
    for (QChar ch : text) {
        const auto byte = cp1252::FromUnicode(ch.unicode());
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

void Colour(QTextDocument* document, int start, int length, std::uint32_t colour)
{
    QTextCursor cursor(document);
    // Selects from start to start+length, keeping the anchor. The merge changes only the
    // foreground and leaves other formatting as it was.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(ColourFromBgr(colour));
    cursor.mergeCharFormat(format);
}

} // namespace

cSharedSpell::cSharedSpell(std::string dictFolder)
    : dictFolder_(dictFolder.empty() ? rt::DataFolder() + "/Dict" : std::move(dictFolder))
{
}

bool cSharedSpell::InitDict()
{
    // Marked as initialised before anything can fail, so a missing folder is not tried again on
    // every call. dicts_ then stays null, and each lookup fails inside its guard and finds
    // nothing.
    initialised_ = true;
    listsAvailable_ = false;
    if (!cSharedFileSubs::Instance().FolderExists(dictFolder_)) return false;
    dicts_ = std::make_unique<std::array<cDict, kLists>>();
    for (int i = 0; i < kLists; ++i) {
        (*dicts_)[static_cast<size_t>(i)].LoadDict(dictFolder_ + "/" + kListFiles[static_cast<size_t>(i)], false);
        cSHAREDDelay::Instance().RegularDoEvents();
    }
    bool result = false;
    // Starts at 1 because the custom list alone does not make checking available. For example, a
    // folder with only the custom file returns false.
    for (int i = 1; i < kLists; ++i) {
        if ((*dicts_)[static_cast<size_t>(i)].Available) {
            listsAvailable_ = true;
            result = true;
            break;
        }
    }
    cSharedLogging::Instance().LogEvent("Dictionaries initialised", false);
    return result;
}

bool cSharedSpell::DictAvailable()
{
    if (!initialised_) InitDict();
    return listsAvailable_;
}

bool cSharedSpell::FoundInLists(const std::string& word)
{
    for (int i = 0; i < kLists; ++i) {
        bool found = false;
        rt::Guard("WordOK", kModule, [&] {
            if (!dicts_) rt::Raise(rt::errObjectNotSet); // no Dict folder: there are no lists
            found = (*dicts_)[static_cast<size_t>(i)].WordExists(word);
        });
        if (found) return true;
    }
    return false;
}

bool cSharedSpell::WordOK(const std::string& word)
{
    if (!initialised_) InitDict();
    // Numbers and dates are accepted before any list is searched, so they are never coloured.
    if (Reads(word, [](const std::string& w) { rt::ParseNumber(w); })) return true;
    if (Reads(word, [](const std::string& w) { rt::ParseDate(w); })) return true;
    if (FoundInLists(word)) return true;
    // Every 's, in either letter case, is removed and the rest is looked up again. For example,
    // "Pete's" is checked as "Pete".
    if (cp1252::FindNoCase(word, "'s") != 0) {
        std::string shortened;
        for (size_t i = 0; i < word.size(); ++i) {
            if (word[i] == '\'' && i + 1 < word.size() && (word[i + 1] == 's' || word[i + 1] == 'S')) {
                ++i;
                continue;
            }
            shortened += word[i];
        }
        if (FoundInLists(shortened)) return true;
    }
    return false;
}

void cSharedSpell::AddWordToCustomDict(const std::string& word)
{
    // Raises when InitDict has not run or found no folder; this method never calls InitDict
    // itself.
    if (!dicts_) rt::Raise(rt::errObjectNotSet);
    (*dicts_)[0].AddNewWord(word);
}

void cSharedSpell::CleanUpScene(std::string& StringToClean)
{
    rt::Guard("CleanUpScene", kModule, [&] {
        // A text that is empty or only blanks is left unchanged.
        if (StringToClean.find_first_not_of(' ') == std::string::npos) return;
        for (char& c : StringToClean)
            if (!WordCharacter(static_cast<unsigned char>(c))) c = ' ';
    });
}

void cSharedSpell::SaveCaret(QTextEdit* box)
{
    try {
        savedCaret_ = box->textCursor().position();
    } catch (...) {
    }
}

void cSharedSpell::RestoreCaret(QTextEdit* box)
{
    try {
        QTextCursor cursor = box->textCursor();
        // characterCount includes a final paragraph mark, so count-1 is the last valid position. A
        // saved caret beyond a text that has since been shortened goes to the end.
        cursor.setPosition(std::min<int>(savedCaret_, box->document()->characterCount() - 1));
        box->setTextCursor(cursor);
        box->setFocus();
    } catch (...) {
    }
}

void cSharedSpell::SpellCheckRichText(QTextEdit* txtMain, bool Force, std::uint32_t FGColour,
                                      std::uint32_t Spellingcolour)
{
    // Loads the lists on first use. If none are available, the box is left untouched.
    if (!DictAvailable()) return;
    const auto step = [](auto&& body) { rt::Guard("SpellCheck", kModule, body); };
    step([&] { cSharedGraphicsAPI::Instance().LockWindowUpdate(txtMain); });
    SaveCaret(txtMain);
    QTextDocument* document = txtMain->document();
    std::string text;
    step([&] {
        text = BoxText(txtMain);
        // The whole text gets the normal colour first, so words corrected since the last check
        // lose their mark.
        Colour(document, 0, static_cast<int>(text.size()), FGColour);
    });
    // Characters are replaced by blanks, not removed, so offsets into text stay offsets into the
    // document.
    CleanUpScene(text);
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // A word is a run of non-blank characters, trimmed of apostrophes at either end. For
        // example, "'tis'" is checked and coloured as "tis", and a run of only apostrophes is
        // skipped.
        size_t end = i;
        while (end < text.size() && text[end] != ' ') ++end;
        size_t first = i, last = end; // the run without apostrophes at either end
        while (first < last && text[first] == '\'') ++first;
        while (last > first && text[last - 1] == '\'') --last;
        if (first < last) {
            const std::string word = text.substr(first, last - first);
            step([&] {
                if (!WordOK(word)) Colour(document, static_cast<int>(first), static_cast<int>(last - first), Spellingcolour);
            });
        }
        i = end;
    }
    RestoreCaret(txtMain);
    step([&] { cSharedGraphicsAPI::Instance().LockWindowUpdate(nullptr); });
}

void cSharedSpell::ShowInstructions()
{
    if (DictAvailable()) return;
    const std::string text = std::string("To enable spell checking, follow these instructions:") + "\r\n" +
                             "1) Download the latest 12dicts from " + kWordListPage + "\r\n" +
                             "2) Extract to " + dictFolder_ + "\r\n" + "3) Restart this program";
    rt::Interaction().MsgBox(text, rt::vbOKOnly, "");
}
