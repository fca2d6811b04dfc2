// The fixed captions of the windows of this folder show their whole text
// inside the window with the font the system gives them: a window drawn for
// another font must not cut a letter off.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>

#include <functional>
#include <memory>

#include "formats/frmEbook.h"
#include "formats/frmZipContents.h"

TEST(WindowCaptions, ShowTheirWholeText)
{
    const std::function<std::unique_ptr<QDialog>()> windows[] = {
        [] { return std::make_unique<frmEbook>(); },
        [] { return std::make_unique<frmZipContents>(); },
    };
    for (const auto& make : windows) {
        const std::unique_ptr<QDialog> window = make();
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            // The file paths a window fills in as it loads are not captions.
            if (label->text().isEmpty() || label->objectName().startsWith("lbl")) continue;
            const std::string where = window->objectName().toStdString() + ": " + label->text().toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width()) << where;
            EXPECT_GE(label->x(), 0) << where;
            EXPECT_LE(label->geometry().right(), window->width()) << where;
        }
    }
}
