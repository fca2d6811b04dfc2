// Test main for the programs that test code without windows: a QCoreApplication
// (no display, no QApplication), a private data folder so that nothing a test
// writes lands beside the build, and the build's program folder. Code of this
// part never asks the user anything, so no stand-in user is needed.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestProgram.h"

int main(int argc, char** argv)
{
    // Static: removed after the program's own singletons, whose last log
    // lines would otherwise make the folder again once it is gone.
    static QTemporaryDir home;
    setenv("QUIRELLE_HOME", home.path().toUtf8().constData(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RestoreTestProgramFolder();
    return RUN_ALL_TESTS();
}
