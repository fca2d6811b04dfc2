/*
 * Builds the date dialog's controls and routes the key and focus events of its boxes and buttons
 * through an event filter into handlers that edit, move the focus, accept or cancel. GetDate and
 * GetDateInCurrentMonth first run SetupForm, which picks the field order from the date subs and
 * fills the boxes with the default date, then show the dialog modally. Acceptance always passes
 * through DateApproved, which stores selectedDate_. Cancel, Escape, F9 and closing the window set
 * Cancelled, which the callers test after the modal showing. The field indexes chosen in SetupForm
 * are read by display, validation and focus handling alike.
 */
#include "spare/fSHAREDGetDate.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>

#include "core/cSharedDateSubs.h"
#include "core/cSharedLogging.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/DialogTwips.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"

namespace {

constexpr const char* kModule = "dlgGetDate";
// Codes as AsciiOf reports them; every key handler compares against these values and not against
// Qt key codes.
constexpr int kEnter = 13, kEscape = 27, kBackspace = 8;
// KeyCodeOf gives F1 the code 112, so F9 is 112 + 8 and F10 is 112 + 9.
constexpr int kF9 = 120, kF10 = 121;

using rt::Px;
using rt::Place;

// The text is converted to code-page bytes, so the digit tests can work on single chars.
std::string Text(const QLineEdit* box) { return cp1252::FromQString(box->text()); }

bool Digit(int c) { return c >= '0' && c <= '9'; }

bool AllDigits(const std::string& s)
{
    // Empty text fails, so a box that was never filled cannot pass validation.
    if (s.empty()) return false;
    for (char c : s)
        if (!Digit(c)) return false;
    return true;
}

// The leading whole number of a box's text; 0 when it has none.
int NumberIn(const std::string& s)
{
    int value = 0;
    // Reading stops at the first non-digit or after nine digits, so the value always fits in an
    // int: "12ab" gives 12, and "999999999999" gives 999999999.
    for (size_t i = 0; i < s.size() && Digit(s[i]) && i < 9; ++i) value = value * 10 + (s[i] - '0');
    return value;
}

// Zero-pads to the given width: Padded(5, 2) gives "05" and Padded(2024, 4) gives "2024"; a wider
// value is not cut.
std::string Padded(int value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// The year a typed year stands for: one or two digits as the runtime reads
// them (up to 29 in this century, from 30 in the last), more as written.
int YearOf(const std::string& typed)
{
    const int v = NumberIn(typed);
    // For example, "29" gives 2029, "30" gives 1930 and "7" gives 2007, while "024" has three
    // characters and stays 24.
    if (typed.size() <= 2) return v < 30 ? 2000 + v : 1900 + v;
    return v;
}

void Message(const std::string& text)
{
    rt::Interaction().MsgBox(text, rt::vbOKOnly, "");
}

// The key's character code as a key press sees it (Enter 13, Escape 27,
// Backspace 8, a typed character's code-page byte); 0 for keys that type
// nothing and Tab, which only moves the focus.
int AsciiOf(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kEnter;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0;
    default: break;
    }
    const QString text = key->text();
    if (text.size() != 1) return 0;
    // A character the code page cannot hold reports 0, so the filter lets the box handle it
    // untouched.
    const auto byte = cp1252::FromUnicode(text.at(0).unicode());
    return byte ? *byte : 0;
}

// The key code a key release reports (function keys F1 = 112 upwards).
int KeyCodeOf(const QKeyEvent* key)
{
    const int k = key->key();
    // For example, F10 is F1 + 9 and so 121. Other keys keep their Qt code only below 256; the
    // rest report 0.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    return k < 256 ? k : 0;
}

} // namespace

