/*
 * Exercises the shared HTML converter and the lower-level steps in htmldetail: replace helpers,
 * tag and style stripping, the book-text and plain-text pipelines, and the steps that write their
 * result over the text in pieces. The in-place tests run a step with several piece sizes or
 * segment counts and compare each result with the same step run whole, so the output must not
 * depend on where pieces end. Random sources come from fixed seeds, so every run sees the same
 * texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "formats/cSharedHTML.h"
#include "formats/cSharedHTML_detail.h"

namespace {

// Every test reaches the converter through this accessor, so all of them share the one object that
// Instance returns.
cSharedHTML& Html() { return cSharedHTML::Instance(); }

TEST(HtmlReplaceTest, ReplaceAllScansOnceFromTheLeft)
{
    // Inserted text is not scanned again: each of the three a's becomes aa once, giving six bytes,
    // with no endless growth.
    std::string text = "aaa";
    Html().MyReplace(text, "a", "aa", true);
    EXPECT_EQ(text, "aaaaaa");

    // With false the match ignores case, so both A and a become x; with true only the lowercase a
    // is replaced.
    text = "Abc abc";
    Html().MyReplace(text, "a", "x", false);
    EXPECT_EQ(text, "xbc xbc");
    text = "Abc abc";
    Html().MyReplace(text, "a", "x", true);
    EXPECT_EQ(text, "Abc xbc");
    // Both high bytes are replaced, so ReplaceWith matches case-insensitively beyond ASCII too.
    text = "\xC9t\xE9";
    Html().ReplaceWith(text, "\xE9", "e");
    EXPECT_EQ(text, "ete");

    // An empty search string leaves the text untouched and inserts nothing between characters.
    text = "abc";
    Html().MyReplace(text, "", "x", false);
    EXPECT_EQ(text, "abc");
    // Matches do not overlap and are taken from the left, so "aaaa" holds two "aa" and gives "bb".
    text = "aaaa";
    Html().MyReplaceNoCaps(text, "aa", "b");
    EXPECT_EQ(text, "bb");
}

TEST(HtmlReplaceTest, CutOffNull)
{
    // The length is given explicitly so the leading NUL stays in the string; cutting at the first
    // NUL then leaves it empty.
    std::string text("\0abc", 4);
    Html().CutOffNull(text);
    EXPECT_EQ(text, "");
    text = std::string("ab\0c", 4);
    Html().CutOffNull(text);
    EXPECT_EQ(text, "ab");
    text = "abc";
    Html().CutOffNull(text);
    EXPECT_EQ(text, "abc");
}

TEST(HtmlTest, BlankTextsStayAsTheyAre)
{
    // Each of the five converters is called through a member pointer on whitespace-only text.
    for (auto op : {&cSharedHTML::StripHtml, &cSharedHTML::HtmlToChar, &cSharedHTML::ConvertToQUIRELLEFormatting,
                    &cSharedHTML::HtmlToQUIRELLEText, &cSharedHTML::HtmlToPlainText}) {
        std::string text = "   ";
        (Html().*op)(text);
        EXPECT_EQ(text, "   ");
    }
    std::string empty;
    Html().RemoveExtraSpaces(empty);
    EXPECT_EQ(empty, "");
}

TEST(HtmlTest, StripHtmlRemovesStyleBlocksThenTags)
{
    // Style blocks go whatever the case of their tags; the unclosed "<style>" at the end is
    // removed only as a tag, so "open" stays.
    std::string text = "a<STYLE>p{}</style><style>b{}</STYLE>b<style>open";
    Html().StripHtml(text);
    EXPECT_EQ(text, "abopen");

    // A style tag with attributes is not taken as a style block, so only its tags are stripped and
    // "p{}" remains.
    text = "<style type=\"text/css\">p{}</style>x";
    Html().StripHtml(text);
    EXPECT_EQ(text, "p{}x");

    // A NUL byte is no character and no end of the text, with tags or without.
    text = std::string("x > y\0tail", 10);
    // Ten bytes including the NUL; a ">" with no "<" before it is kept as text.
    Html().StripHtml(text);
    EXPECT_EQ(text, "x > ytail");
    text = std::string("<p>one</p>\0<p>two &amp;\0 three</p>", 34);
    Html().StripHtml(text);
    // Each closing paragraph tag gives "\n\n"; StripHtml leaves "&amp;" undecoded.
    EXPECT_EQ(text, "one\n\ntwo &amp; three\n\n");
}

TEST(HtmlTest, ConvertToQuirelleFormattingPutsALineEndBeforePageBreaks)
{
    std::string text = "one[PB]two <b>bold</b>";
    Html().ConvertToQUIRELLEFormatting(text);
    // The literal is split after "\x80" so that "b" is not read as another hex digit of the
    // escape.
    EXPECT_EQ(text, "one\r\n\x86two \x80" "bold\x81");
}

TEST(HtmlTest, RemoveCharUsesOnlyTheFirstCharacter)
{
    // Only ',' is removed; the ';' in the pattern is ignored, and an empty pattern changes
    // nothing.
    std::string text = "a,b;c,";
    Html().RemoveChar(text, ",;");
    EXPECT_EQ(text, "ab;c");
    Html().RemoveChar(text, "");
    EXPECT_EQ(text, "ab;c");
}

TEST(HtmlTest, WordCountAndReplaceUsingC)
{
    EXPECT_EQ(Html().CalcWordCount(""), 0);
    EXPECT_EQ(Html().CalcWordCount("The cat sat."), 3);

    // Trailing blanks are trimmed from the result: "a-b-c  " gives "a+b+c".
    EXPECT_EQ(Html().ReplaceUsingC("a-b-c  ", "-", "+"), "a+b+c");
    EXPECT_EQ(Html().ReplaceUsingC("ab-ab", "ab", "xy"), "xy-xy");
    // The match ignores case, so "One" and "one" both become "1".
    EXPECT_EQ(Html().ReplaceUsingC("One one", "one", "1"), "1 1");
    EXPECT_EQ(Html().ReplaceUsingC("", "a", "b"), "");
}

TEST(HtmlTest, PlainTextPipelineDropsTheHeadAndKeepsLineBreaks)
{
    // The head and its title go, <BR> becomes CRLF, and "&lt;i&gt;" decodes to a tag that is then
    // removed, leaving x; the closing paragraph gives the final CRLF.
    std::string text =
        "<html><head><title>Title</title></head><body>Line one<BR>Line &amp; two"
        "<p>Para &lt;i&gt;x&lt;/i&gt; &#8220;q&#8221;</p></body></html>";
    Html().HtmlToPlainText(text);
    EXPECT_EQ(text, "Line one\r\nLine & two\r\nPara x \"q\"\r\n");
}

TEST(HtmlTest, BookTextPipelineWritesStyleCodes)
{
    std::string text = "<head>h</head><h1>One</h1><p>It <i>was</i>&nbsp;dark.</p>[pb]<p>Next</p>";
    Html().HtmlToQUIRELLEText(text);
    // The paragraph end gives "\r\n", and "[pb]" gets its own "\r\n" before the page-break code,
    // hence the blank line; &nbsp; becomes a plain space.
    EXPECT_EQ(text, "\x84\x80One\x81\r\nIt \x82was\x83 dark.\r\n\r\n\x86Next\r\n");
}

TEST(HtmlTest, HeadAndBreakHelpers)
{
    // Head tags are matched in any mix of case, and a text without them is left as it is.
    std::string text = "<HEAD>x</Head>body";
    Html().TrimHeadTags(text);
    EXPECT_EQ(text, "body");
    text = "no head";
    Html().TrimHeadTags(text);
    EXPECT_EQ(text, "no head");
    // Only "<br>" is converted; the self-closing "<BR/>" is left in the text.
    text = "a<br>b<BR/>c";
    Html().ConvertBR(text);
    EXPECT_EQ(text, "a\r\nb<BR/>c");
    EXPECT_EQ(Html().EndParaCRLF(), "\r\n\r\n");
    EXPECT_EQ(Html().EndParaCR(), "\r\r");
}

// The two pipelines compared: the book text keeps styles as markup codes
// and turns "[pb]" into the page-break code; the plain text drops both.
// Entities are decoded before tags are handled.
TEST(HtmlTest, PipelinesToBookTextAndToPlainText)
{
    // Each case gives an HTML source with the book text and the plain text expected from it. A
    // line end inside a paragraph collapses to a space. "&amp;lt;" is decoded only once and stays
    // "&lt;". Malformed references stay as written, while "&#;" is dropped.
    struct Case {
        const char* html;
        const char* book;
        const char* plain;
    } cases[] = {
        {"<p>One</p><p>Two</p>", "One\r\nTwo\r\n", "One\r\nTwo\r\n"},
        {"<p>One\nline</p>\n\n<p>Two</p>", "One line\r\nTwo\r\n", "One line\r\nTwo\r\n"},
        {"<html><head><title>T</title></head><body>a<BR>b</body></html>", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"<h1>Title</h1>", "\x84\x80Title\x81\r\n", "Title\r\n"},
        {"<i>a</i> <em>b</em> <u>c</u> <strong>d</strong>", "\x82" "a\x83 \x82" "b\x83 \x87" "c\x88 \x80" "d\x81",
         "a b c d"},
        {"x[PB]y", "x\r\n\x86y", "x[PB]y"},
        {"&lt;b&gt;x&lt;/b&gt; &amp;lt;", "\x80x\x81 &lt;", "x &lt;"},
        {"&#8220;q&#8221; &eacute;&#233;&#x41;&#8212;", "\"q\" \xE9\xE9" "A-", "\"q\" \xE9\xE9" "A-"},
        {"a &bogus; b &amp c & d &#;", "a &bogus; b &amp c & d ", "a &bogus; b &amp c & d "},
        {"<!-- note -->x<style>p{}</style>y", "xy", "xy"},
        {"&#128;&euro;", "\x80" "EUR", "\x80" "EUR"},
    };
    // Each pipeline gets its own copy of the source, so the two results come from the same input.
    for (const Case& c : cases) {
        std::string book = c.html;
        Html().HtmlToQUIRELLEText(book);
        EXPECT_EQ(book, c.book) << c.html;
        std::string plain = c.html;
        Html().HtmlToPlainText(plain);
        EXPECT_EQ(plain, c.plain) << c.html;
    }
}

// HTML source of tags, blanks, line ends, preformatted blocks and
// references in random order.
std::string Source(unsigned seed, size_t bytes)
{
    // The tokens include near misses ("<prelude>" beside "<pre>"), references split into halves
    // ("&#82" then "17;") and a NUL, so random joins form references and tags across token
    // borders.
    static const char* const tokens[] = {
        "<p>", "</p>", "<pre>", "</PRE>", "<pre class=a>", "<prelude>", "<b>", "</b>", "<", ">", "   ", " ", "\r\n",
        "\n", "\r", "\t", "\f", "word", "caf\xE9", "&hellip;", "&HELLIP;", "&bull;", "&prime;", "&Prime;",
        "&PRIME;", "&#8230;", "&#8217;", "&#8242;", "&#8226;", "&#82", "17;", "&#x41;", "&#65.5;", "&#", ";", "&",
        "&amp;", "#", "\0"};
    // A fixed seed makes each source the same on every run.
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < bytes) {
        const char* token = tokens[rng() % std::size(tokens)];
        // The NUL token has strlen 0, so one byte, the NUL itself, is appended instead.
        text.append(token, *token ? std::strlen(token) : 1);
    }
    return text;
}

// The whitespace and reference steps write their result over the text as
// they read it; wherever the written pieces end, the result is the one
// written whole at the end.
TEST(HtmlTest, StepsWrittenOverTheTextDoNotDependOnWhereThePiecesEnd)
{
    const std::string nul(1, '\0');
    std::vector<std::string> texts = {
        "<p>one \r\n two</p>\t\t<p> three</p>",
        "<pre>\r\nline one\r\nline two\n\n\nend</pre> after <p>x   y</p>",
        "<PRE class=a>\n a\r\n</pre><p>b\r</p><pre never closed",
        "<p>a" + nul + " " + nul + " b</p>\r\n" + nul,
        "&hellip;&HELLIP;&#8217;&#82&#8217;17;&#8230&#x41;;&Prime;&PRIME; &#12&#8217; &#38;#65;",
    };
    for (unsigned seed = 1; seed <= 4; ++seed)
        texts.push_back("<p>" + Source(seed, 20000));
    for (const std::string& text : texts) {
        std::string collapsed = text;
        // npos as the piece size writes the result in one piece; this is the reference for every
        // cut size.
        htmldetail::CollapseSourceLines(collapsed, std::string::npos);
        std::string converted = text;
        htmldetail::ReferencesToChar(converted, std::string::npos);
        for (size_t piece : {1, 2, 3, 7, 64}) {
            std::string cut = text;
            htmldetail::CollapseSourceLines(cut, piece);
            EXPECT_EQ(cut, collapsed) << "pieces of " << piece << ": " << text.substr(0, 60);
            cut = text;
            htmldetail::ReferencesToChar(cut, piece);
            EXPECT_EQ(cut, converted) << "pieces of " << piece << ": " << text.substr(0, 60);
        }
    }
    // The page breaks' line ends as the replace-all of them.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::string text = Source(seed, 4000);
        // Every 97 bytes a variant is inserted: "[PB]", "[[pB]" (a real break after a stray
        // bracket) or "[pb" left open, which can join the text that follows.
        for (size_t at = 0; at + 4 < text.size(); at += 97)
            text.insert(at, at % 3 == 0 ? "[PB]" : at % 3 == 1 ? "[[pB]" : "[pb");
        std::string replaced = text;
        // The expected result comes from the case-insensitive replace-all, which puts a line end
        // before every page break.
        Html().ReplaceWith(replaced, "[pb]", "\r\n[pb]");
        for (size_t piece : {1, 2, 5, 4096}) {
            std::string cut = text;
            htmldetail::PageBreaksOnNewLines(cut, piece);
            EXPECT_EQ(cut, replaced) << "pieces of " << piece << ", seed " << seed;
        }
    }
}

// A source without preformatted blocks is collapsed in segments side by
// side; whatever the number of segments, and with runs of blanks and line
// ends where segments would begin, the result is the source collapsed whole.
TEST(HtmlTest, SourceCollapsedInSegmentsIsTheSourceCollapsedWhole)
{
    // Long runs of blanks, tabs and line ends make segment borders fall inside the runs being
    // collapsed.
    std::vector<std::string> texts = {
        "<p>a" + std::string(300, ' ') + "b</p>" + std::string(200, '\n') + "<p>c \r\n d</p>",
        "<P>" + std::string(500, '\t') + "x",
        "<br>" + std::string(64, ' '),
        "<p>" + std::string(1, '\0') + "  a  " + std::string(1, '\0') + "\r\n",
    };
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::string text = "<p>" + Source(seed, 30000);
        // Each "re" and "RE" is overwritten, so no pre tag survives in any case and segmenting
        // applies throughout.
        for (size_t at = 0; (at = text.find("re", at)) != std::string::npos;)
            text[at] = 'x'; // no <pre> and no </pre> in any case
        for (size_t at = 0; (at = text.find("RE", at)) != std::string::npos;)
            text[at] = 'X';
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::string whole = text;
        // The third argument is the segment count; 1 collapses the whole source at once and is the
        // reference.
        htmldetail::CollapseSourceLines(whole, InPlaceWriter::kPieceBytes, 1);
        for (size_t segments : {2, 3, 7, 64, 5000}) {
            std::string cut = text;
            htmldetail::CollapseSourceLines(cut, InPlaceWriter::kPieceBytes, segments);
            EXPECT_EQ(cut, whole) << segments << " segments: " << text.substr(0, 60);
        }
    }
    // A long source, in as many segments as its length calls for.
    std::string text;
    // About 9 MiB, so the default call splits the work into several segments.
    while (text.size() < 9 * 1024 * 1024)
        text += "<p>a  long\r\n book's   text</p>\n\n   ";
    std::string whole = text;
    htmldetail::CollapseSourceLines(whole, InPlaceWriter::kPieceBytes, 1);
    htmldetail::CollapseSourceLines(text);
    // EXPECT_TRUE keeps a failure from printing two multi-megabyte strings.
    EXPECT_TRUE(text == whole);
    // Bytes dropped from the front (a head) go, however the rest is collapsed.
    const std::string head = "<html><head><title>x\r\n y</title></head>";
    for (const std::string& body : {std::string("<p>a  b\r\nc</p>"), text, std::string("no  line\r\nend tags"),
                                    std::string("<p>a</p><pre> b\r\n</pre>")}) {
        std::string alone = body;
        htmldetail::CollapseSourceLines(alone, InPlaceWriter::kPieceBytes, 1);
        for (size_t segments : {1, 3, 0}) {
            std::string headed = head + body;
            // The fourth argument drops head.size() bytes from the front; segment counts 1, 3 and
            // 0 must all give the body collapsed alone.
            htmldetail::CollapseSourceLines(headed, InPlaceWriter::kPieceBytes, segments, head.size());
            EXPECT_TRUE(headed == alone) << segments << ": " << body.substr(0, 30);
        }
    }
    // A preformatted block anywhere: collapsed whole.
    const std::string pre = "<p>a  b</p><PRE>\r\n x  y\r\n</pre>  z";
    whole = pre;
    htmldetail::CollapseSourceLines(whole, InPlaceWriter::kPieceBytes, 1);
    std::string cut = pre;
    htmldetail::CollapseSourceLines(cut, InPlaceWriter::kPieceBytes, 4);
    EXPECT_EQ(cut, whole);
    // Outside the block, runs of spaces become one; inside it, spaces are kept, the CRLF right
    // after <PRE> goes, and the final CRLF becomes "\n\n".
    EXPECT_EQ(whole, "<p>a b</p><PRE> x  y\n\n</pre> z");
}

// The named and fixed references are replaced in one pass: as each of them
// replaced all through the text in turn.
TEST(HtmlTest, ReferencesInOnePassAsOneAfterAnother)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const std::string text = Source(seed, 4000);
        std::string inTurn = text;
        Html().ReplaceWith(inTurn, "&hellip;", "...");
        Html().ReplaceWith(inTurn, "&bull;", "\x95");
        // The two prime names differ only in case and map to different characters, so they go
        // through ReplaceWith_NC and are not merged.
        Html().ReplaceWith_NC(inTurn, "&prime;", "'");
        Html().ReplaceWith_NC(inTurn, "&Prime;", "\"");
        for (const auto& [reference, character] :
             {std::pair{"&#8230;", "..."}, {"&#8220;", "\""}, {"&#8221;", "\""}, {"&#8243;", "\""}, {"&#8216;", "'"},
              {"&#8217;", "'"}, {"&#8242;", "'"}, {"&#8211;", "-"}, {"&#8212;", "-"}, {"&#8226;", "\x95"}})
            Html().ReplaceWith(inTurn, reference, character);
        // Numeric references left over after the fixed list are converted last, completing the
        // one-after-another reference result.
        htmldetail::ReferencesToChar(inTurn);
        std::string once = text;
        // HTMLConstToChar does all of this in one pass and must equal the sequence above.
        Html().HTMLConstToChar(once);
        EXPECT_EQ(once, inTurn) << "seed " << seed;
    }
}

} // namespace
