/*
 * Edits the reader's look and page layout in a fixed-size dialog: four colours set through red,
 * green and blue bars, a paper texture chosen from four thumbnails, page-turn speed, the four
 * borders, line spacing and hiding the desktop. The constructor only lays out and wires the
 * controls; Form_Load copies Paper, Options() and the border and spacing fields into working
 * values (the New colours, NewTextureNum) and into the boxes. Edits change only those working
 * values and boxes, and each edit redraws the sample. cmdOK_Click checks every number, writes
 * everything back, raises ChangedBorder and ChangedSpacing, calls Chosen and hides; Cancel, Escape
 * and closing set bCancel and write nothing.
 */
#include "reader/frmSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/PictureBox.h"
#include "core/WrappingButton.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "platform/Surface.h"
#include "platform/Variant.h"
#include "reader/Twips.h"

namespace {

const char* const kModule = "frmSettings";

// The accepted ranges of OK.
constexpr double kLeastSpacing = -50;
// Both spacing limits are inclusive and are in percent of line height: -50 and 250 pass, while
// 250.5 is refused.
constexpr double kMostSpacing = 250;
// Unlike spacing and borders, a sweep width outside 500 to 2500 is not refused: OK clamps it, so
// 3000 is stored as 2500.
constexpr int32_t kLeastSweep = 500;
constexpr int32_t kMostSweep = 2500;

// The colours "Default Colours" gives the highlight and the page numbers.
constexpr uint32_t kDefaultHLColour = 0x00B000;
constexpr uint32_t kDefaultPNColour = 0x808080;

// A colour keeps red in its low byte, green in the next byte and blue in the third;
// kDefaultHLColour 0x00B000 splits into red 0, green 176 and blue 0.
int Red(uint32_t colour) { return static_cast<int>(colour & 0xFF); }
int Green(uint32_t colour) { return static_cast<int>((colour & 0xFF00) / 256); }
int Blue(uint32_t colour) { return static_cast<int>((colour & 0xFF0000) / 65536); }
uint32_t Rgb(int red, int green, int blue)
{
    // Rgb puts the parts back the same way: Rgb(200, 128, 128) is 0x8080C8. Each part must be 0 to
    // 255, which the bars' range ensures.
    return static_cast<uint32_t>(red) + 256u * static_cast<uint32_t>(green) + 65536u * static_cast<uint32_t>(blue);
}

void Place(QWidget* w, const char* name, double left, double top, double width, double height)
{
    w->setObjectName(name);
    // Positions and sizes are given in twips and converted to pixels by reader::Px.
    w->setGeometry(reader::Px(left), reader::Px(top), reader::Px(width), reader::Px(height));
}

QGroupBox* Frame(QWidget* parent, const char* name, const char* title, double left, double top, double width,
                 double height)
{
    auto* frame = new QGroupBox(title, parent);
    Place(frame, name, left, top, width, height);
    return frame;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, double left, double top, double width,
              double height, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    Place(label, name, left, top, width, height);
    label->setAlignment(align);
    return label;
}

QLineEdit* Box(QWidget* parent, const char* name, double left, double top, double width, double height)
{
    auto* box = new QLineEdit(parent);
    Place(box, name, left, top, width, height);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, double left, double top, double width,
                    double height)
{
    // A caption too wide for its button breaks into lines.
    auto* button = new WrappingButton(caption, parent);
    Place(button, name, left, top, width, height);
    // autoDefault is off, so Enter does not press whichever button has focus; only OK, made the
    // default further down, answers Enter.
    button->setAutoDefault(false);
    return button;
}

QScrollBar* ColourBar(QWidget* parent, const char* name, double top)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    // Every bar has the same left edge and size and only its top differs, so R, G and B line up
    // beside their labels.
    Place(bar, name, 2100, top, 1635, 255);
    return bar;
}

QString Q(const std::string& text) { return cp1252::ToQString(text); }
std::string Text(const QLineEdit* box) { return cp1252::FromQString(box->text()); }

} // namespace

