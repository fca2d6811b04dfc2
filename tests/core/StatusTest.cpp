/*
 * Tests the status window that `DisplayStatus` opens, `ShowOnStatus` writes lines into and
 * `UnloadStatus` closes, reached through `StatusWindow`. Lines written with no window open draw
 * nothing and record nothing. A second display reuses the window and clears its picture box, and a
 * full box starts again at the top. Modal dialogs keep the window hidden, and line writes let
 * events through about once a 15 ms frame. `TearDown` unloads the window, so each test starts
 * without one.
 */
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/PictureBox.h"
#include "core/cSharedLogging.h"
#include "core/fSHAREDStatus.h"
#include "core/mSHAREDStatus.h"
#include "platform/Clock.h"
#include "platform/Surface.h"

namespace {

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override { cSharedLogging::Instance().ResetForTests(); }
    void TearDown() override { UnloadStatus(); }
    // `Box` is only called after `DisplayStatus`, when `StatusWindow` is not null.
    static Surface& Box() { return StatusWindow()->pb->surface(); }
};

TEST_F(StatusTest, LinesBeforeOrAfterTheWindowDrawNothing)
{
    ShowOnStatus("Reading file");
    EXPECT_EQ(StatusWindow(), nullptr);
    DisplayStatus("Quirelle");
    UnloadStatus();
    // A second unload with no window is expected to do nothing.
    UnloadStatus();
    ShowOnStatus("Reading file");
    EXPECT_EQ(StatusWindow(), nullptr);
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");
}

TEST_F(StatusTest, TheWindowKeepsItsFirstLabelAndASecondDisplayClearsTheBox)
{
    DisplayStatus("Quirelle 1.0");
    fSHAREDStatus* window = StatusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pb->objectName(), QStringLiteral("pb"));
    EXPECT_EQ(window->pb->size(), QSize(253, 132)); // 3795 x 1980 twips
    ShowOnStatus("Reading file");
    // A written line moves `CurrentY` down from 0.
    EXPECT_GT(Box().CurrentY(), 0);

    DisplayStatus("Another title");
    EXPECT_EQ(StatusWindow(), window);
    EXPECT_EQ(window->lblDesc->text(), QStringLiteral("Quirelle 1.0"));
    EXPECT_EQ(Box().CurrentY(), 0);
}

TEST_F(StatusTest, AFullBoxStartsAgainAtTheTop)
{
    DisplayStatus("Quirelle");
    const double line = Box().TextHeight("Step");
    ASSERT_GT(line, 0);
    // For instance, with a 240-twip line, 1915/240 gives 7, so 8 lines fit. The last starts at
    // 1680 and leaves `CurrentY` at 1920.
    const int fit = static_cast<int>(1915 / line) + 1; // a line may start down to 1915 twips
    for (int i = 0; i < fit; ++i) {
        ShowOnStatus("Step " + std::to_string(i + 1));
        EXPECT_DOUBLE_EQ(Box().CurrentY(), (i + 1) * line);
    }
    ShowOnStatus("One more");
    // The extra line is drawn from the top, so `CurrentY` is one line, not fit+1 lines.
    EXPECT_DOUBLE_EQ(Box().CurrentY(), line);
    // The box shows ink near its top left, where the last line went.
    const QImage picture = StatusWindow()->pb->picture();
    bool ink = false;
    // Dividing by 15 turns twips into pixels (253 x 132 is 3795 x 1980 twips). The bottom-right
    // pixel serves as the background colour.
    for (int y = 0; y < static_cast<int>(line / 15); ++y)
        for (int x = 0; x < 60; ++x)
            ink = ink || picture.pixel(x, y) != picture.pixel(picture.width() - 1, picture.height() - 1);
    EXPECT_TRUE(ink);
}

TEST_F(StatusTest, WhileAModalDialogIsOpenTheWindowStaysHidden)
{
    QDialog modal;
    modal.setModal(true);
    modal.show();
    DisplayStatus("Quirelle");
    ASSERT_NE(StatusWindow(), nullptr);
    EXPECT_FALSE(StatusWindow()->isVisible());
    ShowOnStatus("Reading file");
    UnloadStatus();
    EXPECT_EQ(StatusWindow(), nullptr);
    // Writing to the hidden window and unloading it leave the trail empty.
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");
}

TEST_F(StatusTest, AModalWindowOpenedLaterIsNeverCoveredByTheStatusWindow)
{
    DisplayStatus("Quirelle");
    ShowOnStatus("Reading file");
    fSHAREDStatus* window = StatusWindow();
    ASSERT_TRUE(window->isVisible());
    {
        QDialog message;
        message.setModal(true);
        message.show();
        EXPECT_FALSE(window->isVisible()) << "the status window stays on top: it must step aside";
        ShowOnStatus("Still reading");
        EXPECT_FALSE(window->isVisible());
        message.hide();
        EXPECT_TRUE(window->isVisible()) << "back once the message is gone";
    }
    // Hidden for good, it does not come back with the next message.
    window->hide();
    QDialog another;
    another.setModal(true);
    another.show();
    another.hide();
    // Only a window that was visible when the modal opened is expected back when it closes.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(StatusTest, LinesInQuickSuccessionLetMessagesThroughAboutOnceAFrame)
{
    // `CountingPump` counts each `ProcessEvents` call and reports no input waiting; `SetPump`
    // makes the status code call it.
    struct CountingPump : rt::IPump {
        int pumps = 0;
        void ProcessEvents() override { ++pumps; }
        bool InputWaiting() override { return false; }
    } pump;
    rt::SetPump(&pump);
    const auto start = std::chrono::steady_clock::now();
    DisplayStatus("Quirelle");
    // Opening the window lets events through once.
    EXPECT_EQ(pump.pumps, 1);
    for (int i = 0; i < 20; ++i)
        ShowOnStatus("Step " + std::to_string(i));
    LetStatusPaint();
    // This counts the 15 ms periods since start. If the lines take 40 ms, frames is 2 and at most
    // 3 pumps are allowed.
    const auto frames = (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(15);
    EXPECT_LE(pump.pumps, 1 + frames) << "at most once a frame";
    // A line a frame after the last time lets them through again.
    const int before = pump.pumps;
    // 20 ms is longer than a frame, so the next line pumps once, and the line right after it, in
    // the same frame, does not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ShowOnStatus("Reading file");
    EXPECT_EQ(pump.pumps, before + 1);
    ShowOnStatus("Converting");
    EXPECT_EQ(pump.pumps, before + 1);
    // Clearing the pump keeps later code from calling this local object after it is gone.
    rt::SetPump(nullptr);
}

} // namespace
