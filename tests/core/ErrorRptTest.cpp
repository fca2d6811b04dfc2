// The error report window under the offscreen platform: what it shows, the
// prepared mail and the report file it hands to the desktop.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "core/cSHAREDShowError.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "core/cSharedOSInfo.h"
#include "core/fSHAREDErrorRpt.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/DateValue.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"
#include "support/EnvSetting.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

namespace {

// The report file and the mail body are expected to use CR LF line ends.
const std::string kCrLf = "\r\n";

// Looks up a named child widget. A missing child is recorded as a test failure and null is
// returned.
template <class T>
T* Child(QWidget& w, const char* name)
{
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QWidget& w, const char* name) { Child<QPushButton>(w, name)->click(); }

class ErrorRptTest : public ::testing::Test {
protected:
    // The program folder is an empty temporary folder, so no help pages exist there. The log goes
    // to logDir. The header and mail address are built the same way the window is expected to
    // build them, including the current year in the address.
    void SetUp() override
    {
        rt::SetProgramName("Quirelle");
        rt::SetProgramFolder(program.path()); // no help pages here
        cSharedLogging::Instance().ResetForTests();
        cSharedLogging::Instance().OverrideLogFilename(logDir.file("log.txt"));
        header = "Error Report: Quirelle " + cSHAREDSubs::Instance().AppVersion() + ", " +
                 cSharedOSInfo::Instance().fOSName();
        address = "quirelle-bugs" + std::to_string(rt::SplitDate(rt::Clock().Now()).year) + "@example.org";
    }
    void TearDown() override
    {
        // The program name, program folder and library form are global, so they are put back for
        // later tests.
        rt::SetProgramName("");
        RestoreTestProgramFolder();
        rt::SetLibraryForm(LibraryForm::Current);
    }

    // Writes the log, then shows the window with the error; the user plays as told, then exits.
    void Show(fSHAREDErrorRpt& window, const std::string& error, const std::optional<std::string>& log,
              std::function<void(QDialog&)> play = {})
    {
        // With nullopt, the log is left as logging wrote it, which the test of a user's own log
        // file relies on.
        if (log)
            WriteBytes(logDir.file("log.txt"), *log);
        // The scripted modal answer runs the test's steps and then clicks Exit, so ShowError
        // returns once the window has closed.
        user.AnswerModal([play](QDialog& shown) {
            if (play)
                play(shown);
            Click(shown, "cmdExit");
        });
        window.ShowError(error, "");
    }

    // Takes the text between "&body=" and the last "&attachment=", which is the encoded body of a
    // mail link.
    static std::string Body(const std::string& link)
    {
        const size_t from = link.find("&body=") + 6;
        return link.substr(from, link.rfind("&attachment=") - from);
    }

