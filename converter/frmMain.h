#pragma once
// The folder converter's window: a source folder, "recurse" and "delete"
// options, a progress line, Go and Exit. A run turns every HTML, RTF and
// PalmDOC file of the folder (and, when asked, of its sub-folders) into a
// plain-text file beside it.
// - A source's bytes are decoded as the reader decodes a book's (byte order
//   marks, UTF-8, the code page; an RTF document's text as the reader takes it).
//   The text file is plain Windows-1252, not book text: the characters that
//   book text shows as look-alikes because it keeps their bytes for its
//   style codes (the euro sign, the low quotes, the daggers ...) are
//   written as themselves.
// - A text file never replaces a file that is there: one that was there
//   before the run is the user's, and the text takes the next free name
//   ("x (2).txt"), unless a file of that name or of one before it in that
//   row holds the text exactly already (an earlier run that ended early wrote
//   it): then nothing is written. Two sources that would write the same text
//   file in one run (a.htm, a.html) do not both write it: the later one is
//   skipped.
// - The first time a run converts a file of a folder, the temporary files
//   of ours that writes which ended in the middle left there are removed:
//   every name with our marker (".quirelle-tmp-", platform/HeldFiles.h) that no
//   living process holds, and nothing else.
// - A source is deleted only when its text file was written whole (read back
//   and compared) and holds its text: not when its conversion is refused or
//   fails, nor when the text comes out far shorter than the characters a
//   reader sees in the source. It goes to the desktop's trash, or where there
//   is none it is removed; a read-only source is kept.
// - Every source kept for a reason gets a log line, and the run closes with
//   a summary of them.
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "converter/ConversionRules.h"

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
    // Reads one PalmDOC file; true when it was read, and text gets its text.
    // A file that cannot be read leaves what came out in a "_FAILED.txt" file
    // beside it (under the next free name).
    bool ConvertPalm(const std::string& Filename, std::string& text);

    // What ends the program (tests replace it).
    std::function<void()> EndProgram;
    // Called before each file of a run, after the progress line shows it.
    std::function<void(const std::string& entry)> OnFile;
    // Writes a new text file under the first free form of a name; the path
    // written, or "" (rt::WriteNewFile; tests put a failing one in its place).
    std::function<std::string(const std::string& folder, const std::string& name, const std::string& bytes)>
        WriteNewFile;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void SetIdle(bool idle);
    // One entry of the run's list; claimed holds the names the sources
    // converted so far gave their text files ("a.txt" for a.htm, also when
    // the text went to a free name beside a file that was there).
    void ConvertEntry(const std::string& folder, const std::string& entry, bool deleteSources,
                      std::set<std::string>& claimed);
    // The entry's text, or "" (with the reason noted when it is no empty source).
    std::string ConvertedText(const std::string& source, const std::string& entry);
    // Removes the temporary files of ours in folder that no living process
    // holds (every marked form), once a run.
    void RemoveLeftovers(const std::string& folder);
    // Writes the entry's text file; true when it holds the text whole (also
    // when a file that already holds it is left as it is).
    bool WriteText(const std::string& source, const std::string& entry, const std::string& text);
    void DeleteSource(const std::string& source, const std::string& entry);
    // Notes a source kept for a reason: a log line and a line of the summary.
    void NotConverted(const std::string& source, const std::string& entry, const std::string& reason,
                      const std::string& detail = {});
    void NotDeleted(const std::string& source, const std::string& entry, const std::string& reason,
                    const std::string& detail = {});

    bool running_ = false;
    std::set<std::string> cleaned_; // the folders whose leftovers this run removed
    std::vector<KeptSource> notConverted_;
    std::vector<KeptSource> notDeleted_;
};

} // namespace recaster
