// The print dialog's window: its controls, its creation and closing, and the
// handlers of its buttons and options.
#include "printing/frmPrintBook.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "core/cSharedLogging.h"
#include "core/cSharedText.h"
#include "files/cSharedFileSubs.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Surface.h"
#include "platform/Variant.h"
#include "printing/PrintDevice.h"
#include "printing/SheetPicture.h"
#include "printing/cSharedPrinter.h"
#include "files/RuntimePrinter.h"

namespace {

// Module name under which every guarded step of the dialog is recorded.
const char* kModule = "frmPrintBook";

QString Q(const std::string& s) { return cp1252::ToQString(s); }

// A text box that reports gaining the focus.
class FocusEdit : public QLineEdit {
public:
    FocusEdit(const QString& text, QWidget* parent, std::function<void()> focus)
        : QLineEdit(text, parent), focus_(std::move(focus))
    {
    }

protected:
    // The base handler runs first, so the field has the focus before the callback selects its
    // text.
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        if (focus_) focus_();
    }

private:
    std::function<void()> focus_;
};

} // namespace

// Runs one step under the runtime guard with this dialog's module, so a failing step is recorded
// and the handler goes on with its next step.
template <class F>
void frmPrintBook::Step(const char* procedure, F&& body)
{
    rt::Guard(procedure, kModule, std::forward<F>(body));
}

// Widget text is converted to and from CP1252 on every read and write.
std::string frmPrintBook::Text(const QLineEdit* field) { return cp1252::FromQString(field->text()); }
void frmPrintBook::SetText(QLineEdit* field, const std::string& text) { field->setText(Q(text)); }
double frmPrintBook::Lead(const QLineEdit* field) { return printing::LeadingNumber(Text(field)); }

frmPrintBook::frmPrintBook(QWidget* parent, PrintDevice* device) : QDialog(parent)
{
    // Without a device, the dialog makes and owns a Qt printer device; a device that is passed in
    // stays the caller's.
    if (!device) {
        ownDevice_ = MakeQtPrintDevice();
        device = ownDevice_.get();
    }
    device_ = device;
    pages_.Numberpages = 0;
    BuildControls();
    // The geometry reads the margin and spacing fields through this lookup on each call, so it
    // sees the texts as they now stand.
    geometry_ = std::make_unique<printing::PrintGeometry>(
        *device_,
        [this](printing::Field f) {
            switch (f) {
            case printing::Field::LeftMargin: return Text(txtLeftPageLM);
            // The right margin is read from the left page's right-margin box.
            case printing::Field::RightMargin: return Text(txtLeftPageRM);
            case printing::Field::Top: return Text(txtTop);
            case printing::Field::Bottom: return Text(txtBottom);
            case printing::Field::Footer: return Text(txtFooter);
            case printing::Field::LineSpacing: return Text(txtLineSpacing);
            case printing::Field::BackOffset: return Text(txtBackPageOffset);
            }
            // Any field not listed reads as empty text.
            return std::string();
        },
        [this] { return optFullPage->isChecked(); });
    // Form_Load runs last, after the controls it touches exist.
    Form_Load();
}

frmPrintBook::~frmPrintBook()
{
    // Unloads here only when closeEvent did not, so settings are stored once.
    if (!unloaded_)
        Form_Unload();
}

