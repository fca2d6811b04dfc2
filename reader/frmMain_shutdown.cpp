// The reader's shutdown: Quit stores everything and ends the program in order;
// a close from outside ends the window without storing anything.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include <utility>

#include "collection/fSHAREDGut.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "core/mSHAREDStatus.h"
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
#include "reader/frmSplash.h"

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
    if (quitHeld_) {
        quitAsked_ = true;
        return;
    }
    if (!quitLockWait_) quitLockWait_.emplace();
    if (!reader::Quit(state_, *this, cSHAREDSettings::Instance())) return;
    ShutDown();
}

namespace {

// While the quit is held, the Q key in a message shown meanwhile asks for the
// quit as it does in the window, which the message keeps from the keys: the
// message stays until it is answered, and the quit follows.
class QuitKeyInMessage : public QObject {
public:
    QuitKeyInMessage(const QWidget& window, bool& asked) : window_(window), asked_(asked)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyRelease) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_Q && !key->isAutoRepeat() && widget && widget->window() != &window_ &&
            widget->window() == QApplication::activeModalWidget())
            asked_ = true;
        return false;
    }

private:
    const QWidget& window_;
    bool& asked_;
};

} // namespace

void frmMain::HoldQuit(bool on)
{
    if (on) {
        quitHeld_ = true;
        quitKeyWatch_ = std::make_unique<QuitKeyInMessage>(*this, quitAsked_);
        return;
    }
    quitKeyWatch_.reset();
    // Still held while the screen clears: a quit asked meanwhile is this one.
    if (quitAsked_) ClearScreenForHeldQuit();
    quitHeld_ = false;
    if (std::exchange(quitAsked_, false)) Quit();
}

void frmMain::ClearScreenForHeldQuit()
{
    // The quit's saves may wait for another program's lock without letting
    // window messages run: whatever the screen shows then stays. Nothing of
    // the start stays over the page, the window system takes the answered
    // message away, and the window is drawn again, every control of it (the
    // display lost what the message covered, while the window's own copy of
    // its look is whole, so a plain repaint would draw nothing); a last round
    // to the display puts that drawing on the screen before the wait.
    splash_.reset();
    UnloadStatus();
    QGuiApplication::sync();
    for (QWidget* control : findChildren<QWidget*>())
        if (control->isVisible()) control->update();
    repaint();
    QGuiApplication::sync();
    QGuiApplication::sync();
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
