#pragma once
// The open-book chooser: the history of books opened before, newest first, a
// box with the path to open, and buttons for the file dialog, reading a file
// from a web address, the default folder, clearing the history, OK and Cancel. It only picks a path; its
// caller reads Cancelled and Filename after the modal showing and opens the file.
#include <QDialog>

#include <string>

#include "platform/Collection.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class cSHAREDSettings;
class clsRecentFiles;

class frmPickFile : public QDialog {
    Q_OBJECT
public:
    // settings: the reader's store (Quirelle.ini: DefaultBookPath, Path);
    // recent: the recent-files list; ebookPath: the reader's default e-book
    // folder, which the "Settings" dialog reads again.
    frmPickFile(cSHAREDSettings& settings, clsRecentFiles& recent, std::string& ebookPath,
                QWidget* parent = nullptr);

    // The text of the path box.
    std::string Filename();
    void Filename(const std::string& value);
    // True when the user cancelled.
    bool Cancelled = false;

    QLabel* Label1;
    QListWidget* lstFiles;
    QFrame* Shape1;
    QPushButton* cmdPickFile;
    QLineEdit* txtCurrentFile;
    QPushButton* cmdCancel;
    QPushButton* cmdClear;
    QPushButton* cmdOpenUrl;
    QPushButton* cmdSetPath;
    QPushButton* cmdOK;

    void Form_Load();
    // Each time the chooser becomes active: an empty history opens the file dialog at once.
    void Form_Activate();
    void cmdPickFile_Click();
    void AcceptCurrentFile();
    void lstFiles_Click();
    void lstFiles_DblClick();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();
    // "Open URL": a downloaded file becomes the chooser's answer.
    void cmdOpenUrl_Click();
    void cmdSetPath_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape is Cancel: the chooser closes with nothing to open.
    void reject() override;

private:
    // Runs Form_Activate once pending events have passed, as the window system would.
    void QueueActivate();
    void HideAndPump();

    cSHAREDSettings& settings_;
    clsRecentFiles& recent_;
    std::string& ebookPath_;
    rt::Collection<std::string> HistoryPaths;
    bool picking_ = false;
};
