#pragma once
// A stand-in for the user. While one lives it is the process's interaction:
// it records every question the code asks and answers from a queue the test
// prepared, in order. A question without a prepared answer (or of another kind
// than the next answer) fails the test and gets a cancel, so nothing blocks.
// Answers left over when it goes out of scope fail the test too.
// Desktop hand-overs (addresses, local files) are recorded, not queued.
//
// Built with QUIRELLE_TEST_WITHOUT_WIDGETS, the stand-in of the windowless
// book layers' tests, which link no Qt Widgets: a modal window fails the test.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Interaction.h"

class QDialog;

enum class QuestionKind {
    MsgBox,
    InputBox,
    OpenFile,
    SaveFile,
    ChooseFolder,
    ChooseColor,
    ChooseFont,
    Print,
    PageSetup,
    Modal,
    OpenUrl,
    OpenLocal,
};

const char* QuestionKindName(QuestionKind kind);

struct Question {
    QuestionKind kind = QuestionKind::MsgBox;
    // Message or input prompt; the folder dialog's initial folder; the modal
    // window's object name; the address or path handed to the desktop.
    std::string text;
    std::string title;
    int style = 0;           // message box style (buttons, icon, default button)
    std::string defaultText; // input box default
    rt::FileDialogRequest file; // open and save dialogs
};

class ScriptedInteraction : public rt::IInteraction {
public:
    ScriptedInteraction();
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    // Prepared answers, used in the order given.
    void AnswerMsgBox(int result);
    // The callback plays the user while the box is up, before the answer.
    void AnswerMsgBox(int result, std::function<void()> user);
    void AnswerInput(const std::string& text);
    void CancelInput();
    // Open or save dialog.
    void AnswerFiles(const std::vector<std::string>& files, int filterIndex = 1);
    void CancelFileDialog();
    void AnswerFolder(const std::string& folder); // "" = cancelled
    void AnswerColor(std::optional<std::uint32_t> color); // nothing = cancelled
    void AnswerFont(std::optional<rt::FontChoice> font);
    // The callback plays the user: it may change the settings; true confirms.
    void AnswerPrint(std::function<bool(rt::PrintSettings&)> user);
    void AnswerPageSetup(std::function<bool(rt::PageSetupSettings&)> user);
    // The callback gets the shown window and plays the user on it (clicks,
    // typing); the window's result when the callback returns is the answer.
    // A window still shown afterwards is closed as rejected.
    void AnswerModal(std::function<void(QDialog&)> user);

    // Messages that only offer OK are acknowledged without a prepared answer
    // (they are still recorded), unless an answer for a message box is next.
    void AcknowledgeMessages(bool on) { acknowledgeMessages_ = on; }

    // What the desktop says to a hand-over (default: it opened).
    void SetDesktopOpens(bool opens) { desktopOpens_ = opens; }

    const std::vector<Question>& Asked() const { return asked_; }
    std::vector<Question> Asked(QuestionKind kind) const;
    // The texts of the message boxes shown, from the `from`-th on.
    std::vector<std::string> MessagesSince(size_t from) const;
    // Addresses and local paths handed to the desktop, in order.
    std::vector<std::string> Opened() const;
    size_t PendingAnswers() const { return answers_.size(); }

    // rt::IInteraction
    int MsgBox(const std::string& prompt, int style, const std::string& title) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    rt::FileDialogResult OpenFile(const rt::FileDialogRequest& request) override;
    rt::FileDialogResult SaveFile(const rt::FileDialogRequest& request) override;
    std::string ChooseFolder(const std::string& title, const std::string& initialFolder) override;
    rt::ColorResult ChooseColor(rt::ColorRequest& request) override;
    rt::FontResult ChooseFont(const rt::FontRequest& request) override;
    bool PrintDialog(rt::PrintSettings& settings) override;
    bool PageSetupDialog(rt::PageSetupSettings& settings) override;
    int ShowModal(QDialog& dialog) override;
    // Recorded; failedLater is never called.
    bool OpenUrl(const std::string& address, std::function<void()> failedLater) override;
    bool OpenLocal(const std::string& path, std::function<void()> failedLater) override;

private:
    enum class Family { MsgBox, Input, File, Folder, Color, Font, Print, PageSetup, Modal };
    struct Answer {
        Family family = Family::MsgBox;
        int msgBox = 0;
        std::function<void()> whileShown;
        std::string text;
        rt::FileDialogResult files;
        rt::ColorResult color;
        rt::FontResult font;
        std::function<bool(rt::PrintSettings&)> print;
        std::function<bool(rt::PageSetupSettings&)> pageSetup;
        std::function<void(QDialog&)> modal;
    };

    // Records the question and takes the next answer when it is of the right family.
    std::optional<Answer> Take(Question question, Family family);

    rt::IInteraction* previous_ = nullptr;
    std::deque<Answer> answers_;
    std::vector<Question> asked_;
    bool desktopOpens_ = true;
    bool acknowledgeMessages_ = false;
};
