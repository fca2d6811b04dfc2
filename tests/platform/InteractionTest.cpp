// The interaction seam where no program installed its own: the headless
// interaction asks nobody and dismisses every question as a user who closes
// it without a choice would.
#include "platform/Interaction.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(HeadlessInteraction, MessageBoxesAnswerAsClosedWithoutAClick)
{
    const struct {
        int style;
        int answer;
    } cases[] = {
        {rt::vbOKOnly, rt::vbOK},
        {rt::vbOKCancel | rt::vbDefaultButton1, rt::vbCancel},
        {rt::vbYesNo | rt::vbQuestion, rt::vbNo},
        {rt::vbYesNoCancel, rt::vbCancel},
        {rt::vbRetryCancel, rt::vbCancel},
        {rt::vbAbortRetryIgnore, rt::vbAbort},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::Interaction().MsgBox("Erase the book?", c.style, ""), c.answer) << c.style;
    EXPECT_EQ(rt::Interaction().MsgBoxUnicode(QStringLiteral("Gone: \u4e66.txt"), rt::vbYesNo, ""), rt::vbNo);
}

TEST(HeadlessInteraction, DialogsAreCancelledAndNothingOpens)
{
    rt::IInteraction& nobody = rt::Interaction();
    EXPECT_EQ(nobody.InputBox("Go to", "Find", "12"), "");
    EXPECT_FALSE(nobody.OpenFile({}).accepted);
    EXPECT_FALSE(nobody.SaveFile({}).accepted);
    EXPECT_EQ(nobody.ChooseFolder("Folder", "/books"), "");
    rt::ColorRequest colour;
    EXPECT_FALSE(nobody.ChooseColor(colour).accepted);
    rt::FontRequest font;
    font.initial.name = "Liberation Serif";
    const rt::FontResult chosen = nobody.ChooseFont(font);
    EXPECT_FALSE(chosen.accepted);
    EXPECT_EQ(chosen.font.name, "Liberation Serif");
    rt::PrintSettings print;
    EXPECT_FALSE(nobody.PrintDialog(print));
    rt::PageSetupSettings page;
    EXPECT_FALSE(nobody.PageSetupDialog(page));
    EXPECT_FALSE(nobody.OpenUrl("https://example.org/", nullptr));
    EXPECT_FALSE(nobody.OpenLocal("/books", nullptr));
    // Without a program's own, putting a replacement back leaves the headless one.
    EXPECT_EQ(rt::SetInteraction(nullptr), &nobody);
    EXPECT_EQ(&rt::Interaction(), &nobody);
}

} // namespace
