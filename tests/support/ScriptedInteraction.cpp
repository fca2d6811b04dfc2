/*
 * Plays the user for tests through rt::IInteraction. Each interaction method builds a Question,
 * and Take records it in asked_ and pops the front of answers_ when that answer's Family fits,
 * reporting a gtest failure otherwise. The Answer and Cancel methods fill answers_ in the order
 * the questions are expected, one Answer per question, with only its family's fields set. Several
 * question kinds share one family; open and save dialogs, for example, both take a File answer.
 * When no answer fits, the methods return a cancel-like value so the code under test goes on.
 * Desktop hand-overs, and OK-only messages while acknowledging is on, skip the queue and are only
 * recorded.
 */
#include "ScriptedInteraction.h"

#ifndef QUIRELLE_TEST_WITHOUT_WIDGETS
#include <QDialog>
#endif

#include <algorithm>

#include "platform/Cp1252.h"

#include <gtest/gtest.h>

// Names a question in failure messages. The fallback covers a value outside the enumerators.
const char* QuestionKindName(QuestionKind kind)
{
    switch (kind) {
    case QuestionKind::MsgBox: return "message box";
    case QuestionKind::InputBox: return "input box";
    case QuestionKind::OpenFile: return "open-file dialog";
    case QuestionKind::SaveFile: return "save-file dialog";
    case QuestionKind::ChooseFolder: return "folder dialog";
    case QuestionKind::ChooseColor: return "colour dialog";
    case QuestionKind::ChooseFont: return "font dialog";
    case QuestionKind::Print: return "print dialog";
    case QuestionKind::PageSetup: return "page-setup dialog";
    case QuestionKind::Modal: return "modal window";
    case QuestionKind::OpenUrl: return "address hand-over";
    case QuestionKind::OpenLocal: return "file hand-over";
    }
    return "question";
}

namespace {

// The index is Family's underlying value, and names follow Family's declaration order. For
// example, Family::File is 2 and gives "file dialog" for both open and save questions. Any index
// outside 0..8 gives "answer".
const char* FamilyName(int family)
{
    static const char* names[] = {"message box",  "input box",  "file dialog",
                                  "folder dialog", "colour dialog", "font dialog",
                                  "print dialog", "page-setup dialog", "modal window"};
    return family >= 0 && family < 9 ? names[family] : "answer";
}

} // namespace

// Installs this object as the process's interaction and keeps the one it replaced, so nested
// instances unwind in reverse order.
ScriptedInteraction::ScriptedInteraction() { previous_ = rt::SetInteraction(this); }

// Puts the previous interaction back before checking for leftovers. Answers never taken, including
// any left by a family mismatch in Take, fail the test here.
ScriptedInteraction::~ScriptedInteraction()
{
    rt::SetInteraction(previous_);
    if (!answers_.empty()) {
        ADD_FAILURE() << answers_.size() << " prepared answer(s) never asked for; the first is for a "
                      << FamilyName(static_cast<int>(answers_.front().family));
    }
}

void ScriptedInteraction::AnswerMsgBox(int result) { AnswerMsgBox(result, nullptr); }

void ScriptedInteraction::AnswerMsgBox(int result, std::function<void()> user)
{
    Answer a;
    a.family = Family::MsgBox;
    a.msgBox = result;
    a.whileShown = std::move(user);
    answers_.push_back(std::move(a));
}

void ScriptedInteraction::AnswerInput(const std::string& text)
{
    Answer a;
    a.family = Family::Input;
    a.text = text;
    answers_.push_back(std::move(a));
}

// An empty text is also what InputBox returns when no answer fits, so a cancel and an empty entry
// look the same to the caller.
void ScriptedInteraction::CancelInput() { AnswerInput(""); }

void ScriptedInteraction::AnswerFiles(const std::vector<std::string>& files, int filterIndex)
{
    Answer a;
    a.family = Family::File;
    a.files.accepted = true;
    a.files.files = files;
    a.files.filterIndex = filterIndex;
    answers_.push_back(std::move(a));
}

// Leaves files at its default, which is the same result OpenFile and SaveFile return when no
// answer fits.
void ScriptedInteraction::CancelFileDialog()
{
    Answer a;
    a.family = Family::File;
    answers_.push_back(std::move(a));
}

void ScriptedInteraction::AnswerFolder(const std::string& folder)
{
    Answer a;
    a.family = Family::Folder;
    a.text = folder;
    answers_.push_back(std::move(a));
}

// A cancel is stored as accepted false with colour 0.
void ScriptedInteraction::AnswerColor(std::optional<std::uint32_t> color)
{
    Answer a;
    a.family = Family::Color;
    a.color.accepted = color.has_value();
    a.color.color = color.value_or(0);
    answers_.push_back(std::move(a));
}