void frmPrintBook::BuildControls()
{
    setObjectName("frmPrintBook");
    setWindowTitle("Book Printing");
    setModal(true);
    // Integer division gives a window of 656 by 516 pixels.
    resize(9840 / 15, 7752 / 15);

    // Each radio joins a button group, which makes the options in that group exclusive.
    auto radio = [this](const char* name, const char* caption, QButtonGroup* group) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(name);
        group->addButton(r);
        return r;
    };
    auto edit = [this](const char* name, const char* text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setMaximumWidth(60);
        return e;
    };
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Without auto default, pressing Enter in a text box does not press a button of the
        // dialog.
        b->setAutoDefault(false);
        return b;
    };
    auto group = [this](const char* title, std::initializer_list<QWidget*> items) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(g);
        l->setContentsMargins(4, 2, 4, 2);
        l->setSpacing(1);
        for (QWidget* w : items)
            l->addWidget(w);
        return g;
    };

    paperGroup_ = new QButtonGroup(this);
    sidesGroup_ = new QButtonGroup(this);
    layoutGroup_ = new QButtonGroup(this);
    profileGroup_ = new QButtonGroup(this);
    alignGroup_ = new QButtonGroup(this);
    orientGroup_ = new QButtonGroup(this);
    rangeGroup_ = new QButtonGroup(this);

    // Sheet view.
    auto* picFrame = new QWidget(this);
    picFrame->setObjectName("picFrame");
    picLeft = new SheetPicture(picFrame);
    picLeft->setObjectName("picLeft");
    picRight = new SheetPicture(picFrame);
    picRight->setObjectName("picRight");
    // Both pictures keep a fixed size, so their user scale maps to the same pixel area.
    picLeft->setFixedSize(150, 212);
    picRight->setFixedSize(150, 212);
    auto* pics = new QHBoxLayout(picFrame);
    pics->setContentsMargins(0, 0, 0, 0);
    pics->setSpacing(2);
    pics->addWidget(picLeft);
    pics->addWidget(picRight);
    cmdFlip = button("cmdFlip", "Show Back");

    optA4 = radio("optA4", "A4", paperGroup_);
    optA5 = radio("optA5", "A5", paperGroup_);
    optLetter = radio("optLetter", "Letter", paperGroup_);
    optDuplex = radio("optDuplex", "Duplex", sidesGroup_);
    optOneSide = radio("optOneSide", "Single Side", sidesGroup_);
    optTwoUp = radio("optTwoUp", "Two-Up", layoutGroup_);
    optBooklet = radio("optBooklet", "Booklet", layoutGroup_);
    optFullPage = radio("optFullPage", "Full Page", layoutGroup_);
    optPaperback = radio("optPaperback", "Paperback", profileGroup_);
    optFitToPage = radio("optFitToPage", "Fit To Page", profileGroup_);
    optJustified = radio("optJustified", "Justified", alignGroup_);
    optRagged = radio("optRagged", "Ragged", alignGroup_);
    optLandscape = radio("optLandscape", "Landscape", orientGroup_);
    optPortrait = radio("optPortrait", "Portrait", orientGroup_);
    optPageRange = radio("optPageRange", "Page Range", rangeGroup_);
    optAllPages = radio("optAllPages", "All Pages", rangeGroup_);
    // These default choices are made before any handler is connected, so none of their handlers
    // run here.
    optA4->setChecked(true);
    optDuplex->setChecked(true);
    optBooklet->setChecked(true);
    optPaperback->setChecked(true);
    optJustified->setChecked(true);
    optLandscape->setChecked(true);
    optAllPages->setChecked(true);

    // The page fields report gaining focus, which switches the range option.
    txtFirstPage = new FocusEdit("", this, [this] { txtFirstPage_GotFocus(); });
    txtFirstPage->setObjectName("txtFirstPage");
    txtLastPage = new FocusEdit("", this, [this] { txtLastPage_GotFocus(); });
    txtLastPage->setObjectName("txtLastPage");
    txtFirstPage->setMaximumWidth(50);
    txtLastPage->setMaximumWidth(50);
    lblFirstPage = new QLabel("1", this);
    lblFirstPage->setObjectName("lblFirstPage");
    lblLastPage = new QLabel("1", this);
    lblLastPage->setObjectName("lblLastPage");

    txtLeftPageLM = edit("txtLeftPageLM", "");
    txtLeftPageRM = edit("txtLeftPageRM", "");
    txtTop = edit("txtTop", "");
    txtBottom = edit("txtBottom", "");
    txtPageOffset = edit("txtPageOffset", "-3");
    txtBackPageOffset = edit("txtBackPageOffset", "1");
    txtLineSpacing = edit("txtLineSpacing", ".1");
    txtFooter = edit("txtFooter", "");
    txtNumberFrom = edit("txtNumberFrom", "1");
    txtNumberFrom->setToolTip("Enter the page from which the page numbering should start at 1");
    txtPAHeight = edit("txtPAHeight", "");
    txtPAWidth = edit("txtPAWidth", "");
    txtLinesPerPage = edit("txtLinesPerPage", "");
    // The three read-outs are filled by the dialog and cannot be typed into; grey marks them.
    for (QLineEdit* e : {txtPAHeight, txtPAWidth, txtLinesPerPage}) {
        e->setReadOnly(true);
        e->setStyleSheet("background: #c0c0c0;");
    }
    chkSuppressAfter = new QCheckBox("Suppress page numbers after...", this);
    chkSuppressAfter->setObjectName("chkSuppressAfter");
    txtLastNumber = edit("txtLastNumber", "1");

    cmdChoosePrinter = button("cmdChoosePrinter", "Choose Printer");
    lblCurrentPrinter = new QLabel("None", this);
    lblCurrentPrinter->setObjectName("lblCurrentPrinter");
    cmdReindex = button("cmdReindex", "Reindex");
    lblStatus = new QLabel("", this);
    lblStatus->setObjectName("lblStatus");
    cmdFont = button("cmdFont", "Font");
    lblSelectedFont = new QLabel("None", this);
    lblSelectedFont->setObjectName("lblSelectedFont");
    txtFontSize = edit("txtFontSize", "12");
    txtCopies = edit("txtCopies", "1");
    chkDebug = new QCheckBox("Debug Mode", this);
    chkDebug->setObjectName("chkDebug");
    cmdLoadSettings = button("cmdLoadSettings", "Load");
    cmdSaveSettings = button("cmdSaveSettings", "Save");
    cmdDefaultSettings = button("cmdDefaultSettings", "Default");
    cmdExit = button("cmdExit", "Exit");
    cmdPrint = button("cmdPrint", "Print");

    // Margins frame.
    auto* margins = new QGroupBox("", this);
    margins->setObjectName("fraFrontMargins");
    auto* m = new QGridLayout(margins);
    m->setContentsMargins(4, 2, 4, 2);
    m->setSpacing(2);
    // Puts a caption in column c and its field in the next column.
    auto row = [&](int r, int c, const char* caption, QWidget* w) {
        m->addWidget(new QLabel(caption, margins), r, c);
        m->addWidget(w, r, c + 1);
    };
    row(0, 0, "Left Margin:", txtLeftPageLM);
    row(1, 0, "Right Margin:", txtLeftPageRM);
    row(2, 0, "Top:", txtTop);
    row(3, 0, "Bottom:", txtBottom);
    row(4, 0, "Footer", txtFooter);
    row(0, 2, "Page Offset (mm):", txtPageOffset);
    row(1, 2, "Back vertical (mm):", txtBackPageOffset);
    row(2, 2, "Line Spacing (mm):", txtLineSpacing);
    row(3, 2, "Pg No. Offset", txtNumberFrom);
    row(5, 0, "Height:", txtPAHeight);
    row(5, 2, "Width:", txtPAWidth);
    row(6, 0, "Ln/Page:", txtLinesPerPage);
    m->addWidget(chkSuppressAfter, 7, 0, 1, 3);
    m->addWidget(txtLastNumber, 7, 3);

    auto* pages = new QGroupBox("", this);
    auto* pg = new QGridLayout(pages);
    pg->setContentsMargins(4, 2, 4, 2);
    pg->addWidget(optPageRange, 0, 0);
    pg->addWidget(txtFirstPage, 0, 1);
    pg->addWidget(new QLabel("-", pages), 0, 2);
    pg->addWidget(txtLastPage, 0, 3);
    pg->addWidget(lblFirstPage, 1, 1);
    pg->addWidget(lblLastPage, 1, 3);
    pg->addWidget(optAllPages, 2, 0);

    auto* settings = new QGroupBox("Settings", this);
    auto* st = new QHBoxLayout(settings);
    st->setContentsMargins(4, 2, 4, 2);
    st->addWidget(cmdLoadSettings);
    st->addWidget(cmdSaveSettings);
    st->addWidget(cmdDefaultSettings);

    auto* left = new QVBoxLayout;
    left->addWidget(picFrame);
    left->addWidget(cmdFlip);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(cmdChoosePrinter);
    printerRow->addWidget(lblCurrentPrinter, 1);
    left->addLayout(printerRow);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(cmdFont);
    fontRow->addWidget(lblSelectedFont, 1);
    fontRow->addWidget(new QLabel("Size:", this));
    fontRow->addWidget(txtFontSize);
    left->addLayout(fontRow);
    auto* reindexRow = new QHBoxLayout;
    reindexRow->addWidget(cmdReindex);
    reindexRow->addWidget(lblStatus, 1);
    left->addLayout(reindexRow);
    left->addWidget(settings);
    left->addStretch();

    auto* options = new QGridLayout;
    options->addWidget(group("", {optA4, optA5, optLetter}), 0, 0);
    options->addWidget(group("", {optDuplex, optOneSide}), 0, 1);
    options->addWidget(group("", {optTwoUp, optBooklet, optFullPage}), 0, 2);
    options->addWidget(group("", {optPaperback, optFitToPage}), 1, 0);
    options->addWidget(group("", {optJustified, optRagged}), 1, 1);
    options->addWidget(group("", {optLandscape, optPortrait}), 1, 2);

    auto* right = new QVBoxLayout;
    right->addLayout(options);
    right->addWidget(margins);
    right->addWidget(pages);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel("Copies:", this));
    copiesRow->addWidget(txtCopies);
    copiesRow->addStretch();
    copiesRow->addWidget(chkDebug);
    right->addLayout(copiesRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    buttons->addWidget(cmdPrint);
    right->addLayout(buttons);

    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(6, 6, 6, 6);
    all->addLayout(left);
    // The right-hand column takes any extra width.
    all->addLayout(right, 1);

    // Handlers. An option's handler runs when it becomes the selected one,
    // by the user or by the dialog's own steps.
    auto onSelect = [this](QRadioButton* r, std::function<void()> handler) {
        // toggled also fires for the option being deselected; only the newly selected one runs its
        // handler.
        connect(r, &QRadioButton::toggled, this, [handler](bool on) {
            if (on) handler();
        });
    };
    // A paper change sets the paper on the device first, then rereads the printer values and
    // redraws the view.
    onSelect(optA4, [this] { SetToA4(); ReadPrinterValues(); DisplayPages(); });
    onSelect(optA5, [this] { SetToA5(); ReadPrinterValues(); DisplayPages(); });
    onSelect(optLetter, [this] { SetToLetter(); ReadPrinterValues(); DisplayPages(); });
    // Choosing two sides allows Two-Up again; optOneSide_Click disables it.
    onSelect(optDuplex, [this] { optTwoUp->setEnabled(true); });
    onSelect(optOneSide, [this] { optOneSide_Click(); });
    // Two-Up and Booklet show both halves of the sheet; Full Page shows only the left picture.
    onSelect(optTwoUp, [this] { picRight->show(); });
    onSelect(optBooklet, [this] { picRight->show(); });
    onSelect(optFullPage, [this] { picRight->hide(); });
    onSelect(optPaperback, [this] { optPaperback_Click(); });
    onSelect(optFitToPage, [this] { optFitToPage_Click(); });
    onSelect(optJustified, [this] { printJustify_ = true; });
    onSelect(optRagged, [this] { printJustify_ = false; });
    onSelect(optLandscape, [this] {
        // Each step is guarded on its own, so the orientation is still sent to the device if the
        // SetLandscape step fails.
        Step("optLandscape_Click", [&] { SetLandscape(); });
        Step("optLandscape_Click", [&] { device_->SetOrientation(2); });
    });
    onSelect(optPortrait, [this] {
        Step("optPortrait_Click", [&] { SetPortrait(); });
        Step("optPortrait_Click", [&] { device_->SetOrientation(1); });
    });
    onSelect(optAllPages, [this] { optAllPages_Click(); });
    onSelect(optPageRange, [this] { optPageRange_Click(); });
    // The last-number field is usable only while suppression is on.
    connect(chkSuppressAfter, &QCheckBox::toggled, this, [this](bool on) { txtLastNumber->setEnabled(on); });
    connect(cmdFlip, &QPushButton::clicked, this, &frmPrintBook::cmdFlip_Click);
    connect(cmdChoosePrinter, &QPushButton::clicked, this, &frmPrintBook::cmdChoosePrinter_Click);
    connect(cmdReindex, &QPushButton::clicked, this, &frmPrintBook::cmdReindex_Click);
    connect(cmdFont, &QPushButton::clicked, this, &frmPrintBook::cmdFont_Click);
    connect(cmdLoadSettings, &QPushButton::clicked, this, &frmPrintBook::cmdLoadSettings_Click);
    connect(cmdSaveSettings, &QPushButton::clicked, this, &frmPrintBook::cmdSaveSettings_Click);
    connect(cmdDefaultSettings, &QPushButton::clicked, this, &frmPrintBook::cmdDefaultSettings_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmPrintBook::cmdExit_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrintBook::cmdPrint_Click);
}

