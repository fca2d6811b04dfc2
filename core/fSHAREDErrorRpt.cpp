/*
 * Builds and runs the error-reporter dialog that shows an error, the program's log and optional
 * user comments. ShowError stores the error, help page and log text and shows the dialog; the log
 * and comments frames stay hidden until their buttons reveal them. The commentsEntered_ flag is
 * cleared by ShowError and MakeClean and set by typing or clicking in the comments box; it decides
 * whether comments go into a report. Submitting builds a mailto link from the header, comments,
 * error and log, each escaped and cut to kMailBodyLimit, and hands it to the shell. Viewing the
 * report writes the same content, with instructions, to a new temporary file and opens it.
 */
#include "core/fSHAREDErrorRpt.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>

#include <cctype>
#include <cmath>

#include "core/WrappingButton.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedHelp.h"
#include "core/cSharedLogging.h"
#include "core/cSharedOSInfo.h"
#include "platform/DialogTwips.h"
#include "platform/ReplaceAll.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Shell.h"
#include "platform/Interaction.h"
#include "platform/LibraryForm.h"

namespace {

constexpr const char* kModule = "fSHAREDErrorRpt";
constexpr const char* kCrLf = "\r\n";

// Parts of the bug-report address, replaced only through SetBugReportAddress.
std::string g_mailbox = "quirelle-bugs";
std::string g_domain = "example.org";

using rt::Px;
using rt::Place;

QPlainTextEdit* TextBox(QWidget* parent, const char* name, const char* tip, bool readOnly)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setToolTip(cp1252::ToQString(tip));
    box->setReadOnly(readOnly);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

// An empty tip leaves the button with no tooltip.
QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip)
{
    auto* b = new WrappingButton(cp1252::ToQString(text), parent);
    b->setObjectName(name);
    if (*tip)
        b->setToolTip(cp1252::ToQString(tip));
    return b;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    rt::ReplaceAll(text, what, with, true);
}

bool PlainAddressPart(const std::string& s)
{
    // Accepts only letters, digits and ". - _ +", so neither part can carry '@', '?' or '&' into
    // the mailto link; an empty part is refused.
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != '+')
            return false;
    return true;
}

// A multi-line box hands its text back with CR LF line ends.
std::string BoxText(const QPlainTextEdit* box)
{
    std::string text = cp1252::FromQString(box->toPlainText());
    // toPlainText separates lines with LF alone; they become CR LF to match the rest of the report
    // text.
    ReplaceAll(text, "\n", kCrLf);
    return text;
}

} // namespace

fSHAREDErrorRpt::fSHAREDErrorRpt(QWidget* parent) : QDialog(parent)
{
    setObjectName("fSHAREDErrorRpt");
    setWindowTitle("Error Reporter");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Sizes and positions here use the layout units converted by rt::Px and rt::Place.
    setFixedSize(Px(7404), Px(5748));

    Label1 = new QLabel(cp1252::ToQString("An error has ocurred:"), this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Place(Label1, 1035, 135, 5115, 315);

    Frame1 = new QGroupBox(cp1252::ToQString("Error Details"), this);
    Frame1->setObjectName("Frame1");
    Place(Frame1, 135, 540, 3480, 3435);
    txtError = TextBox(Frame1, "txtError", "This is the error which ocurred", true);
    Place(txtError, 135, 270, 3210, 3030);

    Frame2 = new QGroupBox(cp1252::ToQString("Log"), this);
    Frame2->setObjectName("Frame2");
    Place(Frame2, 3690, 540, 3570, 3435);
    // Hidden until View Log is clicked.
    Frame2->hide();
    txtLog = TextBox(Frame2, "txtLog", "This is the content of the program's log file", true);
    Place(txtLog, 135, 270, 3300, 3030);

    cmdViewLog = Button(this, "cmdViewLog", "View Log File", "Click this button to view the log file");
    Place(cmdViewLog, 4770, 2070, 1320, 465);

    Frame3 = new QGroupBox(cp1252::ToQString("Enter your own comments here"), this);
    Frame3->setObjectName("Frame3");
    Place(Frame3, 135, 4005, 7125, 1005);
    // Hidden until Enter Comments is clicked.
    Frame3->hide();
    txtUserMessage = TextBox(Frame3, "txtUserMessage", "These comments will be added to your error report.", false);
    Place(txtUserMessage, 180, 270, 6690, 585);
    // Mouse presses reach a QPlainTextEdit through its viewport, so the filter sits there to catch
    // a click in the comments box.
    txtUserMessage->viewport()->installEventFilter(this);

    cmdShowComments = Button(this, "cmdShowComments", "Enter Comments",
                             "If you want to add any comments before submitting an error report, click here.");
    Place(cmdShowComments, 3024, 4320, 1185, 555);
    cmdExit = Button(this, "cmdExit", "Exit", "");
    Place(cmdExit, 135, 5130, 1125, 555);
    cmdHelp = Button(this, "cmdHelp", "Help", "");
    cmdHelp->setFont(bold);
    Place(cmdHelp, 1665, 5130, 855, 555);
    cmdViewReport = Button(this, "cmdViewReport", "View Error Report", "If 'Submit Error' doesn't work, click here");
    Place(cmdViewReport, 4608, 5130, 1215, 555);
    cmdEmail = Button(this, "cmdEmail", "Submit Error Report",
                      "You will get a chance to preview the report before sending.");
    Place(cmdEmail, 6030, 5130, 1215, 555);
    // Buttons act on click only; Enter in the comments box is a line break.
    for (QPushButton* b : {cmdViewLog, cmdShowComments, cmdExit, cmdHelp, cmdViewReport, cmdEmail})
        b->setAutoDefault(false);

    connect(cmdViewLog, &QPushButton::clicked, this, &fSHAREDErrorRpt::cmdViewLog_Click);
    connect(cmdShowComments, &QPushButton::clicked, this, &fSHAREDErrorRpt::cmdShowComments_Click);
    connect(cmdExit, &QPushButton::clicked, this, &fSHAREDErrorRpt::cmdExit_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &fSHAREDErrorRpt::cmdHelp_Click);
    connect(cmdViewReport, &QPushButton::clicked, this, &fSHAREDErrorRpt::cmdViewReport_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &fSHAREDErrorRpt::cmdEmail_Click);
    connect(txtUserMessage, &QPlainTextEdit::textChanged, this, &fSHAREDErrorRpt::txtUserMessage_Change);

    // Centres the dialog on the usable area of its screen.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

void fSHAREDErrorRpt::Form_Load()
{
    Frame2->setTitle(cp1252::ToQString(cSharedLogging::Instance().CurrentLogFilename()));
}

bool fSHAREDErrorRpt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtUserMessage->viewport() && event->type() == QEvent::MouseButtonPress)
        txtUserMessage_Click();
    // The base class decides, so the click still reaches the box.
    return QDialog::eventFilter(watched, event);
}

