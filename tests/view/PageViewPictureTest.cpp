// A book with a picture in the page view: the first pagination makes space for
// the picture, the pages continue the text around it and the picture is drawn
// once, centred, at the line where its tag stands.
#include <gtest/gtest.h>

#include "support/EngineFixtures.h"
#include "PageViewFixture.h"

namespace {

// Numbered words with a picture tag in a paragraph of its own before word 121.
std::string BookWithPicture(int words)
{
    std::string text = NumberedWords(words);
    const size_t at = text.find(" w00121");
    text.replace(at, 1, " \n [IMG=0] \n ");
    return text;
}

// Every page of the book drawn in turn into box 0: the printed text and the
// pictures painted.
struct Drawn {
    std::string text;
    std::vector<SurfaceRecording::PictureCall> pictures;
    std::vector<int32_t> picturePages;
};

Drawn DrawAllPages(PageViewFixture& f)
{
    Drawn d;
    for (int32_t p = 1; p <= f.book.Numberpages(); ++p) {
        f.view.ClearPage(0);
        SurfaceRecording* r = f.view.Page(0).Recording();
        r->prints.clear();
        r->pictures.clear();
        f.view.PlotOnPage(0, 0, p);
        d.text += f.Printed(0) + "\n";
        for (const auto& pic : r->pictures) {
            d.pictures.push_back(pic);
            d.picturePages.push_back(p);
        }
    }
    return d;
}

TEST(PageViewPictures, PagesContinueTheTextAroundThePictureAndKeepTheirCount)
{
    ScriptedHost pictures;
    pictures.AddPicture(20000);
    HostScope scope(pictures);
    PageViewFixture f;
    const int words = 400;
    f.Open(BookWithPicture(words));
    const int32_t pages = f.book.Numberpages();
    ASSERT_GE(pages, 3);
    const std::vector<int32_t> starts(f.book.Pages().PageIndex.begin(),
                                      f.book.Pages().PageIndex.begin() + pages + 1);

    // Every word is printed once, in order, and the picture once.
    Drawn d = DrawAllPages(f);
    size_t from = 0;
    char word[16];
    for (int i = 1; i <= words; ++i) {
        std::snprintf(word, sizeof word, "w%05d", i);
        const size_t at = d.text.find(word, from);
        ASSERT_NE(at, std::string::npos) << word << " missing or out of order";
        EXPECT_EQ(d.text.find(word, at + 1), std::string::npos) << word << " printed twice";
        from = at;
    }
    ASSERT_EQ(d.pictures.size(), 1u);
    const PageBox& box = f.view.Page(0);
    EXPECT_NEAR(d.pictures[0].x, (box.Width() - 150) / 2, 1);
    EXPECT_GE(d.pictures[0].y, f.book.TopBorder());
    EXPECT_LE(d.pictures[0].y + 1500, box.Height() - f.book.TopBorder());

    // A later pagination of the same text (a resize, a turn) finds the same pages.
    f.book.ReindexFile(false);
    EXPECT_EQ(f.book.Numberpages(), pages);
    for (int32_t p = 1; p <= std::min(pages, f.book.Numberpages()); ++p)
        EXPECT_EQ(f.book.Pages().PageIndex[static_cast<size_t>(p)], starts[static_cast<size_t>(p)]) << p;
    EXPECT_EQ(DrawAllPages(f).text, d.text);
}

// A book whose text starts after a cover page, with a picture of 120 x 80
// pixels: turning the pages forward shows every page's own text, and the
// picture once, on the page that holds its tag.
TEST(PageViewPictures, TurningPastACoverShowsThePictureOnItsOwnPage)
{
    ScriptedHost pictures;
    engine::PictureBox box;
    box.Picture = QImage(120, 80, QImage::Format_RGB32);
    box.Picture.fill(Qt::blue);
    box.Width = 120 * 15;
    box.Height = 80 * 15;
    pictures.boxes.push_back(box);
    HostScope scope(pictures);
    PageViewFixture f;
    f.view.SetCoverPicture(QImage(40, 40, QImage::Format_RGB32));
    f.book.SetCoverShown(true);
    const int words = 400;
    f.Open(BookWithPicture(words));
    ASSERT_EQ(f.book.CurrentPage(), 2);
    const PageTable& t = f.book.Pages();
    const int32_t pages = f.book.Numberpages();
    ASSERT_GE(pages, 5);
    EXPECT_EQ(f.FirstWord(2), "w00001");

    // The page that holds the picture tag.
    const size_t tag = f.book.BookText().find("[IMG=0]");
    ASSERT_NE(tag, std::string::npos);
    int32_t tagPage = 0;
    for (int32_t p = 2; p <= pages; ++p)
        if (t.PageIndex[static_cast<size_t>(p)] >= 1 && static_cast<size_t>(t.PageIndex[static_cast<size_t>(p)] - 1) <= tag)
            tagPage = p;
    ASSERT_GE(tagPage, 3);

    int picturesSeen = 0;
    std::string shown;
    for (int turn = 0; turn < pages && f.book.CurrentPage() < pages; ++turn) {
        f.view.NextPage();
        const int32_t right = f.book.CurrentPage();
        for (int b = 0; b < 2; ++b) {
            const int32_t p = right - 1 + b;
            if (p > pages)
                continue;
            EXPECT_TRUE(f.Holds(b, p)) << "box " << b << " page " << p;
            EXPECT_EQ(f.Printed(b).find("w00001"), std::string::npos) << "page " << p;
            shown += f.Printed(b) + "\n";
            const auto& drawn = f.view.Page(b).Recording()->pictures;
            if (p == tagPage) {
                ASSERT_EQ(drawn.size(), 1u) << "page " << p;
                EXPECT_EQ(drawn[0].width, 120);
                EXPECT_EQ(drawn[0].height, 80);
                EXPECT_NEAR(drawn[0].x, (f.view.Page(b).Width() - box.Width) / 2, 1);
                EXPECT_GE(drawn[0].y, f.book.TopBorder());
                EXPECT_LE(drawn[0].y + box.Height, f.view.Page(b).Height());
                ++picturesSeen;
            } else {
                EXPECT_TRUE(drawn.empty()) << "page " << p;
            }
        }
    }
    EXPECT_EQ(picturesSeen, 1);
    // Every word after the first spread is shown once, in order.
    char word[16];
    size_t from = 0;
    const size_t firstShown = static_cast<size_t>(std::atoi(f.FirstWord(3).c_str() + 1));
    for (size_t i = firstShown; i <= static_cast<size_t>(words); ++i) {
        std::snprintf(word, sizeof word, "w%05zu", i);
        const size_t at = shown.find(word, from);
        ASSERT_NE(at, std::string::npos) << word << " missing or out of order";
        EXPECT_EQ(shown.find(word, at + 1), std::string::npos) << word << " shown twice";
        from = at;
    }
}

} // namespace