void ScriptedInteraction::AnswerFont(std::optional<rt::FontChoice> font)
{
    Answer a;
    a.family = Family::Font;
    a.font.accepted = font.has_value();
    if (font)
        a.font.font = *font;
    answers_.push_back(std::move(a));
}

void ScriptedInteraction::AnswerPrint(std::function<bool(rt::PrintSettings&)> user)
{
    Answer a;
    a.family = Family::Print;
    a.print = std::move(user);
    answers_.push_back(std::move(a));
}

void ScriptedInteraction::AnswerPageSetup(std::function<bool(rt::PageSetupSettings&)> user)
{
    Answer a;
    a.family = Family::PageSetup;
    a.pageSetup = std::move(user);
    answers_.push_back(std::move(a));
}

void ScriptedInteraction::AnswerModal(std::function<void(QDialog&)> user)
{
    Answer a;
    a.family = Family::Modal;
    a.modal = std::move(user);
    answers_.push_back(std::move(a));
}

// Copies the matching questions in the order they were asked.
std::vector<Question> ScriptedInteraction::Asked(QuestionKind kind) const
{
    std::vector<Question> out;
    for (const Question& q : asked_)
        if (q.kind == kind)
            out.push_back(q);
    return out;
}

// from counts message boxes only, not all questions, and is clamped. With 3 boxes asked, from 1
// gives the last two and from 5 gives an empty list.
std::vector<std::string> ScriptedInteraction::MessagesSince(size_t from) const
{
    std::vector<std::string> texts;
    for (const Question& q : asked_)
        if (q.kind == QuestionKind::MsgBox)
            texts.push_back(q.text);
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(std::min(from, texts.size())));
    return texts;
}

std::vector<std::string> ScriptedInteraction::Opened() const
{
    std::vector<std::string> out;
    for (const Question& q : asked_)
        if (q.kind == QuestionKind::OpenUrl || q.kind == QuestionKind::OpenLocal)
            out.push_back(q.text);
    return out;
}

