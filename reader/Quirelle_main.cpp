// The reader program: its window's start-up, then the message loop. A
// termination signal or the end of the desktop session closes the window as
// a close from outside, which stores nothing.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <string>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

#include "files/ProgramWindows.h"
#include "platform/AppPaths.h"
#include "platform/FileReadAhead.h"
#include "platform/ProgramLook.h"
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
    const std::string commandLine = reader::JoinArguments(argc, argv);
    // A large book named on the command line is read while the program
    // starts, for the start's load to take.
    reader::BookRead startBookRead = reader::ReadStartBookAhead(commandLine);
    QApplication app(argc, argv);
    app.setApplicationName("Quirelle");
    rt::ApplyProgramLook();
    InstallProgramWindows();
    reader::SetProgramCommandLine(commandLine, reader::UnusableArguments(argc, argv));

    frmMain window;
    window.SetStartBookRead(std::move(startBookRead));
    // A close answered during the start-up has already ended the window: the
    // program ends with it. Form_Load has cancelled a read of the book that
    // its load did not take, so the end waits for no more than a piece of it.
    if (!window.Form_Load() || window.Closing()) return 0;
    window.show();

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