fSHAREDGetDate::fSHAREDGetDate(cSharedDateSubs* dateSubs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dateSubs_(dateSubs)
{
    setObjectName("fSHAREDGetDate");
    setWindowTitle("Enter the date");
    // Sizes and positions are given in the dialog's own units and converted by Px and Place; the
    // size is fixed.
    setFixedSize(Px(4680), Px(1452));
    setSizeGripEnabled(false);

    lblFormatString = new QLabel("Day/Month/Year:", this);
    lblFormatString->setObjectName("lblFormatString");
    Place(lblFormatString, 525, 300, 1290, 240);

    const auto box = [this](const char* name, int maxLength) {
        auto* b = new QLineEdit(this);
        b->setObjectName(name);
        // The lengths 2, 2 and 4 limit the two-digit boxes and the year box to their digit counts.
        b->setMaxLength(maxLength);
        // With the dialog filtering the box's events, the dialog's handlers run before the box
        // sees a key or a focus change.
        b->installEventFilter(this);
        return b;
    };
    txtfield[0] = box("txtfield_0", 2);
    Place(txtfield[0], 1920, 255, 420, 285);
    lblSlash[0] = new QLabel("/", this);
    lblSlash[0]->setObjectName("lblSlash_0");
    Place(lblSlash[0], 2400, 300, 135, 255);
    txtfield[1] = box("txtfield_1", 2);
    Place(txtfield[1], 2580, 240, 420, 285);
    lblSlash[1] = new QLabel("/", this);
    lblSlash[1]->setObjectName("lblSlash_1");
    Place(lblSlash[1], 3000, 300, 135, 255);
    txtYear = box("txtYear", 4);
    Place(txtYear, 3150, 255, 735, 285);

    lblDate = new QLabel(this);
    lblDate->setObjectName("lblDate");
    Place(lblDate, 1575, 600, 1515, 240);
    // lblDate receives the assembled text only during validation and is never shown.
    lblDate->hide();

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false); // Enter belongs to the dialog's own sequence
        b->installEventFilter(this);
        return b;
    };
    cmdAbort = button("cmdAbort", "Cancel");
    Place(cmdAbort, 315, 975, 1215, 390);
    cmdAccept = button("cmdAccept", "OK");
    Place(cmdAccept, 3150, 990, 1215, 390);
    connect(cmdAbort, &QPushButton::clicked, this, &fSHAREDGetDate::cmdAbort_Click);
    connect(cmdAccept, &QPushButton::clicked, this, &fSHAREDGetDate::cmdAccept_Click);

    // Tab is left to Qt, because AsciiOf reports it as 0, so this order decides where Tab goes.
    setTabOrder(txtfield[0], txtfield[1]);
    setTabOrder(txtfield[1], txtYear);
    setTabOrder(txtYear, cmdAccept);
    setTabOrder(cmdAccept, cmdAbort);
}

cSharedDateSubs& fSHAREDGetDate::DateSubs()
{
    // With no subs passed to the constructor, the program-wide instance answers.
    return dateSubs_ ? *dateSubs_ : cSharedDateSubs::Instance();
}

void fSHAREDGetDate::WindowTitle(const std::string& title)
{
    // The flag stops SetupForm from replacing the caller's title with the field-order caption.
    titleGiven_ = true;
    setWindowTitle(cp1252::ToQString(title));
}

void fSHAREDGetDate::DefaultDate(double date)
{
    defaultDate_ = date;
}

// ---- set-up ----

void fSHAREDGetDate::SetupForm()
{
    rt::Guard("SetupForm", kModule, [&] {
        const QString separator = cp1252::ToQString(DateSubs().DateSeparator());
        lblSlash[0]->setText(separator);
        // The second separator label copies the first, so both show the same separator.
        lblSlash[1]->setText(lblSlash[0]->text());
    });
    // Day first unless the system's month field stands before its day field;
    // positions that cannot be read leave the day first.
    fieldOrder_ = "DD/MM";
    monthFieldIndex_ = 1;
    dayFieldIndex_ = 0;
    rt::Guard("SetupForm", kModule, [&] {
        const int month = DateSubs().SysDateMonthField(), day = DateSubs().SysDateDayField();
        // A position of 0 means it could not be read. A month position at or below the day
        // position, for example month 1 and day 2, switches the order to MM/DD.
        if (month == 0 || day == 0 || month > day) return;
        fieldOrder_ = "MM/DD";
        monthFieldIndex_ = 0;
        dayFieldIndex_ = 1;
    });
    cSharedLogging::Instance().LogEvent("Using format: " + fieldOrder_ + ", Monthfield: " +
                                            std::to_string(monthFieldIndex_) + ", Dayfield: " +
                                            std::to_string(dayFieldIndex_),
                                        false);
    // The boxes are filled only after the indexes are settled, so the day and the month land in
    // the right boxes.
    DisplayDefaultDate();
    QCoreApplication::processEvents();
    lblFormatString->setText(cp1252::ToQString(fieldOrder_));
    if (!titleGiven_) setWindowTitle(cp1252::ToQString("Enter the date (" + fieldOrder_ + ")"));
}

