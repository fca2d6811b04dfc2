#pragma once
// An X display of the test's own, for a test that drives a real program's
// windows as a user and a window manager would: Xvfb on a display number it
// picks itself, xdotool for keys, the mouse and finding windows, and the
// close request a window manager sends when the user clicks a window's close
// button. None where Xvfb or xdotool is not installed.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PrivateDisplay {
public:
    // The display started, or nullptr (with why) where it cannot be.
    static std::unique_ptr<PrivateDisplay> Start(std::string& why);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":<number>".
    const QString& Name() const { return name_; }
    // env with the display set for a program that shows its windows on it.
    QProcessEnvironment ForPrograms(QProcessEnvironment env) const;

    // xdotool with arguments on this display: its output, or none when it
    // failed or had not ended within the minute.
    std::optional<std::string> XdoTool(const QStringList& arguments) const;
    // The shown window whose title the regular expression matches (and that
    // is modal, when asked: a message box, a dialog shown modally), waiting
    // for it at most a minute.
    std::optional<std::uint32_t> AwaitWindow(const QString& title, bool modal = false) const;
    // Clicks the window at the point that lies at the fractions of its width
    // and height.
    bool ClickAt(std::uint32_t window, double across, double down) const;
    // Asks the window to close as a window manager does for its close button:
    // the client message WM_PROTOCOLS carrying WM_DELETE_WINDOW.
    bool AskToClose(std::uint32_t window) const;

private:
    PrivateDisplay() = default;
    // Whether the window's state (_NET_WM_STATE) says it is modal.
    bool Modal(std::uint32_t window) const;

    QProcess server_;
    QString name_;
};