frmSettings::frmSettings(uint32_t DefaultPaperColour, uint32_t DefaultInkColour, QWidget* parent)
    : QDialog(parent), defaultPaper_(DefaultPaperColour), defaultInk_(DefaultInkColour)
{
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(reader::Px(8436), reader::Px(4608));

    // Colours.
    Frame2 = Frame(this, "Frame2", "Set Colours", 45, 0, 5445, 1995);
    Frame1 = Frame(Frame2, "Frame1", "Change:", 120, 360, 1575, 1455);
    optPaper = new QRadioButton("Paper", Frame1);
    Place(optPaper, "optPaper", 60, 240, 1395, 255);
    optInk = new QRadioButton("Ink", Frame1);
    Place(optInk, "optInk", 60, 540, 1395, 255);
    optHL = new QRadioButton("Highlight", Frame1);
    Place(optHL, "optHL", 60, 840, 1395, 255);
    optPageNum = new QRadioButton("Page Numbers", Frame1);
    Place(optPageNum, "optPageNum", 60, 1140, 1395, 255);
    // Paper starts ticked, and the four options share Frame1, so exactly one stays ticked and
    // SelectedColour has a colour to return.
    optPaper->setChecked(true);
    Label1_5 = Label(Frame2, "Label1_5", "R", 1800, 480, 255, 255);
    HSRed = ColourBar(Frame2, "HSRed", 480);
    Label1_3 = Label(Frame2, "Label1_3", "G", 1800, 780, 255, 255);
    HSGreen = ColourBar(Frame2, "HSGreen", 780);
    Label1_4 = Label(Frame2, "Label1_4", "B", 1800, 1080, 255, 255);
    HSBlue = ColourBar(Frame2, "HSBlue", 1080);
    PicSample = new PictureBox(Frame2);
    Place(PicSample, "PicSample", 3825, 420, 1500, 1395);
    cmdDefaults = Button(Frame2, "cmdDefaults", "Default Colours", 1860, 1440, 1875, 375);

    // Textures: the highlight rectangles lie behind the thumbnails.
    Textures = Frame(this, "Textures", "Textures", 5535, 0, 2850, 3030);
    constexpr std::array<std::array<int, 2>, 4> kThumbnails = {{{240, 300}, {1545, 285}, {240, 1350}, {1545, 1335}}};
    // Each rectangle starts 120 twips left of and 60 above its thumbnail and is 240 wider and 120
    // taller (1215 by 975 against 975 by 855), leaving an even margin round the picture.
    constexpr std::array<std::array<int, 2>, 4> kRectangles = {{{120, 240}, {1425, 225}, {120, 1290}, {1425, 1275}}};
    // The rectangles are created before the thumbnails, and later children are drawn over earlier
    // ones, which is what puts the rectangles behind.
    for (size_t i = 0; i < 4; ++i) {
        const std::string index = std::to_string(i);
        auto* shape = new QFrame(Textures);
        Place(shape, ("shapeTexture_" + index).c_str(), kRectangles[i][0], kRectangles[i][1], 1215, 975);
        shape->setStyleSheet("QFrame { background: #FFFFC0; border: 1px dotted black; }");
        // All start hidden; SetTexture shows the one for the chosen texture.
        shape->hide();
        shapeTexture[i] = shape;
    }
    for (size_t i = 0; i < 4; ++i) {
        auto* thumbnail = new QLabel(Textures);
        Place(thumbnail, ("picTexture_" + std::to_string(i)).c_str(), kThumbnails[i][0], kThumbnails[i][1], 975, 855);
        thumbnail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // QLabel has no click signal, so the dialog's eventFilter turns a mouse release on a
        // thumbnail into picTexture_Click.
        thumbnail->installEventFilter(this);
        picTexture[i] = thumbnail;
    }
    chkTextured = new QCheckBox("Textured Paper", Textures);
    Place(chkTextured, "chkTextured", 528, 2352, 1500, 330);
    // Ticked from the start, so Form_Load's setChecked emits stateChanged only when the paper has
    // no texture.
    chkTextured->setChecked(true);

    chkBlankDesktop = new QCheckBox("Hide desktop", this);
    Place(chkBlankDesktop, "chkBlankDesktop", 6048, 2688, 1500, 252);
    chkBlankDesktop->setToolTip("When ticked, hides your desktop with a matching background");

    // Page turns.
    Frame4 = Frame(this, "Frame4", "Page turn speed", 5535, 3072, 2820, 924);
    txtPageSweepWidth = Box(Frame4, "txtPageSweepWidth", 900, 270, 615, 285);
    txtPageSweepWidth->setText("1500");
    txtPageSweepWidth->setToolTip("The higher the value, the quicker the pages will turn.  Making the book "
                                  "narrower will also speed up page turning.");
    Label7 = Label(Frame4, "Label7", "(500-2500)", 1620, 315, 1100, 255);
    chkInstant = new QCheckBox("Instant", Frame4);
    Place(chkInstant, "chkInstant", 900, 585, 1275, 255);

    // Borders: four boxes around the defaults button, each with its label below.
    Frame3 = Frame(this, "Frame3", "Borders", 48, 2064, 3660, 2370);
    txtTopBorder = Box(Frame3, "txtTopBorder", 1365, 195, 975, 315);
    Label6 = Label(Frame3, "Label6", "Top", 1425, 555, 855, 255, Qt::AlignCenter);
    txtLeftBorder = Box(Frame3, "txtLeftBorder", 240, 975, 975, 315);
    Label3 = Label(Frame3, "Label3", "Left", 300, 1335, 855, 255, Qt::AlignCenter);
    txtRightBorder = Box(Frame3, "txtRightBorder", 2490, 975, 975, 315);
    Label4 = Label(Frame3, "Label4", "Right", 2550, 1335, 855, 255, Qt::AlignCenter);
    txtBottomBorder = Box(Frame3, "txtBottomBorder", 1365, 1695, 975, 315);
    Label5 = Label(Frame3, "Label5", "Bottom", 1245, 2055, 1215, 255, Qt::AlignCenter);
    cmdDefaultBorders = Button(Frame3, "cmdDefaultBorders", "Default Borders", 1350, 855, 975, 735);

    // Line spacing.
    Frame5 = Frame(this, "Frame5", "Line Spacing", 3792, 2064, 1692, 1932);
    cmbSpacing = new QComboBox(Frame5);
    Place(cmbSpacing, "cmbSpacing", 192, 336, 1308, 288);
    cmbSpacing->setEditable(true);
    // Any number can be typed besides the listed ones; NoInsert keeps typed text out of the list.
    cmbSpacing->setInsertPolicy(QComboBox::NoInsert);
    Label2 = Label(Frame5, "Label2", "(% of line height)", 144, 672, 1404, 480, Qt::AlignHCenter | Qt::AlignTop);
    Label2->setWordWrap(true);
    cmdDefaultSentenceSpacing = Button(Frame5, "cmdDefaultSentenceSpacing", "Default", 192, 1248, 1296, 516);

    cmdCancel = Button(this, "cmdCancel", "Cancel", 5670, 4140, 1215, 375);
    cmdOK = Button(this, "cmdOK", "OK", 7065, 4140, 1215, 375);
    // OK is the default button, so Enter in a box runs cmdOK_Click.
    cmdOK->setDefault(true);

    // The stub reader keeps neither a spacing of its own nor a backdrop.
    if (modSubs::OlderForm()) {
        Frame5->hide();
        chkBlankDesktop->hide();
    }

    for (QRadioButton* option : {optPaper, optInk, optHL, optPageNum})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Option_Click();
        });
    // A bar reports every change, by its arrows, its track, the keys and
    // while its thumb is dragged. The bars set from code report nothing.
    connect(HSRed, &QScrollBar::valueChanged, this, &frmSettings::HSRed_Change);
    connect(HSGreen, &QScrollBar::valueChanged, this, &frmSettings::HSGreen_Change);
    connect(HSBlue, &QScrollBar::valueChanged, this, &frmSettings::HSBlue_Change);
    connect(cmdDefaults, &QPushButton::clicked, this, &frmSettings::cmdDefaults_Click);
    // A box ticked or unticked from code runs its click handling as a click does.
    connect(chkTextured, &QCheckBox::stateChanged, this, &frmSettings::chkTextured_Click);
    connect(chkInstant, &QCheckBox::stateChanged, this, &frmSettings::chkInstant_Click);
    connect(cmdDefaultBorders, &QPushButton::clicked, this, &frmSettings::cmdDefaultBorders_Click);
    connect(cmdDefaultSentenceSpacing, &QPushButton::clicked, this, &frmSettings::cmdDefaultSentenceSpacing_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
}

