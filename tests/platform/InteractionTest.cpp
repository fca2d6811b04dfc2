// The interaction seam where no program installed its own: the headless
// interaction asks nobody and dismisses every question as a user who closes
// it without a choice would.
#include "platform/Interaction.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "platform/Trail.h"

namespace {

// The Cancel styles here answer vbCancel, Yes/No answers vbNo, Abort/Retry/Ignore answers vbAbort
// and OK alone answers vbOK; the vbDefaultButton1 flag in the OKCancel case leaves the answer
// unchanged.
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
    // The Unicode form answers like MsgBox, whatever characters its prompt carries.
    EXPECT_EQ(rt::Interaction().MsgBoxUnicode(QStringLiteral("Gone: \u4e66.txt"), rt::vbYesNo, ""), rt::vbNo);
}

TEST(HeadlessInteraction, DialogsAreCancelledAndNothingOpens)
{
    // Kept as a reference so the later SetInteraction and Interaction checks can compare addresses
    // with it.
    rt::IInteraction& nobody = rt::Interaction();
    EXPECT_EQ(nobody.InputBox("Go to", "Find", "12"), "");
    EXPECT_FALSE(nobody.OpenFile({}).accepted);
    EXPECT_FALSE(nobody.SaveFile({}).accepted);
    EXPECT_EQ(nobody.ChooseFolder("Folder", "/books"), "");
    rt::ColorRequest colour;
    EXPECT_FALSE(nobody.ChooseColor(colour).accepted);
    rt::FontRequest font;
    font.initial.name = "Liberation Serif";
    // A declined font dialog still hands back the request's initial font, so a caller that reads
    // chosen.font keeps the font it had.
    const rt::FontResult chosen = nobody.ChooseFont(font);
    EXPECT_FALSE(chosen.accepted);
    EXPECT_EQ(chosen.font.name, "Liberation Serif");
    rt::PrintSettings print;
    EXPECT_FALSE(nobody.PrintDialog(print));
    rt::PageSetupSettings page;
    EXPECT_FALSE(nobody.PageSetupDialog(page));
    // Links and local paths are refused, not opened, and a null second argument is accepted.
    EXPECT_FALSE(nobody.OpenUrl("https://example.org/", nullptr));
    EXPECT_FALSE(nobody.OpenLocal("/books", nullptr));
    // Without a program's own, putting a replacement back leaves the headless one.
    EXPECT_EQ(rt::SetInteraction(nullptr), &nobody);
    EXPECT_EQ(&rt::Interaction(), &nobody);
}

TEST(HeadlessInteraction, RecordsTheFirstQuestionItAnswersWithItsText)
{
    // Static, so the sink lambda reaches it without a capture.
    static std::vector<std::string> trail;
    rt::SetTrailSink([](std::string_view text, std::string_view procedure, std::string_view module) {
        trail.push_back(std::string(text) + " in " + std::string(procedure) + " of " + std::string(module));
    });
    const struct {
        const char* kind;
        std::function<void(rt::IInteraction&)> ask;
        std::string entry;
    } cases[] = {
        {"message box", [](rt::IInteraction& i) { i.MsgBox("Erase the book?", rt::vbYesNo, "Quirelle"); },
         "Answered without a window: Erase the book? in MsgBox of Interaction"},
        {"input box", [](rt::IInteraction& i) { i.InputBox("Go to page", "Find", "12"); },
         "Answered without a window: Go to page in InputBox of Interaction"},
        {"dialog", [](rt::IInteraction& i) { i.OpenFile({"Open a book"}); },
         "Answered without a window: Open a book in OpenFile of Interaction"},
    };
    // Each case forgets the questions already answered and empties the trail. Asking the same
    // thing twice and then a different message box must still leave exactly one entry. Only the
    // first question answered since the forget is recorded, as text, procedure and module.
    for (const auto& c : cases) {
        rt::ForgetHeadlessQuestionsForTests();
        trail.clear();
        c.ask(rt::Interaction());
        c.ask(rt::Interaction());
        rt::Interaction().MsgBox("Save changes?", rt::vbYesNoCancel, "");
        EXPECT_EQ(trail, std::vector<std::string>{c.entry}) << c.kind;
    }
    // The sink is cleared so later tests write nothing into this test's static vector.
    rt::SetTrailSink(nullptr);
}

} // namespace
