// The interaction seam: the scripted user that every window test relies on,
// the filter and message-box helpers, and what the shell hand-over lets through.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "platform/Interaction.h"
#include "platform/Shell.h"
#include "platform/Trail.h"

namespace {

TEST(ScriptedInteraction, AnswersInOrderAndRecordsEveryQuestion)
{
    // Constructing the scripted user makes it the current interaction, as the check below shows,
    // so every rt::Interaction() call in this test reaches it.
    ScriptedInteraction user;
    // Answers are queued in the order the questions will come: message box, input box, open dialog
    // (two files, filter index 2), colour. Each call takes the next one.
    user.AnswerMsgBox(rt::vbNo);
    user.AnswerInput("Chapter 3");
    user.AnswerFiles({"/books/a.txt", "/books/b.txt"}, 2);
    user.AnswerColor(0x00FF00);

    EXPECT_EQ(&rt::Interaction(), &user);
    EXPECT_EQ(rt::Interaction().MsgBox("Save changes?", rt::vbYesNoCancel | rt::vbQuestion, "Quirelle"),
              rt::vbNo);
    EXPECT_EQ(rt::Interaction().InputBox("Go to", "Find", "1"), "Chapter 3");
    rt::FileDialogRequest request;
    request.title = "Open";
    request.filter = "Text|*.txt|All|*.*";
    request.multiSelect = true;
    const rt::FileDialogResult files = rt::Interaction().OpenFile(request);
    EXPECT_TRUE(files.accepted);
    EXPECT_EQ(files.files, (std::vector<std::string>{"/books/a.txt", "/books/b.txt"}));
    EXPECT_EQ(files.filterIndex, 2);
    rt::ColorRequest colour;
    const rt::ColorResult chosen = rt::Interaction().ChooseColor(colour);
    EXPECT_TRUE(chosen.accepted);
    EXPECT_EQ(chosen.color, 0x00FF00u);

    // One record per question. For the file dialog the filter string is kept in the text field and
    // the multi-select flag in file. Zero pending answers means every queued answer was used.
    ASSERT_EQ(user.Asked().size(), 4u);
    const Question& box = user.Asked()[0];
    EXPECT_EQ(box.kind, QuestionKind::MsgBox);
    EXPECT_EQ(box.text, "Save changes?");
    EXPECT_EQ(box.title, "Quirelle");
    // The style recorded is the combined flag value; MsgBoxButtons and MsgBoxIcon pull the button
    // group and the icon back out of it.
    EXPECT_EQ(rt::MsgBoxButtons(box.style), rt::vbYesNoCancel);
    EXPECT_EQ(rt::MsgBoxIcon(box.style), rt::vbQuestion);
    EXPECT_EQ(user.Asked()[1].defaultText, "1");
    EXPECT_TRUE(user.Asked()[2].file.multiSelect);
    EXPECT_EQ(user.Asked()[2].text, "Text|*.txt|All|*.*");
    EXPECT_EQ(user.PendingAnswers(), 0u);
}

// Each scripted user puts back the interaction it replaced when it is destroyed, so nested ones
// unwind like a stack: inner, then outer, then the one from before.
TEST(ScriptedInteraction, RestoresTheInteractionItReplaced)
{
    rt::IInteraction* before = &rt::Interaction();
    {
        ScriptedInteraction outer;
        {
            ScriptedInteraction inner;
            EXPECT_EQ(&rt::Interaction(), &inner);
        }
        EXPECT_EQ(&rt::Interaction(), &outer);
    }
    EXPECT_EQ(&rt::Interaction(), before);
}

TEST(ScriptedInteraction, UnpreparedQuestionFailsAndCancelsWithoutBlocking)
{
    int result = 0;
    std::string text = "x";
    // EXPECT_NONFATAL_FAILURE wants exactly one non-fatal failure containing the given text. The
    // scripted user lives inside the block so any failure its destructor reports falls in the
    // block as well.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction user;
            result = rt::Interaction().MsgBox("Delete the book?", rt::vbOKCancel, "");
        },
        "No answer prepared for the message box titled '': 'Delete the book?'");
    // With no prepared answer the box does not wait; it returns the cautious button: Cancel for
    // OK/Cancel, No for Yes/No, and an empty string for an input box.
    EXPECT_EQ(result, rt::vbCancel);
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction user;
            result = rt::Interaction().MsgBox("Really?", rt::vbYesNo, "");
        },
        "No answer prepared");
    EXPECT_EQ(result, rt::vbNo);
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction user;
            text = rt::Interaction().InputBox("Name", "", "default");
        },
        "input box");
    EXPECT_EQ(text, "");
}

