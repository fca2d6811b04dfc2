// Message pacing and waits under a fake clock, the pointer states, the
// version text and the system answers.
#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedOSInfo.h"
#include "platform/Clock.h"
#include "platform/LibraryForm.h"
#include "support/EnvSetting.h"
#include "support/FakeClock.h"

namespace {

// A pump that counts its calls instead of running an event loop. `input` sets what InputWaiting
// answers, so a test can decide whether waiting steps should pump.
class FakePump : public rt::IPump {
public:
    int pumps = 0;
    bool input = true;
    void ProcessEvents() override { ++pumps; }
    bool InputWaiting() override { return input; }
};

// Each test starts with the fake timer at 3600 seconds and this pump installed. TearDown puts back
// every global a test may change (the pump, the library form and any stacked pointers), so the
// next test starts clean.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.timer = 3600;
        rt::SetPump(&pump);
    }
    void TearDown() override
    {
        rt::SetPump(nullptr);
        rt::SetLibraryForm(LibraryForm::Current);
        // Override pointers stack, so they are restored one at a time until none is left.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    FakeClock clock;
    FakePump pump;
};

TEST_F(ProcessTest, RegularDoEventsPumpsAtMostEveryQuarterSecondPerInstance)
{
    cSHAREDDelay pacer, other;
    pacer.RegularDoEvents();
    EXPECT_EQ(pump.pumps, 1) << "a fresh pacer pumps at once";
    // 0.1 s after the first pump is inside the quarter second, so the count stays at 1.
    clock.timer += 0.1;
    pacer.RegularDoEvents();
    EXPECT_EQ(pump.pumps, 1);
    other.RegularDoEvents();
    EXPECT_EQ(pump.pumps, 2) << "another pacer keeps its own clock";
    clock.timer += 0.15; // exactly 0.25 s after the first pump: not yet
    pacer.RegularDoEvents();
    EXPECT_EQ(pump.pumps, 2);
    // At 0.26 s the interval has passed, which shows that the check is strictly greater than 0.25
    // s.
    clock.timer += 0.01;
    pacer.RegularDoEvents();
    EXPECT_EQ(pump.pumps, 3);
}

// The timer falls from 86399.9 to 0.2 when the day changes. A timer that went backwards must count
// as time passed, so the second call pumps instead of waiting for 86399.9 again. At 0.3 only 0.1 s
// has passed since that pump, so the third call is held back.
TEST_F(ProcessTest, RegularDoEventsKeepsPumpingAcrossMidnight)
{
    cSHAREDDelay pacer;
    clock.timer = 86399.9;
    pacer.RegularDoEvents();
    clock.timer = 0.2; // the clock started a new day
    pacer.RegularDoEvents();
    EXPECT_EQ(pump.pumps, 2);
    clock.timer = 0.3;
    pacer.RegularDoEvents();
    EXPECT_EQ(pump.pumps, 2);
}

// Each case lists the millisecond sleeps the fake clock records and the pumps expected. Up to one
// second sleeps once without pumping. Above that, waits go in 500 ms steps plus a remainder: Delay
// 2.3 gives four steps, four pumps and a 300 ms rest. Delay and Sleep pump differently: Delay 2
// pumps four times for four steps, while Sleep 1500 pumps twice for three steps.
TEST_F(ProcessTest, DelayAndSleepSplitIntoHalfSecondStepsAboveOneSecond)
{
    struct Case {
        const char* what;
        bool isSleep;
        double amount;
        std::vector<int> sleeps;
        int pumps;
    };
    const std::vector<Case> cases = {
        {"Delay 1", false, 1.0, {1000}, 0},
        {"Delay 2", false, 2.0, {500, 500, 500, 500}, 4},
        {"Delay 2.3", false, 2.3, {500, 500, 500, 500, 300}, 4},
        {"Delay 0.005", false, 0.005, {5}, 0},
        {"Sleep 1000", true, 1000, {1000}, 0},
        {"Sleep 1500", true, 1500, {500, 500, 500}, 2},
        {"Sleep 1001", true, 1001, {500, 500, 1}, 2},
    };
    for (const Case& c : cases) {
        // Sleeps and pumps are reset for each row, so every case is counted on its own.
        clock.sleeps.clear();
        pump.pumps = 0;
        cSHAREDDelay pacer;
        if (c.isSleep)
            pacer.Sleep(static_cast<int>(c.amount));
        else
            pacer.Delay(static_cast<float>(c.amount));
        EXPECT_EQ(clock.sleeps, c.sleeps) << c.what;
        EXPECT_EQ(pump.pumps, c.pumps) << c.what;
    }
}

TEST_F(ProcessTest, DelayStepsPumpOnlyWhenInputWaits)
{
    // With no input waiting, 3 s still splits into six half-second sleeps, but none of them pumps.
    pump.input = false;
    cSHAREDDelay().Delay(3.0f);
    EXPECT_EQ(clock.sleeps.size(), 6u);
    EXPECT_EQ(pump.pumps, 0);
}

// BusyMouse pushes the wait pointer and BusyBGmouse switches it to the busy pointer. NormalMouse
// removes the override entirely, leaving none rather than a normal one on the stack. The three
// calls together pump only once.
TEST_F(ProcessTest, BusyThenNormalLeavesTheNormalPointerAndPumpsOnce)
{
    cSHAREDSubs subs;
    subs.BusyMouse();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    subs.BusyBGmouse();
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    subs.NormalMouse();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(pump.pumps, 1);
}

// In the older library form both pointer changes pump, giving 2.
TEST_F(ProcessTest, OlderFormPumpsAfterEveryPointerChange)
{
    rt::SetLibraryForm(LibraryForm::Older);
    cSHAREDSubs subs;
    subs.BusyMouse();
    subs.NormalMouse();
    EXPECT_EQ(pump.pumps, 2);
}

TEST_F(ProcessTest, VersionHasNoLeadingZeros)
{
    // Each field is printed as a plain integer, so 0 stays "0" and 7 is not padded to "07".
    EXPECT_EQ(cSHAREDSubs::VersionText(1, 5, 28), "1.5.28");
    EXPECT_EQ(cSHAREDSubs::VersionText(2, 0, 7), "2.0.7");
    // The running program's version is checked only for its shape: three fields, two dots.
    const std::string v = cSHAREDSubs::Instance().AppVersion();
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2) << v;
}

TEST_F(ProcessTest, DeveloperModeFollowsTheEnvironment)
{
    struct Case {
        std::optional<std::string> value;
        bool on;
    };
    // Only the exact value "1" turns developer mode on. Another value, or no variable at all,
    // leaves it off.
    for (const Case& c : {Case{"1", true}, Case{"yes", false}, Case{std::nullopt, false}}) {
        EnvSetting developer("QUIRELLE_DEVELOPER", c.value);
        EXPECT_EQ(cSHAREDSubs::Instance().InIDE(), c.on) << c.value.value_or("(unset)");
    }
}

TEST_F(ProcessTest, SystemAnswersAsTheModernFamily)
{
    cSharedOSInfo& os = cSharedOSInfo::Instance();
    // The system answers as platform 2, NT, not 95, XP or later, with the name "Linux".
    EXPECT_EQ(os.GetWinPlatform(), 2);
    EXPECT_TRUE(os.IsWindowsNT());
    EXPECT_FALSE(os.IsWindows95());
    EXPECT_TRUE(os.IsXPorGreater());
    EXPECT_EQ(os.fOSName(), "Linux");
}

} // namespace
