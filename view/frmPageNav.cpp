/*
 * The Page Navigator dialog. ChoosePage stores the current page and the page count, each less one,
 * labels the Last button, redraws the bar and shows the dialog modally. The user then moves over
 * or clicks the bar (its x is turned into page units), types into the number box, or uses First,
 * Last, OK, Cancel or the F and L keys. Each handler sets SelectedPage and/or Cancelled, then
 * hides the dialog and runs pending events. The caller reads both fields once ChoosePage returns.
 * Every handler runs inside rt::Guard or modSubs::GuardInOlderForm.
 */
#include "view/frmPageNav.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "engine/modSubs.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"

namespace {
const char* kModule = "frmPageNav";
// The bar's fixed size. Units divides by width(), so the mouse mapping follows any change made
// here.
constexpr int kBarWidthPx = 289;  // 4335 twips
constexpr int kBarHeightPx = 25;  // 375 twips
} // namespace

// The page bar: light grey, filled blue from the left up to the chosen page.
class frmPageNav::Bar : public QWidget {
public:
    // Mouse tracking is on so moves with no button pressed still reach mouseMoveEvent, and the
    // selection follows the pointer.
    explicit Bar(frmPageNav* owner) : QWidget(owner), owner_(owner)
    {
        setObjectName("Picture1");
        setFixedSize(kBarWidthPx, kBarHeightPx);
        setMouseTracking(true);
        // The bar is drawn into this image and only copied on paint, so BarImage can hand back
        // exactly what is shown.
        image_ = QImage(kBarWidthPx, kBarHeightPx, QImage::Format_RGB32);
        image_.fill(QColor(0xE0, 0xE0, 0xE0));
    }
    // The part runs from 0 to 1. The whole bar is greyed first, so a smaller part also shrinks the
    // blue. For example, a part of 0.5 on the 289 px bar fills 144.5 px.
    void Fill(double part)
    {
        image_.fill(QColor(0xE0, 0xE0, 0xE0));
        QPainter p(&image_);
        p.fillRect(QRectF(0, 0, part * image_.width(), image_.height()), QColor(0, 0, 0xFF));
        update();
    }
    const QImage& Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }
    void mouseMoveEvent(QMouseEvent* e) override { owner_->Picture1_MouseMove(Units(e)); }
    // Release first moves the selection to the pointer, then confirms it. A click therefore picks
    // the page under the pointer, not the last one hovered.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        owner_->Picture1_MouseMove(Units(e));
        owner_->Picture1_Click();
    }

private:
    // The pointer's x as a share of the bar, times MaxPage. For example, x = 144.5 of 289 with
    // MaxPage 200 gives 100.
    double Units(QMouseEvent* e) const { return e->position().x() / width() * owner_->MaxPage(); }
    frmPageNav* owner_;
    QImage image_;
};

frmPageNav::frmPageNav(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmPageNav");
    setWindowTitle("Page Navigator");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());

    bar_ = new Bar(this);
    Picture1 = bar_;
    txtGotoPage = new QLineEdit("1", this);
    txtGotoPage->setObjectName("txtGotoPage");
    txtGotoPage->setAlignment(Qt::AlignCenter);
    cmdFirst = new QPushButton("1", this);
    cmdFirst->setObjectName("cmdFirst");
    cmdLast = new QPushButton("", this);
    cmdLast->setObjectName("cmdLast");
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");

    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(bar_, 0, 0, 1, 3);
    auto* gotoLabel = new QLabel("Go to Page:", frame);
    gotoLabel->setObjectName("Label1");
    grid->addWidget(cmdFirst, 1, 0);
    grid->addWidget(gotoLabel, 1, 1, Qt::AlignCenter);
    grid->addWidget(cmdLast, 1, 2);
    auto* firstLabel = new QLabel("First", frame);
    firstLabel->setObjectName("Label2");
    auto* lastLabel = new QLabel("Last", frame);
    lastLabel->setObjectName("Label3");
    grid->addWidget(firstLabel, 2, 0, Qt::AlignCenter);
    grid->addWidget(txtGotoPage, 2, 1);
    grid->addWidget(lastLabel, 2, 2, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(cmdFirst, &QPushButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { cmdLast_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The dialog filters its own key events and the box's, so F and L are caught wherever focus
    // is.
    txtGotoPage->installEventFilter(this);
    installEventFilter(this);

    // Translation runs last, after every control and its object name exist.
    rt::Guard(modSubs::ProcName("Form_Load", "sub form_load"), kModule,
              [&] { lang::TranslateForm(cSharedLang::Instance(), this); });
}

frmPageNav::~frmPageNav() = default;

const QImage& frmPageNav::BarImage() const { return bar_->Image(); }

// For example, CurrentPage 5 and NumPages 201 give SelectedPage 4 and maxPage_ 200, and the Last
// button reads "200". Each step runs under its own guard.
void frmPageNav::ChoosePage(int32_t CurrentPage, int32_t NumPages)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("ChoosePage", "sub choosepage"), kModule, body); };
    step([&] { SelectedPage = CurrentPage - 1; });
    step([&] { maxPage_ = NumPages - 1; });
    step([&] { cmdLast->setText(QString::number(maxPage_)); });
    step([&] { UpdateForm(); });
    step([&] { rt::Pump().ProcessEvents(); });
    step([&] { rt::Interaction().ShowModal(*this); });
}

