// Keys of the reader window and the mouse on the page boxes: which input
// reaches which command, the guards tested first, and line marking.
#include <QTimer>

#include <cmath>

#include "core/PictureBox.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"

namespace {

const char* kModule = "frmMain";

bool IsTurnKey(int key)
{
    switch (key) {
    case Qt::Key_Z:
    case Qt::Key_Left:
    case Qt::Key_PageUp:
    case Qt::Key_Up:
    case Qt::Key_M:
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Down: return true;
    default: return false;
    }
}

// The keys of the commands below other than the turns and the backdrop.
bool IsCommandKey(int key)
{
    switch (key) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_G:
    case Qt::Key_B:
    case Qt::Key_S:
    case Qt::Key_N:
    case Qt::Key_P:
    case Qt::Key_F1:
    case Qt::Key_L: return true;
    default: return false;
    }
}

} // namespace

bool PageView::CommandsWait() const { return book_.LoadingOrPaginating() || host_->StartingUp(); }

void PageView::RunWhenFree(std::function<void()> command)
{
    waiting_.push_back(std::move(command));
    waitingTimer_->start();
}

void PageView::DropWaitingCommands()
{
    waiting_.clear();
    waitingTimer_->stop();
}

void PageView::RunWaitingCommand()
{
    if (waiting_.empty()) {
        waitingTimer_->stop();
        return;
    }
    // A question or chooser of the reader is answered first.
    if (CommandsWait() || dialogOpen_)
        return;
    std::function<void()> command = std::move(waiting_.front());
    waiting_.pop_front();
    if (waiting_.empty())
        waitingTimer_->stop();
    command();
}

bool PageView::Form_KeyUp(int key, Qt::KeyboardModifiers mods)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("Form_KeyUp", "sub form_keyup"), kModule, body); };
    // The stub reader has no backdrop key, switches the page mode alone, and
    // loads nothing but its current file.
    const bool older = modSubs::OlderForm();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool keypad = mods & Qt::KeypadModifier;

    if (shift && key == Qt::Key_Space) {
        step([&] { PrevPage(); });
        return true;
    }
    if (key == Qt::Key_H && !older) {
        step([&] {
            if (book_.BlankDesktop() && !host_->BlankDesktopVisible()) {
                host_->ShowBlankDesktop();
            } else if (book_.BlankDesktop()) {
                host_->HideBlankDesktop();
            } else {
                book_.SetBlankDesktop(true); // the view shows it as the book notifies it
            }
        });
    }
    // While the book is held, a quit runs at once (it stops a pagination
    // under way) and a turn decides for itself; every other command waits.
    if (CommandsWait() && key != Qt::Key_Q && !IsTurnKey(key)) {
        if (!IsCommandKey(key))
            return false;
        RunWhenFree([this, key, mods] { Form_KeyUp(key, mods); });
        return true;
    }

    // Digits and letters count only on the main keyboard.
    const bool mainKey = !keypad;
    switch (key) {
    case Qt::Key_1:
        if (!mainKey || book_.SinglePage())
            break;
        // The window sizes itself for the mode, then the mode is set: the
        // boxes are laid out once, for the window as it will be.
        step([&] { host_->UpdateBookMode(true, true); });
        step([&] {
            if (!older && !book_.SinglePageHintGiven()) {
                rt::Interaction().MsgBox("Press '2' to return to two-page mode. Press 'B' to toggle the menu bar",
                                         rt::vbOKOnly, "");
                book_.SetSinglePageHintGiven(true);
            }
        });
        break;
    case Qt::Key_2:
        if (!mainKey || !book_.SinglePage())
            break;
        // The window sizes itself for the mode, then the mode is set: the
        // boxes are laid out once, for the window as it will be.
        step([&] { host_->UpdateBookMode(false, true); });
        break;
    case Qt::Key_Q: step([&] { host_->Quit(); }); break;
    case Qt::Key_G: step([&] { GotoPage(); }); break;
    case Qt::Key_B: step([&] { host_->ToggleBar(); }); break;
    case Qt::Key_S: step([&] { GetSearchTerm(); }); break;
    case Qt::Key_N: step([&] { FindNext(); }); break;
    case Qt::Key_P: step([&] { FindPrev(); }); break;
    case Qt::Key_F1: step([&] { host_->Help(); }); break;
    case Qt::Key_L:
        if (ctrl && !book_.CurrentFile().empty()) {
            step([&] { book_.StorePlaceReached(); });
            step([&] { host_->LoadFile(book_.CurrentFile()); });
        } else if (older) {
            step([&] { rt::Interaction().MsgBox("Loading is not supported in this version.", rt::vbOKOnly, ""); });
        } else {
            step([&] { host_->ChooseFile(); });
        }
        break;
    case Qt::Key_Z:
    case Qt::Key_Left:
    case Qt::Key_PageUp:
    case Qt::Key_Up: step([&] { PrevPage(); }); break;
    case Qt::Key_M:
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Down: step([&] { NextPage(); }); break;
    default: break;
    }
    return true;
}

