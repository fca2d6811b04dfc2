// A shown page or spread kept as text and drawn again before its book is
// loaded: the same pixels as the pages pagination draws, under the same
// layout only; and the kept bytes read back whole or not at all.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>

#include "PageViewFixture.h"
#include "engine/ShownPages.h"
#include "formats/BookText.h"
#include "support/BookTestAccess.h"
#include "support/ViewTestAccess.h"

namespace {

// NumberedWords with an italic stretch around three quarters of the book.
std::string BookWithItalics()
{
    std::string text = NumberedWords(30000);
    text.insert(text.size() * 4 / 5, 1, booktext::kItalicOff);
    text.insert(text.size() * 3 / 5, 1, booktext::kItalicOn);
    return text;
}

class KeptPages : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(ShowOnScreen(view, host, GetParam())); }
    void TearDown() override { ResetReaderOptions(); }

    void Open(const std::string& text)
    {
        view.Book().SetCoverShown(!GetParam());
        OpenAtThreeQuarters(view, host, text);
    }
    int Boxes() const { return GetParam() ? 1 : 2; }
    QImage Shown(int box) { return view.Page(box).grab().toImage(); }

    OpenBook book;
    PageView view{book};
    RecordingHost host{&view};
};

TEST_P(KeptPages, KeptPagesAreDrawnAsPaginationDrawsThem)
{
    Open(BookWithItalics());
    const std::optional<ShownPages> kept = view.ShownPagesNow();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Sides.size(), static_cast<size_t>(Boxes()));
    EXPECT_TRUE(kept->Sides[0].Italic) << "the page opens inside the italic stretch";
    EXPECT_EQ(kept->Sides.back().Page, view.Book().CurrentPage());
    const QImage before[2] = {Shown(0), Shown(1)};

    // Through the bytes kept on disk, onto empty boxes, by a view whose
    // width tables are measured, and by one that has measured none yet (a
    // book reopened at the start).
    const std::optional<ShownPages> read = ShownPages::FromBytes(kept->ToBytes());
    ASSERT_TRUE(read);
    for (const bool measured : {true, false}) {
        SCOPED_TRACE(measured ? "tables measured" : "no tables measured");
        if (!measured)
            OpenBookTestAccess::Engine(view.Book()).SetWidthTables(clsFontMetrics());
        for (int b = 0; b < 2; ++b)
            view.ClearPage(b);
        ASSERT_NE(Shown(0), before[0]);
        EXPECT_TRUE(view.DrawKeptPages(*read, view.Book().CoverShown()));
        for (int b = 0; b < Boxes(); ++b)
            EXPECT_EQ(Shown(b), before[b]) << "box " << b;
    }
}

TEST_P(KeptPages, AnotherLayoutDrawsNothing)
{
    Open(BookWithItalics());
    const ShownPages kept = *view.ShownPagesNow();
    const int64_t drawn = PageViewTestAccess::PagesDrawn(view);
    EXPECT_FALSE(view.DrawKeptPages(kept, !view.Book().CoverShown())) << "a cover page moves every page";
    view.Book().SetFont(view.Book().FontName(), view.Book().FontSize() + 2);
    EXPECT_FALSE(view.DrawKeptPages(kept, view.Book().CoverShown()));
    view.Book().SetFont(view.Book().FontName(), view.Book().FontSize() - 2);
    view.Book().SetSinglePage(!GetParam());
    EXPECT_FALSE(view.DrawKeptPages(kept, view.Book().CoverShown()));
    view.Book().SetSinglePage(GetParam());
    EXPECT_EQ(PageViewTestAccess::PagesDrawn(view), drawn);
}

TEST_P(KeptPages, PagesThatCannotBeDrawnFromTheirTextAreNotKept)
{
    EXPECT_FALSE(view.ShownPagesNow()) << "no book";
    Open(NumberedWords(3000));
    ASSERT_TRUE(view.ShownPagesNow());
    // The first spread holds the cover page.
    view.Book().SetCoverShown(true);
    view.Book().SetCurrentPage(GetParam() ? 1 : 2);
    EXPECT_FALSE(view.ShownPagesNow());
}

