// Test main for every test program whose code has windows: an offscreen
// QApplication, a private data folder so that nothing a test writes lands
// beside the build, the build's program folder, the programs' Qt interaction
// (which a test may put back to play the user on Qt's own dialogs), and over
// it a stand-in user who answers nothing: a question that a test did not
// prepare an answer for fails that test instead of blocking.
//
// Built with QUIRELLE_TEST_WITHOUT_WIDGETS, the main of the windowless book
// layers: a QGuiApplication (fonts are measured and pictures read, but no
// widget is made) and no Qt interaction under the stand-in user, since the
// loaders ask through the interaction seam alone.
#ifdef QUIRELLE_TEST_WITHOUT_WIDGETS
#include <QGuiApplication>
#else
#include <QApplication>
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef QUIRELLE_TEST_WITHOUT_WIDGETS
#include "files/ProgramWindows.h"
#include "platform/ProgramLook.h"
#endif
#include "support/ScriptedInteraction.h"
#include "support/TestProgram.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static: removed after the program's own singletons, whose last log
    // lines would otherwise make the folder again once it is gone.
    static QTemporaryDir home;
    setenv("QUIRELLE_HOME", home.path().toUtf8().constData(), 1);
#ifdef QUIRELLE_TEST_WITHOUT_WIDGETS
    QGuiApplication app(argc, argv);
#else
    QApplication app(argc, argv);
    rt::ApplyProgramLook();
    InstallProgramWindows();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    RestoreTestProgramFolder();
    int result = 0;
    {
        ScriptedInteraction nobody;
        result = RUN_ALL_TESTS();
    }
    return result;
}