void frmPageNav::UpdateForm()
{
    rt::Guard(modSubs::ProcName("UpdateForm", "sub updateform"), kModule, [&] {
        // A maxPage_ of 0 or less gives 0 instead of a division by zero. The clamp keeps the fill
        // inside the bar. For example, 50 of 200 gives 0.25, which fills about 72 px.
        const double part = maxPage_ > 0 ? static_cast<double>(SelectedPage) / maxPage_ : 0;
        bar_->Fill(std::clamp(part, 0.0, 1.0));
        txtGotoPage->setText(QString::number(SelectedPage));
        // The number shown is selected, so that a number typed into the box
        // replaces it instead of joining it.
        txtGotoPage->selectAll();
    });
}

// The bar, the buttons and the close box have no guard of their own in the
// reader; the stub reader guards each of them.
void frmPageNav::Picture1_MouseMove(double x)
{
    modSubs::GuardInOlderForm("sub picture1_mousemove", kModule, [&] {
        // Out-of-range x is pulled into 1..maxPage_ and then rounded. For example, -3 gives 1 and
        // 37.6 gives 38, so the bar never selects 0.
        if (x <= 0)
            x = 1;
        else if (x > maxPage_)
            x = maxPage_;
        SelectedPage = static_cast<int32_t>(std::nearbyint(x));
        UpdateForm();
    });
}

void frmPageNav::HideDialog()
{
    hide();
    rt::Pump().ProcessEvents();
}

void frmPageNav::Picture1_Click()
{
    modSubs::GuardInOlderForm("sub picture1_click", kModule, [&] {
        Cancelled = false;
        HideDialog();
    });
}

void frmPageNav::txtGotoPage_KeyUp()
{
    rt::Guard(modSubs::ProcName("txtGotoPage_KeyUp", "sub txtgotopage_keyup"), kModule, [&] {
        // Only a leading value in 1..maxPage_ is taken, rounded. Anything else leaves SelectedPage
        // as it was. The bar is not redrawn here.
        const double v = modSubs::LeadingNumber(cp1252::FromQString(txtGotoPage->text()));
        if (v > 0 && v <= maxPage_)
            SelectedPage = static_cast<int32_t>(std::nearbyint(v));
    });
}

void frmPageNav::cmdFirst_Click()
{
    modSubs::GuardInOlderForm("sub cmdfirst_click", kModule, [&] {
        // First sets 1, the same lowest page the bar allows. It leaves Cancelled as it was.
        SelectedPage = 1;
        HideDialog();
    });
}

void frmPageNav::cmdLast_Click()
{
    modSubs::GuardInOlderForm("sub cmdlast_click", kModule, [&] {
        SelectedPage = maxPage_;
        HideDialog();
    });
}

void frmPageNav::cmdOK_Click()
{
    modSubs::GuardInOlderForm("sub cmdok_click", kModule, [&] {
        Cancelled = false;
        HideDialog();
    });
}

void frmPageNav::cmdCancel_Click()
{
    modSubs::GuardInOlderForm("sub cmdcancel_click", kModule, [&] {
        Cancelled = true;
        HideDialog();
    });
}

// Escape goes to Cancel: Cancelled is set and the dialog is hidden, instead of QDialog's own
// reject.
void frmPageNav::reject() { cmdCancel_Click(); }

void frmPageNav::closeEvent(QCloseEvent* event)
{
    // Only a spontaneous close, such as the title bar's close box, counts as Cancel. Closes from
    // code are just accepted.
    if (event->spontaneous()) {
        modSubs::GuardInOlderForm("sub form_queryunload", kModule, [&] {
            Cancelled = true;
            HideDialog();
        });
    }
    event->accept();
}

// F picks the first page and L the last. Any other key reports false, so the event filter passes
// it on.
bool frmPageNav::Form_KeyUp(int key)
{
    bool consumed = false;
    rt::Guard(modSubs::ProcName("Form_KeyUp", "sub form_keyup"), kModule, [&] {
        if (key == Qt::Key_F) {
            consumed = true;
            cmdFirst_Click();
        } else if (key == Qt::Key_L) {
            consumed = true;
            cmdLast_Click();
        }
    });
    return consumed;
}

bool frmPageNav::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are skipped, so holding F acts once. Consumed keys stop here and
        // never reach the box's reading of its number.
        if (!key->isAutoRepeat() && Form_KeyUp(key->key()))
            return true;
        if (watched == txtGotoPage)
            txtGotoPage_KeyUp();
    } else if (event->type() == QEvent::KeyPress && (watched == txtGotoPage || watched == this)) {
        // F and L act on release; keep them out of the number box.
        const int k = static_cast<QKeyEvent*>(event)->key();
        // F and L presses are swallowed so the letters never appear in the box; they act on
        // release.
        if (k == Qt::Key_F || k == Qt::Key_L)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