void fSHAREDErrorRpt::MakeClean() { commentsEntered_ = false; }

void fSHAREDErrorRpt::ShowError(const std::string& ErrorMessage, const std::string& HelpIndex)
{
    // Kept for Help and for the reports built later from this error.
    helpPage_ = HelpIndex;
    errorText_ = ErrorMessage;
    txtError->setPlainText(cp1252::ToQString(ErrorMessage));
    commentsEntered_ = false;

    const std::string logName = cSharedLogging::Instance().CurrentLogFilename();
    // Left as is when there is no log name or no such file.
    logText_ = "No log file";
    if (!logName.empty() && rt::FileExists(logName))
        rt::Guard("ShowError", kModule, [&] { logText_ = rt::ReadWholeFile(logName); });
    txtLog->setPlainText(cp1252::ToQString(logText_));

    rt::Interaction().ShowModal(*this);
}

void fSHAREDErrorRpt::cmdViewLog_Click()
{
    Frame2->show();
    cmdViewLog->hide();
}

void fSHAREDErrorRpt::cmdShowComments_Click()
{
    Frame3->show();
    cmdShowComments->hide();
}

void fSHAREDErrorRpt::cmdExit_Click()
{
    hide();
    // Lets pending events run once the dialog is hidden.
    rt::Pump().ProcessEvents();
}

void fSHAREDErrorRpt::txtUserMessage_Change() { commentsEntered_ = true; }
// A click alone sets the flag, so reports can include an empty comment.
void fSHAREDErrorRpt::txtUserMessage_Click() { commentsEntered_ = true; }

std::string fSHAREDErrorRpt::Comments() const { return BoxText(txtUserMessage); }

void fSHAREDErrorRpt::SetBugReportAddress(const std::string& mailbox, const std::string& domain)
{
    // Both parts must pass; otherwise neither changes.
    if (PlainAddressPart(mailbox) && PlainAddressPart(domain)) {
        g_mailbox = mailbox;
        g_domain = domain;
    }
}

std::string fSHAREDErrorRpt::BugReportAddress()
{
    const int year = rt::SplitDate(rt::Clock().Now()).year;
    // The current year's number goes between the mailbox and "@".
    return g_mailbox + std::to_string(year) + "@" + g_domain;
}

std::string fSHAREDErrorRpt::EncodeForMail(const std::string& text)
{
    std::string s = text;
    // Percent goes first, so the escapes added after it are not escaped again.
    ReplaceAll(s, "%", "%25");
    ReplaceAll(s, "?", "%3F");
    ReplaceAll(s, "&", "%26");
    ReplaceAll(s, "#", "%23");
    // LF becomes CR and doubled CRs collapse, so LF, CR and CR LF each end as one "%0D%0A";
    // "a\r\nb&c" becomes "a%0D%0Ab%26c".
    ReplaceAll(s, "\n", "\r");
    ReplaceAll(s, "\r\r", "\r");
    ReplaceAll(s, "\r", "%0D%0A");
    return s;
}

std::string fSHAREDErrorRpt::ReportHeader(const char* procedure)
{
    std::string header = "Error Report: " + rt::ProgramName() + " ";
    // Version and system name each have their own guard, filed under the calling button's
    // procedure name.
    rt::Guard(procedure, kModule, [&] { header += cSHAREDSubs::Instance().AppVersion(); });
    header += ", ";
    rt::Guard(procedure, kModule, [&] { header += cSharedOSInfo::Instance().fOSName(); });
    return header;
}