frmSettings::~frmSettings() = default;

void frmSettings::Form_Load()
{
    const char* proc = modSubs::ProcName("Form_Load", "sub form_load");
    // Each step has its own guard, so a step that fails does not stop the later steps from filling
    // their controls.
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    const ReaderOptions& options = Options();
    // While bLoading is set, DisplaySample returns at once, because chkTextured's state change
    // below calls it through chkTextured_Click.
    bLoading = true;
    // Recorded before chkTextured is set, because ticking that box, here or later by the user,
    // restores this texture through chkTextured_Click.
    openedTexture_ = Paper.TextureNum;
    step([&] { setWindowIcon(parentWidget() ? parentWidget()->windowIcon() : QApplication::windowIcon()); });
    step([&] {
        lang::TranslateForm(cSharedLang::Instance(), this);
    });
    step([&] {
        if (options.TexturesUnavailable) {
            // The grey third state, disabled, shows that textures are unavailable;
            // ShowSampleTexture draws nothing in it. The state change still runs
            // chkTextured_Click, and the SetTexture step below then puts back Paper.TextureNum.
            chkTextured->setTristate(true);
            chkTextured->setCheckState(Qt::PartiallyChecked);
            chkTextured->setEnabled(false);
        } else {
            // When TextureNum is -1, this unticks the box and its click handling sets texture -1;
            // with a texture, the box is already ticked and no handling runs.
            chkTextured->setChecked(Paper.TextureNum != -1);
        }
    });
    step([&] {
        NewPaperColour = Paper.PaperColour;
        NewInkColour = Paper.InkColour;
        NewHLColour = Paper.HighlightColour;
        NewPNColour = Paper.PageNumberColour;
    });
    // Sets NewTextureNum and its rectangle from the stored paper, whatever chkTextured_Click chose
    // above.
    step([&] { SetTexture(Paper.TextureNum); });
    step([&] {
        // The bars are silent while they are set up, so this step stores nothing into a colour.
        const QSignalBlocker quietRed(HSRed), quietGreen(HSGreen), quietBlue(HSBlue);
        for (QScrollBar* bar : {HSRed, HSGreen, HSBlue}) {
            bar->setRange(0, 255);
            bar->setSingleStep(1);
        }
        HSRed->setPageStep(5);
        HSGreen->setPageStep(10);
        HSBlue->setPageStep(10);
    });
    step([&] { SetScrollBars(); });
    step([&] {
        // NumberText writes the shortest text that reads back to the same value, so a border of
        // 400 shows as 400, not 400.000000.
        txtLeftBorder->setText(Q(NumberText(LeftBorder)));
        txtTopBorder->setText(Q(NumberText(TopBorder)));
        txtRightBorder->setText(Q(NumberText(RightBorder)));
        txtBottomBorder->setText(Q(NumberText(BottomBorder)));
    });
    step([&] { txtPageSweepWidth->setText(Q(std::to_string(options.PageSweepWidth))); });
    step([&] {
        chkInstant->setChecked(options.InstantPageTurn);
        // Called directly too, because setChecked emits nothing when the box is already in that
        // state, and the sweep box must still be enabled to match it.
        chkInstant_Click();
    });
    step([&] {
        cmbSpacing->clear();
        // Fourteen choices, from -30 to 100 in steps of 10; the current value is then shown as
        // edit text even when it is not one of them.
        for (int percent = -30; percent <= 100; percent += 10)
            cmbSpacing->addItem(Q(std::to_string(percent)));
        cmbSpacing->setEditText(Q(NumberText(SentenceSpacingPercent)));
    });
    step([&] { chkBlankDesktop->setChecked(BlankDesktop); });
    bLoading = false;
}

