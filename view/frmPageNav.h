#pragma once
// The "Page Navigator": a modal dialog in which the user picks a page with a
// bar, a number box or the First and Last buttons. It speaks in the numbers
// printed at the foot of the pages in two-page mode (a page's number less one).
#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPageNav : public QDialog {
public:
    explicit frmPageNav(QWidget* parent = nullptr);
    ~frmPageNav() override;

    int32_t SelectedPage = 0;
    bool Cancelled = false;

    // Prepares the dialog for CurrentPage and NumPages and shows it modally.
    void ChoosePage(int32_t CurrentPage, int32_t NumPages);
    void UpdateForm();
    int32_t MaxPage() const { return maxPage_; }

    // Handlers (callable from tests). The bar's x is in bar units (0 to MaxPage).
    void Picture1_MouseMove(double x);
    void Picture1_Click();
    void txtGotoPage_KeyUp();
    void cmdFirst_Click();
    void cmdLast_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // Answers whether the key was consumed (F and L anywhere in the dialog).
    bool Form_KeyUp(int key);

    // The bar as drawn, and the controls.
    const QImage& BarImage() const;
    QWidget* Picture1 = nullptr;
    QLineEdit* txtGotoPage = nullptr;
    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdLast = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HideDialog();

    int32_t maxPage_ = 0;
    class Bar;
    Bar* bar_ = nullptr;
};
