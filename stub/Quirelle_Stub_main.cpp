// The stub reader program: the reader's window in the older library form,
// showing the book appended to this program file, then the message loop.
#include <QApplication>

#include "files/ProgramWindows.h"
#include "platform/LibraryForm.h"
#include "platform/ProgramLook.h"
#include "stub/frmStubMain.h"

int main(int argc, char** argv)
{
    // Every shared service takes the older form before its first use.
    rt::SetLibraryForm(LibraryForm::Older);
    QApplication app(argc, argv);
    app.setApplicationName("Quirelle_Stub");
    rt::ApplyProgramLook();
    InstallProgramWindows();

    frmStubMain window;
    if (!window.Form_Load()) return 0;
    window.show();
    return app.exec();
}
