// The fixed captions and button texts of the suite's windows show whole with
// the font the system gives them: a window drawn for another font cuts no
// letter off. A button too narrow for its text in one line breaks it into
// lines that its height holds.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

#include "collection/fSHAREDGut.h"
#include "collection/frmMyBooks.h"
#include "core/WrappingButton.h"
#include "core/cSHAREDSettings.h"
#include "core/fSHAREDErrorRpt.h"
#include "view/frmEbook.h"
#include "view/frmZipContents.h"
#include "online/fSHAREDAbout.h"
#include "online/fSHAREDProxy.h"
#include "online/fSHAREDUpdater.h"
#include "online/frmOpenUrl.h"
#include "printing/frmPrintBook.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmDefaultPath.h"
#include "reader/frmPickFile.h"
#include "reader/frmSettings.h"
#include "support/ScriptedInteraction.h"

namespace {

// Whether the button shows its whole text: on one line, or broken into
// lines at blanks, each fitting, all within its height.
bool ShowsWholeText(const QPushButton& button)
{
    const QString text = QString(button.text()).remove(u'&');
    const QFontMetrics metrics = button.fontMetrics();
    const int available = button.width() - 8;
    if (metrics.horizontalAdvance(text) <= available) return true;
    if (!dynamic_cast<const WrappingButton*>(&button)) return false;
    for (const QString& word : text.split(u' '))
        if (metrics.horizontalAdvance(word) > available) return false;
    const QRect needed = metrics.boundingRect(QRect(0, 0, available, 1000), Qt::TextWordWrap, text);
    return needed.height() <= button.height() - 4;
}

} // namespace

TEST(WindowTexts, CaptionsAndButtonsShowTheirWholeText)
{
    ScriptedInteraction user;
    user.AcknowledgeMessages(true); // the library manager's word that it is new
    std::string ebookPath;
    const std::function<std::unique_ptr<QDialog>()> windows[] = {
        [] { return std::make_unique<fSHAREDGut>(); },
        [] { return std::make_unique<frmMyBooks>(); },
        [] { return std::make_unique<fSHAREDErrorRpt>(); },
        [] { return std::make_unique<frmEbook>(); },
        [] { return std::make_unique<frmZipContents>(); },
        [] { return std::make_unique<fSHAREDAbout>(); },
        [] { return std::make_unique<fSHAREDProxy>(); },
        [] { return std::make_unique<fSHAREDUpdater>(); },
        [] { return std::make_unique<frmOpenUrl>(); },
        [] { return std::make_unique<frmPrintBook>(); },
        [&] { return std::make_unique<frmDefaultPath>(cSHAREDSettings::Instance(), ebookPath); },
        [&] {
            return std::make_unique<frmPickFile>(cSHAREDSettings::Instance(), clsRecentFiles::Instance(), ebookPath);
        },
        [] { return std::make_unique<frmSettings>(0xFFFFFFu, 0u); },
    };
    for (const auto& make : windows) {
        const std::unique_ptr<QDialog> window = make();
        const std::string name = window->objectName().toStdString();
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            // Word-wrapped notes, pictures and the values a window fills in
            // as it loads (paths, names, counts) are not fixed captions.
            if (label->text().isEmpty() || label->wordWrap() || label->objectName().startsWith("lbl")) continue;
            const std::string where = name + ": " + label->text().toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width()) << where;
            EXPECT_GE(label->x(), 0) << where;
            EXPECT_LE(label->geometry().right(), label->parentWidget()->width()) << where;
        }
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->text().isEmpty()) continue;
            EXPECT_TRUE(ShowsWholeText(*button)) << name << ": " << button->text().toStdString() << " in "
                                                 << button->width() << "x" << button->height();
        }
    }
}
