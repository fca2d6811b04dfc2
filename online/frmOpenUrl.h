#pragma once
// "Read file from URL": the user pastes a web or FTP address and presses Open
// (or Enter); the dialog downloads it into the Downloads folder of the data
// folder, drawing a progress bar, and hides itself. The caller shows it
// modally and then reads RetrievedFile and Cancelled.
//
// The local name comes from the address but never chooses the folder: query
// and fragment are dropped, the last part is percent-decoded and cut to a
// plain file name; an empty, "." or ".." name becomes "download.htm"; ".htm"
// is added when the address's extension is not one of the reader's book
// types. RetrievedFile names a file only when the file arrived: an answer
// with an HTTP error status (the server's page for a missing file) is none.
// A download replaces a file of its name in Downloads only once it arrived
// whole; a failed, refused or cancelled one leaves that file, and every other
// file there, as it was. Open is off while a transfer runs; Cancel and the
// close box stop that transfer.
//
// A file larger than a book may be (LargestDownload) is refused as soon as
// its announced length or the bytes received pass that size; nothing of it is
// kept, a message says why, and the dialog stays open for another address.
// A transfer the server stopped sending partway (the transfer window's stall
// rule) keeps nothing either; the dialog hides with Stalled set, so that the
// caller can say so rather than report a failure it cannot name.
#include <QDialog>

#include <memory>
#include <string>

class PictureBox;
class QLabel;
class QLineEdit;
class QPushButton;
class cSHAREDInternet;

class frmOpenUrl : public QDialog {
public:
    explicit frmOpenUrl(QWidget* parent = nullptr);
    ~frmOpenUrl() override;

    // Full local path of the downloaded file; empty when nothing was retrieved.
    std::string RetrievedFile;
    // True when the user left with Cancel.
    bool Cancelled = false;
    // True when nothing was retrieved because the server stopped sending the
    // file partway and the transfer was given up.
    bool Stalled = false;

    // The file name (no folder) an address is saved under.
    static std::string DownloadName(const std::string& address);
    // The folder downloads go to: the data folder's "Downloads".
    static std::string DownloadFolder();
    // The largest file Open keeps: what one book member may unpack to
    // (rt::archive::BookLimits), so that every book that reaches the reader
    // is held to one bound.
    static long long LargestDownload();

    QLineEdit* txtURL;
    PictureBox* picProgress;
    QLabel* Label1;
    QPushButton* cmdCancel;
    QPushButton* cmdOpen;

    void Form_Load();
    void cmdOpen_Click();
    void cmdCancel_Click();
    void cInet_Progress(float percent, const std::string& text);

    // True while an Open waits for its transfer.
    bool Transferring() const { return cInet != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<cSHAREDInternet> cInet;
};
