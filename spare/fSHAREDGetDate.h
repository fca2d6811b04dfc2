#pragma once
// A small modal dialog that asks for one calendar date, typed into two
// two-digit boxes and a four-digit year box in the field order of the
// system's short date. The keyboard drives it: separators move on, Backspace
// in an empty box goes back, Enter completes a two-digit year before it
// accepts, Escape and F9 cancel, F10 accepts. A dialog answers one question.
//
// Dates are date values (days since 30 December 1899); 0 is "no date", and
// what a cancelled question returns.
#include <QDialog>

#include <array>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class cSharedDateSubs;

class fSHAREDGetDate : public QDialog {
    Q_OBJECT
public:
    // dateSubs: where the system's date order and separator are asked (not
    // owned); nullptr asks the program-wide instance.
    explicit fSHAREDGetDate(cSharedDateSubs* dateSubs = nullptr, QWidget* parent = nullptr);

    // Set by Cancel, Escape and F9; never cleared.
    bool Cancelled = false;
    // True while GetDate shows the dialog; false when that showing was cancelled.
    bool DateOk = false;

    void WindowTitle(const std::string& title);
    void DefaultDate(double date);

    // Asks once: the accepted date, or 0 when cancelled. Without a title the
    // caption names the field order ("Enter the date (DD/MM)").
    double GetDate(const std::optional<std::string>& OptionalTitle = std::nullopt, double vDefaultDate = 0);
    // Asks until the date lies in the month of vDefaultDate, on or before its
    // day; 0 when cancelled.
    double GetDateInCurrentMonth(const std::optional<std::string>& vWindowTitle, double vDefaultDate);

    // "DD/MM" or "MM/DD"; which two-digit box (0 left, 1 right) holds the month and the day.
    const std::string& FieldOrder() const { return fieldOrder_; }
    int MonthFieldIndex() const { return monthFieldIndex_; }
    int DayFieldIndex() const { return dayFieldIndex_; }
    double SelectedDate() const { return selectedDate_; }

    // Event handlers; a key handler discards its key by setting it to 0.
    void Form_Activate();
    void Form_KeyPress(int& KeyAscii);
    void Form_KeyUp(int& KeyCode);
    void txtfield_GotFocus(int Index);
    void txtfield_LostFocus(int Index);
    void txtfield_KeyPress(int Index, int& KeyAscii);
    void txtYear_GotFocus();
    void txtYear_KeyPress(int& KeyAscii);
    void cmdAccept_Click();
    void cmdAbort_Click();

    QLabel* lblFormatString;
    std::array<QLineEdit*, 2> txtfield{};
    std::array<QLabel*, 2> lblSlash{};
    QLineEdit* txtYear;
    QLabel* lblDate;
    QPushButton* cmdAbort;
    QPushButton* cmdAccept;

public slots:
    // Closing the window in any way but OK counts as a cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetupForm();
    void DisplayDefaultDate();
    bool DateApproved();
    void HideDialog(bool accepted);
    cSharedDateSubs& DateSubs();
    // Moves the focus into a box with the caret after its last character.
    void FocusAtEnd(QLineEdit* box);
    int FieldIndexOf(QObject* watched) const;

    cSharedDateSubs* dateSubs_;
    double selectedDate_ = 0;
    double defaultDate_ = 0;
    std::string fieldOrder_ = "DD/MM";
    int monthFieldIndex_ = 1;
    int dayFieldIndex_ = 0;
    bool titleGiven_ = false;
    QObject* focused_ = nullptr; // the box that last received the focus
};