void frmPrintBook::Form_Load()
{
    Step("Form_Load", [&] {
        // Takes the icon of the main window the dialog belongs to, else the application's.
        if (QWidget* main = parentWidget())
            setWindowIcon(main->window()->windowIcon());
        else
            setWindowIcon(QApplication::windowIcon());
    });
    // The settings store is made fresh when the form loads; Form_Unload saves through it.
    Step("Form_Load", [&] { printSettings_ = std::make_unique<cSHAREDSettings>(); });
    Step("Form_Load", [&] {
        // The debug checkbox is offered only when running in the IDE.
        if (!cSHAREDSubs::Instance().InIDE())
            chkDebug->hide();
    });
    // Translation runs after every control exists, since it works on the whole form.
    Step("Form_Load", [&] { lang::TranslateForm(cSharedLang::Instance(), this); });
}

void frmPrintBook::ShowPrintForm(std::string BodyText, std::string vBookfilename)
{
    const char* proc = "ShowPrintForm";
    Step(proc, [&] { SetMode(true); });
    Step(proc, [&] {
        // If Landscape is already checked, setChecked would not fire its handler, so SetLandscape
        // is called directly; otherwise checking it runs the handler.
        if (optLandscape->isChecked())
            SetLandscape();
        else
            optLandscape->setChecked(true);
        // Landscape is sent to the device in both cases.
        device_->SetOrientation(2);
    });
    // Read after the orientation is set on the device.
    Step(proc, [&] { ReadPrinterValues(); });
    // SelectSavedPrinter later matches installed printers against this label text.
    Step(proc, [&] { lblCurrentPrinter->setText(Q(device_->DeviceName())); });
    Step(proc, [&] { showingFront_ = true; });
    Step(proc, [&] {
        // A new reindexer is made for each showing and reports back to this dialog.
        cReindex_ = std::make_unique<clsReindex>();
        cReindex_->SetEvents(this);
    });
    // Only the file's name is kept, without its folder; it also appears in the window caption.
    Step(proc, [&] { bookFileName_ = cSharedFileSubs::Instance().FileOnly(vBookfilename); });
    // The settings file is chosen before the settings are read from it and the view is drawn from
    // them.
    Step(proc, [&] { ChooseSettingsFile(); });
    Step(proc, [&] { ReadSettings(); });
    Step(proc, [&] { DisplayPages(); });
    // The body text is taken last, moved out of the by-value argument.
    Step(proc, [&] { bookText_ = std::move(BodyText); });
}

