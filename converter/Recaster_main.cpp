// The folder converter: the older form of the shared services, its window's
// start-up, then the message loop.
#include <QApplication>

#include "converter/frmMain.h"
#include "core/cSharedLogging.h"
#include "files/ProgramWindows.h"
#include "platform/AppPaths.h"
#include "platform/LibraryForm.h"
#include "platform/ProgramLook.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Recaster");
    rt::SetLibraryForm(LibraryForm::Older);
    rt::ApplyProgramLook();
    InstallProgramWindows();
    // The converter keeps its own log beside the other programs' logs.
    cSharedLogging::Instance().OverrideLogFilename(rt::DataFolder() + "/Recaster_log.txt");

    recaster::frmMain window;
    window.EndProgram = [] { QCoreApplication::exit(0); };
    window.Form_Load();
    window.show();
    return app.exec();
}