void fSHAREDGetDate::DisplayDefaultDate()
{
    rt::Guard("DisplayDefaultDate", kModule, [&] {
        // A default of 0 means no date was given, so the current date is shown instead.
        selectedDate_ = defaultDate_ != 0 ? defaultDate_ : rt::Clock().Now();
        const rt::DateParts p = rt::SplitDate(selectedDate_);
        // For example, with DD/MM and 5 March 2024, the left box gets "05", the right box "03" and
        // the year box "2024".
        txtfield[static_cast<size_t>(dayFieldIndex_)]->setText(QString::fromLatin1(Padded(p.day, 2)));
        txtfield[static_cast<size_t>(monthFieldIndex_)]->setText(QString::fromLatin1(Padded(p.month, 2)));
        txtYear->setText(QString::fromLatin1(Padded(p.year, 4)));
    });
}

// ---- asking ----

double fSHAREDGetDate::GetDate(const std::optional<std::string>& OptionalTitle, double vDefaultDate)
{
    rt::Guard("GetDate", kModule, [&] {
        if (OptionalTitle) WindowTitle(*OptionalTitle);
        DefaultDate(vDefaultDate);
        SetupForm();
        // DateOk stays true unless the showing ends with Cancelled set.
        DateOk = true;
        // Blocks until HideDialog or reject ends the modal showing.
        rt::Interaction().ShowModal(*this);
        if (Cancelled) DateOk = false;
    });
    // Cancelled is never cleared, so after one cancel every later GetDate on the same dialog
    // returns 0.
    return DateOk ? selectedDate_ : 0;
}

double fSHAREDGetDate::GetDateInCurrentMonth(const std::optional<std::string>& vWindowTitle, double vDefaultDate)
{
    if (vWindowTitle) WindowTitle(*vWindowTitle);
    DefaultDate(vDefaultDate);
    SetupForm();
    // For example, a default of 15 March 2024 accepts 1 to 15 March 2024. The 16th, or any date in
    // February, shows the message and asks again.
    const rt::DateParts limit = rt::SplitDate(defaultDate_);
    for (;;) {
        // Each pass shows the same dialog again, with the text the user last typed still in the
        // boxes.
        rt::Interaction().ShowModal(*this);
        if (Cancelled) return 0;
        const rt::DateParts d = rt::SplitDate(selectedDate_);
        if (d.year == limit.year && d.month == limit.month && d.day <= limit.day) return selectedDate_;
        Message("The date must be in the current month (up to " +
                DateSubs().FormatWithPattern(defaultDate_, "DD-MMM-YYYY") + ")");
    }
}

void fSHAREDGetDate::HideDialog(bool accepted)
{
    // done ends the modal showing with its result. The pump lets that take effect before the
    // caller continues.
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
    QCoreApplication::processEvents();
}

void fSHAREDGetDate::reject()
{
    // Closing the window reaches here, so it counts as a cancel.
    Cancelled = true;
    QDialog::reject();
}

// ---- validation ----

bool fSHAREDGetDate::DateApproved()
{
    bool approved = false;
    const bool tested = rt::Guard("DateApproved", kModule, [&] {
        const std::string left = Text(txtfield[0]), right = Text(txtfield[1]), year = Text(txtYear);
        // The box texts are joined in box order into the hidden lblDate before any check is made.
        lblDate->setText(txtfield[0]->text() + lblSlash[0]->text() + txtfield[1]->text());
        lblDate->setText(lblDate->text() + lblSlash[1]->text() + txtYear->text());
        // The typed text read in the dialog's field order: three numbers and a real calendar date.
        if (!AllDigits(left) || !AllDigits(right) || !AllDigits(year)) return;
        // For example, with MM/DD, a left box of "03", a right box of "15" and a year of "2024"
        // give month 3 and day 15.
        const std::string& month = monthFieldIndex_ == 0 ? left : right;
        const std::string& day = dayFieldIndex_ == 0 ? left : right;
        const int y = YearOf(year), m = NumberIn(month), d = NumberIn(day);
        // Years below 100 are refused, so a three-digit "024" fails. QDate rejects dates such as
        // 31 April, or 29 February outside a leap year.
        if (y < 100 || y > 9999 || !QDate::isValid(y, m, d)) return;
        selectedDate_ = rt::DateSerial(y, m, d);
        approved = true;
    });
    // When Guard reports false, the date is handled as invalid: the user sees the message and
    // starts again in the left box.
    if (!tested || !approved) {
        Message("Invalid Date");
        lblDate->clear();
        txtfield[0]->setFocus();
        return false;
    }
    return true;
}