void frmPrintBook::SetToA4()
{
    Step("SetToA4", [&] {
        // The dialog's paper code and the device's are the same: 9 for A4, 11 for A5, 1 for
        // Letter.
        paperType_ = 9;
        device_->SetPaperSize(9);
    });
}

void frmPrintBook::SetToA5()
{
    Step("SetToA5", [&] {
        paperType_ = 11;
        device_->SetPaperSize(11);
    });
}

void frmPrintBook::SetToLetter()
{
    Step("SetToLetter", [&] {
        paperType_ = 1;
        device_->SetPaperSize(1);
    });
}

void frmPrintBook::SetLandscape()
{
    // Set outside the guard, so the layout choice holds even when the device refuses the
    // orientation.
    pageLayout_ = 2;
    Step("SetLandscape", [&] { device_->SetOrientation(2); });
}

void frmPrintBook::SetPortrait()
{
    pageLayout_ = 1;
    Step("SetPortrait", [&] { device_->SetOrientation(1); });
}

void frmPrintBook::SelectSavedPrinter()
{
    // The wanted printer is the name shown in the label; it must match an installed printer
    // exactly.
    const std::string wanted = cp1252::FromQString(lblCurrentPrinter->text());
    for (const rt::RuntimePrinter& p : rt::Printers()) {
        if (p.DeviceName == wanted) {
            // Switching keeps the current job settings and drops any output file; a matching
            // printer that is already current is left alone, and no match changes nothing.
            if (rt::Printer().DeviceName != wanted) {
                rt::RuntimePrinter chosen = rt::Printer();
                chosen.DeviceName = wanted;
                chosen.OutputFile.clear();
                rt::SetPrinter(chosen);
            }
            return;
        }
    }
}

