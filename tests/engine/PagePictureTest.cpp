// A page of a generated book drawn with a real font file into a picture that
// is kept under the build folder for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <cmath>
#include <cstdio>

#include "engine/PageSlice.h"
#include "engine/ReaderOptions.h"
#include "engine/clsPrintPage.h"
#include "engine/clsReindex.h"
#include "formats/clsStripCR.h"
#include "platform/SurfaceScreen.h"

namespace {

// Plain text as a book file holds it: wrapped lines, empty lines between
// paragraphs, a chapter heading, dialogue, dashes, ellipses and underscores.
std::string GeneratedBook()
{
    // The six sentences are reused in a rotating order: index (paragraph * 5 + s) % 6 moves each
    // paragraph's first sentence back by one, so paragraph 1 opens with the sixth sentence and
    // paragraph 2 with the fifth.
    const char* sentences[] = {
        "The lamp on the table threw a warm circle across the open pages,",
        "and the reader followed each line as though it were a path through snow.",
        "\"Are you still awake?\" she asked from the doorway--half smiling.",
        "He did not answer at once... the story had _not_ let him go yet.",
        "Outside, the wind worried at the shutters and the clock struck eleven.",
        "Somewhere below, a door closed softly and the house settled into sleep.",
    };
    // The CRLF line ends and blank lines give the shape of a plain text file, which clsStripCR
    // reformats below.
    std::string text = "CHAPTER 1\r\n\r\n";
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        std::string line;
        // Paragraphs hold 3 to 6 sentences, cycling with paragraph % 4.
        for (int s = 0; s < 3 + paragraph % 4; ++s) {
            const std::string sentence = sentences[(paragraph * 5 + s) % 6];
            size_t at = 0;
            while (at < sentence.size()) {
                const size_t blank = sentence.find(' ', at);
                const std::string word = sentence.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
                // The wrap counts the joining blank, so a 60-character line and an 8-character
                // word give 69 and send the line out first.
                if (line.size() + word.size() + 1 > 68) {
                    text += line + "\r\n";
                    line.clear();
                }
                line += (line.empty() ? "" : " ") + word;
                // When no blank is left the word was the sentence's last, and jumping to the end
                // stops the loop.
                at = blank == std::string::npos ? sentence.size() : blank + 1;
            }
        }
        // The paragraph's unfinished line goes out, followed by an empty line that separates
        // paragraphs.
        text += line + "\r\n\r\n";
    }
    return text;
}

TEST(PagePictureTest, APageOfAGeneratedBookIsDrawnWithLiberationSerif)
{
    const QString fontFile = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
    // The test skips rather than fails where this font file is absent.
    if (!QFileInfo::exists(fontFile))
        GTEST_SKIP() << "fonts-liberation is not installed";
    const int id = QFontDatabase::addApplicationFont(fontFile);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(QFontDatabase::applicationFontFamilies(id).contains("Liberation Serif"));

    ResetReaderOptions();
    Options().UnderScores = true;
    // The underscore option applies only while reformatting; options are reset before anything is
    // drawn.
    std::string book = clsStripCR().Reformat(GeneratedBook(), false);
    ResetReaderOptions();

    // A page box of 560 x 760 pixels with the reader's default borders.
    QImage image = SurfaceScreen::MakePageImage(560, 760, 0xE8F4FA);
    SurfaceScreen page(image);
    page.SetFontName("Liberation Serif");
    page.SetFontSize(12);
    clsFontMetrics fm;
    // The width tables are measured on the same surface and font that draw the page, so the
    // pagination measures what is drawn.
    fm.MakeArrays(page, "Liberation Serif", 12);
    const double left = 400, right = 400, top = 300, bottom = 550;
    const double lineHeight = page.TextHeight("!,");
    // The extra spacing is a tenth of the line height rounded down; a height of 276 twips gives
    // 27.
    const double extra = std::floor(lineHeight * 0.1);
    const double width = page.ScaleWidth() - left - right;
    // The page holds as many whole line pitches as fit between the top and bottom borders.
    const int lines = static_cast<int>((page.ScaleHeight() - top - bottom) / (lineHeight + extra));
    ASSERT_GT(lines, 20);

    clsReindex engine;
    engine.SetWidthTables(fm);
    PageTable table;
    // Pagination uses the same line pitch as f.LineHeight below, so its page count matches the
    // drawn layout.
    engine.NewReindexFile(book, true, table, true, 0, width, lines, lineHeight + extra);
    ASSERT_GE(table.Numberpages, 3);

    // The second page, as the reader cuts it.
    PageFormat f;
    f.Text = engine::LaidOutPageText(book, table, 2);
    f.TextGoesOn = true;
    f.LineWidth = width;
    f.LeftX = left;
    f.TopY = top;
    f.LineHeight = lineHeight + extra;
    f.LinesPerPage = static_cast<int16_t>(lines);
    f.ExtraLineSpacing = extra;
    f.Justify = -1;
    f.Indent = -1;
    // Page 2 starts in italics if the page table records italics running into it.
    f.StartItalic = table.ItalicIndex[2] ? -1 : 0;
    clsPrintPage renderer;
    renderer.DisplayPage(f, page, fm);
    page.End();
    // The drawn page must need no more lines than pagination counted for it.
    EXPECT_LE(renderer.LineCount(), lines);

    const QString folder = QString(QUIRELLE_BIN_DIR) + "/../artefacts";
    QDir().mkpath(folder);
    const QString file = QDir(folder).absoluteFilePath("PageOfAGeneratedBook.png");
    ASSERT_TRUE(image.save(file, "PNG"));
    std::printf("page picture: %s\n", file.toLocal8Bit().constData());

    // Ink on most text lines, none in the borders.
    const int pxLine = static_cast<int>((lineHeight + extra) / 15);
    int inkedLines = 0;
    for (int l = 0; l < lines; ++l) {
        const int y0 = static_cast<int>(top / 15) + l * pxLine;
        int dark = 0;
        for (int y = y0; y < y0 + pxLine && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 110)
                    ++dark;
        // A line counts as inked once more than 30 of its pixels are darker than gray 110.
        if (dark > 30)
            ++inkedLines;
    }
    EXPECT_GT(inkedLines, lines * 3 / 4);
    int borderInk = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < static_cast<int>(left / 15) - 2; ++x)
            if (qGray(image.pixel(x, y)) < 110)
                ++borderInk;
    EXPECT_EQ(borderInk, 0);
}

} // namespace