// A book opened at its start shows its first page or spread, drawn from the
// beginning of its text alone, before the rest is there: the pixels
// pagination of the whole book then draws, with the styles open where a page
// starts, and with or without a cover page. A beginning that does not reach
// past the spread, or holds a picture, draws nothing.
TEST_P(KeptPages, FirstLookIsDrawnAsPaginationDrawsIt)
{
    std::string text = NumberedWords(20000);
    text.insert(9000, 1, booktext::kBoldOff);
    text.insert(40, 1, booktext::kBoldOn);
    for (const bool cover : {false, true}) {
        SCOPED_TRACE(cover ? "cover page" : "no cover page");
        OpenBookTestAccess::SetBookLoaded(view.Book(), false);
        view.Book().SetCoverShown(cover);
        const int64_t drawn = PageViewTestAccess::PagesDrawn(view);
        EXPECT_FALSE(view.ShowFirstLook(text.substr(0, 300)));
        EXPECT_FALSE(view.ShowFirstLook(text.substr(0, 500) + std::string(booktext::kPictureTag) + "1] " +
                                        text.substr(500, 20000)));
        EXPECT_EQ(PageViewTestAccess::PagesDrawn(view), drawn);

        ASSERT_TRUE(view.ShowFirstLook(text.substr(0, 20000)));
        const QImage look[2] = {Shown(0), Shown(1)};
        for (int b = 0; b < 2; ++b)
            view.ClearPage(b);
        LoadAndPaginate(view, text);
        ASSERT_EQ(view.Book().CurrentPage(), GetParam() ? 1 : 2);
        if (!GetParam() && !cover) {
            ASSERT_NE(view.Book().Pages().BoldIndex[2], 0) << "the right page opens in bold";
        }
        for (int b = 0; b < Boxes(); ++b)
            EXPECT_EQ(Shown(b), look[b]) << "box " << b;
    }
}

// A font whose bold italic face is taller than its plain one (DejaVu Serif,
// for one) keeps one line height, the plain face's, whether or not the width
// tables (which leave the measuring surface bold italic) were just measured;
// so its first look, laid out before and checked after they are measured,
// is drawn as in any other font.
TEST_P(KeptPages, TheLineHeightIsThePlainFacesWhateverTheTablesLeft)
{
    QImage device(8, 8, QImage::Format_RGB32);
    auto height = [&](const QString& family, bool bold, bool italic) {
        QFont font(family);
        font.setPointSizeF(10);
        font.setBold(bold);
        font.setItalic(italic);
        return QFontMetricsF(QFont(font, &device), &device).height();
    };
    QString family;
    for (const QString& candidate : QFontDatabase::families())
        if (height(candidate, true, true) > height(candidate, false, false)) {
            family = candidate;
            break;
        }
    if (family.isEmpty())
        GTEST_SKIP() << "no font here has a taller bold italic face";
    SCOPED_TRACE(family.toStdString());

    view.SetFont(family.toStdString(), 10);
    view.SetPageBorders();
    const double plain = view.Book().LineHeight();
    OpenBookTestAccess::SetBookLoaded(view.Book(), false);
    EXPECT_TRUE(view.ShowFirstLook(NumberedWords(20000).substr(0, 20000)));
    view.Book().FitFontTables(clsFontMetrics::kPlain | clsFontMetrics::kBold | clsFontMetrics::kItalic |
                              clsFontMetrics::kBoldItalic);
    view.SetPageBorders();
    EXPECT_EQ(view.Book().LineHeight(), plain);
}