// The question is recorded before any check, so unanswered and mismatched questions still show in
// Asked. On a mismatch the front answer stays queued, which makes the destructor report it as
// well.
std::optional<ScriptedInteraction::Answer> ScriptedInteraction::Take(Question question, Family family)
{
    const std::string described = std::string(QuestionKindName(question.kind)) + " titled '" +
                                  question.title + "': '" + question.text + "'";
    asked_.push_back(std::move(question));
    if (answers_.empty()) {
        ADD_FAILURE() << "No answer prepared for the " << described;
        return std::nullopt;
    }
    if (answers_.front().family != family) {
        ADD_FAILURE() << "The next prepared answer (for a "
                      << FamilyName(static_cast<int>(answers_.front().family))
                      << ") does not fit the question: " << described;
        return std::nullopt;
    }
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

int ScriptedInteraction::MsgBox(const std::string& prompt, int style, const std::string& title)
{
    Question q;
    q.kind = QuestionKind::MsgBox;
    q.text = prompt;
    q.title = title;
    q.style = style;
    // The shortcut applies only to OK-only styles, and only when the next answer is not meant for
    // a message box. It bypasses Take, so nothing fails and the queue is untouched.
    if (acknowledgeMessages_ && rt::MsgBoxButtons(style) == rt::vbOKOnly &&
        (answers_.empty() || answers_.front().family != Family::MsgBox)) {
        asked_.push_back(std::move(q));
        return rt::vbOK;
    }
    if (auto a = Take(std::move(q), Family::MsgBox)) {
        const auto offered = rt::MsgBoxButtonResults(style);
        // An answer that is not among the style's buttons fails the test but is still returned as
        // given.
        if (std::find(offered.begin(), offered.end(), a->msgBox) == offered.end())
            ADD_FAILURE() << "Answer " << a->msgBox << " is no button of a message box of style " << style;
        // The callback runs after the answer has left the queue, so questions it causes take the
        // answers that follow.
        if (a->whileShown)
            a->whileShown();
        return a->msgBox;
    }
    // Without a fitting answer, the box returns its escape result, or its last offered button when
    // that result is 0.
    const int escape = rt::MsgBoxEscapeResult(style);
    return escape ? escape : rt::MsgBoxButtonResults(style).back();
}

std::string ScriptedInteraction::InputBox(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText)
{
    Question q;
    q.kind = QuestionKind::InputBox;
    q.text = prompt;
    q.title = title;
    q.defaultText = defaultText;
    auto a = Take(std::move(q), Family::Input);
    // No answer gives an empty string, the same as a cancelled input box.
    return a ? a->text : std::string();
}

rt::FileDialogResult ScriptedInteraction::OpenFile(const rt::FileDialogRequest& request)
{
    Question q;
    q.kind = QuestionKind::OpenFile;
    q.text = request.filter;
    q.title = request.title;
    // The whole request is kept so that tests can inspect it through Asked. The filter doubles as
    // the question's text.
    q.file = request;
    auto a = Take(std::move(q), Family::File);
    return a ? a->files : rt::FileDialogResult{};
}

rt::FileDialogResult ScriptedInteraction::SaveFile(const rt::FileDialogRequest& request)
{
    Question q;
    q.kind = QuestionKind::SaveFile;
    q.text = request.filter;
    q.title = request.title;
    q.file = request;
    auto a = Take(std::move(q), Family::File);
    return a ? a->files : rt::FileDialogResult{};
}

std::string ScriptedInteraction::ChooseFolder(const std::string& title, const std::string& initialFolder)
{
    Question q;
    q.kind = QuestionKind::ChooseFolder;
    q.text = initialFolder;
    q.title = title;
    auto a = Take(std::move(q), Family::Folder);
    return a ? a->text : std::string();
}

rt::ColorResult ScriptedInteraction::ChooseColor(rt::ColorRequest& request)
{
    Question q;
    q.kind = QuestionKind::ChooseColor;
    q.title = request.title;
    auto a = Take(std::move(q), Family::Color);
    // The request is left unchanged; only the prepared ColorResult, or a default one, comes back.
    return a ? a->color : rt::ColorResult{};
}

rt::FontResult ScriptedInteraction::ChooseFont(const rt::FontRequest& request)
{
    Question q;
    q.kind = QuestionKind::ChooseFont;
    q.title = request.title;
    q.text = request.initial.name;
    auto a = Take(std::move(q), Family::Font);
    // A cancel, or a missing answer, returns the request's initial font with the other fields at
    // their defaults.
    if (!a || !a->font.accepted) {
        rt::FontResult cancelled;
        cancelled.font = request.initial;
        return cancelled;
    }
    return a->font;
}

bool ScriptedInteraction::PrintDialog(rt::PrintSettings& settings)
{
    Question q;
    q.kind = QuestionKind::Print;
    q.title = settings.title;
    auto a = Take(std::move(q), Family::Print);
    // Without a prepared callback the dialog counts as declined. The callback may edit settings in
    // place before confirming.
    return a && a->print && a->print(settings);
}

bool ScriptedInteraction::PageSetupDialog(rt::PageSetupSettings& settings)
{
    Question q;
    q.kind = QuestionKind::PageSetup;
    q.title = settings.title;
    auto a = Take(std::move(q), Family::PageSetup);
    return a && a->pageSetup && a->pageSetup(settings);
}

#ifdef QUIRELLE_TEST_WITHOUT_WIDGETS
// In the windowless build any modal window is a test failure, and it returns the rejected code
// without showing anything.
int ScriptedInteraction::ShowModal(QDialog& /*dialog*/)
{
    ADD_FAILURE() << "a window was shown in a test of the windowless book layers";
    return 0; // QDialog::Rejected
}
#else
int ScriptedInteraction::ShowModal(QDialog& dialog)
{
    Question q;
    q.kind = QuestionKind::Modal;
    q.text = cp1252::FromQString(dialog.objectName());
    q.title = cp1252::FromQString(dialog.windowTitle());
    auto a = Take(std::move(q), Family::Modal);
    // Preset to Rejected so that a callback that never sets a result, or a missing answer, gives
    // Rejected.
    dialog.setResult(QDialog::Rejected);
    if (!a || !a->modal)
        return QDialog::Rejected;
    // Shown modally, as QDialog::exec shows it: the windows it blocks are
    // blocked while the answer plays on it.
    const bool wasModal = dialog.testAttribute(Qt::WA_ShowModal);
    // The previous WA_ShowModal value is restored afterwards, so a dialog that was not modal
    // before stays non-modal once this returns.
    dialog.setAttribute(Qt::WA_ShowModal, true);
    dialog.show();
    a->modal(dialog);
    // A dialog the callback left open is closed as rejected, so it does not stay on screen after
    // the call.
    if (dialog.isVisible())
        dialog.reject();
    dialog.setAttribute(Qt::WA_ShowModal, wasModal);
    // Returns whatever result accept, reject or done set during the callback, for example
    // QDialog::Accepted after a click on OK.
    return dialog.result();
}
#endif

// Hand-overs are recorded but never queued; the answer is whatever SetDesktopOpens last set, and
// failedLater is dropped.
bool ScriptedInteraction::OpenUrl(const std::string& address, std::function<void()> /*failedLater*/)
{
    Question q;
    q.kind = QuestionKind::OpenUrl;
    q.text = address;
    asked_.push_back(std::move(q));
    return desktopOpens_;
}

bool ScriptedInteraction::OpenLocal(const std::string& path, std::function<void()> /*failedLater*/)
{
    Question q;
    q.kind = QuestionKind::OpenLocal;
    q.text = path;
    asked_.push_back(std::move(q));
    return desktopOpens_;
}
