// The spell checker over small word lists of the test's own making: which
// words count as correct, cleaning, the colouring of a text box, the
// user's own list and the behaviour without any lists.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "TrailFixture.h"
#include "platform/Cp1252.h"
#include "spare/cSharedSpell.h"
#include "support/ErrorOf.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/UseLocale.h"

namespace {

// Marks compares colours with QColor(0, 0, 0) and QColor(0xFF, 0, 0), which match these two
// values.
constexpr std::uint32_t kInk = 0x00000000;   // black
constexpr std::uint32_t kMark = 0x000000FF;  // red (0x00BBGGRR)

// A Dict folder holding a published list and the user's own list.
class SpellTest : public TrailFixture {
protected:
    void SetUp() override
    {
        TrailFixture::SetUp();
        // The lists are written into this folder, so it is created first.
        std::filesystem::create_directory(dict());
        // Windows-1252 bytes: caf\xE9 is "café", na\xEFve "naïve".
        WriteBytes(dict() + "/2of12inf.txt",
                   "the\r\ncat\r\nsat\r\non\r\nmat\r\njohn\r\nhello\r\nit\r\nwell\r\nknown\r\ncaf\xE9\r\n"
                   "na\r\nve\r\nquick\r\n");
        // The user's list holds one word; the checks of "Quirelle" and "quirelle" find it whatever
        // the case.
        WriteBytes(dict() + "/Custom.txt", "Quirelle\r\n");
    }
    // NoDict in the last-but-one test lies in the same temporary folder but is never created.
    std::string dict() const { return dir.file("Dict"); }

    // The colour of each character of the box: '^' marked, '.' ink, '?'
    // anything else; '|' stands for a line break.
    static std::string Marks(QTextEdit& box)
    {
        std::string out;
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            // A '|' goes before every block but the first, so "Teh\ncat\nsatt" reads
            // "^^^|...|^^^^".
            if (block != box.document()->begin()) out += '|';
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QColor colour = fragment.charFormat().foreground().color();
                const char mark = !fragment.charFormat().hasProperty(QTextFormat::ForegroundBrush) ? '?'
                                  : colour == QColor(0xFF, 0, 0)                                  ? '^'
                                  : colour == QColor(0, 0, 0)                                     ? '.'
                                                                                                  : '?';
                // One mark per character of the fragment, so the string is as long as the text
                // plus one '|' per line break.
                out.append(static_cast<size_t>(fragment.length()), mark);
            }
        }
        return out;
    }

    TempDir dir;
};

} // namespace

TEST_F(SpellTest, WhichWordsAreCorrect)
{
    UseLocale en("en_GB");
    cSharedSpell spell(dict());
    struct Case {
        const char* word;
        bool ok;
    };
    // "naive" is unknown even though "na" and "ve" are listed; "John's" is known because "'s" is
    // removed and "john" is in the list.
    const std::vector<Case> cases = {
        {"cat", true},      {"CAT", true},       {"Teh", false},    {"John's", true},  // "'s" removed
        {"JOHN'S", true},   {"it's", true},      {"dont", false},   {"don't", false},
        {"hello", true},    {"1999", true},      {"3", true},       {"12abc", false},  // numbers
        {"25/12/2001", true},                                                         // a date
        {"Quirelle", true}, {"quirelle", true},                                       // the user's own list
        {"caf\xE9", true},  {"naive", false},
    };
    for (const Case& c : cases) EXPECT_EQ(spell.WordOK(c.word), c.ok) << c.word;
    EXPECT_TRUE(spell.DictAvailable());
    EXPECT_TRUE(Logged("Dictionaries initialised"));
}

TEST_F(SpellTest, CleaningKeepsLengthAndTheLettersOfWords)
{
    cSharedSpell spell(dict());
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"well-known", "well known"},
        {"3.5 it's", "3 5 it's"},
        {"caf\xE9 na\xEFve", "caf\xE9 na ve"},              // é stays, ï does not
        {"\xE1\xE9\xED\xF1\xF3\xFA \xC9\xFC", "\xE1\xE9\xED\xF1\xF3\xFA   "},
        {"don\x92t \x93quoted\x94", "don t  quoted "},      // typographic apostrophe and quotes
        {"a\tb\r\nc", "a b  c"},
        {"   ", "   "},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        spell.CleanUpScene(text);
        // The input is printed as UTF-8, so its Windows-1252 bytes read correctly in a failure
        // message.
        EXPECT_EQ(text, c.out) << cp1252::ToUtf8(c.in);
    }
}