// Pagination that reaches the pages the first look or the kept pages drew
// leaves the boxes that still show them as they are, with their pixels; a box
// changed since is drawn again.
TEST_P(KeptPages, PaginationDrawsAgainOnlyTheBoxesChangedSinceThePagesWereDrawn)
{
    const std::string text = NumberedWords(20000);
    view.Book().SetCoverShown(true);
    // Pages drawn by a pagination with the first look drawn, then box
    // `cleared` (-1: none, 2: all shown boxes) cleared.
    auto paginateAfterLook = [&](int cleared) -> int64_t {
        OpenBookTestAccess::SetBookLoaded(view.Book(), false);
        EXPECT_TRUE(view.ShowFirstLook(text.substr(0, 20000)));
        for (int b = 0; b < Boxes(); ++b)
            if (cleared == b || cleared == 2)
                view.ClearPage(b);
        const int64_t drawn = PageViewTestAccess::PagesDrawn(view);
        LoadAndPaginate(view, text);
        return PageViewTestAccess::PagesDrawn(view) - drawn;
    };
    const int64_t all = paginateAfterLook(2);
    const QImage paginated[2] = {Shown(0), Shown(1)};
    EXPECT_EQ(paginateAfterLook(-1), all - Boxes());
    for (int b = 0; b < Boxes(); ++b)
        EXPECT_EQ(Shown(b), paginated[b]) << "box " << b;
    for (int b = 0; b < Boxes(); ++b)
        EXPECT_EQ(paginateAfterLook(b), all - Boxes() + 1) << "box " << b << " cleared";

    // Kept pages likewise, unless the search term they were drawn with is gone.
    Open(BookWithItalics());
    const ShownPages kept = *view.ShownPagesNow();
    const QImage before[2] = {Shown(0), Shown(1)};
    int64_t drawnWith[2] = {};
    for (const bool newTerm : {false, true}) {
        SCOPED_TRACE(newTerm ? "new search term" : "same search term");
        for (int b = 0; b < 2; ++b)
            view.ClearPage(b);
        ASSERT_TRUE(view.DrawKeptPages(kept, view.Book().CoverShown()));
        if (newTerm)
            view.Book().SetSearchTerm("nowhere");
        const int64_t drawn = PageViewTestAccess::PagesDrawn(view);
        view.Book().ReindexFile(true);
        drawnWith[newTerm] = PageViewTestAccess::PagesDrawn(view) - drawn;
        for (int b = 0; b < Boxes(); ++b)
            EXPECT_EQ(Shown(b), before[b]) << "box " << b;
    }
    EXPECT_EQ(drawnWith[false], drawnWith[true] - Boxes());
}

INSTANTIATE_TEST_SUITE_P(PageModes, KeptPages, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnePage" : "TwoPages"; });

TEST(ShownPagesBytes, OnlyWholeRecordsReadBack)
{
    ShownPages pages;
    pages.Source = "/books/a.txt\n10\n1.5\n7";
    pages.Layout = "Times|10";
    pages.Sides = {{41, std::string("left \x82 text", 12), true, false, true}, {0, "", false, false, false}};
    const std::string bytes = pages.ToBytes();
    const std::optional<ShownPages> back = ShownPages::FromBytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Source, pages.Source);
    EXPECT_EQ(back->Layout, pages.Layout);
    ASSERT_EQ(back->Sides.size(), 2u);
    EXPECT_EQ(back->Sides[0].Page, 41);
    EXPECT_EQ(back->Sides[0].Text, pages.Sides[0].Text);
    EXPECT_TRUE(back->Sides[0].Bold && back->Sides[0].Underline && !back->Sides[0].Italic);
    EXPECT_EQ(back->Sides[1].Page, 0);

    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ShownPages::FromBytes(bytes.substr(0, cut))) << "cut at " << cut;
    EXPECT_FALSE(ShownPages::FromBytes(bytes + "x")) << "trailing bytes";
    std::string other = bytes;
    other[0] = 'X';
    EXPECT_FALSE(ShownPages::FromBytes(other)) << "another kind of file";
    ShownPages three = pages;
    three.Sides.push_back(pages.Sides[1]);
    EXPECT_FALSE(ShownPages::FromBytes(three.ToBytes())) << "three sides";
    std::string huge = bytes;
    huge[4 + 3] = '\x7F'; // the source's length byte: far past the end
    EXPECT_FALSE(ShownPages::FromBytes(huge));
}

} // namespace
