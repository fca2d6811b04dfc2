// A close asked of a window behind a message box: the window manager's client
// message is recognised, and a box that only informs is answered by it, as
// its OK does, for Qt to close the window once the box is gone. The offscreen
// platform has no X11: the events are made here, as the window manager sends
// them, with atoms handed in through the test seam.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>

#include <xcb/xcb.h>

#include "platform/BlockedCloseFilter.h"
#include "platform/Interaction.h"

namespace {

constexpr rt::CloseAtoms kAtoms{301, 302};
constexpr std::uint32_t kTakeFocus = 303;
constexpr std::uint8_t kSentByAnotherClient = 0x80;

xcb_client_message_event_t CloseRequest(std::uint32_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE | kSentByAnotherClient;
    event.format = 32;
    event.window = window;
    event.type = kAtoms.protocols;
    event.data.data32[0] = kAtoms.deleteWindow;
    return event;
}

std::uint32_t IdOf(const QWidget& window) { return static_cast<std::uint32_t>(window.windowHandle()->winId()); }

TEST(BlockedClose, OnlyTheWindowManagersCloseRequestNamesAWindow)
{
    struct Case {
        const char* name;
        std::function<void(xcb_client_message_event_t&)> change;
        QByteArray type;
        std::uint32_t closed;
    } cases[] = {
        {"sent by the window manager", [](auto&) {}, "xcb_generic_event_t", 77},
        {"sent by the server", [](auto& e) { e.response_type = XCB_CLIENT_MESSAGE; }, "xcb_generic_event_t", 77},
        {"another protocol", [](auto& e) { e.data.data32[0] = kTakeFocus; }, "xcb_generic_event_t", 0},
        {"another message", [](auto& e) { e.type = kTakeFocus; }, "xcb_generic_event_t", 0},
        {"bytes, not atoms", [](auto& e) { e.format = 8; }, "xcb_generic_event_t", 0},
        {"a key", [](auto& e) { e.response_type = XCB_KEY_PRESS; }, "xcb_generic_event_t", 0},
        {"another system's event", [](auto&) {}, "windows_generic_MSG", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xcb_client_message_event_t event = CloseRequest(77);
        c.change(event);
        EXPECT_EQ(rt::ClosedWindow(c.type, &event, kAtoms), c.closed);
    }
}

// The real message box of the programs' Qt interaction, with a close asked of
// a window while it is shown.
class CloseBehindTheBox : public ::testing::Test {
protected:
    CloseBehindTheBox() : scripted_(rt::SetInteraction(nullptr))
    {
        rt::SetCloseAtomsForTests(kAtoms);
        owner.setWindowTitle("Owner");
        owner.show();
        owner.activateWindow();
    }
    ~CloseBehindTheBox() override
    {
        rt::SetCloseAtomsForTests(std::nullopt);
        rt::SetInteraction(scripted_);
    }

    // Shows the box with style; while it is shown, the close of the window
    // closedOf names (given the box) is handed to the application's native
    // filters. Whatever that leaves of the box is then answered with the
    // button givenUp. Returns the box's answer.
    int AskWithACloseOf(int style, const std::function<std::uint32_t(QWidget& box)>& closedOf,
                        QMessageBox::StandardButton givenUp)
    {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            xcb_client_message_event_t event = CloseRequest(closedOf(*box));
            qintptr result = 0;
            handedOn = !QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
            boxLeft = box->isVisible();
            if (boxLeft)
                box->button(givenUp)->click();
        });
        return rt::Interaction().MsgBox("Big.txt was not opened.", style, "");
    }

    QWidget owner;
    bool handedOn = false;
    bool boxLeft = false;

private:
    rt::IInteraction* scripted_;
};

TEST_F(CloseBehindTheBox, AMessageThatOnlyInformsIsAnsweredByACloseOfTheWindowItBlocks)
{
    EXPECT_EQ(AskWithACloseOf(rt::vbOKOnly | rt::vbExclamation, [&](QWidget&) { return IdOf(owner); },
                              QMessageBox::Ok),
              rt::vbOK);
    EXPECT_FALSE(boxLeft) << "the close answered the box";
    EXPECT_TRUE(handedOn) << "the close goes on to Qt, which closes the window no longer blocked";
}

TEST_F(CloseBehindTheBox, AQuestionWaitsForItsAnswer)
{
    const struct {
        int style;
        QMessageBox::StandardButton given;
        int answer;
    } cases[] = {
        {rt::vbYesNo | rt::vbQuestion, QMessageBox::No, rt::vbNo},
        {rt::vbOKCancel, QMessageBox::Cancel, rt::vbCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(AskWithACloseOf(c.style, [&](QWidget&) { return IdOf(owner); }, c.given), c.answer);
        EXPECT_TRUE(boxLeft);
        EXPECT_TRUE(handedOn);
    }
}

// Only a close that the box alone keeps from its window answers it: not the
// box's own (Qt takes that as its Escape), not one of a window that is not
// ours, not one of a window that another modal window still blocks.
TEST_F(CloseBehindTheBox, OnlyACloseThatTheBoxAloneKeepsFromItsWindowAnswersIt)
{
    EXPECT_EQ(AskWithACloseOf(rt::vbOKOnly, [](QWidget& box) { return IdOf(box); }, QMessageBox::Ok), rt::vbOK);
    EXPECT_TRUE(boxLeft) << "the box's own close";
    EXPECT_EQ(AskWithACloseOf(rt::vbOKOnly, [&](QWidget&) { return IdOf(owner) + 1000; }, QMessageBox::Ok),
              rt::vbOK);
    EXPECT_TRUE(boxLeft) << "a window not ours";

    QDialog dialog(&owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.activateWindow();
    EXPECT_EQ(AskWithACloseOf(rt::vbOKOnly, [&](QWidget&) { return IdOf(owner); }, QMessageBox::Ok), rt::vbOK);
    EXPECT_TRUE(boxLeft) << "the owner, blocked by the dialog too";
    EXPECT_EQ(AskWithACloseOf(rt::vbOKOnly, [&](QWidget&) { return IdOf(dialog); }, QMessageBox::Ok), rt::vbOK);
    EXPECT_FALSE(boxLeft) << "the dialog, blocked by the box alone";
    EXPECT_TRUE(handedOn);
}

} // namespace
