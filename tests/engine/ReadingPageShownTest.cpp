// The reading position reaches the screen while pagination still runs: the
// page boxes holding it are painted when pagination passes it, and the host
// hears of it from that paint, once, before pagination ends.
#include <gtest/gtest.h>

#include <QTest>

#include "PageViewFixture.h"

namespace {

class ShownHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void ReadingPageShown() override
    {
        ++shown;
        reindexingWhenShown = view->cReindex.Reindexing;
        counterWhenShown = pageCounter;
        for (int b = 0; b < 2; ++b)
            painted[b] = view->Page(b).grab().toImage();
    }
    PageView* view = nullptr;
    int shown = 0;
    bool reindexingWhenShown = false;
    std::string counterWhenShown;
    QImage painted[2];
};

TEST(ReadingPageShown, BookmarkedPagesArePaintedBeforePaginationEnds)
{
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "one page" : "two pages");
        ResetReaderOptions();
        Options().InstantPageTurn = true;
        Options().TextureNum = -1;
        Options().SinglePageMode = single;
        PageView view; // screen page boxes
        ShownHost host(&view);
        host.view = &view;
        view.SetHost(&host);
        view.resize(648, 466);
        view.OpenBook.BarHidden = true;
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.DrawBook();

        const std::string text = NumberedWords(30000);
        host.storebookmark("/books/book.txt", static_cast<int32_t>(text.size() * 3 / 4));
        view.OpenBook.BookText = text;
        view.OpenBook.CurrentFile = "/books/book.txt";
        view.OpenBook.BookLoaded = true;
        view.SetFont(view.OpenBook.FontName, view.OpenBook.FontSize);
        view.SetPageBorders();
        view.ReadBookmark();
        view.ReindexFile(true);
        QCoreApplication::processEvents();

        EXPECT_EQ(host.shown, 1);
        EXPECT_TRUE(host.reindexingWhenShown);
        // The count had been shown as it went, not yet the last one.
        EXPECT_FALSE(host.counterWhenShown.empty());
        EXPECT_NE(host.counterWhenShown, host.pageCounter);
        // What was on the screen then is the reading page as it stays.
        EXPECT_GT(view.OpenBook.CurrentPage, view.OpenBook.Numberpages() / 2);
        EXPECT_EQ(host.painted[0], view.Page(0).grab().toImage());
        if (!single)
            EXPECT_EQ(host.painted[1], view.Page(1).grab().toImage());
        // The page shown carries its text.
        const QImage& page = host.painted[0];
        int inked = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                inked += page.pixel(x, y) != page.pixel(0, 0);
        EXPECT_GT(inked, 1000);
    }
    ResetReaderOptions();
}

} // namespace