void frmSettings::SetThumbnail(int i, const QImage& picture)
{
    // Only indices 0 to 3 exist; a picture stored here is what ShowSampleTexture paints behind the
    // sample text.
    if (i < 0 || i > 3)
        rt::Raise(rt::errSubscript);
    thumbnails_[static_cast<size_t>(i)] = picture;
    picTexture[static_cast<size_t>(i)]->setPixmap(QPixmap::fromImage(picture));
}

// ---- colours ----

uint32_t* frmSettings::SelectedColour()
{
    // Returns the working colour of the ticked option, which edits write through; null when no
    // option is ticked.
    if (optPaper->isChecked())
        return &NewPaperColour;
    if (optInk->isChecked())
        return &NewInkColour;
    if (optHL->isChecked())
        return &NewHLColour;
    if (optPageNum->isChecked())
        return &NewPNColour;
    return nullptr;
}

void frmSettings::SetScrollBars()
{
    rt::Guard(modSubs::ProcName("SetScrollBars", "sub setscrollbars"), kModule, [&] {
        const uint32_t* selected = SelectedColour();
        // With no option ticked, all three bars go to 0.
        const uint32_t colour = selected ? *selected : 0;
        // Bars set from code do not run their change handling: loading them
        // from a colour never stores into a colour.
        const QSignalBlocker quietRed(HSRed), quietGreen(HSGreen), quietBlue(HSBlue);
        HSRed->setValue(Red(colour));
        HSBlue->setValue(Blue(colour));
        HSGreen->setValue(Green(colour));
    });
}