void frmPrintBook::ShowSettingsCaption()
{
    // Only the settings file's name is shown, without its folder.
    setWindowTitle(Q("Book: " + bookFileName_ + "  Settings file: " +
                     cSharedFileSubs::Instance().FileOnly(printSettingsFile_)));
}

void frmPrintBook::DebugLog(const std::string& text)
{
    Step("DebugLog", [&] {
        // Writes to the log only while Debug Mode is ticked.
        if (chkDebug->isChecked())
            cSharedLogging::Instance().LogEvent(text, false);
    });
}

// True while a repagination or a print job is running; handlers that start work or close the
// dialog return at once then.
bool frmPrintBook::Refused() const { return bReindexing_ || jobRunning_; }

void frmPrintBook::cmdPrint_Click()
{
    if (Refused())
        return;
    const char* proc = "cmdPrint_Click";
    Step(proc, [&] { Reindex(); });
    // The repagination has returned: its finish handling has run or it failed.
    while (bReindexing_)
        cSHAREDDelay::Instance().Delay(1);
    Step(proc, [&] { StoreSettings(); });
    Step(proc, [&] {
        // A page-number offset of zero or below is reset to 1.
        if (Lead(txtNumberFrom) <= 0)
            txtNumberFrom->setText("1");
    });
    Step(proc, [&] {
        // All Pages prints from 1 to the page count the repagination just set.
        if (optAllPages->isChecked()) {
            txtFirstPage->setText("1");
            txtLastPage->setText(QString::number(pages_.Numberpages));
        }
    });
    // Copies are rounded to the nearest whole number, with halves going to even under the default
    // rounding mode: 2.5 gives 2, 3.5 gives 4.
    Step(proc, [&] { device_->SetCopies(static_cast<int>(std::nearbyint(Lead(txtCopies)))); });
    Step(proc, [&] {
        // Page numbers use the plain reading, then the runtime's long conversion.
        const int32_t first = rt::CLng(rt::Variant(printing::PlainNumber(Text(txtFirstPage))));
        const int32_t last = rt::CLng(rt::Variant(printing::PlainNumber(Text(txtLastPage))));
        jobRunning_ = true;
        // Clears jobRunning_ when the step ends, even if printing throws, so the dialog does not
        // stay refused.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{jobRunning_};
        // Two-Up counts only with Duplex, and Booklet applies whatever the sides; every other
        // combination prints normally.
        if (optDuplex->isChecked() && optTwoUp->isChecked())
            PrintDuplexedTwoUp(first, last);
        else if (optBooklet->isChecked())
            PrintBooklet(first, last);
        else
            PrintNormal(first, last);
    });
    // The status reads Ok once the steps have run; a failed step is only recorded by its guard.
    lblStatus->setText("Ok");
}

