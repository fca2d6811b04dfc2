#include <gtest/gtest.h>

#include <QImage>

#include "support/PdbTestWriter.h"
#include "core/cSharedLogging.h"
#include "formats/BookEncoding.h"
#include "formats/clsHTML.h"
#include "formats/clsNewImages.h"
#include "formats/clsPDB.h"
#include "formats/clsRTF.h"
#include "formats/clsTXT.h"
#include "platform/RtfReader.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"

namespace {

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clsNewImages::Instance().ClearAll();
    }
    void TearDown() override
    {
        clsNewImages::Instance().ClearAll();
    }
    TempDir dir;
    ScriptedInteraction user; // any message box fails the test: none was prepared
};

TEST_F(LoaderTest, HtmlBookBecomesBookText)
{
    WriteBytes(dir.file("book.htm"),
               "<html><head><title>Title</title><style>p{}</style></head><body>"
               "<p>It was <b>dark</b>.</p><p>Next one.</p></body></html>");
    std::string text = clsHTML().LoadAndConvert(dir.file("book.htm"));
    EXPECT_EQ(text.find("Title"), std::string::npos) << text;
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    size_t first = text.find("It was \x80" "dark\x81.");
    size_t second = text.find("Next one.");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.substr(first, second - first).find(" \n "), std::string::npos) << text;
}

TEST_F(LoaderTest, HtmlPicturesBesideTheBook)
{
    QImage picture(4, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("pic.png")), "PNG"));
    WriteBytes(dir.file("book.html"), "<body><p>A<IMG SRC=\"pic.png\"><img src='pic.png'> B <img src=\"gone.png\">C.</p>");
    std::string text = clsHTML().LoadAndConvert(dir.file("book.html"));
    EXPECT_NE(text.find("A[IMG=0][IMG=1] B C."), std::string::npos) << text;
    EXPECT_EQ(clsNewImages::Instance().ImageCount(), 2);
    EXPECT_EQ(clsNewImages::Instance().Image(1)->Picture.height(), 6);
}

TEST_F(LoaderTest, HtmlEdgeTexts)
{
    EXPECT_EQ(clsHTML().LoadAndConvert(dir.file("missing.htm")), "");

    WriteBytes(dir.file("blank.htm"), "    ");
    EXPECT_EQ(clsHTML().LoadAndConvert(dir.file("blank.htm")), "    ");

    WriteBytes(dir.file("utf8.htm"), "<p>caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve.</p>");
    EXPECT_NE(clsHTML().LoadAndConvert(dir.file("utf8.htm")).find("caf\xE9 \x97 na\xEFve."), std::string::npos);
}

TEST_F(LoaderTest, RtfBookIsReadAndReformatted)
{
    WriteBytes(dir.file("book.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}First line.\\par Caf\\'e9 two.\\par}");
    clsRTF loader;
    loader.ConvertAndLoad(dir.file("book.rtf"));
    EXPECT_NE(loader.ConvertedString.find("First line."), std::string::npos) << loader.ConvertedString;
    EXPECT_NE(loader.ConvertedString.find("Caf\xE9 two."), std::string::npos) << loader.ConvertedString;
    EXPECT_EQ(loader.ConvertedString.find('\r'), std::string::npos);
    EXPECT_EQ(loader.ConvertedString.find("Times"), std::string::npos);
}

// A long RTF book's text is made over its own bytes as the document is read,
// and its paragraphs are ended over the text itself: the same text as the
// document read whole, composed and mapped whole, its line ends made empty
// lines with the blanks in front of them dropped.
TEST_F(LoaderTest, ALongRtfBookIsMadeOverItself)
{
    const std::string document = LongRtfDocument(400000);
    WriteBytes(dir.file("long.rtf"), document);
    const std::string text = bookencoding::FromUnicode(rtf::Read(document).text, document.size());
    EXPECT_EQ(frmRTF().LoadRTF(dir.file("long.rtf")), text);

    // Every line end (CR LF, a lone CR or a lone LF) becomes an empty line,
    // the blanks and tabs in front of it dropped: the document's text, and
    // a long one with line ends of every kind mixed.
    std::string mixed;
    for (int k = 0; k < 40000; ++k)
        mixed += "one \t\rtwo\nthree\r\n\n\r\rfour  \r\n";
    for (const std::string& lines : {text, mixed}) {
        std::string paragraphs;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == '\r' || lines[i] == '\n') {
                if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n')
                    ++i;
                while (!paragraphs.empty() && (paragraphs.back() == ' ' || paragraphs.back() == '\t'))
                    paragraphs.pop_back();
                paragraphs += "\r\n\r\n";
            } else {
                paragraphs += lines[i];
            }
        }
        std::string inPlace = lines;
        clsRTF::EndParagraphsWithEmptyLines(inPlace);
        EXPECT_TRUE(inPlace == paragraphs);
        // In parallel segments, however many: the same.
        for (size_t segments : {2, 3, 17, 400}) {
            inPlace = lines;
            clsRTF::EndParagraphsWithEmptyLines(inPlace, segments);
            EXPECT_TRUE(inPlace == paragraphs) << segments << " segments";
        }
    }
    // A long text, in as many segments as its length calls for.
    std::string lines;
    while (lines.size() < 9 * 1024 * 1024)
        lines += mixed;
    std::string whole = lines;
    clsRTF::EndParagraphsWithEmptyLines(whole, 1);
    clsRTF::EndParagraphsWithEmptyLines(lines);
    EXPECT_TRUE(lines == whole);
}

TEST_F(LoaderTest, UnreadableRtfGivesAnEmptyTextAndIsOnlyLogged)
{
    WriteBytes(dir.file("bad.rtf"), "this is no rtf");
    cSharedLogging::Instance().ResetForTests(); // a flush at the 21st entry would empty the trail
    clsRTF loader;
    EXPECT_NO_THROW(loader.ConvertAndLoad(dir.file("bad.rtf")));
    EXPECT_EQ(loader.ConvertedString, "");
    std::string last = cSharedLogging::Instance().CurrentAction();
    EXPECT_NE(last.find("in LoadRTF of module LoadRTF"), std::string::npos) << last;
}

TEST_F(LoaderTest, PlainTextLoaderReportsItsSteps)
{
    WriteBytes(dir.file("book.txt"), "One line.\r\nTwo line.\r\n");
    clsTXT loader;
    std::vector<std::string> steps;
    loader.StatusChanged = [&](const std::string& s) { steps.push_back(s); };
    loader.ConvertAndLoad(dir.file("book.txt"));
    EXPECT_EQ(steps, (std::vector<std::string>{"Reading TXT file", "Reformatting Text"}));
    EXPECT_NE(loader.ConvertedString.find("One line. \n Two line."), std::string::npos) << loader.ConvertedString;
}

TEST_F(LoaderTest, PalmDocWithMarkupGoesThroughTheHtmlSteps)
{
    WriteBytes(dir.file("book.pdb"),
               pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, 28), "<b>Bold</b> &amp; ", "&#65;fter."}));
    clsPDB loader;
    loader.ConvertAndLoad(dir.file("book.pdb"));
    EXPECT_FALSE(loader.ErrorOccurred);
    EXPECT_NE(loader.ConvertedString.find("\x80" "Bold\x81 & After."), std::string::npos) << loader.ConvertedString;
}

} // namespace
