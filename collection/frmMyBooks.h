#pragma once
// "My Books": a modal manager of the user's own folder of books. The folders
// below the root form a tree, the book files of the chosen folder a list, and
// the chosen file is previewed a moment after it is clicked: its text, or the
// members of a zip or rar archive with the first picture among them. Below the
// list, the name clean-up editor suggests "Author - Title" names and author
// folders and renames and moves the files. Read hands the chosen file back to
// the reader; the window only ever hides itself and keeps its state.
#include <QDialog>

#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class frmMyBooks : public QDialog {
    Q_OBJECT
public:
    explicit frmMyBooks(QWidget* parent = nullptr);

    // The full path of the file chosen with Read; empty after Exit or the close box.
    std::string SelectedFile;

    // The preview shows at most this much of a file's text.
    static constexpr size_t kPreviewBytes = 1024 * 1024;
    // Pictures taken from an archive are read into memory up to this size.
    static constexpr long long kPictureBytes = 32LL * 1024 * 1024;

    // Window life cycle and the parts of the window.
    void Form_Load();
    void ReadBookPath();
    void SaveBookPath();
    void ScanFolders();
    void ListFolderFiles();
    void ShowPreview(const std::string& path);
    void ShowZipImage(QTreeWidgetItem* member);

    // Handlers.
    void cmdScan_Click();
    void cmdRead_Click();
    void cmdExit_Click();
    void cmdAmazon_Click();
    void TreeView1_NodeClick();
    void ListFiles_ItemClick();
    void TimerDisplayClicked_Timer();
    void ListView1_ItemClick(QTreeWidgetItem* member);

    // The name clean-up editor.
    void SuggestNames(const std::string& path);
    std::string BuildNewFilename(const std::string& path) const;
    void CopySelectionTo(QLineEdit* target);
    void NameBoxChanged();
    void Command1_Click();
    void cmdToggleComma_Click();
    void cmdReverseName_Click();
    void cmdSwapAuthor_Click();
    void cmdNextBit_Click();
    void cmdDelUpToDash_Click();
    void cmdSelIsAuthor_Click();
    void cmdRename_Click();
    void cmdRenameToSuggested_Click();
    void cmdMoveHere_Click();
    void cmdSetAll_Click();
    void cmdRemoveText_Click();
    // The end of an in-place edit of a file item's text; false keeps the old name.
    bool ListFiles_AfterLabelEdit(QListWidgetItem* item, const std::string& NewString);

    // Controls, named as the window names them.
    QPushButton* cmdScan;
    QLineEdit* txtBookPath;
    QLineEdit* txtToRemove;
    QPushButton* cmdRemoveText;
    QTreeWidget* TreeView1;
    QListWidget* ListFiles;
    QPushButton* cmdRenameToSuggested;
    QLabel* lblAltFilename0;
    QPushButton* cmdMoveHere;
    QLabel* lblAltFilename1;
    QFrame* Frame1;
    QPushButton* Command1;
    QLineEdit* txtAuthor;
    QLineEdit* txtTitle;
    QLineEdit* txtExt;
    QPushButton* cmdNextBit;
    QPushButton* cmdReverseName;
    QCheckBox* chkStick;
    QPushButton* cmdSwapAuthor;
    QPushButton* cmdDelUpToDash;
    QPushButton* cmdSelIsAuthor;
    QPushButton* cmdToggleComma;
    QPushButton* cmdSetAll;
    QLabel* lblNewFilename;
    QPushButton* cmdRename;
    QTextEdit* txtPreview;
    QPushButton* cmdIsAuthor;
    QPushButton* cmdIsTitle;
    QTreeWidget* ListView1;
    QLabel* Image1;
    QPushButton* cmdRead;
    QPushButton* cmdAmazon;
    QPushButton* cmdExit;
    QTimer* TimerDisplayClicked;
    QMenu* mnuCopySelect;
    QAction* mnuSelectionIsAuthor;
    QAction* mnuSelectionIsTitle;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFrame();
    void ConnectNameEditor();
    QListWidgetItem* SelectedItem() const;
    std::string Tag(const QListWidgetItem* item) const;
    void SetTag(QListWidgetItem* item, const std::string& path);
    void ShowText(const std::string& path);
    void ShowMembers(const std::string& path, bool zip);
    void Busy(bool on);

    bool editing_ = false; // an in-place edit of a file item runs
};
