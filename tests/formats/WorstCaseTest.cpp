// Crafted inputs that once took time growing with the square of their size:
// each finishes (at a megabyte, where a square would take minutes) and gives
// the text it should.
#include <gtest/gtest.h>

#include <QImage>

#include "formats/MarkstripLibrary.h"
#include "formats/cSharedHTML.h"
#include "formats/clsNewImages.h"
#include "support/TempDir.h"

namespace {

std::string Repeat(const std::string& piece, size_t times)
{
    std::string out;
    // Reserving first means the megabyte-long results are built without regrowing.
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// 1 << 20 is 1,048,576 bytes.
constexpr size_t kMegabyte = 1 << 20;

TEST(WorstCaseTest, UnclosedTagsAndCommentOpenersStayAsTheyAre)
{
    struct Case {
        const char* name;
        std::string in;
        std::string stripped; // after the tag strip
    };
    // 524,288 copies of a two-byte piece make one megabyte, as do the four-byte comment openers at
    // a quarter of the count.
    const std::string tags = Repeat("<a", kMegabyte / 2);
    const std::string comments = Repeat("<!--", kMegabyte / 4);
    // Only the first complete tag is removed, so the stray ">" and every unclosed "<a" survive. A
    // closing paragraph tag becomes two line breaks. Everything from the first "<!--" to the one
    // "-->" goes.
    const Case cases[] = {
        {"unclosed tags behind a closed one", "<html>>" + tags, ">" + tags},
        {"comment openers without an end", "<p>x</p>" + comments, "x\n\n" + comments},
        {"comment openers, then one end", "a" + comments + "-->b", "ab"},
        {"tag starts with the end far behind", "<b" + Repeat(" <i", kMegabyte / 3) + ">z", "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.in;
        markstrip::StripHTML(text);
        EXPECT_EQ(text, c.stripped);
    }
    // The formatting pass keeps every unclosed tag.
    EXPECT_EQ(markstrip::ConvertKnownFormatting("<i>" + tags), "\x82" + tags);
}

TEST(WorstCaseTest, StyleBlocksGoInOnePass)
{
    cSharedHTML& html = cSharedHTML::Instance();
    // Each block piece is 23 bytes, so 43,690 blocks come to about a megabyte. Blocks are removed
    // with their contents in any case, and the unclosed block keeps its text.
    const size_t blocks = kMegabyte / 24;
    std::string text = Repeat("<STYLE>p{}</style>word ", blocks) + "<style>never closed";
    html.StripHtml(text);
    EXPECT_EQ(text, Repeat("word ", blocks) + "never closed");
}

TEST(WorstCaseTest, ManyDistinctNumericReferencesGoInOnePass)
{
    std::string text;
    std::string expected;
    for (int i = 0; i < 60000; ++i) {
        const int code = 65 + i % 26;
        // Zero to six leading zeros give each reference a different spelling, yet each still
        // decodes to its single character.
        text += "&#" + std::string(static_cast<size_t>(i % 7), '0') + std::to_string(code) + ";";
        expected += static_cast<char>(code);
    }
    cSharedHTML::Instance().HTMLConstToChar(text);
    EXPECT_EQ(text, expected);
}

TEST(WorstCaseTest, ThousandsOfPictureTagsShareOnePicture)
{
    TempDir dir;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("pic.png")), "PNG"));
    const int tags = 32000;
    // The tags name PIC.PNG while the file is pic.png. Each such tag becomes a numbered [IMG=n]
    // box. The missing picture's tag is dropped without taking an image slot, and the tag that
    // never ends is kept.
    std::string text = Repeat("<img src=\"PIC.PNG\">x", tags) + "<img src=\"missing.png\"><img never ends";
    clsNewImages images;
    images.LoadAllImages(dir.path() + "/", text, false);
    std::string expected;
    for (int i = 0; i < tags; ++i)
        expected += "[IMG=" + std::to_string(i) + "]x";
    EXPECT_EQ(text, expected + "<img never ends");
    ASSERT_EQ(images.ImageCount(), tags);
    // One decode: every box holds the same picture data.
    const uchar* bits = images.Image(0)->Picture.constBits();
    // The first and last boxes return the same pixel pointer, which shows that they share one
    // decoded image.
    EXPECT_EQ(images.Image(tags - 1)->Picture.constBits(), bits);
    EXPECT_EQ(images.Image(tags / 2)->Picture.width(), 30);
}

} // namespace