std::string fSHAREDErrorRpt::MailLink()
{
    const char* proc = "cmdEmail_Click";
    std::string body;
    rt::Guard(proc, kModule, [&] {
        // The plain part; the escapes keep a "&" or "#" in a name from ending the body early.
        body = EncodeForMail(ReportHeader(proc) + " (Please click Attach and add the file " +
                             rt::FileOnly(cSharedLogging::Instance().CurrentLogFilename()) +
                             ")");
    });
    // An escaped blank line separates each part of the body.
    body += "%0D%0A%0D%0A";
    rt::Guard(proc, kModule, [&] {
        // In the mail the user's comments come first, marked "User: ", then the error.
        const std::string error = commentsEntered_ ? "User: " + Comments() + kCrLf + ErrorText() : ErrorText();
        body += EncodeForMail(error);
    });
    body += "%0D%0A%0D%0A";
    rt::Guard(proc, kModule, [&] { body += EncodeForMail(LogText()); });
    // The cut applies to the escaped body, after the log is added.
    if (body.size() > kMailBodyLimit)
        body.resize(kMailBodyLimit);

    std::string subject;
    rt::Guard(proc, kModule, [&] {
        subject = "Bug Report (" + rt::ProgramName() + " - " + cSHAREDSubs::Instance().AppVersion() + ")";
        // Blanks in the subject become "%20"; blanks in the body are left as they are.
        ReplaceAll(subject, " ", "%20");
    });
    return "mailto:" + BugReportAddress() + "?subject=" + subject + "&body=" + body + "&attachment=\"\"";
}

void fSHAREDErrorRpt::cmdEmail_Click()
{
    std::string link;
    // Building and opening the link are guarded separately, so the shell is still called with an
    // empty link if building fails.
    rt::Guard("cmdEmail_Click", kModule, [&] { link = MailLink(); });
    rt::Guard("cmdEmail_Click", kModule, [&] { rt::ShellOpen(link); });
}

std::string fSHAREDErrorRpt::ReportFileText()
{
    const char* proc = "cmdViewReport_Click";
    std::string report;
    rt::Guard(proc, kModule, [&] { report = ReportHeader(proc); });
    // Unlike the mail, comments follow the error here without a "User: " mark.
    report += std::string(kCrLf) + kCrLf + ErrorText();
    if (commentsEntered_)
        rt::Guard(proc, kModule, [&] { report += std::string(kCrLf) + kCrLf + Comments(); });
    report += std::string(kCrLf) + kCrLf + LogText();
    // The marker goes in at the same character count as the mail limit, in the plain report rather
    // than an escaped body.
    if (rt::CurrentLibraryForm() == LibraryForm::Older && report.size() > kMailBodyLimit)
        report.insert(kMailBodyLimit, " *Email will truncate here* ");

    const std::string dashes(75, '-');
    std::string text = dashes + kCrLf;
    text += "If the 'submit report' button doesn't work on your system, open an email";
    text += kCrLf;
    rt::Guard(proc, kModule, [&] {
        text += "to '" + BugReportAddress() + "' and paste the following text into it.";
    });
    text += std::string(kCrLf) + kCrLf;
    text += "Submitting a bug report helps improve the software.";
    text += kCrLf + dashes + kCrLf + kCrLf;
    return text + report;
}

void fSHAREDErrorRpt::cmdViewReport_Click()
{
    const char* proc = "cmdViewReport_Click";
    std::string text;
    rt::Guard(proc, kModule, [&] { text = ReportFileText(); });
    // A fresh file only this user can read, never a fixed name another user could have placed.
    std::string file;
    rt::Guard(proc, kModule, [&] {
        const std::string folder = rt::SystemTempFolder();
        // QTemporaryFile replaces XXXXXX with unique characters and creates the file.
        QTemporaryFile temp(QString::fromUtf8(rt::NativePath(folder + "FullLog-XXXXXX.txt")));
        // The file must outlive this object so the shell can open it.
        temp.setAutoRemove(false);
        if (!temp.open())
            rt::Raise(rt::errPathFileAccess);
        const QByteArray native = temp.fileName().toUtf8();
        // A path that cannot be converted yields an empty name, which ends the click below.
        file = rt::FromNativePath(std::string(native.constData(), static_cast<size_t>(native.size())))
                   .value_or(std::string());
        temp.close();
    });
    if (file.empty())
        return;
    rt::Guard(proc, kModule, [&] {
        rt::WriteWholeFile(file, text);
        reportFile_ = file;
    });
    // reportFile_ takes the new name only when the write completed, so a failed write opens
    // nothing.
    if (reportFile_ == file)
        rt::Guard(proc, kModule, [&] { rt::ShellOpen(file); });
}

void fSHAREDErrorRpt::cmdHelp_Click()
{
    // Uses the help page stored by ShowError.
    rt::Guard("cmdHelp_Click", kModule, [&] { cSharedHelp::Instance().ShowHelp(this, helpPage_); });
}