void frmPrintBook::cmdReindex_Click()
{
    if (Refused())
        return;
    Reindex();
}

void frmPrintBook::cmdChoosePrinter_Click()
{
    if (Refused())
        return;
    try {
        // An empty name part keeps the current printer preselected.
        cSharedPrinter::Instance().SelectPrinter(this, "Book", "");
        lblCurrentPrinter->setText(Q(device_->DeviceName()));
        // The form's paper and orientation choices are applied to the chosen printer, then its
        // values are reread.
        PaperAgain();
        if (optLandscape->isChecked())
            SetLandscape();
        else
            SetPortrait();
        ReadPrinterValues();
    } catch (...) {
        // Cancelling the printer dialog ends the choice silently.
    }
}

void frmPrintBook::PaperAgain()
{
    // Letter is the fallback when neither A4 nor A5 is checked.
    if (optA4->isChecked())
        SetToA4();
    else if (optA5->isChecked())
        SetToA5();
    else
        SetToLetter();
}

void frmPrintBook::cmdFont_Click()
{
    if (Refused())
        return;
    const char* proc = "cmdFont_Click";
    std::string chosen = cp1252::FromQString(lblSelectedFont->text());
    Step(proc, [&] {
        const std::string current = chosen;
        // A pickFont_ hook, when set, replaces the system dialog and gets the current name and the
        // size text.
        if (pickFont_) {
            chosen = pickFont_(current, Text(txtFontSize));
        } else {
            rt::FontRequest request;
            request.title = "Font";
            request.initial.name = current;
            request.initial.size = printing::LeadingNumber(Text(txtFontSize));
            // Only the chosen font's name is used; its size stays with the size box, and a
            // cancelled dialog keeps the current name.
            request.effects = false;
            const rt::FontResult r = rt::Interaction().ChooseFont(request);
            if (r.accepted)
                chosen = r.font.name;
        }
    });
    Step(proc, [&] {
        // The label is written only when the name changed.
        if (chosen != cp1252::FromQString(lblSelectedFont->text()))
            lblSelectedFont->setText(Q(chosen));
    });
    // The name goes to the device's surface every time; on the Qt device, an unchanged name stops
    // at the forwarding surface.
    Step(proc, [&] { device_->Out().SetFontName(chosen); });
}

