// A Project Gutenberg book takes about as many pages in its HTML edition as in
// its plain-text edition: the HTML code path ends lines only where the book's
// blocks end, not wherever its source lines wrap.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "PageViewFixture.h"
#include "formats/clsNewImages.h"
#include "support/Fixtures.h"
#include "support/LoadBook.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

TEST(BookPages, GutenbergHtmlAndPlainTextEditionsTakeAboutTheSamePages)
{
    TempDir dir;
    ScriptedInteraction user;
    auto pages = [&](const std::string& name) {
        WriteBytes(dir.file(name), FixtureBytes("formats/" + name));
        const std::string text = LoadBook(dir.file(name)).Text;
        clsNewImages::Instance().ClearAll();
        PageViewFixture f;
        f.Open(text, dir.file(name));
        return static_cast<int>(f.book.Pages().Numberpages);
    };
    const int html = pages("pg-excerpt.html");
    const int text = pages("pg-excerpt.txt");
    std::printf("Pride and Prejudice, chapters I and II: %d pages as HTML, %d as plain text\n", html, text);
    RecordProperty("HtmlPages", html);
    RecordProperty("TextPages", text);
    ASSERT_GT(text, 3);
    EXPECT_LE(std::abs(html - text) * 5, text) << "more than a fifth apart";
}

} // namespace
