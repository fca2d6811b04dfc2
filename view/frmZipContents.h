#pragma once
// The archive member picker: lists an archive's members, greys those that are
// no books, and hands back the chosen member's path in the temporary folder.
#include <QDialog>

#include <string>

#include "platform/Collection.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmZipContents : public QDialog {
    Q_OBJECT
public:
    explicit frmZipContents(QWidget* parent = nullptr);

    // The chosen member as BasePath, "/" and its name; "" after Cancel, after
    // Escape or closing the window, and for a grey row.
    std::string SelectedFile;
    // The chosen member as the position of its name in FillList's Files
    // (from 1), the member itself whatever its name; 0 whenever SelectedFile
    // is "".
    long SelectedIndex = 0;

    QTreeWidget* ListView1;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    QLabel* Label1;

    // One row per name, in order, up to kMostRows; the names past them are
    // left out and a last grey row says how many.
    void FillList(const std::string& BasePath, const rt::Collection<std::string>& Files);

    void Form_Load();
    void ListView1_ItemClick(QTreeWidgetItem* Item);
    void ListView1_DblClick();
    void cmdOK_Click();
    void cmdCancel_Click();

    // More rows than a person can choose from are not listed.
    static constexpr long kMostRows = 5000;

    // Escape and the title bar's close come here (QDialog sends both to
    // reject): they do what Cancel does.
    void reject() override;

private:
    // The row becomes the choice: its tag and its member.
    void Choose(const QTreeWidgetItem& row);
    void HideAndPump();
};