void frmPrintBook::cmdFlip_Click()
{
    Step("cmdFlip_Click", [&] {
        if (showingFront_) {
            showingFront_ = false;
            cmdFlip->setText("Show Front");
        } else {
            showingFront_ = true;
            cmdFlip->setText("Show Back");
        }
    });
    // The view is redrawn for the side now shown, which picks the margin for its left edge.
    Step("cmdFlip_Click", [&] { DisplayPages(); });
}

void frmPrintBook::optOneSide_Click()
{
    Step("optOneSide_Click", [&] {
        // Read before disabling; a Two-Up choice moves to Booklet so that a layout stays selected
        // once Two-Up is disabled.
        const bool wasTwoUp = optTwoUp->isChecked();
        optTwoUp->setEnabled(false);
        if (wasTwoUp)
            optBooklet->setChecked(true);
    });
}

void frmPrintBook::optAllPages_Click()
{
    Step("optAllPages_Click", [&] {
        txtFirstPage->setText("1");
        // The range covers every page the last repagination counted.
        txtLastPage->setText(QString::number(pages_.Numberpages));
    });
}

void frmPrintBook::optPageRange_Click() { DisplayPageRange(); }

void frmPrintBook::txtFirstPage_GotFocus()
{
    // Focusing a page field switches to a page range; checking it runs optPageRange_Click.
    Step("txtFirstPage_GotFocus", [&] { optPageRange->setChecked(true); });
    Step("txtFirstPage_GotFocus", [&] { txtFirstPage->selectAll(); });
    Step("txtFirstPage_GotFocus", [&] {
        // The tooltip shows the number printed on that page: page 10 with numbering from 3 gives
        // 10 - 3 + 1 = 8.
        lblFirstPage->setToolTip(Q(printing::NumberText(Lead(txtFirstPage) - Lead(txtNumberFrom) + 1)));
    });
}

void frmPrintBook::txtLastPage_GotFocus()
{
    Step("txtLastPage_GotFocus", [&] { optPageRange->setChecked(true); });
    Step("txtLastPage_GotFocus", [&] { txtLastPage->selectAll(); });
    Step("txtLastPage_GotFocus", [&] {
        lblLastPage->setToolTip(Q(printing::NumberText(Lead(txtLastPage) - Lead(txtNumberFrom) + 1)));
    });
}

void frmPrintBook::cmdExit_Click()
{
    if (Refused())
        return;
    // Hidden and events processed before close, so the window is off the screen while Form_Unload
    // stores and saves.
    hide();
    rt::Pump().ProcessEvents();
    close();
}

void frmPrintBook::closeEvent(QCloseEvent* event)
{
    // The dialog cannot go while its own work is on the stack.
    if (Refused()) {
        // Ignoring the event keeps the dialog open.
        event->ignore();
        return;
    }
    // unloaded_ keeps Form_Unload to a single run between this handler and the destructor.
    if (!unloaded_)
        Form_Unload();
    QDialog::closeEvent(event);
}

void frmPrintBook::Form_Unload()
{
    // Marked first, so the destructor does not unload again even if a step below fails.
    unloaded_ = true;
    Step("Form_Unload", [&] { StoreSettings(); });
    Step("Form_Unload", [&] {
        // With no settings file, the stored settings are not written anywhere.
        if (!printSettingsFile_.empty())
            printSettings_->SaveSettings(printSettingsFile_, PrintSettingsReason(), "print settings");
    });
    // The reindexer goes last, after the settings are saved.
    Step("Form_Unload", [&] { cReindex_.reset(); });
}
