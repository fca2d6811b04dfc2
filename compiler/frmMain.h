#pragma once
// The compiler's window: title, author, input and output file, the BRN/BFL
// switch, the checks after every change, the compile with its progress bar,
// the settings files, and the unattended compile named on the command line.
//
// Interactive, a compile ends with a message (or the error window) that the
// user answers. Unattended (a settings file on the command line) nothing
// waits for a person: entries that fail the window's checks are not compiled,
// the outcome goes to the log and to standard error, the window ends the
// program, and ExitCode says whether the book was written. On both code paths
// the book is never written over its own input file.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "compiler/CompilerChecks.h"
#include "platform/UserNamedPath.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;
class clsBookDetails;
class clsMakeBook;

namespace pressling {

class frmMain : public QWidget {
public:
    frmMain();
    ~frmMain() override;

    // --- controls -----------------------------------------------------------
    QGroupBox* fraBook = nullptr; // "Book Details"
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtAuthor = nullptr;
    QGroupBox* fraFiles = nullptr; // "Book File Details"
    QLineEdit* txtBookFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLineEdit* txtOutputFile = nullptr;
    QPushButton* cmdPickBRN = nullptr;
    QGroupBox* fraCompile = nullptr; // "Compile"
    QPushButton* cmdMakeBRN = nullptr;
    QCheckBox* chkBRNMode = nullptr;
    QGroupBox* fraSettings = nullptr; // "Settings"
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdSave = nullptr;
    QGroupBox* fraCompiler = nullptr; // "Compiler Details", shown while compiling
    PictureBox* pic1 = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdInfo = nullptr;
    QPushButton* cmdQuit = nullptr;

    // --- state --------------------------------------------------------------
    short BookMode() const { return bookMode_; }
    bool Compiling() const { return compiling_; }
    // Set by CloseProgram; 0 when the last compile wrote its book (or none ran
    // unattended), 1 when an unattended compile failed.
    bool Ended() const { return ended_; }
    int ExitCode() const { return exitCode_; }

    // --- start-up and ending ------------------------------------------------
    // Start-up; commandLine is the whole argument text ("" for none).
    void Form_Load(const std::string& commandLine);
    void CloseProgram();
    // What ends the program once the windows are gone (tests replace it).
    std::function<void(int exitCode)> EndProgram;

    // --- validation and mode ------------------------------------------------
    void ValidateForm();
    void SetBookMode(short mode);
    void ToggleBookMode();
    void chkBRNMode_Click();
    void cmdBrowse_Click();
    void cmdPickBRN_Click();

    // --- compiling ----------------------------------------------------------
    void cmdMakeBRN_Click();
    // One compile with its messages; false when the entries were refused, the
    // compile failed or one already ran.
    bool CompileFromForm();
    // Builds the record and writes the book; raises any failure.
    void CompileBook();
    void FillBookDetails(clsBookDetails& BookDetails);
    void MakeBook_Progress(short CUrrent, short Max, const std::string& msg);
    void cmdInfo_Click();
    void cmdQuit_Click();
    // Pumps window events until the seconds since midnight pass the wait.
    void Delay(float DelayTime);

    // --- settings files -----------------------------------------------------
    void cmdSave_Click();
    void cmdLoad_Click();
    // Reads the four lines into the boxes and sets the mode; raises when the
    // file cannot be opened or ends before its fourth line.
    void LoadConfig(const std::string& ConfigFile);
    // Writes the four boxes as lines ended by CR LF; raises on failure.
    // The settings file the user named in the save dialog.
    void SaveConfig(const rt::UserNamedPath& ConfigFile);

    // The boxes' texts as code-page text.
    Entries CurrentEntries() const;
    std::string Status() const;

    // The book writer of the last compile.
    clsMakeBook* MakeBook() const { return makeBook_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void Report(const std::string& message);

    short bookMode_ = kModeNone;
    bool settingMode_ = false;
    bool compiling_ = false;
    bool unattended_ = false;
    bool closing_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
    std::unique_ptr<clsMakeBook> makeBook_;
};

} // namespace pressling
