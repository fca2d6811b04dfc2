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
        reindexingWhenShown = view->Book().Paginating();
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
        OpenBook book;
        PageView view{book}; // screen page boxes
        ShownHost host(&view);
        host.view = &view;
        ASSERT_TRUE(ShowOnScreen(view, host, single));
        OpenAtThreeQuarters(view, host, NumberedWords(30000));
        QCoreApplication::processEvents();

        EXPECT_EQ(host.shown, 1);
        EXPECT_TRUE(host.reindexingWhenShown);
        // The count had been shown as it went, not yet the last one.
        EXPECT_FALSE(host.counterWhenShown.empty());
        EXPECT_NE(host.counterWhenShown, host.pageCounter);
        // What was on the screen then is the reading page as it stays.
        EXPECT_GT(view.Book().CurrentPage(), view.Book().Numberpages() / 2);
        EXPECT_EQ(host.painted[0], view.Page(0).grab().toImage());
        if (!single) {
            EXPECT_EQ(host.painted[1], view.Page(1).grab().toImage());
        }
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