    TempDir tmp, logDir, program;
    // TMPDIR points at tmp, so the report files the window writes can be found and checked there.
    EnvSetting tmpdir{"TMPDIR", tmp.path()};
    ScriptedInteraction user;
    std::string header, address;

private:
};

TEST_F(ErrorRptTest, WindowShowsTheErrorAndTheLogOnRequest)
{
    const std::string log = "1 10:00:00, Settings loaded" + kCrLf;
    WriteBytes(logDir.file("log.txt"), log);
    user.AnswerModal([&](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "Error Reporter");
        EXPECT_EQ(Child<QLabel>(w, "Label1")->text(), "An error has ocurred:");
        EXPECT_EQ(Child<QGroupBox>(w, "Frame1")->title(), "Error Details");
        EXPECT_EQ(Child<QPlainTextEdit>(w, "txtError")->toPlainText(), "Settings could not be saved");
        EXPECT_TRUE(Child<QPlainTextEdit>(w, "txtError")->isReadOnly());
        auto* frame2 = Child<QGroupBox>(w, "Frame2");
        EXPECT_EQ(frame2->title().toStdString(), logDir.file("log.txt"));
        EXPECT_FALSE(frame2->isVisible());
        EXPECT_FALSE(Child<QGroupBox>(w, "Frame3")->isVisible());
        EXPECT_EQ(Child<QPlainTextEdit>(w, "txtLog")->toPlainText().trimmed(), "1 10:00:00, Settings loaded");

        const struct {
            const char* name;
            const char* text;
            const char* tip;
        } buttons[] = {
            {"cmdViewLog", "View Log File", "Click this button to view the log file"},
            {"cmdShowComments", "Enter Comments",
             "If you want to add any comments before submitting an error report, click here."},
            {"cmdExit", "Exit", ""},
            {"cmdHelp", "Help", ""},
            {"cmdViewReport", "View Error Report", "If 'Submit Error' doesn't work, click here"},
            {"cmdEmail", "Submit Error Report", "You will get a chance to preview the report before sending."},
        };
        for (const auto& b : buttons) {
            EXPECT_EQ(Child<QPushButton>(w, b.name)->text(), b.text);
            EXPECT_EQ(Child<QPushButton>(w, b.name)->toolTip(), b.tip);
        }

        // Each reveal button hides itself once it has shown its frame.
        Click(w, "cmdViewLog");
        EXPECT_TRUE(frame2->isVisible());
        EXPECT_FALSE(Child<QPushButton>(w, "cmdViewLog")->isVisible());
        Click(w, "cmdShowComments");
        EXPECT_TRUE(Child<QGroupBox>(w, "Frame3")->isVisible());
        EXPECT_FALSE(Child<QPushButton>(w, "cmdShowComments")->isVisible());
        Click(w, "cmdExit");
        EXPECT_FALSE(w.isVisible());
    });
    // ShowErr opens the window as a modal named fSHAREDErrorRpt, and without a click on Email
    // nothing is handed to the desktop.
    cSHAREDShowError::Instance().ShowErr("Settings could not be saved");
    ASSERT_EQ(user.Asked(QuestionKind::Modal).size(), 1u);
    EXPECT_EQ(user.Asked()[0].text, "fSHAREDErrorRpt");
    EXPECT_TRUE(user.Opened().empty());
}

