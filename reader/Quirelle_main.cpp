// The reader program: its window's start-up, then the message loop. A
// termination signal or the end of the desktop session closes the window as
// a close from outside, which stores nothing.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "formats/BookReadAhead.h"
#include "platform/AppPaths.h"
#include "platform/LargeBuffers.h"
#include "platform/ProgramLook.h"
#include "platform/SessionBus.h"
#include "platform/WorkAhead.h"
#include "reader/BookLoader.h"
#include "reader/CommandLine.h"
#include "reader/ReaderShutdown.h"
#include "reader/frmMain.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    rt::KeepLargeBuffersForReuse();
    const std::string commandLine = reader::JoinArguments(argc, argv);
    rt::KeepStartOnOneProcessor();
    rt::StartHeapInLargePages();
    // A book named on the command line is read while the program starts (the
    // room its load fills made ready); the scan of one that is its own text
    // waits until the application object is made, as beside its making it
    // would slow it.
    reader::ReadStartBookAhead(commandLine);
    QApplication app(argc, argv);
    const rt::HelperTask sessionBus = rt::JoinSessionBusAhead();
    bookloaders::ScanAheadNow();
    app.setApplicationName("Quirelle");
    rt::ApplyProgramLook();
    reader::SetProgramCommandLine(commandLine, reader::UnusableArguments(argc, argv));

    frmMain window;
    // A close answered during the start-up (while a long archive was listed)
    // has already ended the window: the program ends with it.
    if (!window.Form_Load() || window.Closing()) return 0;
    window.show();
    // What the start-up freed goes back to the system, and room made for a
    // book it did not load.
    rt::DropRoomAhead();
    rt::EndStartHeapInLargePages();
    rt::ReturnFreeMemory();
    rt::EndStartOnOneProcessor();

    // Signals reach the window through a socket pair read by the message loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
            char byte = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
            window.CloseFromOutside(reader::CloseBySystem);
            QCoreApplication::exit(0);
        });
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGHUP, OnSignal);
        std::signal(SIGINT, OnSignal);
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.CloseFromOutside(reader::CloseBySession); });
    return app.exec();
}