// ---- keys ----

void fSHAREDGetDate::Form_KeyPress(int& KeyAscii)
{
    rt::Guard("Form_KeyPress", kModule, [&] {
        // Escape cancels at once, whatever box has the focus.
        if (KeyAscii == kEscape) {
            Cancelled = true;
            KeyAscii = 0;
            HideDialog(false);
            return;
        }
        if (KeyAscii != kEnter) return;
        // Enter first moves the focus to the first empty box, in box order, without validating.
        for (QLineEdit* box : {txtfield[0], txtfield[1], txtYear}) {
            if (box->text().isEmpty()) {
                box->setFocus();
                return;
            }
        }
        const std::string year = Text(txtYear);
        if (year.size() < 4) {
            // Enter with a two-digit year only completes it and stays put: "89" becomes 2089 and
            // "90" becomes 1990. A second Enter then validates the four digits. One or three
            // digits get the message instead.
            if (year.size() == 2) {
                const int v = NumberIn(year);
                txtYear->setText(QString::number(v >= 90 ? v + 1900 : v + 2000));
            } else {
                Message("Year must be 2 or 4 digits. If you enter 2 digits I will guess at the century.");
            }
            txtYear->setFocus();
            return;
        }
        // On failure, DateApproved has already shown its message and moved the focus.
        if (!DateApproved()) return;
        // Setting the key to 0 stops the filter's later box handlers from seeing this Enter.
        KeyAscii = 0;
        HideDialog(true);
    });
}

void fSHAREDGetDate::Form_KeyUp(int& KeyCode)
{
    rt::Guard("Form_KeyUp", kModule, [&] {
        // F10 accepts without Enter's empty-box and two-digit-year steps, so a two-digit year
        // reaches YearOf as typed.
        if (KeyCode == kF10) {
            KeyCode = 0;
            if (DateApproved()) HideDialog(true);
        } else if (KeyCode == kF9) {
            Cancelled = true;
            KeyCode = 0;
            HideDialog(false);
        }
    });
}

void fSHAREDGetDate::txtfield_KeyPress(int Index, int& KeyAscii)
{
    rt::Guard("txtField_KeyPress", kModule, [&] {
        // Digits go through to the box, whose length limit stops a third digit.
        if (Digit(KeyAscii)) return;
        // A separator never enters the box. It moves the focus on, from the left box to the right
        // box and from the right box to the year.
        if (KeyAscii == '-' || KeyAscii == '.' || KeyAscii == '/') {
            KeyAscii = 0;
            (Index == 0 ? static_cast<QWidget*>(txtfield[1]) : txtYear)->setFocus();
            return;
        }
        if (KeyAscii == kBackspace) {
            // Backspace in an empty right box goes back to the end of the left box; otherwise it
            // deletes as usual.
            if (Index == 1 && txtfield[1]->text().isEmpty()) {
                KeyAscii = 0;
                FocusAtEnd(txtfield[0]);
            }
            return;
        }
        // Every other character is dropped.
        KeyAscii = 0;
    });
}

void fSHAREDGetDate::txtYear_KeyPress(int& KeyAscii)
{
    rt::Guard("txtYear_KeyPress", kModule, [&] {
        if (Digit(KeyAscii)) return;
        if (KeyAscii == kBackspace) {
            if (txtYear->text().isEmpty()) {
                KeyAscii = 0;
                FocusAtEnd(txtfield[1]);
            }
            return;
        }
        KeyAscii = 0;
    });
}

void fSHAREDGetDate::FocusAtEnd(QLineEdit* box)
{
    box->setFocus();
    box->setCursorPosition(static_cast<int>(box->text().size()));
}

// ---- focus ----

void fSHAREDGetDate::Form_Activate()
{
    try {
        // Any exception thrown while setting the focus on activation is swallowed.
        txtfield[0]->setFocus();
    } catch (...) {
    }
}