void frmSettings::SetColour(const char* component, int value)
{
    rt::Guard(modSubs::ProcName("SetColour", "sub setcolour"), kModule, [&] {
        uint32_t* selected = SelectedColour();
        if (!selected)
            return;
        // Only the named part changes: with the selected colour at 0x808080, SetColour("RED", 200)
        // stores 0x8080C8. A name other than RED, GREEN or BLUE stores the same colour back.
        int red = Red(*selected), green = Green(*selected), blue = Blue(*selected);
        const std::string which = component;
        if (which == "RED")
            red = value;
        else if (which == "GREEN")
            green = value;
        else if (which == "BLUE")
            blue = value;
        *selected = Rgb(red, green, blue);
    });
    // The bars are then reloaded from the stored colour with their signals blocked, so this does
    // not call back into SetColour.
    SetScrollBars();
}

void frmSettings::Option_Click() { SetScrollBars(); }

void frmSettings::HSRed_Change()
{
    const char* proc = modSubs::ProcName("HSRed_Change", "sub hsred_change");
    rt::Guard(proc, kModule, [&] { SetColour("RED", HSRed->value()); });
    // Storing the colour and drawing the sample have separate guards, so the sample is redrawn
    // even when storing fails.
    rt::Guard(proc, kModule, [&] { DisplaySample(); });
}

void frmSettings::HSGreen_Change()
{
    const char* proc = modSubs::ProcName("HSGreen_Change", "sub hsgreen_change");
    rt::Guard(proc, kModule, [&] { SetColour("GREEN", HSGreen->value()); });
    rt::Guard(proc, kModule, [&] { DisplaySample(); });
}

void frmSettings::HSBlue_Change()
{
    const char* proc = modSubs::ProcName("HSBlue_Change", "sub hsblue_change");
    rt::Guard(proc, kModule, [&] { SetColour("BLUE", HSBlue->value()); });
    rt::Guard(proc, kModule, [&] { DisplaySample(); });
}

void frmSettings::cmdDefaults_Click()
{
    const char* proc = modSubs::ProcName("cmdDefaults_Click", "sub cmddefaults_click");
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    step([&] {
        // Paper and ink go back to the colours the dialog was built with; highlight and page
        // numbers go back to the fixed defaults above.
        NewPaperColour = defaultPaper_;
        NewInkColour = defaultInk_;
        NewHLColour = kDefaultHLColour;
        NewPNColour = kDefaultPNColour;
    });
    step([&] { DisplaySample(); });
    step([&] { SetScrollBars(); });
    // Default colours also turn instant page turns off, which re-enables the sweep box through
    // chkInstant_Click when the box was ticked.
    step([&] { chkInstant->setChecked(false); });
}

// ---- the sample ----

void frmSettings::DisplaySample()
{
    // Nothing is drawn while Form_Load fills the controls.
    if (bLoading)
        return;
    const char* proc = modSubs::ProcName("DisplaySample", "sub displaysample");
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    Surface& s = PicSample->surface();
    cSharedLang& lang = cSharedLang::Instance();
    step([&] {
        s.SetBackColor(NewPaperColour);
        // Layers from the bottom up: the paper colour fills the surface, the texture is painted at
        // the top left, then the three lines are printed with a transparent font.
        s.Cls();
    });
    step([&] { ShowSampleTexture(); });
    step([&] { s.SetFontTransparent(true); });
    struct Line {
        const uint32_t& colour;
        const char* text;
    };
    for (const Line& line : {Line{NewInkColour, "Normal text"}, Line{NewHLColour, "Highlighted text"},
                             Line{NewPNColour, "Page Numbers"}}) {
        step([&] { s.SetForeColor(line.colour); });
        step([&] {
            s.Print("", true);
            s.Print(lang.GetTranslation(line.text), true);
        });
    }
    PicSample->update();
}

