/*
 * Builds the compiler's fixed-size window and keeps its controls in step with the rules in
 * CompilerChecks. Every edit to the four text boxes and every mode switch ends in ValidateForm. It
 * runs CheckEntries with the current book mode, sets the status line and decides whether the
 * compile button can be pressed. SetBookMode rewrites the output extension for a new mode and
 * brings the check box into line under the settingMode_ flag. The browse buttons pass dialog
 * results through the pick helpers before they reach the boxes.
 */
#include "compiler/frmMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cmath>

#include "core/StatusLabel.h"
#include "core/PictureBox.h"
#include "core/cSharedGraphicsAPI.h"
#include "files/cSHAREDcDlg.h"
#include "formats/clsMakeBook.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"

namespace pressling {

namespace {

// Layout is given in twips and converted here, rounded to the nearest pixel. At 15 twips per
// pixel, 7200 becomes 480 and 315 becomes 21.
int Px(double twips) { return static_cast<int>(std::nearbyint(twips / cSharedGraphicsAPI::TwipsPerPixel(true))); }

QLabel* AddLabel(QWidget* parent, const char* caption, int x, int y, int w)
{
    auto* label = new QLabel(caption, parent);
    // Every label, box and check box is one row of 315 twips, and right alignment puts each
    // caption against its box.
    label->setGeometry(x, y, w, Px(315));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* AddBox(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(x, y, w, Px(315));
    return box;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, int x, int y, int w)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Buttons are 375 twips tall and placed 30 twips above their row, so they stand centred on the
    // 315-twip boxes beside them.
    button->setGeometry(x, y, w, Px(375));
    return button;
}

QGroupBox* AddFrame(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(x, y, w, h);
    return frame;
}

// A bare pattern ("*.cfg", "*.txt;*.htm") as the dialog's filter: the pattern
// names its own entry.
std::string PatternFilter(const std::string& pattern) { return pattern + "|" + pattern; }

// The boxes' text is held as cp1252 strings, converted at each read and write.
std::string Text(const QLineEdit* box) { return cp1252::FromQString(box->text()); }

void SetText(QLineEdit* box, const std::string& text) { box->setText(cp1252::ToQString(text)); }

} // namespace

// With no parent this is a top-level window, and the hint asks for a fixed-size dialog frame on
// Windows.
frmMain::frmMain() : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmMain");
    BuildControls();
}

frmMain::~frmMain() = default;

