// The reader's shutdown: Quit stores everything and ends the program in order;
// a close from outside ends the window without storing anything.
#include <QApplication>
#include <QCloseEvent>

#include "collection/fSHAREDGut.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "formats/clsNewImages.h"
#include "platform/Clock.h"
#include "platform/FileTable.h"
#include "platform/Guard.h"
#include "reader/ReaderSettings.h"
#include "reader/ReaderShutdown.h"
#include "reader/ReaderWindow.h"
#include "reader/frmBlank.h"
#include "reader/frmFontSel.h"
#include "reader/frmMain.h"

namespace reader {

CloseVerdict QueryUnload(IReaderWindow& window, int reason)
{
    // A close during a load or a pagination is answered at once: the
    // pagination stops and the book whose load has not ended keeps no page.
    try {
        if (window.DialogOpen()) return CloseVerdict::CloseWithoutSaving;
    } catch (...) {
        rt::RecordFailure(rt::ToRtError(std::current_exception()), "Form_QueryUnload", "frmMain");
        return CloseVerdict::Refuse;
    }
    if (reason != CloseByUser) return CloseVerdict::CloseWithoutSaving;
    return CloseVerdict::Quit;
}

bool Quit(ReaderState& state, IReaderWindow& window, cSHAREDSettings& store)
{
    if (window.DialogOpen()) return false;
    StoreSettings(state, window, store);
    return true;
}

} // namespace reader

namespace {

std::function<void()>& ProcessEnd()
{
    static std::function<void()> end = [] { QCoreApplication::exit(0); };
    return end;
}

} // namespace

void frmMain::SetProcessEndForTests(std::function<void()> end)
{
    ProcessEnd() = end ? std::move(end) : [] { QCoreApplication::exit(0); };
}

void frmMain::Quit()
{
    if (DialogOpen()) return;
    if (!quitLockWait_) quitLockWait_.emplace();
    if (!reader::Quit(state_, *this, cSHAREDSettings::Instance())) return;
    ShutDown();
}

void frmMain::cmdExit_Click() { Quit(); }

void frmMain::mnuExit_Click() { Quit(); }

void frmMain::Form_QueryUnload(bool& cancel, int reason)
{
    switch (reader::QueryUnload(*this, reason)) {
    case reader::CloseVerdict::Refuse:
        cancel = true;
        break;
    case reader::CloseVerdict::CloseWithoutSaving:
        closing_ = true;
        view->DropWaitingCommands();
        openBook.StopPagination();
        break;
    case reader::CloseVerdict::Quit:
        rt::Guard("Form_QueryUnload", "frmMain", [&] { Quit(); });
        // The orderly code path ends the program itself; the close request does not go on.
        cancel = !closing_;
        break;
    }
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    bool cancel = false;
    Form_QueryUnload(cancel, closeReason_ >= 0 ? closeReason_ : (event->spontaneous() ? reader::CloseByUser : reader::CloseByCode));
    closeReason_ = -1;
    if (cancel) event->ignore();
    else event->accept();
}

void frmMain::CloseFromOutside(int reason)
{
    closeReason_ = reason;
    close();
}

void frmMain::ShutDown()
{
    auto step = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    step([&] {
        if (blank_ && blank_->isVisible()) blank_->hide();
    });
    step([&] { hide(); });
    step([&] { rt::Pump().ProcessEvents(); });
    step([&] { fontSel_.reset(); });
    step([&] { gut_.reset(); });
    step([&] { clsNewImages::Instance().ClearAll(); });
    step([&] { rt::Pump().ProcessEvents(); });
    ShutDownprog();
}

void frmMain::ShutDownprog()
{
    auto step = [](auto&& body) { rt::Guard("ShutDownprog", "modConstQRL", body); };
    // Every window still loaded, the last opened first; the main window's close
    // request passes as a close by code and stores nothing twice.
    closing_ = true;
    // A pagination under way (the quit came from the messages it lets run)
    // ends at its next step instead of running to the book's end, and no
    // command waiting for it runs after the quit.
    step([&] { view->DropWaitingCommands(); });
    step([&] { openBook.StopPagination(); });
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        step([&] {
            if (windows[i] != this) windows[i]->close();
        });
    step([&] { close(); });
    step([&] { rt::CloseAll(); });
    step([&] { cSharedLogging::Instance().WriteActionsToLog(); });
    step([&] { cSharedLogging::Instance().LogEvent("Shutdown"); });
    ProcessEnd()();
}