TEST_F(SpellTest, OnlyTheUnknownWordsCharactersAreColoured)
{
    UseLocale en("en_GB");
    cSharedSpell spell(dict());
    QTextEdit box;
    // The box is shown before the checks, so updatesEnabled is tested on a visible widget.
    box.show();
    struct Case {
        const char* text; // UTF-8
        const char* marks;
    };
    const std::vector<Case> cases = {
        {"Teh cat sat.", "^^^........."},
        {" Teh cat sat.", ".^^^........."},
        {"'Teh cat", ".^^^...."},
        {"John's hat.", ".......^^^."},
        {"'hello' it's dont don't", ".............^^^^.^^^^^"},
        {"well-known caf\xC3\xA9 na\xC3\xAFve", "....................."}, // "na" and "ve" are two known words
        {"cafe 1999 3.5 12abc", "^^^^..........^^^^^"},
        {"Teh\ncat\nsatt", "^^^|...|^^^^"},
        {"   ", "..."},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The case texts are UTF-8, so they are converted here; the lists themselves are
        // Windows-1252.
        box.setPlainText(QString::fromUtf8(c.text));
        // An earlier mark is removed by the whole-text colouring.
        QTextCursor all(box.document());
        all.select(QTextCursor::Document);
        QTextCharFormat red;
        red.setForeground(QColor(0xFF, 0, 0));
        all.mergeCharFormat(red);
        QTextCursor caret = box.textCursor();
        // Puts the caret at 2, or at the end of shorter text: the empty case gives 0. After the
        // check it must be at the same place, with no selection.
        caret.setPosition(std::min<int>(2, static_cast<int>(box.toPlainText().size())));
        box.setTextCursor(caret);

        // Whole words are marked: in "'Teh cat" the quote stays ink and only "Teh" is marked, as
        // ".^^^....".
        spell.SpellCheckRichText(&box, false, kInk, kMark);
        EXPECT_EQ(Marks(box), c.marks) << c.text;
        EXPECT_EQ(box.textCursor().position(), std::min<int>(2, static_cast<int>(box.toPlainText().size())))
            << c.text;
        EXPECT_FALSE(box.textCursor().hasSelection());
        EXPECT_TRUE(box.updatesEnabled()) << "drawing is unfrozen afterwards";
    }
}

TEST_F(SpellTest, NewWordsJoinTheUsersOwnList)
{
    cSharedSpell spell(dict());
    EXPECT_FALSE(spell.WordOK("Pressling"));
    spell.AddWordToCustomDict("Pressling");
    EXPECT_TRUE(spell.WordOK("pressling"));
    // The new word is added to the end of Custom.txt with a CRLF ending, after the existing line.
    EXPECT_EQ(ReadBytes(dict() + "/Custom.txt"), "Quirelle\r\nPressling\r\n");
    cSharedSpell later(dict());
    // A new checker reads Custom.txt again, so the added word persists and is matched in any case.
    EXPECT_TRUE(later.WordOK("PRESSLING"));
}

TEST_F(SpellTest, WithoutListsNothingIsColouredAndTheUserIsTold)
{
    UseLocale en("en_GB");
    const std::string none = dir.file("NoDict");
    cSharedSpell spell(none);
    EXPECT_FALSE(spell.DictAvailable());
    QTextEdit box;
    box.setPlainText("Teh cat");
    QTextCursor caret = box.textCursor();
    caret.setPosition(5);
    box.setTextCursor(caret);
    // With no lists, SpellCheckRichText colours nothing but still leaves the caret where it was.
    spell.SpellCheckRichText(&box, true, kInk, kMark);
    EXPECT_EQ(box.textCursor().position(), 5);
    EXPECT_EQ(Marks(box), "???????") << "no colour was given";

    EXPECT_TRUE(spell.WordOK("1999")) << "numbers need no list";
    EXPECT_FALSE(spell.WordOK("cat"));
    // A word lookup with no lists is logged as error 91 in WordOK and answers false.
    EXPECT_TRUE(Logged("Object variable or With block variable not set (91) in WordOK of module cSpell"));
    // Adding a word with no lists raises 91 to the caller rather than only logging it.
    EXPECT_EQ(ErrorOf([&] { spell.AddWordToCustomDict("cat"); }), 91);

    ScriptedInteraction user;
    user.AnswerMsgBox(rt::vbOK);
    spell.ShowInstructions();
    ASSERT_EQ(user.Asked().size(), 1u);
    // The message is built from kWordListPage and the missing folder's path, with CRLF between the
    // steps.
    EXPECT_EQ(user.Asked()[0].text, std::string("To enable spell checking, follow these instructions:\r\n") +
                                        "1) Download the latest 12dicts from " + cSharedSpell::kWordListPage +
                                        "\r\n2) Extract to " + none + "\r\n3) Restart this program");
    EXPECT_EQ(user.Asked()[0].style, rt::vbOKOnly);

    // Lists installed: no instructions.
    cSharedSpell installed(dict());
    ScriptedInteraction nobody;
    installed.ShowInstructions();
    // With the lists installed, ShowInstructions asks nothing, so nobody records no question.
    EXPECT_TRUE(nobody.Asked().empty());
}

TEST_F(SpellTest, OnlyTheUsersOwnListIsNotEnough)
{
    std::filesystem::remove(dict() + "/2of12inf.txt");
    cSharedSpell spell(dict());
    // Removing only the published list is enough to make DictAvailable false, even though
    // Custom.txt remains.
    EXPECT_FALSE(spell.DictAvailable());
    EXPECT_TRUE(spell.WordOK("Quirelle")) << "the user's list is still asked";
}