void frmMain::BuildControls()
{
    const int width = Px(7200);
    const int margin = Px(120);
    const int inner = width - 2 * margin;

    fraBook = AddFrame(this, "fraBook", "Book Details", margin, Px(60), inner, Px(1140));
    AddLabel(fraBook, "Title", Px(60), Px(300), Px(900));
    txtTitle = AddBox(fraBook, "txtTitle", Px(1080), Px(300), inner - Px(1200));
    AddLabel(fraBook, "Author", Px(60), Px(720), Px(900));
    txtAuthor = AddBox(fraBook, "txtAuthor", Px(1080), Px(720), inner - Px(1200));

    fraFiles = AddFrame(this, "fraFiles", "Book File Details", margin, Px(1260), inner, Px(1140));
    AddLabel(fraFiles, "IN file:", Px(60), Px(300), Px(900));
    // Boxes with a Browse button are 2400 twips narrower than the others. Their right end falls at
    // inner − 1320, leaving a 120-twip gap before the button at inner − 1200.
    txtBookFile = AddBox(fraFiles, "txtBookFile", Px(1080), Px(300), inner - Px(2400));
    cmdBrowse = AddButton(fraFiles, "cmdBrowse", "Browse", inner - Px(1200), Px(270), Px(1080));
    AddLabel(fraFiles, "OUT file:", Px(60), Px(720), Px(900));
    txtOutputFile = AddBox(fraFiles, "txtOutputFile", Px(1080), Px(720), inner - Px(2400));
    cmdPickBRN = AddButton(fraFiles, "cmdPickBRN", "Browse", inner - Px(1200), Px(690), Px(1080));

    // Two frames share this row with a 120-twip gap between them, and each takes half of what
    // remains.
    const int half = (inner - Px(120)) / 2;
    fraCompile = AddFrame(this, "fraCompile", "Compile", margin, Px(2460), half, Px(900));
    cmdMakeBRN = AddButton(fraCompile, "cmdMakeBRN", "Book", Px(120), Px(330), Px(1320));
    chkBRNMode = new QCheckBox("BRN Mode", fraCompile);
    chkBRNMode->setObjectName("chkBRNMode");
    chkBRNMode->setLayoutDirection(Qt::RightToLeft); // the box right of its caption
    chkBRNMode->setGeometry(Px(1560), Px(360), half - Px(1680), Px(315));
    // The box is checked before any signal is connected, so this first state runs no handler.
    chkBRNMode->setChecked(true);

    fraSettings = AddFrame(this, "fraSettings", "Settings", margin + half + Px(120), Px(2460), half, Px(900));
    // Two equal buttons sit with 120 twips before, between and after them. Those 3 × 120 = 360
    // twips leave (half − 360) / 2 for each button.
    cmdLoad = AddButton(fraSettings, "cmdLoad", "Load", Px(120), Px(330), (half - Px(360)) / 2);
    cmdSave = AddButton(fraSettings, "cmdSave", "Save", Px(240) + (half - Px(360)) / 2, Px(330),
                        (half - Px(360)) / 2);

    fraCompiler = AddFrame(this, "fraCompiler", "Compiler Details", margin, Px(3420), inner, Px(720));
    pic1 = new PictureBox(fraCompiler);
    pic1->setObjectName("pic1");
    pic1->setGeometry(Px(120), Px(300), inner - Px(240), Px(315));
    fraCompiler->hide();

    lblStatus = new StatusLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setGeometry(margin, Px(4200), inner, Px(315));

    cmdInfo = AddButton(this, "cmdInfo", "About", margin, Px(4620), Px(1320));
    cmdQuit = AddButton(this, "cmdQuit", "Quit", width - margin - Px(1320), Px(4620), Px(1320));

    setFixedSize(width, Px(5160));
    // The window is centred on the primary screen's available area, and with no screen it keeps
    // its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(this->width() / 2, height() / 2));

    // Connections come last, once every control exists; from then on any edit to the four boxes
    // reruns the checks.
    for (QLineEdit* box : {txtTitle, txtAuthor, txtBookFile, txtOutputFile})
        connect(box, &QLineEdit::textChanged, this, [this] { ValidateForm(); });
    connect(chkBRNMode, &QCheckBox::toggled, this, [this] { chkBRNMode_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdPickBRN, &QPushButton::clicked, this, [this] { cmdPickBRN_Click(); });
    connect(cmdMakeBRN, &QPushButton::clicked, this, [this] { cmdMakeBRN_Click(); });
    connect(cmdLoad, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdInfo, &QPushButton::clicked, this, [this] { cmdInfo_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
}

Entries frmMain::CurrentEntries() const
{
    return {Text(txtTitle), Text(txtAuthor), Text(txtBookFile), Text(txtOutputFile)};
}

std::string frmMain::Status() const { return cp1252::FromQString(lblStatus->text()); }

void frmMain::ValidateForm()
{
    // The checks read the mode from bookMode_, which SetBookMode stores before it changes the
    // output box.
    const Verdict verdict = CheckEntries(CurrentEntries(), bookMode_);
    // While a compile runs its button stays off; the compile's end checks again.
    cmdMakeBRN->setEnabled(verdict.ok && !compiling_);
    lblStatus->setText(cp1252::ToQString(verdict.message));
}

void frmMain::SetBookMode(short mode)
{
    // The mode is stored first because the output box's change notice below runs the checks, and
    // they must already see the new mode.
    bookMode_ = mode;
    cmdMakeBRN->setText(mode == kModeBRN ? "BRN File" : "BFL File");
    const std::string output = Text(txtOutputFile);
    const std::string switched = OutputForMode(output, mode);
    if (switched != output)
        SetText(txtOutputFile, switched); // its change notice runs the checks
    else
        ValidateForm();
    // The flag stops the check box's toggled signal from switching the mode a second time. When
    // the box already shows the mode, setChecked emits nothing.
    settingMode_ = true;
    chkBRNMode->setChecked(mode == kModeBRN);
    settingMode_ = false;
}

void frmMain::ToggleBookMode() { SetBookMode(bookMode_ == kModeBRN ? kModeBFL : kModeBRN); }

void frmMain::chkBRNMode_Click()
{
    // A user click has already changed the box, so SetBookMode's own setChecked finds it already
    // matching.
    if (!settingMode_)
        ToggleBookMode();
}

void frmMain::cmdBrowse_Click()
{
    // The name starts empty, so if the guarded dialog step does not fill it, the box is cleared.
    std::string picked;
    rt::Guard("cmdBrowse_Click", "frmMain", [&] {
        cSHAREDcDlg dialog;
        dialog.hWnd(this);
        dialog.InitDir(rt::ProgramFolder() + "/");
        dialog.Filter(PatternFilter("*.txt;*.html;*.htm;*.qrhtm"));
        dialog.Filename("*.txt;*.html;*.htm");
        dialog.ShowOpen();
        picked = dialog.Filename();
    });
    // A pick that is not an existing file of a readable kind clears the input box instead of
    // keeping the old entry.
    SetText(txtBookFile, AcceptInputPick(picked) ? picked : std::string());
    // Called directly because setting the same text again sends no change notice.
    ValidateForm();
}

void frmMain::cmdPickBRN_Click()
{
    std::string picked;
    rt::Guard("cmdPickBRN_Click", "frmMain", [&] {
        // The pattern follows the current mode, so the dialog offers only that mode's files.
        const std::string pattern = bookMode_ == kModeBRN ? "*.brn" : "*.bfl";
        cSHAREDcDlg dialog;
        dialog.hWnd(this);
        dialog.InitDir(rt::ProgramFolder() + "/");
        dialog.Filter(PatternFilter(pattern));
        dialog.Filename(pattern);
        dialog.ShowSave();
        picked = dialog.Filename();
    });
    // A cancel or a bare pattern comes back empty and clears the output box.
    SetText(txtOutputFile, OutputFromPick(picked, bookMode_));
    ValidateForm();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A close from the close box ends the program; the closes CloseProgram
    // itself makes go through.
    if (!closing_ && event->spontaneous()) {
        // The event is ignored so the window stays open until CloseProgram decides.
        event->ignore();
        CloseProgram();
        return;
    }
    // Closes sent from code, or made once closing_ is set, go through.
    event->accept();
}

} // namespace pressling
