/*
 * Tests the picture loader: LoadAllImages finds picture tags in a book's text, loads the named
 * files relative to the book's folder, and rewrites each found tag as a numbered [IMG=n] marker,
 * deleting tags whose file is missing or outside the folder. A fixture builds a temporary folder
 * with three pictures of distinct sizes under names of differing case. Further tests cover name
 * extraction from a tag, clearing, rewriting a long text over itself and the cap on total decoded
 * pixels.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "formats/clsNewImages.h"
#include "support/TempDir.h"

namespace {

void WritePicture(const std::string& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The pictures are saved as PNG whatever the extension, so "a.jpg" holds PNG data and still
    // loads.
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG")) << path;
}

class ImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path() + "/";
        // The sizes 20x10, 8x40 and 5x5 differ, so each test can tell from width or height which
        // file was loaded.
        WritePicture(dir.file("a.jpg"), 20, 10);
        QDir(QString::fromStdString(dir.path())).mkdir("PICS");
        WritePicture(dir.file("PICS/B.JPG"), 8, 40);
        QDir(QString::fromStdString(dir.path())).mkdir("lower");
        // The space in the name is reached through "%20" in a tag.
        WritePicture(dir.file("lower/c d.png"), 5, 5);
    }

    TempDir dir;
    std::string folder;
    clsNewImages images;
};

TEST_F(ImagesTest, PreconvertedBracketTag)
{
    std::string text = "before [img src='a.jpg'] after";
    images.LoadAllImages(folder, text, true);
    EXPECT_EQ(text, "before [IMG=0] after");
    ASSERT_EQ(images.ImageCount(), 1);
    const ImageBox* box = images.Image(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Picture.width(), 20);
    EXPECT_GT(box->Height, 0);
    // A 20x10 picture gives a box twice as wide as it is high.
    EXPECT_DOUBLE_EQ(box->Width, 2 * box->Height);
}

TEST_F(ImagesTest, HtmlTagsAreNumberedInTextOrderAndMissingOnesDeleted)
{
    // "pics/b.jpg" finds PICS/B.JPG (0); missing.jpg and the unquoted src are deleted; the bare
    // quoted 'a.jpg' is 1; the cased, escaped path is 2; the last a.jpg is 3.
    std::string text = "<IMG SRC=\"pics/b.jpg\"><img alt=x src=\"missing.jpg\" width=100 height=200>"
                       "<img src=unquoted.jpg><img 'a.jpg'>x<img src=\"LOWER/C%20D.PNG\"><img src=\"a.jpg\">";
    images.LoadAllImages(folder, text, false);
    EXPECT_EQ(text, "[IMG=0][IMG=1]x[IMG=2][IMG=3]");
    ASSERT_EQ(images.ImageCount(), 4);
    EXPECT_EQ(images.Image(0)->Picture.height(), 40);
    EXPECT_EQ(images.Image(1)->Picture.width(), 20);
    EXPECT_EQ(images.Image(2)->Picture.width(), 5);
    EXPECT_EQ(images.Image(3)->Picture.width(), 20);
    EXPECT_EQ(images.Image(-1), nullptr);
    EXPECT_EQ(images.Image(4), nullptr);
}

TEST_F(ImagesTest, NumberedTagsInAPreconvertedScanAreDeleted)
{
    // In a preconverted scan an existing [IMG=0] is deleted, and the bracket tag is numbered 0
    // afresh.
    std::string text = "a[IMG=0]b[IMG src=\"a.jpg\"]";
    images.LoadAllImages(folder, text, true);
    EXPECT_EQ(text, "ab[IMG=0]");
    EXPECT_EQ(images.ImageCount(), 1);
}

TEST_F(ImagesTest, UndecodablePictureKeepsItsNumber)
{
    // A file that fails to decode keeps its number, with a null picture.
    WriteBytes(dir.file("bad.jpg"), "not a picture");
    std::string text = "<img src=\"bad.jpg\"><img src=\"a.jpg\">";
    images.LoadAllImages(folder, text, false);
    EXPECT_EQ(text, "[IMG=0][IMG=1]");
    ASSERT_EQ(images.ImageCount(), 2);
    EXPECT_TRUE(images.Image(0)->Picture.isNull());
    EXPECT_EQ(images.Image(1)->Picture.width(), 20);
}

TEST_F(ImagesTest, TagWithoutEndLeavesTheRestAsItIs)
{
    // The unclosed second tag and everything after it stay unchanged.
    std::string text = "<img src=\"a.jpg\"> and <img src=\"a.jpg\" never closed";
    images.LoadAllImages(folder, text, false);
    EXPECT_EQ(text, "[IMG=0] and <img src=\"a.jpg\" never closed");
}

// A long book's tags are rewritten over the text itself, piece by piece:
// the text between them comes through whole wherever the pieces are cut.
TEST_F(ImagesTest, ALongBookIsRewrittenOverItself)
{
    std::string prose;
    for (int i = 0; prose.size() < 300000; ++i)
        prose += "Line " + std::to_string(i) + " of the book, with <b>tags</b> that stay.\r\n";
    std::string text;
    std::string expected;
    int kept = 0;
    // Steps grow as 1, 7004, 21019, 70064, alternating odd and even, so kept and missing tags
    // alternate at widely spaced offsets.
    for (size_t at = 0, step = 1; at < prose.size(); at += step, step = step * 3 + 7001) {
        const std::string part = prose.substr(at, step);
        const bool missing = step % 2 == 0;
        text += part + (missing ? "<img src=\"gone.jpg\">" : "<IMG SRC='a.jpg'>");
        expected += part + (missing ? "" : "[IMG=" + std::to_string(kept++) + "]");
    }
    images.LoadAllImages(folder, text, false);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(images.ImageCount(), kept);
}

TEST_F(ImagesTest, ClearAllEmptiesTheList)
{
    std::string text = "<img src=\"a.jpg\">";
    images.LoadAllImages(folder, text, false);
    EXPECT_TRUE(images.Loaded());
    images.ClearAll();
    EXPECT_EQ(images.ImageCount(), 0);
    EXPECT_FALSE(images.Loaded());
    EXPECT_EQ(images.Image(0), nullptr);
    // A second ClearAll on an empty list leaves the count at zero.
    images.ClearAll();
    EXPECT_EQ(images.ImageCount(), 0);
}

// Pictures are found only inside the book's folder, whatever the case of
// their names; a name that leads out of it finds nothing, even when the file
// is there.
TEST_F(ImagesTest, PicturesStayInsideTheBooksFolder)
{
    TempDir outside;
    WritePicture(outside.file("x.png"), 3, 3);
    QDir(QString::fromStdString(dir.path())).mkdir("book");
    WritePicture(dir.file("book/Inner.PNG"), 4, 4);
    QFile::link(QString::fromStdString(outside.file("x.png")), QString::fromStdString(dir.file("book/link.png")));
    const std::string book = dir.path() + "/book/";
    // Each name reaches outside the book folder: parent steps, a backslash, absolute and Windows
    // forms, and a symlink inside the folder that points outside.
    const std::string escapes[] = {
        "../a.jpg", "sub/../../a.jpg", "..\\a.jpg", outside.file("x.png"), "/" + outside.file("x.png").substr(1),
        "C:\\x.png", "link.png",
    };
    for (const std::string& name : escapes) {
        std::string text = "a<img src=\"" + name + "\">b";
        images.LoadAllImages(book, text, false);
        EXPECT_EQ(text, "ab") << name;
        EXPECT_EQ(images.ImageCount(), 0) << name;
    }
    // "inner.png" and "./INNER.png" both find Inner.PNG.
    std::string text = "<img src=\"inner.png\"><img src=\"./INNER.png\">";
    images.LoadAllImages(book, text, false);
    EXPECT_EQ(text, "[IMG=0][IMG=1]");
    EXPECT_EQ(images.ImageCount(), 2);
}

TEST(ImagesNameTest, ExtractFilename)
{
    struct Case {
        const char* tag;
        const char* name;
    } cases[] = {
        {"<img src=\"pics\\a.jpg\">", "PICS/A.JPG"},
        {"<img alt='x' SRC=\"b.png\">", "B.PNG"},
        {"<img 'first' 'second'>", "FIRST"},
        {"<img 'first' \"second\">", "SECOND"},
        {"<img src=a.jpg>", ""},
        {"<img src=\"a%20b%C3.jpg\">", "A B\x0C" "3.JPG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsNewImages::ExtractFilename(c.tag), c.name) << c.tag;
}

// Each distinct picture counts once against the total of decoded pixels; a
// picture beyond it is refused and logged, keeps its number, and the others load.
TEST_F(ImagesTest, TotalPixelsAreCapped)
{
    WritePicture(dir.file("big.png"), 100, 100);
    WritePicture(dir.file("wide.png"), 150, 40);
    // The cap is 10200 pixels: big.png (10000) counts once across its 500 tags, a.jpg (200)
    // reaches the total exactly, and wide.png (6000) is then refused.
    clsNewImages::SetPixelLimitForTests(100 * 100 + 20 * 10);
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "<img src='big.png'>";
    text += "<img src='a.jpg'><img src='wide.png'><img src='big.png'>";
    images.LoadAllImages(folder, text, false);
    // Setting 0 restores the default limit so later tests are unaffected.
    clsNewImages::SetPixelLimitForTests(0);
    ASSERT_EQ(images.ImageCount(), 503);
    EXPECT_EQ(images.Image(0)->Picture.width(), 100);
    // Equal pixel pointers show that repeated tags share one decoded picture.
    EXPECT_EQ(images.Image(499)->Picture.constBits(), images.Image(0)->Picture.constBits());
    EXPECT_EQ(images.Image(500)->Picture.width(), 20);
    EXPECT_TRUE(images.Image(501)->Picture.isNull()) << "over the total";
    EXPECT_EQ(images.Image(501)->Height, 0);
    EXPECT_EQ(images.Image(502)->Picture.width(), 100) << "a picture already decoded is shared, not counted again";
}

} // namespace

