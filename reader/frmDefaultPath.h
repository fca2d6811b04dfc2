#pragma once
// The default e-book folder: the small dialog that edits the setting Path,
// and ReadDefaultPath, which turns that setting into the reader's EbookPath.
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class cSHAREDSettings;

class frmDefaultPath : public QDialog {
    Q_OBJECT
public:
    // settings: the reader's store (Quirelle.ini), which keeps Path; ebookPath:
    // the reader's default e-book folder, read again after OK.
    frmDefaultPath(cSHAREDSettings& settings, std::string& ebookPath, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtPath;
    QPushButton* cmdPickPath;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;

    void Form_Load();
    void cmdPickPath_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    cSHAREDSettings& settings_;
    std::string& ebookPath_;
};

namespace modSubs {
// The book folder when none is stored: the user's documents folder, else the
// home folder, else the program folder (whichever exists first).
std::string DefaultBookFolder();
// EbookPath := the folder named by the setting Path when it exists, else the
// default book folder (also when anything fails).
void ReadDefaultPath(cSHAREDSettings& settings, std::string& EbookPath);
} // namespace modSubs
