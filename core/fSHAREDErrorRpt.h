#pragma once
// The error report window: shows an error, lets the user look at the log
// and add comments, and offers two ways to send a report to the maker: a
// prepared mail opened in the user's mail client, and a report file opened
// in the user's text viewer for pasting into a mail by hand.
#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class fSHAREDErrorRpt : public QDialog {
    Q_OBJECT
public:
    explicit fSHAREDErrorRpt(QWidget* parent = nullptr);

    // Clears the comments flag.
    void MakeClean();
    // Fills the window and shows it modally; returns when it is hidden or closed.
    void ShowError(const std::string& ErrorMessage, const std::string& HelpIndex);

    // Control events.
    void Form_Load();
    void cmdViewLog_Click();
    void cmdShowComments_Click();
    void cmdExit_Click();
    void cmdHelp_Click();
    void cmdViewReport_Click();
    void cmdEmail_Click();
    void txtUserMessage_Change();
    void txtUserMessage_Click();

    // The mail link and the report file text as the two buttons make them.
    std::string MailLink();
    std::string ReportFileText();
    // The report file the last "View Error Report" wrote ("" before that).
    std::string ReportFile() const { return reportFile_; }
    bool CommentsEntered() const { return commentsEntered_; }

    // The bug-report address: mailbox name (the current year is appended to
    // it) and domain. Product configuration; a program may set other values
    // at start. Values with anything but letters, digits and ".-_+" are ignored.
    static void SetBugReportAddress(const std::string& mailbox, const std::string& domain);
    static std::string BugReportAddress(); // mailbox + year + "@" + domain

    // The mail body limit in characters.
    static constexpr size_t kMailBodyLimit = 400;
    // The mail body's encoding of a text: "%", "?", "&", "#" escaped, line ends as "%0D%0A".
    static std::string EncodeForMail(const std::string& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string ReportHeader(const char* procedure);
    std::string Comments() const;
    std::string ErrorText() const { return errorText_; }
    std::string LogText() const { return logText_; }

    QLabel* Label1;
    QGroupBox* Frame1;
    QPlainTextEdit* txtError;
    QGroupBox* Frame2;
    QPlainTextEdit* txtLog;
    QPushButton* cmdViewLog;
    QGroupBox* Frame3;
    QPlainTextEdit* txtUserMessage;
    QPushButton* cmdShowComments;
    QPushButton* cmdExit;
    QPushButton* cmdHelp;
    QPushButton* cmdViewReport;
    QPushButton* cmdEmail;

    bool commentsEntered_ = false;
    std::string helpPage_;
    // What the read-only boxes hold, byte for byte.
    std::string errorText_;
    std::string logText_;
    std::string reportFile_;
};
