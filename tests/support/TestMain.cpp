// Test main for every test program whose code has windows: an offscreen
// QApplication, a private data folder so that nothing a test writes lands
// beside the build, the build's program folder, and a stand-in user who
// answers nothing: a question that a test did not prepare an answer for fails
// that test instead of blocking.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ProgramLook.h"
#include "support/ScriptedInteraction.h"
#include "support/TestProgram.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static: removed after the program's own singletons, whose last log
    // lines would otherwise make the folder again once it is gone.
    static QTemporaryDir home;
    setenv("QUIRELLE_HOME", home.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    rt::ApplyProgramLook();
    ::testing::InitGoogleTest(&argc, argv);
    RestoreTestProgramFolder();
    int result = 0;
    {
        ScriptedInteraction nobody;
        result = RUN_ALL_TESTS();
    }
    return result;
}