void fSHAREDGetDate::txtfield_GotFocus(int Index)
{
    rt::Guard("txtField_GotFocus", kModule, [&] {
        QLineEdit* box = txtfield[static_cast<size_t>(Index)];
        // With the whole text selected, the next digit replaces what the box held.
        box->setSelection(0, static_cast<int>(box->text().size()));
    });
}

void fSHAREDGetDate::txtYear_GotFocus()
{
    rt::Guard("txtYear_GotFocus", kModule, [&] { txtYear->setSelection(0, static_cast<int>(txtYear->text().size())); });
}

void fSHAREDGetDate::txtfield_LostFocus(int Index)
{
    rt::Guard("txtField_LostFocus", kModule, [&] {
        QLineEdit* box = txtfield[static_cast<size_t>(Index)];
        // A single digit is padded, so "5" becomes "05".
        if (box->text().size() == 1) box->setText("0" + box->text());
        // After a cancel, the month check does not pull the focus back.
        if (Cancelled) return;
        QLineEdit* month = txtfield[static_cast<size_t>(monthFieldIndex_)];
        // A month above 12 takes the focus back to the month box, whichever box was just left.
        if (NumberIn(Text(month)) > 12) month->setFocus();
    });
}

void fSHAREDGetDate::cmdAccept_Click()
{
    if (DateApproved()) HideDialog(true);
}

void fSHAREDGetDate::cmdAbort_Click()
{
    Cancelled = true;
    HideDialog(false);
}

// ---- wiring of the window's events to the handlers ----

int fSHAREDGetDate::FieldIndexOf(QObject* watched) const
{
    if (watched == txtfield[0]) return 0;
    if (watched == txtfield[1]) return 1;
    return -1;
}

bool fSHAREDGetDate::eventFilter(QObject* watched, QEvent* event)
{
    // Returns -1 for anything but the two two-digit boxes; the year box is recognised by pointer.
    const int index = FieldIndexOf(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The dialog sees every key before its controls do.
        int ascii = AsciiOf(static_cast<QKeyEvent*>(event));
        if (ascii == 0) return false;
        // Form_KeyPress runs first and may set the key to 0, which keeps the box handlers out.
        Form_KeyPress(ascii);
        if (ascii != 0 && index >= 0) txtfield_KeyPress(index, ascii);
        if (ascii != 0 && watched == txtYear) txtYear_KeyPress(ascii);
        // Enter and Escape belong to the dialog's sequences, never to a control.
        return ascii == 0 || ascii == kEnter || ascii == kEscape;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are ignored, so a held F9 or F10 acts only once.
        if (key->isAutoRepeat()) return false;
        int code = KeyCodeOf(key);
        Form_KeyUp(code);
        // A handled F9 or F10 comes back as 0 and is consumed.
        return code == 0;
    }
    case QEvent::FocusIn:
        // Only the three boxes are handled here; the buttons take the focus in the usual way.
        if (index < 0 && watched != txtYear) return false;
        // The box takes the focus its own way first; then its whole text is selected.
        static_cast<QObject*>(watched)->event(event);
        // focused_ lets FocusOut ignore a box whose FocusIn did not pass through this filter.
        focused_ = watched;
        if (index >= 0) txtfield_GotFocus(index);
        else txtYear_GotFocus();
        return true;
    case QEvent::FocusOut:
        if (index < 0 || focused_ != watched) return false;
        focused_ = nullptr;
        // The box loses the focus first; then the padding and the month check run.
        static_cast<QObject*>(watched)->event(event);
        txtfield_LostFocus(index);
        return true;
    default: return false;
    }
}

bool fSHAREDGetDate::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Qt handles the activation first, and then the left box takes the focus.
        const bool handled = QDialog::event(event);
        Form_Activate();
        return handled;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = KeyCodeOf(key);
        // Releases that reach the dialog itself, not through a filtered control, get the same F9
        // and F10 handling.
        if (!key->isAutoRepeat()) Form_KeyUp(code);
        if (code == 0) return true;
    }
    return QDialog::event(event);
}

void fSHAREDGetDate::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the dialog itself (no control has the focus).
    int ascii = AsciiOf(event);
    if (ascii == kEnter || ascii == kEscape) {
        Form_KeyPress(ascii);
        event->accept();
        return;
    }
    // All other keys get the default QDialog handling.
    QDialog::keyPressEvent(event);
}
