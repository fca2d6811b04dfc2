#pragma once
// The folder converter's window: a source folder, "recurse" and "delete"
// options, a progress line, Go and Exit. A run turns every HTML, RTF and
// PalmDOC file of the folder (and, when asked, of its sub-folders) into a
// plain-text file beside it. Each text file is written whole (a temporary
// file renamed into place) before its source may be deleted; two sources
// that would write the same text file in one run do not overwrite each
// other: the later one is skipped and logged.
#include <QWidget>

#include <functional>
#include <set>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace recaster {

class frmMain : public QWidget {
public:
    frmMain();
    ~frmMain() override;

    QLabel* Label2 = nullptr;
    QLineEdit* txtPath = nullptr;
    QPushButton* cmdPickSource = nullptr;
    QCheckBox* chkRecurse = nullptr;
    QCheckBox* chkDelete = nullptr;
    QLabel* lblProgress = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdGo = nullptr;

    bool Running() const { return running_; }

    void Form_Load();
    void Form_Unload();
    void cmdPickSource_Click();
    void cmdGo_Click();
    void cmdExit_Click();
    // Converts one PalmDOC file into its text file ("_FAILED.txt" when the
    // file cannot be read); true when it was read. text gets the book text.
    bool ConvertPalm(const std::string& Filename, std::string& text);

    // What ends the program (tests replace it).
    std::function<void()> EndProgram;
    // Called before each file of a run, after the progress line shows it.
    std::function<void(const std::string& entry)> OnFile;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void SetIdle(bool idle);
    // One entry of the run's list; claimed holds the text files written so far.
    void ConvertEntry(const std::string& folder, const std::string& entry, bool deleteSources,
                      std::set<std::string>& claimed);

    bool running_ = false;
};

} // namespace recaster
