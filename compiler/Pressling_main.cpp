// The book compiler: its window's start-up, then the message loop. With a
// command line the start-up compiles the settings file it names and ends
// the program itself; the exit code then says whether the book was written.
#include <QApplication>

#include <string>

#include "compiler/frmMain.h"
#include "core/cSharedLogging.h"
#include "files/ProgramWindows.h"
#include "online/fSHAREDAbout.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/ProgramLook.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Pressling");
    rt::ApplyProgramLook();
    InstallProgramWindows();
    fSHAREDAbout::SetFileDescription("Book compiler for Quirelle");
    // The compiler keeps its own log beside the reader's.
    cSharedLogging::Instance().OverrideLogFilename(rt::DataFolder() + "/Pressling_log.txt");

    // The whole command line is the path of a settings file.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += cp1252::FromUtf8(argv[i]);
    }

    pressling::frmMain window;
    window.Form_Load(commandLine);
    if (window.Ended())
        return window.ExitCode();
    window.show();
    return app.exec();
}