void frmSettings::ShowSampleTexture()
{
    // Only the ticked state shows a texture, not the grey one.
    if (chkTextured->checkState() != Qt::Checked)
        return;
    // A number outside the four tiles, which SetTexture keeps, raises rt::errSubscript here,
    // inside DisplaySample's guarded step.
    if (NewTextureNum < 0 || NewTextureNum > 3)
        rt::Raise(rt::errSubscript);
    const QImage& picture = thumbnails_[static_cast<size_t>(NewTextureNum)];
    // A tile whose thumbnail was never set is skipped.
    if (!picture.isNull())
        PicSample->surface().PaintPicture(picture, 0, 0);
}

// ---- textures ----

void frmSettings::SetTexture(int32_t n)
{
    const char* proc = modSubs::ProcName("SetTexture", "sub settexture");
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    step([&] {
        // Every rectangle is hidden first, so at most one shows; -1 (plain paper) shows none.
        for (QFrame* shape : shapeTexture)
            shape->hide();
    });
    step([&] { rt::Pump().ProcessEvents(); });
    NewTextureNum = n;
    if (n == -1)
        return;
    step([&] {
        // A number outside the tiles (an edited settings file) is kept; no
        // rectangle shows it.
        if (n < 0 || n > 3)
            rt::Raise(rt::errSubscript);
        shapeTexture[static_cast<size_t>(n)]->show();
    });
    step([&] { rt::Pump().ProcessEvents(); });
}

void frmSettings::picTexture_Click(int Index)
{
    const char* proc = modSubs::ProcName("picTexture_Click", "sub pictexture_click");
    rt::Guard(proc, kModule, [&] { SetTexture(Index); });
    rt::Guard(proc, kModule, [&] { DisplaySample(); });
}