TEST(ScriptedInteraction, AnswerOfAnotherKindOrLeftOverFails)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction user;
            user.AnswerInput("text");
            rt::Interaction().MsgBox("Hello", rt::vbOKOnly, "");
            user.InputBox("", "", ""); // use it up so only the mismatch is reported
        },
        "The next prepared answer (for a input box) does not fit the question: message box");
    // An answer still queued when the scripted user is destroyed is reported with a count of how
    // many were never asked for.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction user;
            user.AnswerMsgBox(rt::vbOK);
        },
        "1 prepared answer(s) never asked for");
    // vbRetry is not among the Yes/No buttons, so this prepared answer is reported as no button of
    // that box.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction user;
            user.AnswerMsgBox(rt::vbRetry);
            rt::Interaction().MsgBox("Hello", rt::vbYesNo, "");
        },
        "is no button");
}

TEST(ScriptedInteraction, ModalWindowIsPlayedByTheCallback)
{
    ScriptedInteraction user;
    QDialog dialog;
    dialog.setObjectName("frmAsk");
    dialog.setWindowTitle("Ask");
    auto* ok = new QPushButton("OK", &dialog);
    ok->setObjectName("cmdOK");
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Each queued callback plays one ShowModal in turn. The dialog is visible while the callback
    // runs, and clicking cmdOK accepts it. The second callback does nothing, and that call returns
    // Rejected.
    user.AnswerModal([](QDialog& shown) {
        EXPECT_TRUE(shown.isVisible());
        shown.findChild<QPushButton*>("cmdOK")->click();
    });
    user.AnswerModal([](QDialog&) {}); // the user closes the window

    EXPECT_EQ(rt::Interaction().ShowModal(dialog), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(rt::Interaction().ShowModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(user.Asked(QuestionKind::Modal).size(), 2u);
    // For a modal window the record keeps the object name as text and the window title as title.
    EXPECT_EQ(user.Asked()[0].text, "frmAsk");
    EXPECT_EQ(user.Asked()[0].title, "Ask");
}

TEST(MsgBoxStyle, ButtonsAndTheirEscape)
{
    using R = std::vector<rt::MsgBoxResult>;
    // The results follow the order of the buttons. A default-button flag or an icon flag does not
    // change the list.
    EXPECT_EQ(rt::MsgBoxButtonResults(rt::vbOKOnly | rt::vbCritical), R{rt::vbOK});
    EXPECT_EQ(rt::MsgBoxButtonResults(rt::vbAbortRetryIgnore), (R{rt::vbAbort, rt::vbRetry, rt::vbIgnore}));
    EXPECT_EQ(rt::MsgBoxButtonResults(rt::vbYesNoCancel | rt::vbDefaultButton2),
              (R{rt::vbYes, rt::vbNo, rt::vbCancel}));
    EXPECT_EQ(rt::MsgBoxEscapeResult(rt::vbOKOnly), rt::vbOK);
    EXPECT_EQ(rt::MsgBoxEscapeResult(rt::vbRetryCancel), rt::vbCancel);
    // Yes/No has no Escape answer, so 0 is returned. RetryCancel escapes to Cancel and OK-only to
    // OK.
    EXPECT_EQ(rt::MsgBoxEscapeResult(rt::vbYesNo), 0);
    EXPECT_EQ(rt::MsgBoxDefaultButton(rt::vbYesNoCancel | rt::vbDefaultButton3 | rt::vbExclamation), 3);
}

// A box the program's end closes under the user answers as cautiously as it can.
TEST(MsgBoxStyle, ABoxClosedWithoutAClickNeverAnswersYes)
{
    // Even when Yes is the default button, a box closed without a click answers No. With Cancel
    // present the answer is Cancel, and with OK only it is OK.
    EXPECT_EQ(rt::UnansweredResult(rt::vbYesNo | rt::vbDefaultButton1), rt::vbNo);
    EXPECT_EQ(rt::UnansweredResult(rt::vbYesNoCancel), rt::vbCancel);
    EXPECT_EQ(rt::UnansweredResult(rt::vbOKOnly), rt::vbOK);

    // The real box, its loop ended by the program's end while it waits.
    rt::IInteraction* scripted = rt::SetInteraction(nullptr);
    int answer = 0;
    // The outer timer fires only once exec runs. The inner one ends the loop 100 ms later, while
    // the real box is still waiting, so answer is the one for a box that got no click.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
        answer = rt::Interaction().MsgBox("Do you really want to erase it?", rt::vbYesNo, "");
    });
    QCoreApplication::exec();
    // Put back by hand before the check, since no guard object restores the scripted interaction
    // here.
    rt::SetInteraction(scripted);
    EXPECT_EQ(answer, rt::vbNo);
}