void PageView::KeyPressed(int key, Qt::KeyboardModifiers mods, bool autoRepeat)
{
    if (!autoRepeat)
        keysDown_[key] = mods;
}

bool PageView::KeyReleased(int key, Qt::KeyboardModifiers mods, bool autoRepeat)
{
    if (autoRepeat)
        return true;
    const auto down = keysDown_.find(key);
    if (down != keysDown_.end()) {
        mods = down->second;
        keysDown_.erase(down);
    }
    return Form_KeyUp(key, mods);
}

int32_t PageView::LineAt(double Y) const
{
    if (book_.LineHeight() == 0)
        rt::Raise(rt::errDivisionByZero);
    const double line = std::floor((Y - book_.TopBorder()) / book_.LineHeight()) + 1;
    if (line < -32768 || line > 32767)
        rt::Raise(rt::errOverflow);
    return static_cast<int32_t>(line);
}

void PageView::InvertLine(int box, int32_t line)
{
    PageBox& b = Page(box);
    const double top = book_.TopBorder() + (line - 1) * book_.LineHeight();
    const double bottom = book_.TopBorder() + line * book_.LineHeight() - 10;
    b.InvertRect(book_.LeftBorder(), top, b.Width() - book_.RightBorder() - book_.LeftBorder(), bottom - top);
}

void PageView::Page_MouseDown(int box, Qt::MouseButton, Qt::KeyboardModifiers mods, double, double Y)
{
    if (!(mods & Qt::ShiftModifier))
        return;
    rt::Guard("Page_MouseDown", kModule, [&] {
        const int32_t line = LineAt(Y);
        if (line <= book_.LinesPerPage())
            InvertLine(box, line);
    });
}

void PageView::Page_MouseMove(int box, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, double, double Y)
{
    if (buttons != Qt::LeftButton || !(mods & Qt::ShiftModifier))
        return;
    rt::Guard("Page_MouseMove", kModule, [&] {
        const int32_t line = LineAt(Y);
        if (line != LastMarkedLine && line <= book_.LinesPerPage()) {
            InvertLine(box, line);
            LastMarkedLine = static_cast<int16_t>(line);
        }
    });
}

void PageView::Page_MouseUp(int box, Qt::MouseButton button, Qt::KeyboardModifiers mods, double, double,
                            const QPoint& globalPos)
{
    if (mods & Qt::ShiftModifier)
        return;
    // Failures here are passed over: the handler goes on quietly.
    try {
        if (button == Qt::LeftButton) {
            if (book_.SinglePage()) {
                if (mods & Qt::ControlModifier)
                    PrevPage();
                else
                    NextPage();
            } else if (box == 0) {
                PrevPage();
            } else {
                NextPage();
            }
        } else if (!dialogOpen_) {
            book_.SetContextPageBox(static_cast<int16_t>(box));
            host_->PopupContextMenu(globalPos);
        }
    } catch (...) {
    }
}
