#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>

#include "core/cSharedLogging.h"
#include "formats/Markstrip/Markstrip.h"
#include "formats/MarkstripLibrary.h"
#include "formats/cSharedHTML.h"
#include "platform/AppPaths.h"
#include "platform/ParallelFor.h"
#include "platform/RtError.h"
#include "support/ErrorOf.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(MarkstripTest, StripHtmlRemovesTagsAndBreaksBlocks)
{
    const Case cases[] = {
        {"a<b>b</b>c", "abc"},
        // A block ends its paragraph once, with an empty line; so does a line
        // break, each time; blanks around them go.
        {"<p>One</p><p>Two</p>", "One\n\nTwo\n\n"},
        {"<div> <p> One </p>  </div> Two", "One\n\nTwo"},
        {"x<br>y<br/><br>z", "x\n\ny\n\n\n\nz"},
        {"<tr><td>a</td><td>b</td></tr>", "a b\n\n"},
        // Codes alone in front of a block go with the text behind it.
        {"\x82<p>one</p>", "\x82one\n\n"},
        {"a<!-- <p> hidden > still -->b", "ab"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"left <span never closed", "left <span never closed"},
        {"[IMG=0] <img src='a.jpg'>", "[IMG=0] "},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        markstrip::StripHTML(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(MarkstripTest, HtmlToCharDecodesNamedAndHexEntities)
{
    const Case cases[] = {
        {"&quot;A&quot; &lt;b&gt; &amp;amp;", "\"A\" <b> &amp;"},
        {"caf&eacute; &Eacute;T&Eacute; &yuml;", "caf\xE9 \xC9T\xC9 \xFF"},
        {"a&nbsp;b", "a b"},
        {"&ldquo;Hi&rdquo; &mdash; &hellip;", "\x93Hi\x94 \x97 \x85"},
        // Hexadecimal as the numeric pass reads decimal: &#x2019; as &#8217;.
        {"&#x2019;s &#x41; &#x4E00; &#x80;&#x89;", "'s A ? \x80\x89"},
        // Entities whose code is a style mark come out as look-alikes.
        {"5&euro; &dagger; &bdquo;", "5EUR + \""},
        {"&#65; &unknown; & alone &amp", "&#65; &unknown; & alone &amp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markstrip::HtmlToChar(c.in), c.out) << c.in;
}

TEST(MarkstripTest, KnownFormattingWritesBookTextCodes)
{
    const Case cases[] = {
        {"<B>bold</b> <i>it</I> <u>un</u>", "\x80" "bold\x81 \x82it\x83 \x87un\x88"},
        {"<strong class=x>s</strong><em>e</em>", "\x80s\x81\x82" "e\x83"},
        {"<h2 id=c1>Chapter</h2>", "<h2 id=c1>\x84\x80" "Chapter\x81</h2>"},
        {"<center>Mid</center>", "<center>\x84Mid</center>"},
        {"<p align=\"center\">Mid</p><p>Left</p>", "<p align=\"center\">\x84Mid</p><p>Left</p>"},
        {"end[PB]next", "end\x86next"},
        {"<img src='a.jpg'><br><bold>", "<img src='a.jpg'><br><bold>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markstrip::ConvertKnownFormatting(c.in), c.out) << c.in;
}

// A long text of markup, entities, blanks and line ends in random order, so
// that the pieces of a result end at every kind of place: inside a tag, an
// entity or a run of blanks, between CR and LF, in a long run of plain text
// or a long tag, and where the result runs ahead of the text read.
std::string Soup(unsigned seed, size_t bytes)
{
    static const char* const tokens[] = {
        "<p>", "</p>", "<b>", "</b>", "<I>", "</i>", "<h2 id=x>", "</h2>", "<center>", "<p align=center>",
        "<pre>", "</pre>", "<div>", "</div>", "<td>", "<!-- c -->", "<span class=a>", "<", ">", "[pb]", "[PB",
        "&amp;", "&eacute;", "&#x2019;", "&#x", "&ldquo", ";", "&", "&#8217;", "   ", " ", "\r\n", "\n", "\r",
        "\t", "word ", "caf\xE9 ", "\x80", "\0"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < bytes) {
        switch (rng() % 400) {
        case 0: text.append(5000 + rng() % 5000, 'x'); break;
        case 1: for (int i = 0; i < 2000; ++i) text += "<h1></h1>"; break;
        case 2: text += "<p title=" + std::string(5000 + rng() % 5000, 'y') + ">"; break;
        default: {
            const char* token = tokens[rng() % std::size(tokens)];
            text.append(token, *token ? std::strlen(token) : 1);
        }
        }
    }
    return text;
}

// Where two texts first differ, or npos.
size_t FirstDifference(const std::string& a, const std::string& b)
{
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return x == a.end() && y == b.end() ? std::string::npos : static_cast<size_t>(x - a.begin());
}

// The routines run over the text itself, their results written over it in
// pieces, give what the routines with an output buffer give.
TEST(MarkstripTest, ResultsWrittenOverTheTextMatchTheBufferedResults)
{
    const struct {
        const char* routine;
        std::string (*buffered)(const std::string&);
        void (*over)(std::string&);
    } routines[] = {
        {"HtmlToChar", markstrip::HtmlToChar, markstrip::HtmlToCharInPlace},
        {"ConvertKnownFormatting", markstrip::ConvertKnownFormatting, markstrip::ConvertKnownFormattingUnlessBlank},
        {"RemoveExtraSpaces", markstrip::RemoveExtraSpaces, markstrip::RemoveExtraSpacesInPlace},
    };
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::string text = Soup(seed, 200 * 1024);
        for (const auto& r : routines) {
            std::string over = text;
            r.over(over);
            EXPECT_EQ(FirstDifference(over, r.buffered(text)), std::string::npos) << r.routine << ", seed " << seed;
        }
    }
    // A formatting result of nothing but blanks leaves the text as it was.
    std::string blank(" \0  ", 4);
    markstrip::ConvertKnownFormattingUnlessBlank(blank);
    EXPECT_EQ(blank, std::string(" \0  ", 4));
}

// A long text's entities are turned, and its blanks removed, in segments side
// by side: whatever the number of segments, with runs of blanks, line ends and
// entities cut short where segments would begin, and blanks at the text's
// start and end, the result is the one made whole.
TEST(MarkstripTest, EntitiesAndBlanksInSegmentsAsWhole)
{
    const struct {
        const char* routine;
        std::string (*whole)(const std::string&);
        void (*segmented)(std::string&, size_t);
    } routines[] = {
        {"HtmlToChar", markstrip::HtmlToChar, markstrip::HtmlToCharInPlace},
        {"RemoveExtraSpaces", markstrip::RemoveExtraSpaces, markstrip::RemoveExtraSpacesInPlace},
    };
    std::vector<std::string> texts = {
        "   a" + std::string(300, ' ') + "b \n" + std::string(200, ' ') + "\n c  ",
        std::string(500, ' ') + "x" + std::string(500, ' '),
        "x \r" + std::string(1000, ' ') + "\r y z ",
        std::string(64, ' '),
        "&amp &eacute;&#x41 &#65; &amp; &ldquo &" + std::string(100, ' ') + "&hellip;&#x2019;",
    };
    for (unsigned seed = 1; seed <= 4; ++seed)
        texts.push_back(Soup(seed, 40 * 1024));
    std::string text;
    while (text.size() < 9 * 1024 * 1024)
        text += "a  long \n  book's &amp;  text &eacute;&#x41 ";
    for (const auto& r : routines) {
        for (const std::string& t : texts) {
            const std::string whole = r.whole(t);
            for (size_t segments : {1, 2, 3, 7, 64, 5000}) {
                std::string cut = t;
                r.segmented(cut, segments);
                EXPECT_EQ(FirstDifference(cut, whole), std::string::npos) << r.routine << ", " << segments << " segments";
            }
        }
        // A long text, in as many segments as its length calls for.
        const std::string whole = r.whole(text);
        std::string cut = text;
        r.segmented(cut, 0);
        EXPECT_EQ(FirstDifference(cut, whole), std::string::npos) << r.routine;
    }
}

// Paragraphs of words, tags, style codes, blanks and line ends, the words
// often right in front of a tag: the places a long text's stripping may be
// cut at, and what may follow them.
std::string Paragraphs(unsigned seed, size_t bytes)
{
    static const char* const tokens[] = {
        "<p>", "</p>", "<br>", "<BR/>", "<td>", "</td>", "<div>", "</DIV>", "<h1 id=a>", "</h1>", "<li>", "<b>",
        "</b>", "word", "x", "9", " ", "   ", "\x80", "\x82", "\n", "a < b", "<span title='a>b'>", "&amp;",
        "<", ">", "<hr/>", "<img src=p.jpg>"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < bytes)
        text += tokens[rng() % std::size(tokens)];
    return text;
}

// A long text (head, then unit again and again past 9 MB) done by pass in as
// many segments as its length calls for (0) is the text done whole (1).
void ExpectLongTextAsWhole(const std::string& head, const std::string& unit,
                           const std::function<void(std::string&, size_t segments)>& pass)
{
    std::string text = head;
    while (text.size() < 9 * 1024 * 1024)
        text += unit;
    std::string whole = text;
    pass(whole, 1);
    pass(text, 0);
    EXPECT_EQ(FirstDifference(text, whole), std::string::npos);
}

// A long text without comments is stripped in segments in parallel: however
// many, the result is the text stripped whole.
TEST(MarkstripTest, TagsStrippedInSegmentsAsWhole)
{
    std::vector<std::string> texts = {
        "<p>one</p><br>two</p>  <td>three</p>\x80<p>four</p> \n five</p>",
        "a</p><br><br>b</p><td>c</p>   d</p>\x82</p>e",
    };
    for (unsigned seed = 1; seed <= 6; ++seed)
        texts.push_back(Paragraphs(seed, 30000));
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::string soup = Soup(seed, 100 * 1024);
        for (size_t at = 0; (at = soup.find("<!--", at)) != std::string::npos;)
            soup[at + 1] = 'x';
        texts.push_back(soup);
    }
    for (const std::string& text : texts) {
        std::string whole = text;
        markstrip::StripHTML(whole, 1);
        for (size_t segments : {2, 3, 7, 64, 5000}) {
            std::string cut = text;
            markstrip::StripHTML(cut, segments);
            EXPECT_EQ(FirstDifference(cut, whole), std::string::npos) << segments << " segments: " << text.substr(0, 40);
        }
    }
    // A comment anywhere: stripped whole.
    std::string text = "a</p>b<!-- c</p>d -->e</p>f";
    markstrip::StripHTML(text, 4);
    EXPECT_EQ(text, "a\n\nbe\n\nf");
    ExpectLongTextAsWhole("", "<p>a long <b>book's</b> text</p>\n<br>",
                          [](std::string& t, size_t segments) { markstrip::StripHTML(t, segments); });
}

// A text file's text is made in segments side by side as book text is:
// however many, the result is the one made whole; and it keeps the bytes
// that book text takes for style codes as characters.
TEST(MarkstripTest, FileTextInSegmentsAsWhole)
{
    const auto fileText = codepoints::TextTarget::FileText;
    const struct {
        const char* routine;
        void (*pass)(std::string&, size_t, codepoints::TextTarget);
    } routines[] = {
        {"StripHTML", markstrip::StripHTML},
        {"HtmlToChar", markstrip::HtmlToCharInPlace},
    };
    std::vector<std::string> texts;
    for (unsigned seed = 1; seed <= 4; ++seed)
        texts.push_back(Paragraphs(seed, 30000) + " &euro; &#x20AC; &dagger;\x86</p>\x87<p>");
    for (const auto& r : routines) {
        for (const std::string& text : texts) {
            std::string whole = text;
            r.pass(whole, 1, fileText);
            for (size_t segments : {2, 7, 64}) {
                std::string cut = text;
                r.pass(cut, segments, fileText);
                EXPECT_EQ(FirstDifference(cut, whole), std::string::npos) << r.routine << ", " << segments;
            }
        }
        ExpectLongTextAsWhole("", "<p>\x80 &euro; a long <b>book's</b> text</p>\n<br>\x86<br>",
                              [&](std::string& t, size_t segments) { r.pass(t, segments, fileText); });
    }
    std::string text = "a</p>\x86</p>b &euro;&#x2021;";
    markstrip::StripHTML(text, 1, fileText);
    markstrip::HtmlToCharInPlace(text, 1, fileText);
    EXPECT_EQ(text, "a\n\n\x86\n\nb \x80\x87");
}

// Formatting marks converted over the text itself come out as converted into
// a buffer: blocks and styles open over many paragraphs, closing tags with
// nothing open, more blocks than the pass keeps.
TEST(MarkstripTest, FormattingConvertedInPlaceAsIntoABuffer)
{
    std::string deep;
    for (int i = 0; i < 70; ++i)
        deep += "<div><b>x";
    for (int i = 0; i < 72; ++i)
        deep += "</div>y<p>z";
    // Closing tags that first end the blocks beyond the capacity, whatever their
    // names, then those kept.
    std::string deepClosed;
    for (int i = 0; i < 66; ++i)
        deepClosed += "<div><b>x";
    deepClosed += "</li>y</li>y";
    for (int i = 0; i < 68; ++i)
        deepClosed += "</div>y";
    std::vector<std::string> texts = {
        // A wrapper block, styles open over many paragraphs, a paragraph
        // never closed and closed by the next block.
        "<body><div class=c><b>" + std::string(50, 'a') + "<p>one<i>two</p><p>three</p><p>four<u>five" +
            "<div>six</div></b>seven</div><h2>title</h2><p align=center>[pb]<p>[PB]</body>",
        // Closing tags with nothing open, styles closed more often than opened.
        "</p></div></b></b><p>a</i></i><p>b<b><b></p><div>c</div></body>d",
        // Deeper than the blocks the pass keeps.
        deep,
        deepClosed,
        // "[pb]" and tags that never end.
        "a[pb<p>b[p<p>c[<p>d</p>[pb]<p>e<b unclosed <p>f</p>",
    };
    for (unsigned seed = 1; seed <= 6; ++seed)
        texts.push_back(Paragraphs(seed, 30000));
    for (unsigned seed = 1; seed <= 3; ++seed)
        texts.push_back(Soup(seed, 100 * 1024));
    for (const std::string& text : texts) {
        std::string whole = text;
        markstrip::ConvertKnownFormattingUnlessBlank(whole);
        ASSERT_EQ(whole, markstrip::ConvertKnownFormatting(text)) << text.substr(0, 40);
    }
}

// A pass that gives a text back as it stands hands on no piece that stands for
// more than it has read: its result written over the text keeps step with the
// reading, and nothing waits in a queue.
TEST(MarkstripTest, APassThatKeepsTheTextKeepsStepWithItsReading)
{
    void* library = dlopen(markstrip::LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    std::string text;
    for (int i = 0; text.size() < 200000; ++i)
        text += "<p>paragraph " + std::to_string(i) + " of a long text that holds nothing to change</p>\n";
    using Fn = int32_t (*)(const char*, MarkstripPieceWriter, void*);
    for (const char* routine : {"cConvertKnownFormattingPieces", "cHtmlToCharPieces", "cRemoveExtraSpacesPieces"}) {
        const auto fn = reinterpret_cast<Fn>(dlsym(library, routine));
        ASSERT_NE(fn, nullptr) << routine;
        struct Step {
            size_t written = 0;
            bool ahead = false;
        } step;
        fn(text.c_str(),
           [](void* context, const char*, int32_t length, int32_t read) {
               auto* s = static_cast<Step*>(context);
               s->written += static_cast<size_t>(length);
               s->ahead = s->ahead || s->written > static_cast<size_t>(read);
           },
           &step);
        EXPECT_EQ(step.written, text.size()) << routine;
        EXPECT_FALSE(step.ahead) << routine;
    }
    dlclose(library);
}

TEST(MarkstripTest, RemoveExtraSpacesKeepsLineEnds)
{
    const Case cases[] = {
        {"  a    b  ", "a b"},
        {"a \n  \n b", "a \n  \n b"},
        {"x   \x80y  \x81", "x \x80y \x81"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markstrip::RemoveExtraSpaces(c.in), c.out) << c.in;
}

// Against the rule written out plainly, on short and long mixes of blanks,
// line ends and other bytes: a run of blanks becomes one blank unless it
// touches a line end, and blanks at the start, and at the end where they
// touch no line end, go.
TEST(MarkstripTest, RemoveExtraSpacesFollowsItsRule)
{
    auto rule = [](const std::string& text) {
        auto lineEnd = [](char c) { return c == '\n' || c == '\r'; };
        std::string out;
        size_t i = 0;
        while (i < text.size() && text[i] == ' ')
            ++i;
        while (i < text.size()) {
            if (text[i] != ' ') {
                out += text[i++];
                continue;
            }
            const size_t run = i;
            while (i < text.size() && text[i] == ' ')
                ++i;
            const bool touches = lineEnd(text[run - 1]) || (i < text.size() && lineEnd(text[i]));
            if (i == text.size() && !touches)
                break;
            out += touches ? text.substr(run, i - run) : " ";
        }
        return out;
    };
    const char alphabet[] = {' ', ' ', ' ', 'a', 'b', '\n', '\r', '\x80'};
    unsigned state = 7;
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const size_t length = n % 120;
        for (size_t k = 0; k < length; ++k) {
            state = state * 1103515245u + 12345u;
            text += alphabet[(state >> 16) % sizeof alphabet];
        }
        EXPECT_EQ(markstrip::RemoveExtraSpaces(text), rule(text)) << '"' << text << '"';
    }
}

TEST(MarkstripTest, WordCountSkipsMarkupAndLoneDashes)
{
    EXPECT_EQ(markstrip::WordCount(""), 0);
    EXPECT_EQ(markstrip::WordCount("One two \n three"), 3);
    EXPECT_EQ(markstrip::WordCount("\x80" "Bold\x81 - * caf\xE9"), 2);
    EXPECT_EQ(markstrip::WordCount("it's 42"), 2);
}

// Against the rule written out plainly, on random bytes of every value and on
// mostly plain text: a word is a run between blanks, tabs, line ends and
// style codes 128-132 and 134-136 that holds a letter (in the code page) or a
// digit; a NUL byte is no character of the text.
TEST(MarkstripTest, WordCountFollowsItsRuleOnEveryByte)
{
    auto separator = [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || (c >= 128 && c <= 132) || (c >= 134 && c <= 136);
    };
    auto letterOrDigit = [](unsigned char c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return true;
        for (int l : {138, 140, 142, 154, 156, 158, 159, 170, 181, 186})
            if (c == l)
                return true;
        return c >= 192 && c != 215 && c != 247;
    };
    std::mt19937 rng(11);
    // Half the rounds are mostly plain ASCII, as a book is, with now and then
    // a byte above 127 among it.
    const std::string_view ascii = "ab Z9 .,-'\"\t\r\n@[`{~_";
    for (int round = 0; round < 400; ++round) {
        std::string text(static_cast<size_t>(rng() % 400), ' ');
        for (char& c : text) {
            if (round % 2 == 1 && rng() % 64 != 0)
                c = ascii[rng() % ascii.size()];
            else
                c = static_cast<char>(rng() % 4 == 0 ? " \n\x81\x86"[rng() % 4] : rng() % 256);
        }
        int32_t expected = 0;
        bool letter = false;
        for (size_t i = 0; i <= text.size(); ++i) {
            const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
            if (c == 0)
                continue;
            if (separator(c)) {
                expected += letter ? 1 : 0;
                letter = false;
            } else {
                letter = letter || letterOrDigit(c);
            }
        }
        ASSERT_EQ(markstrip::WordCount(text), expected) << "round " << round;
    }
}

// A long text counted in pieces on worker threads: words and NUL bytes on
// every side of the pieces' seams count as in one piece.
TEST(MarkstripTest, LongTextsCountTheSameWithWorkers)
{
    std::mt19937 rng(5);
    const std::string_view bytes = std::string_view("ab9 \t\n\x81\x86-*\xE9\0 ", 14);
    for (int round = 0; round < 4; ++round) {
        std::string text(rt::kLongText + rng() % 400000, ' ');
        for (char& c : text) // the last round: a blank only now and then, far past a piece's length
            c = round == 3 ? (rng() % 200000 == 0 ? ' ' : 'a') : bytes[rng() % bytes.size()];
        const int32_t alone = markstrip::WordCount(text, 0);
        EXPECT_GT(alone, round == 3 ? 2 : 1000) << "round " << round;
        EXPECT_EQ(markstrip::WordCount(text, 1 + static_cast<unsigned>(round)), alone) << "round " << round;
    }
}

TEST(MarkstripTest, InPlaceAndIntegerRoutines)
{
    std::string text = "a-b-c";
    markstrip::RemoveChar(text, '-');
    EXPECT_EQ(text, "abc");
    markstrip::Replace(text, 'b', 'x');
    EXPECT_EQ(text, "axc");
    EXPECT_EQ(markstrip::ShiftLeft(1, 3), 8);
    EXPECT_EQ(markstrip::ShiftRight(0x3FFF, 3), 0x7FF);
    EXPECT_EQ(markstrip::RotateThenSum(0x80, 0x0A, 8), 0x800A);
}

// A NUL byte is no character and does not end a text: every text routine
// works on the whole text without it, and its result holds none.
TEST(MarkstripTest, NulBytesAreLeftOutAndEndNoText)
{
    const std::string nul(1, '\0');
    const struct {
        const char* routine;
        std::function<std::string(std::string)> call;
        std::string in, out;
    } cases[] = {
        {"StripHTML", [](std::string t) { markstrip::StripHTML(t); return t; },
         "<i>one</i>" + nul + "<i>two</i>", "onetwo"},
        {"HtmlToChar", markstrip::HtmlToChar, "a &amp;" + nul + " b &eacute;", "a & b \xE9"},
        {"ConvertKnownFormatting", markstrip::ConvertKnownFormatting, "<b>x" + nul + "</b> y", "\x80x\x81 y"},
        {"RemoveExtraSpaces", markstrip::RemoveExtraSpaces, "a " + nul + "  b", "a b"},
        {"RemoveChar", [](std::string t) { markstrip::RemoveChar(t, '-'); return t; }, "a-" + nul + "-b", "ab"},
        {"Replace", [](std::string t) { markstrip::Replace(t, 'b', 'x'); return t; }, nul + "ab" + nul + "b", "axx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(c.in), c.out) << c.routine;
    EXPECT_EQ(markstrip::WordCount("one" + nul + " two three"), 3);
}

TEST(MarkstripTest, MissingLibraryFailsTheCallAndTheWrapperKeepsTheText)
{
    // Any message box of this test is scripted, also the one a service that is
    // used for the first time here shows.
    ScriptedInteraction user;
    cSharedHTML::Instance();
    TempDir empty;
    rt::SetProgramFolder(empty.path());
    markstrip::UnloadForTests();
    EXPECT_EQ(ErrorOf([] { markstrip::WordCount("x"); }), rt::errLibraryLoad) << "no failure without the library";
    std::string text = "caf&eacute;";
    cSharedHTML::Instance().HtmlToChar(text);
    EXPECT_EQ(text, "caf&eacute;");
    std::string last = cSharedLogging::Instance().CurrentAction();
    EXPECT_NE(last.find("HtmlToChar"), std::string::npos) << last;
    EXPECT_NE(last.find("cHtml"), std::string::npos) << last;

    // The service's first use tells the user that the library is missing.
    user.AnswerMsgBox(rt::vbOK);
    cSharedHTML::ResetForTests();
    cSharedHTML::Instance();
    std::vector<Question> messages = user.Asked(QuestionKind::MsgBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.rfind("This program requires 'libMarkstrip.so' to operate correctly. Please reinstall from ", 0),
              0u)
        << messages[0].text;

    rt::SetProgramFolder(QUIRELLE_BIN_DIR);
    markstrip::UnloadForTests();
    cSharedHTML::Instance().HtmlToChar(text);
    EXPECT_EQ(text, "caf\xE9");
}

} // namespace
