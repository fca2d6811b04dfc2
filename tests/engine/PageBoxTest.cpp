// A page box on screen: what is drawn on it reaches the screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "engine/PageViewBox.h"
#include "platform/Surface.h"

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(PageBox, TextDrawnAfterARepaintIsRepaintedToo)
{
    QWidget window;
    window.resize(300, 300);
    PageBox box(0, false, &window);
    box.SetWidth(200 * PageBox::TwipsPerPixel());
    box.SetHeight(200 * PageBox::TwipsPerPixel());
    window.show();
    QCoreApplication::processEvents();

    PaintCounter counter;
    box.installEventFilter(&counter);
    // An erase and the repaint it asks for run before the page's text is drawn.
    box.Erase();
    QCoreApplication::processEvents();
    const int afterErase = counter.paints;
    ASSERT_GT(afterErase, 0);

    box.surface().Print("Paragraph one", true);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, afterErase);
}

} // namespace
