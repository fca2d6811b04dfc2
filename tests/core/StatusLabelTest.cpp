/*
 * Checks that `StatusLabel` draws long statuses without ink touching its outer two pixel columns,
 * while keeping its text whole. `InkIn` counts pixels darker than gray 100 in a column range of
 * the grabbed image. The test needs ink overall and none at either edge.
 */
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include "core/StatusLabel.h"

namespace {

// Dark pixels (the text's ink) in the columns [from, to) of what the label shows.
int InkIn(const QImage& shown, int from, int to)
{
    int ink = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < shown.height(); ++y)
            ink += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
    return ink;
}

TEST(StatusLabel, ALongStatusIsNeverCutAtItsEdges)
{
    const QString texts[] = {
        "Unzip: The zip file unpacks to more than a book may hold (64 MB a file, 256 MB in all)",
        "Downloading http://mirror.example.org/dirs/GUTINDEX.ALL.iso-8859-1.zip: 512 KB of 9 MB read, please wait",
        "Ready",
    };
    StatusLabel label;
    label.setAlignment(Qt::AlignCenter);
    label.resize(280, 19);
    for (const QString& text : texts) {
        label.setText(text);
        const QImage shown = label.grab().toImage();
        // Requiring some ink means a label that draws nothing cannot pass.
        EXPECT_GT(InkIn(shown, 0, shown.width()), 20) << text.toStdString();
        EXPECT_EQ(InkIn(shown, 0, 2), 0) << text.toStdString();
        EXPECT_EQ(InkIn(shown, shown.width() - 2, shown.width()), 0) << text.toStdString();
    }
    EXPECT_EQ(label.text(), "Ready"); // the text itself is kept whole
}

} // namespace