TEST(FileFilter, WindowsFormSplitsIntoPairs)
{
    // Text alternates description and patterns. Patterns are split at ';' with the spaces trimmed,
    // and the trailing "Dangling" has no patterns, so it makes no pair.
    const auto filters = rt::ParseFileFilter("Text files|*.txt; *.text|All files|*.*|Dangling");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].description, "Text files");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.txt", "*.text"}));
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));
    EXPECT_TRUE(rt::ParseFileFilter("").empty());
}

TEST(FileFilter, PatternsMatchWithoutRegardToCase)
{
    struct Case {
        const char* name;
        std::vector<std::string> patterns;
        bool matches;
    } cases[] = {
        {"Book.TXT", {"*.txt"}, true},
        {"book.txt.bak", {"*.txt"}, false},
        {"README", {"*.*"}, true},
        {"\xC9t\xE9.HTM", {"\xE9*.htm"}, true}, // accented letters fold too
        {"a.prc", {"*.pdb", "*.PRC"}, true},
        {"chap1.htm", {"chap?.htm"}, true},
        {"chap10.htm", {"chap?.htm"}, false},
        {"x.rtf", {}, false},
    };
    // Matching covers the whole name: "*.txt" misses "book.txt.bak", '?' stands for exactly one
    // character, and an empty pattern list matches nothing.
    for (const Case& c : cases)
        EXPECT_EQ(rt::MatchesFilePatterns(c.name, c.patterns), c.matches) << c.name;
}

TEST(ShellOpen, TargetsAreSortedByScheme)
{
    struct Case {
        const char* target;
        rt::ShellTarget kind;
    } cases[] = {
        {"http://example.org/", rt::ShellTarget::Url},
        {"HTTPS://example.org/a?b=c", rt::ShellTarget::Url},
        {"mailto:someone@example.org?subject=Hi", rt::ShellTarget::Url},
        {"/home/user/book.txt", rt::ShellTarget::Local},
        {"relative/name.txt", rt::ShellTarget::Local},
        {"file:///tmp/x.txt", rt::ShellTarget::Local},
        {"c:\\Books\\a.txt", rt::ShellTarget::Local}, // a drive letter is no scheme
        {"javascript:alert(1)", rt::ShellTarget::Refused},
        {"ftp://example.org/x", rt::ShellTarget::Refused},
        {"smb://server/share", rt::ShellTarget::Refused},
        {"", rt::ShellTarget::Refused},
    };
    // http, https and mailto are addresses whatever their case. file: URLs, absolute and relative
    // paths, and a single letter before ":\" are local. Any other scheme, and the empty string, is
    // refused.
    for (const Case& c : cases)
        EXPECT_EQ(rt::ClassifyShellTarget(c.target), c.kind) << c.target;
}

