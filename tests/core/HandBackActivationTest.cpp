// A window that goes holding the activation hands it back to the window it
// was opened over; the handback waits for the window system's answer only
// until that answer has come.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "core/HandBackActivation.h"

namespace {

void Activate(QWidget& w)
{
    w.show();
    w.activateWindow();
    QApplication::processEvents();
}

TEST(HandBackActivation, AHandbackIsPendingOnlyUntilTheWindowSystemHasAnswered)
{
    QWidget reader, dialog, otherProgram;
    reader.show();
    Activate(dialog);
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
    HideAndHandBackActivation(dialog, &reader);
    EXPECT_EQ(WindowWithActivation(), &reader) << "asked for, answer pending or come";
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &reader);
    // The user turns to another window and then away from ours altogether:
    // nothing of ours has the activation, and no old handback says otherwise.
    Activate(otherProgram);
    otherProgram.hide();
    QApplication::processEvents();
    if (QApplication::activeWindow())
        GTEST_SKIP() << "this platform hands the activation on by itself";
    EXPECT_EQ(WindowWithActivation(), nullptr);
}

} // namespace
