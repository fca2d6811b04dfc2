// Pictures of the date dialog and of a spell-checked sentence. They go to
// the folder named by QUIRELLE_ARTEFACTS when it is set (scripts/spare-screens
// runs this under a real X server), else to a temporary folder; either way
// the test checks what the pictures show.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTextEdit>

#include <filesystem>
#include <string>

#include "core/cSharedDateSubs.h"
#include "platform/DateValue.h"
#include "spare/cSharedSpell.h"
#include "spare/fSHAREDGetDate.h"
#include "support/Fixtures.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/UseLocale.h"

namespace {

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

TEST(SpareScreens, DateDialog)
{
    TempDir fallback;
    const std::string file = ArtefactsFolder(fallback.path()) + "/date-dialog.png";
    UseLocale locale("en_GB");
    cSharedDateSubs subs;
    fSHAREDGetDate dialog(&subs);
    ScriptedInteraction user;
    user.AnswerModal([&](QDialog& d) {
        d.activateWindow();
        ASSERT_TRUE(d.grab().save(QString::fromStdString(file)));
        d.reject();
    });
    dialog.GetDate(std::nullopt, rt::DateSerial(2005, 3, 5));
    const QImage picture(QString::fromStdString(file));
    EXPECT_EQ(picture.size(), dialog.size());
}

TEST(SpareScreens, SpellCheckedSentence)
{
    TempDir fallback, words;
    const std::string file = ArtefactsFolder(fallback.path()) + "/spell-check.png";
    const std::string dict = words.file("Dict");
    std::filesystem::create_directory(dict);
    WriteBytes(dict + "/2of12inf.txt", "the\r\ncat\r\nsat\r\non\r\nmat\r\nit\r\nwas\r\nwarm\r\nand\r\nsunny\r\n");
    UseLocale locale("en_GB");
    cSharedSpell spell(dict);
    QTextEdit box;
    box.resize(420, 90);
    QFont font = box.font();
    font.setPointSize(16);
    box.setFont(font);
    box.setPlainText("Teh cat sat on teh mat. It was wram and sunny.");
    box.show();
    spell.SpellCheckRichText(&box, false, 0x00000000, 0x000000FF);
    ASSERT_TRUE(box.grab().save(QString::fromStdString(file)));
    const QImage picture(QString::fromStdString(file));
    EXPECT_GT(CountColour(picture, qRgb(0xFF, 0, 0)), 20) << "the unknown words are red";
    EXPECT_GT(CountColour(picture, qRgb(0, 0, 0)), 20) << "the others black";
}