TEST(ShellOpen, AddressesAndLocalNamesReachTheDesktopOthersAreRefusedAndLogged)
{
    ScriptedInteraction user;
    TempDir dir;
    WriteBytes(dir.file("Report.txt"), "text");
    WriteBytes(dir.file("run.sh"), "#!/bin/sh\n");
    chmod(dir.file("run.sh").c_str(), 0755);
    WriteBytes(dir.file("app.desktop"), "[Desktop Entry]\n");

    // The scripted user records every target handed to the desktop in Opened(). A folder path with
    // a trailing slash counts as a local name.
    EXPECT_EQ(rt::ShellOpen("https://example.org/a b"), rt::ShellResult::Opened);
    EXPECT_EQ(rt::ShellOpen("mailto:a@example.org?body=x%0D%0Ay"), rt::ShellResult::Opened);
    EXPECT_EQ(rt::ShellOpen(dir.file("Report.txt")), rt::ShellResult::Opened);
    EXPECT_EQ(rt::ShellOpen(dir.path() + "/"), rt::ShellResult::Opened);
    EXPECT_EQ(rt::ShellOpen("file://" + dir.file("Report.txt")), rt::ShellResult::Opened);
    EXPECT_EQ(user.Opened(), (std::vector<std::string>{"https://example.org/a b",
                                                       "mailto:a@example.org?body=x%0D%0Ay",
                                                       dir.file("Report.txt"), dir.path() + "/",
                                                       dir.file("Report.txt")}));
    // Only the three local targets are also recorded as OpenLocal questions; the two addresses are
    // not.
    EXPECT_EQ(user.Asked(QuestionKind::OpenLocal).size(), 3u);

    // The sink takes a lambda without captures, and a static local is reachable from it without
    // capturing.
    static std::string lastEntry;
    rt::SetTrailSink([](std::string_view text, std::string_view procedure, std::string_view) {
        lastEntry = std::string(text) + " in " + std::string(procedure);
    });
    // Refused are the disallowed schemes, a script marked executable, a .desktop file, and a file
    // URL naming another host. Each refusal goes to the trail with the target and the procedure
    // name.
    const std::vector<std::string> refused = {"javascript:alert(1)", "ftp://example.org/x",
                                              dir.file("run.sh"), dir.file("app.desktop"),
                                              "file://otherhost/share/x.txt"};
    for (const std::string& target : refused) {
        lastEntry.clear();
        EXPECT_EQ(rt::ShellOpen(target), rt::ShellResult::Refused) << target;
        EXPECT_NE(lastEntry.find(target), std::string::npos) << lastEntry;
        EXPECT_NE(lastEntry.find("ShellOpen"), std::string::npos);
    }
    rt::SetTrailSink(nullptr);
    // A missing file is not handed on and gives NotFound. With the desktop set to fail, an
    // existing file gives Failed.
    EXPECT_EQ(rt::ShellOpen(dir.file("missing.txt")), rt::ShellResult::NotFound);
    user.SetDesktopOpens(false);
    EXPECT_EQ(rt::ShellOpen(dir.file("Report.txt")), rt::ShellResult::Failed);
    // Six is the five opened above plus the failed one, which was still handed on.
    EXPECT_EQ(user.Opened().size(), 6u); // nothing refused or missing was handed on
}

TEST(ShellOpen, AnAddressNoProgramOpensIsShownToTheUserToCopy)
{
    ScriptedInteraction user;
    // Acknowledged messages let the boxes ShellOpen shows pass without prepared answers. The
    // desktop failing to open is what makes those boxes appear.
    user.AcknowledgeMessages(true);
    user.SetDesktopOpens(false);
    struct Case {
        std::string target;
        std::string start;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"https://example.org/search?q=a+b", "No web browser could be started.", "https://example.org/search?q=a+b"},
        {"mailto:someone@example.org?subject=Hi", "No e-mail program could be started.", "someone@example.org"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::ShellOpen(c.target), rt::ShellResult::Failed) << c.target;
        const std::vector<Question> shown = user.Asked(QuestionKind::MsgBox);
        ASSERT_FALSE(shown.empty()) << c.target;
        // rfind at position 0 tests that the text starts with the expected sentence; the next
        // check tests that it ends with the shown address.
        EXPECT_EQ(shown.back().text.rfind(c.start, 0), 0u) << shown.back().text;
        EXPECT_EQ(shown.back().text.substr(shown.back().text.size() - c.shown.size()), c.shown);
    }
    // A local document that nothing opens is not an address to copy.
    TempDir dir;
    WriteBytes(dir.file("Report.txt"), "text");
    // The count is taken before and after, so the check shows that no box at all followed the
    // failed local open.
    const size_t before = user.Asked(QuestionKind::MsgBox).size();
    EXPECT_EQ(rt::ShellOpen(dir.file("Report.txt")), rt::ShellResult::Failed);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), before);
}

} // namespace