void frmSettings::chkTextured_Click()
{
    const char* proc = modSubs::ProcName("chkTextured_Click", "sub chktextured_click");
    rt::Guard(proc, kModule, [&] {
        if (chkTextured->checkState() == Qt::Unchecked)
            SetTexture(-1);
        else // the texture in use when the dialog opened, the first tile after plain paper
            SetTexture(openedTexture_ == -1 ? 0 : openedTexture_);
    });
    rt::Guard(proc, kModule, [&] { DisplaySample(); });
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Only a mouse release on one of the four thumbnails counts as a click and is consumed;
        // every other event goes on to QDialog.
        for (size_t i = 0; i < picTexture.size(); ++i)
            if (watched == picTexture[i]) {
                picTexture_Click(static_cast<int>(i));
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- page turns, borders, spacing ----

void frmSettings::chkInstant_Click()
{
    rt::Guard(modSubs::ProcName("chkInstant_Click", "sub chkinstant_click"), kModule,
              [&] { txtPageSweepWidth->setEnabled(!chkInstant->isChecked()); });
}

void frmSettings::cmdDefaultBorders_Click()
{
    // Only the boxes change; nothing is stored until OK, where these values pass the checks
    // (bottom at least 200, the others at least 100).
    txtBottomBorder->setText("550");
    txtTopBorder->setText("300");
    txtLeftBorder->setText("400");
    txtRightBorder->setText("400");
}

// The default spacing is 10 percent, one of the listed choices.
void frmSettings::cmdDefaultSentenceSpacing_Click() { cmbSpacing->setEditText("10"); }

// ---- OK and Cancel ----

void frmSettings::Refuse(const std::string& message)
{
    rt::Interaction().MsgBox(message, rt::vbOKOnly, "");
}

void frmSettings::cmdOK_Click()
{
    const char* proc = modSubs::ProcName("cmdOk_Click", "sub cmdok_click");
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    cSharedLang& lang = cSharedLang::Instance();
    const bool older = modSubs::OlderForm();

    // Every number is read and checked before anything is committed; a
    // number that cannot be read counts as out of range.
    double spacing = SentenceSpacingPercent;
    // When OlderForm holds, the spacing box is hidden, so it is neither read nor checked, and
    // spacing keeps the stored value for the room check.
    if (!older) {
        bool inRange = false;
        step([&] {
            spacing = rt::Val(cp1252::FromQString(cmbSpacing->currentText()));
            inRange = spacing >= kLeastSpacing && spacing <= kMostSpacing;
        });
        if (!inRange) {
            Refuse(lang.GetTranslation("Sentence spacing must be between -50 and 250 percent of line height"));
            return;
        }
    }
    struct Border {
        QLineEdit* box;
        const char* message;
        // least is each border's lower limit; the upper limit is 1000 for all four.
        double least;
        double typed = 0;
    };
    // Checked in this order, and the first box out of range ends OK with its message: an
    // untranslated bottom border of 150 gives "Bottom border must be between 200 and 1000".
    Border borders[] = {
        {txtLeftBorder, "Left border must be between", 100},
        {txtTopBorder, "Top border must be between", 100},
        {txtBottomBorder, "Bottom border must be between", 200},
        {txtRightBorder, "Right border must be between", 100},
    };
    for (Border& b : borders) {
        bool inRange = false;
        step([&] {
            b.typed = rt::Val(Text(b.box));
            inRange = b.typed >= b.least && b.typed <= 1000;
        });
        if (!inRange) {
            Refuse(lang.GetTranslation(b.message) + " " + NumberText(b.least) + " " + lang.GetTranslation("and") +
                   " 1000");
            return;
        }
    }
    const double left = borders[0].typed, top = borders[1].typed, bottom = borders[2].typed,
                 right = borders[3].typed;
    // The room check runs only when a caller has set LeavesSpaceForText; without it, any values in
    // range are accepted. Its arguments are in the order left, right, top, bottom.
    if (LeavesSpaceForText) {
        bool fits = false;
        step([&] { fits = LeavesSpaceForText(left, right, top, bottom, spacing); });
        if (!fits) {
            Refuse(lang.GetTranslation("These borders and this line spacing leave no room for text on the page"));
            return;
        }
    }

    ReaderOptions& options = Options();
    step([&] {
        // From here on nothing is refused: colours, page turns, texture, sweep, borders, spacing
        // and the desktop choice are written in turn.
        Paper.PaperColour = NewPaperColour;
        Paper.InkColour = NewInkColour;
        Paper.HighlightColour = NewHLColour;
        Paper.PageNumberColour = NewPNColour;
    });
    step([&] { options.InstantPageTurn = chkInstant->isChecked(); });
    step([&] { Paper.TextureNum = NewTextureNum; });
    step([&] {
        // The box is read whether or not instant turns switch it off.
        const double sweep = std::nearbyint(rt::Val(Text(txtPageSweepWidth)));
        // The typed value is rounded first, then clamped: 1499.6 becomes 1500, 3000 becomes 2500
        // and 200 becomes 500.
        options.PageSweepWidth = static_cast<int32_t>(std::clamp<double>(sweep, kLeastSweep, kMostSweep));
    });
    step([&] {
        // ChangedBorder is only ever raised here, never cleared, so it stays set across later OKs.
        // Values are compared as float, the type they are stored in, so an unchanged 400 does not
        // count as a change.
        ChangedBorder = ChangedBorder || static_cast<float>(left) != LeftBorder ||
                        static_cast<float>(right) != RightBorder || static_cast<float>(top) != TopBorder ||
                        static_cast<float>(bottom) != BottomBorder;
    });
    step([&] {
        LeftBorder = static_cast<float>(left);
        RightBorder = static_cast<float>(right);
        TopBorder = static_cast<float>(top);
        BottomBorder = static_cast<float>(bottom);
    });
    if (!older) {
        step([&] {
            // ChangedSpacing is likewise only raised, and only when the spacing differs from the
            // stored value.
            if (spacing != SentenceSpacingPercent)
                ChangedSpacing = true;
            SentenceSpacingPercent = spacing;
        });
    }
    if (!older) step([&] { BlankDesktop = chkBlankDesktop->isChecked(); });
    bCancel = false;
    // Chosen runs after every value is written and before the dialog hides, so it sees the new
    // settings.
    if (Chosen)
        Chosen();
    step([&] { HideAndPump(); });
}

void frmSettings::cmdCancel_Click()
{
    bCancel = true;
    HideAndPump();
}

void frmSettings::reject() { cmdCancel_Click(); }

void frmSettings::closeEvent(QCloseEvent* event)
{
    bCancel = true;
    QDialog::closeEvent(event);
    // A close from the title bar counts as Cancel; pending events are handled once the close has
    // gone through.
    rt::Pump().ProcessEvents();
}

void frmSettings::HideAndPump()
{
    hide();
    rt::Pump().ProcessEvents();
}

// ---- numbers in boxes ----

std::string frmSettings::NumberText(double value)
{
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back to the same double: 0.1
    // gives "0.1" and 400 gives "400". 64 characters hold any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string frmSettings::NumberText(float value)
{
    char buffer[64];
    // The float overload keeps the shortest form for float: 0.1f gives "0.1", where widening it to
    // double first would give "0.10000000149011612".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
