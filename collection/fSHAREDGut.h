#pragma once
// "Project Gutenberg": the modal browser of the program's own catalogue of
// Project Gutenberg books (GutIndex.txt in the data folder). It lists every
// title with its file name, finds titles by a piece of text, shows where the
// chosen book is fetched from, fetches and rebuilds the catalogue from a
// mirror, and downloads, unpacks and names a book; "Download and Read" hands
// the book back to the reader through FileToLoad.
//
// The reader makes one at start-up and keeps it; the first showing (and the
// first after the close box) loads it: settings, the transfer window and the
// list. Exit only hides it, so list, texts and a running transfer stay.
//
// Transfers run one at a time through the window's own transfer window; a
// one-second timer steps the catalogue run (listing, title index, optionally
// the Australian catalogue, then the parsers) from one finished file to the
// next. While a catalogue run goes, its buttons and the book buttons are off.
// A catalogue file that fails to arrive, or that the server answers with an
// error page, leaves the copy of an earlier run in place. An answer other
// than success ends the run: the user is told once which file the server
// refused with which status, and that the earlier catalogue is kept.
#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;
class fSHAREDInternet;

namespace gutcat {
class GutCatalogueModel;
}

class fSHAREDGut : public QDialog {
    Q_OBJECT
public:
    explicit fSHAREDGut(QWidget* parent = nullptr);
    ~fSHAREDGut() override;

    // The mirror the catalogue and the books come from by default, the page
    // "Use Web" opens, and the Project Gutenberg Australia site.
    static constexpr const char* kDefaultMirror = "https://www.gutenberg.org/dirs/";
    static constexpr const char* kWebIndexPage = "https://gutenberg.org/dirs/";
    static constexpr const char* kDefaultAustraliaRoot = "https://gutenberg.net.au/";

    // The book the reader opens when this window closes; set only by a
    // completed "Download and Read".
    std::string FileToLoad;
    // Where Australian titles and the Australian catalogue come from (a folder
    // address ending in "/"); tests point it at their own server.
    std::string AustraliaRoot = kDefaultAustraliaRoot;

    // Window life cycle and the list (the browser).
    void Form_Load();
    void Form_Unload();
    bool Loaded() const { return loaded_; }
    void LoadCatalogue();
    void ShowSelectedBook();
    void ReadSettings();
    void StoreSettings();
    void CloseBrowser();
    void UpdateRegenButton();
    // The selected row of the list, -1 when none is.
    int SelectedRow() const;
    // Selects a row, scrolls it into view and shows its book.
    void SelectRow(int row);
    gutcat::GutCatalogueModel& Catalogue() { return *model_; }

    // Handlers of the browser.
    void ListView1_ItemClick();
    void cmdFind_Click();
    void cmdFindNext_Click();
    void cmdDefaults_Click();
    void cmdProxy_Click();
    void cmdWebCat_Click();
    void cmdAmazon_Click();
    void cmdExit_Click() { CloseBrowser(); }

    // The catalogue run (fSHAREDGut_catalogue.cpp).
    void cmdUpdateCat_Click();
    void cmdRegenCatalogue_Click();
    void StartTransfer(bool bGetSize);
    void Timer1_Timer();
    void InetForm_Status(const std::string& text);
    void InetForm_DownloadFinished();
    void InetForm_DownloadError(const std::string& message);
    // True from the click of "Download Catalogue" or "Regen Catalogue" until
    // the run has ended.
    bool CatalogueRunning() const { return catalogueRun_; }
    // The transfer state: 0 idle, 1 listing, 2 title index, 3 Australian catalogue, 4 book.
    std::int32_t TransferState() const { return transferState_; }

    // The book download (fSHAREDGut_book.cpp).
    void cmdDownload_Click();
    void cmdDownloadAndRead_Click();
    // The checks both download buttons make, then the download; read: open it after.
    void DownloadChosenBook(bool read);
    void StartBookDownload(bool bGetSize);
    void UnpackBook(const std::string& file, const std::string& folder);
    void DownloadCompleted();

    // The catalogue's files lie in the data folder.
    static std::string DataFile(const std::string& name);

    // Test seam: the catalogue run's tick in milliseconds (1000 unless set; 0 restores it).
    static void SetTickForTests(int ms);

    // Controls, named as the window names them.
    QTreeView* ListView1;
    QFrame* Frame2;
    QPushButton* cmdUpdateCat;
    QPushButton* cmdRegenCatalogue;
    QPushButton* cmdWebCat;
    QPushButton* cmdProxy;
    QLineEdit* txtSearch;
    QPushButton* cmdFind;
    QPushButton* cmdFindNext;
    QLabel* lblCatalogueDate;
    QGroupBox* Frame1;
    QPushButton* cmdDownload;
    QPushButton* cmdDownloadAndRead;
    QLabel* Label3_0;
    QLabel* lblTitle;
    QPushButton* cmdAmazon;
    QLabel* Label3_3;
    QLineEdit* txtUrl;
    QLabel* Label3_1;
    QLabel* lblFilename;
    QLabel* Label2;
    QLineEdit* txtCatalogURL;
    QPushButton* cmdDefaults;
    QLabel* Label4;
    QLineEdit* txtDLSource;
    QLabel* Label1;
    QLineEdit* txtDownloadPath;
    QLabel* Picture1;
    QPushButton* cmdExit;
    QLabel* lblStatus;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildFrame();
    void Layout();
    // The search text of Find and Next; empty after telling the user so.
    bool SearchText(std::string& lowered);
    void SetStatus(const std::string& text);
    void Busy(bool on);
    // The catalogue buttons and the book buttons, off while a catalogue run goes.
    void EnableRunButtons(bool on);
    void EndCatalogueRun();
    // Tells that the run ended on the catalogue file TransferFile, for reason,
    // and whether a catalogue of an earlier run is kept.
    void TellCatalogueNotUpdated(const std::string& reason);
    void ParseAll(bool withAustralia);
    fSHAREDInternet& Inet();

    gutcat::GutCatalogueModel* model_;
    std::unique_ptr<fSHAREDInternet> InetForm;
    bool loaded_ = false;
    bool catalogueRun_ = false;

    // The transfer state of the catalogue run, also carrying the book.
    std::int32_t transferState_ = 0;
    bool TransferDone = false;
    bool TransferFailed = false;
    std::string TransferURL;
    std::string TransferFile;
    bool WantAustralia = false;
    // The current transfer's answer was the server's page about an error (a
    // book's answer other than success, or a catalogue file of success that
    // is such a page) and was not kept.
    bool errorPageRefused_ = false;

    // The book download.
    bool BookUnpacked = false;
    std::string SaveFolder;
    bool ReadAfterDownload = false;
    std::string BookFinalName;
    std::string BookFileName;
    std::string bookFile_; // the book under its final name, once it has one
};