// Where a user's file holds the log's name, the window shows the log the
// program writes beside it, not the user's file.
TEST_F(ErrorRptTest, TheLogShownIsTheOneWrittenBesideAUsersFileOfItsName)
{
    // A user's file already holds the log's name, so logging writes to log.quirelle.txt beside it.
    // The frame title, the log text and the mail's attach hint all name that file.
    WriteBytes(logDir.file("log.txt"), "my own notes" + kCrLf);
    cSharedLogging::Instance().LogEvent("Startup", true);
    fSHAREDErrorRpt window;
    Show(window, "Failed", std::nullopt, [&](QDialog& w) {
        EXPECT_EQ(Child<QGroupBox>(w, "Frame2")->title().toStdString(), logDir.file("log.quirelle.txt"));
        const std::string shown = Child<QPlainTextEdit>(w, "txtLog")->toPlainText().toStdString();
        EXPECT_NE(shown.find(", Startup"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("my own notes"), std::string::npos) << shown;
    });
    EXPECT_NE(Body(window.MailLink()).find("add the file log.quirelle.txt"), std::string::npos);
}

TEST_F(ErrorRptTest, MailLinkCarriesCommentsBeforeTheEncodedErrorAndLog)
{
    // In the encoding, CR LF becomes %0D%0A and &, ?, # and % become %26, %3F, %23 and %25, while
    // the header enters the body unescaped.
    const std::string error = "Line one" + kCrLf + "Line two" + kCrLf + kCrLf + "Line four & more? #5 at 100%";
    const std::string encodedError = "Line one%0D%0ALine two%0D%0A%0D%0ALine four %26 more%3F %235 at 100%25";
    const std::string log = "1 10:00:00, started" + kCrLf;
    const std::string subject = "Bug%20Report%20(Quirelle%20-%20" + cSHAREDSubs::Instance().AppVersion() + ")";
    const std::string start = "mailto:" + address + "?subject=" + subject + "&body=" + header +
                              " (Please click Attach and add the file log.txt)%0D%0A%0D%0A";
    const std::string end = "%0D%0A%0D%0A1 10:00:00, started%0D%0A&attachment=\"\"";

    fSHAREDErrorRpt plain;
    Show(plain, error, log, [](QDialog& w) { Click(w, "cmdEmail"); });
    fSHAREDErrorRpt commented;
    // The comments come first, marked "User: ", with the widget's line break encoded as CR LF.
    Show(commented, error, log, [](QDialog& w) {
        Click(w, "cmdShowComments");
        Child<QPlainTextEdit>(w, "txtUserMessage")->setPlainText("It happened\ntwice");
        Click(w, "cmdEmail");
    });
    EXPECT_EQ(user.Opened(), (std::vector<std::string>{
                                 start + encodedError + end,
                                 start + "User: It happened%0D%0Atwice%0D%0A" + encodedError + end}));
    EXPECT_EQ(user.Asked(QuestionKind::OpenUrl).size(), 2u);
}

TEST_F(ErrorRptTest, MailBodyIsCutAtFourHundredCharacters)
{
    fSHAREDErrorRpt window;
    // base is the body length with an empty log, so the log's characters can be counted against
    // the 400 limit.
    Show(window, "Failed", "");
    const size_t base = Body(window.MailLink()).size();
    ASSERT_LT(base, 390u);

    Show(window, "Failed", std::string(400 - base - 1, 'x') + "y");
    std::string body = Body(window.MailLink());
    EXPECT_EQ(body.size(), 400u);
    EXPECT_EQ(body.back(), 'y'); // exactly 400: sent whole

    Show(window, "Failed", std::string(400 - base, 'x') + "y");
    body = Body(window.MailLink());
    EXPECT_EQ(body.size(), 400u);
    EXPECT_EQ(body.back(), 'x'); // 401: the last character is lost

    // CR LF costs six encoded characters, so 398 plus 6 gives 404. The cut at 400 leaves "xx%0",
    // showing that the limit counts encoded text.
    Show(window, "Failed", std::string(400 - base - 2, 'x') + kCrLf);
    EXPECT_EQ(Body(window.MailLink()).substr(400 - 4), "xx%0"); // the cut may split an escape
}

TEST_F(ErrorRptTest, ReportFileIsFreshPrivateAndHoldsCommentsAfterTheError)
{
    // A file already present in the temporary folder has to remain untouched by the report.
    WriteBytes(tmp.file("FullLog.txt"), "someone else's file");
    const std::string log = "1 10:00:00, started" + kCrLf;
    fSHAREDErrorRpt window;
    Show(window, "Settings could not be saved", log, [](QDialog& w) {
        Click(w, "cmdShowComments");
        Child<QPlainTextEdit>(w, "txtUserMessage")->setPlainText("My note");
        Click(w, "cmdViewReport");
        Click(w, "cmdViewReport");
    });
    const std::string dashes(75, '-');
    // The report layout is a banner, the header, the error, the comments and then the log,
    // separated by blank lines.
    const std::string expected =
        dashes + kCrLf + "If the 'submit report' button doesn't work on your system, open an email" + kCrLf +
        "to '" + address + "' and paste the following text into it." + kCrLf + kCrLf +
        "Submitting a bug report helps improve the software." + kCrLf + dashes + kCrLf + kCrLf + header + kCrLf +
        kCrLf + "Settings could not be saved" + kCrLf + kCrLf + "My note" + kCrLf + kCrLf + log;

    const auto opened = user.Opened();
    ASSERT_EQ(opened.size(), 2u);
    // Each view writes to a new file name, and ReportFile names the last one.
    EXPECT_NE(opened[0], opened[1]); // each view writes a fresh file
    EXPECT_EQ(opened[1], window.ReportFile());
    for (const std::string& file : opened) {
        EXPECT_EQ(std::filesystem::path(file).parent_path().string(), tmp.path());
        EXPECT_EQ(ReadBytes(file), expected);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // Only the owner may read or write each report file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(user.Asked(QuestionKind::OpenLocal).size(), 2u);
    EXPECT_EQ(ReadBytes(tmp.file("FullLog.txt")), "someone else's file");
}

TEST_F(ErrorRptTest, CommentsTypedAndDeletedAreStillReported)
{
    fSHAREDErrorRpt window;
    Show(window, "Boom", "log", [](QDialog& w) {
        Click(w, "cmdShowComments");
        auto* box = Child<QPlainTextEdit>(w, "txtUserMessage");
        box->setPlainText("oops");
        box->clear();
    });
    // Comments typed and then deleted still count as entered. They add an empty "User: " line to
    // the mail and an empty block to the report, which MakeClean removes.
    EXPECT_TRUE(window.CommentsEntered());
    EXPECT_NE(Body(window.MailLink()).find("%0D%0A%0D%0AUser: %0D%0ABoom%0D%0A%0D%0Alog"), std::string::npos);
    const std::string report = window.ReportFileText();
    const std::string tail = "Boom" + kCrLf + kCrLf + kCrLf + kCrLf + "log";
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    window.MakeClean();
    EXPECT_EQ(window.ReportFileText().find("Boom" + kCrLf + kCrLf + kCrLf), std::string::npos);
}

TEST_F(ErrorRptTest, BeforeAnythingIsLoggedTheLogIsMissing)
{
    // After a reset nothing has been logged, so the frame title is empty and "No log file" stands
    // in the window and the mail.
    cSharedLogging::Instance().ResetForTests();
    fSHAREDErrorRpt window;
    EXPECT_EQ(Child<QGroupBox>(window, "Frame2")->title(), "");
    Show(window, "Early failure", std::nullopt, [](QDialog& w) {
        EXPECT_EQ(Child<QPlainTextEdit>(w, "txtLog")->toPlainText(), "No log file");
        Click(w, "cmdEmail");
    });
    const std::string body = Body(user.Opened().at(0));
    const std::string tail = "Early failure%0D%0A%0D%0ANo log file";
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
}

TEST_F(ErrorRptTest, HelpButtonTellsWhenThereIsNoHelp)
{
    fSHAREDErrorRpt window;
    user.AnswerModal([](QDialog& w) { Click(w, "cmdHelp"); });
    // The message box that reports the missing help is answered with OK.
    user.AnswerMsgBox(rt::vbOK);
    window.ShowError("x", "");
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text,
              "Cannot find help file " + program.path() + "/Help/Index.htm");
}

TEST_F(ErrorRptTest, OlderFormMarksWhereTheMailWouldBeCut)
{
    rt::SetLibraryForm(LibraryForm::Older);
    fSHAREDErrorRpt window;
    // In the older form, the report text is marked 400 characters after the start of "Error
    // Report: ", where the mail body would be cut.
    Show(window, "Failed", std::string(600, 'z'));
    const std::string text = window.ReportFileText();
    const size_t reportStart = text.find("Error Report: ");
    ASSERT_NE(reportStart, std::string::npos);
    EXPECT_EQ(text.substr(reportStart + 400, 28), " *Email will truncate here* ");
    rt::SetLibraryForm(LibraryForm::Current);
    // The form is read when the text is built, so after switching back the marker is gone.
    EXPECT_EQ(window.ReportFileText().find("*Email will truncate here*"), std::string::npos);
}

TEST_F(ErrorRptTest, ErrorObjectIsShownWithItsNumberAndPlace)
{
    user.AnswerModal([](QDialog& w) {
        // An error object is shown as its number, description, procedure and module.
        EXPECT_EQ(Child<QPlainTextEdit>(w, "txtError")->toPlainText(),
                  "Error 53 - File not found in LoadSettings of cSettings");
    });
    cSHAREDShowError::Instance().ShowErrObj(rt::RtError(53, "File not found"), "LoadSettings", "cSettings");
    EXPECT_EQ(user.Asked(QuestionKind::Modal).size(), 1u);
}

} // namespace
