/*
 * A dialog for browsing, searching and downloading from the book catalogue. The constructor builds
 * the list and the fixed-position controls of Frame2 (given in twips, converted by Px), connects
 * the buttons, and lays out. Form_Load runs on the first show after construction or unload: it
 * resets state, translates captions, creates the transfer window, reads settings and loads
 * GutIndex.txt into the model. Selecting a row fills the book fields through ShowSelectedBook.
 * Closing the window runs Form_Unload, which stops transfers; CloseBrowser instead stores settings
 * and only hides the window.
 */
#include "collection/fSHAREDGut.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>

#include "collection/GutCatalogueModel.h"
#include "collection/GutDownloads.h"
#include "core/StatusLabel.h"
#include "core/WrappingButton.h"
#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "files/SystemColours.h"
#include "files/cSharedFileSubs.h"
#include "online/cSharedWWW.h"
#include "online/fSHAREDInternet.h"
#include "online/fSHAREDProxy.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/DialogTwips.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/ReplaceAll.h"
#include "platform/Variant.h"

namespace {

// Module name in the trail, the same as the parsers use.
constexpr const char* kModule = "frmGUT";

using rt::Px;

// Strings pass between std::string and QString as Windows-1252 text.
QString Q(const std::string& s) { return cp1252::ToQString(s); }
std::string S(const QString& s) { return cp1252::FromQString(s); }

std::string Translate(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

// A message box with an OK button only, titled with the program name.
void Tell(const std::string& text) { rt::Interaction().MsgBox(text, rt::vbOKOnly, rt::ProgramName()); }

// The layout's fixed parts, in twips: the list's top, the gap above the
// frame below it and the margin under that frame.
constexpr int kListTop = 45;
constexpr int kListGap = 135;
constexpr int kBottomMargin = 96;
// Frame2's fixed size in twips; Layout subtracts its height from the window's height.
constexpr int kFrame2Width = 7644;
constexpr int kFrame2Height = 3756;

} // namespace

std::string fSHAREDGut::DataFile(const std::string& name) { return rt::DataFolder() + "/" + name; }

fSHAREDGut::fSHAREDGut(QWidget* parent) : QDialog(parent)
{
    setObjectName("fSHAREDGut");
    setWindowTitle("Project Gutenberg");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    // Sizes are in twips and converted by Px; the design size is also the smallest allowed.
    setMinimumSize(Px(7716), Px(6492));
    resize(Px(7716), Px(6492));

    model_ = new gutcat::GutCatalogueModel(this);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName("ListView1");
    ListView1->setModel(model_);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true); // rows are not measured one by one
    ListView1->setItemsExpandable(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setStretchLastSection(false);
    // The title column takes the spare width, and the filename column starts at 1800 twips and can
    // be resized by the user.
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView1->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    ListView1->header()->resizeSection(1, Px(1800));
    ListView1->header()->setSectionsMovable(false);

    Frame2 = new QFrame(this);
    Frame2->setObjectName("Frame2");
    Frame2->setFrameShape(QFrame::NoFrame);
    // The frame keeps this size; Layout only moves it.
    Frame2->resize(Px(kFrame2Width), Px(kFrame2Height));
    // BuildFrame must run before the connects below, which use the buttons it creates.
    BuildFrame();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");

    // The clicked index is ignored; ShowSelectedBook reads the row from the selection model.
    connect(ListView1, &QTreeView::clicked, this, [this] { ListView1_ItemClick(); });
    connect(cmdFind, &QPushButton::clicked, this, &fSHAREDGut::cmdFind_Click);
    connect(cmdFindNext, &QPushButton::clicked, this, &fSHAREDGut::cmdFindNext_Click);
    connect(cmdDefaults, &QPushButton::clicked, this, &fSHAREDGut::cmdDefaults_Click);
    connect(cmdProxy, &QPushButton::clicked, this, &fSHAREDGut::cmdProxy_Click);
    connect(cmdWebCat, &QPushButton::clicked, this, &fSHAREDGut::cmdWebCat_Click);
    connect(cmdAmazon, &QPushButton::clicked, this, &fSHAREDGut::cmdAmazon_Click);
    connect(cmdExit, &QPushButton::clicked, this, &fSHAREDGut::cmdExit_Click);
    connect(cmdUpdateCat, &QPushButton::clicked, this, &fSHAREDGut::cmdUpdateCat_Click);
    connect(cmdRegenCatalogue, &QPushButton::clicked, this, &fSHAREDGut::cmdRegenCatalogue_Click);
    connect(cmdDownload, &QPushButton::clicked, this, &fSHAREDGut::cmdDownload_Click);
    connect(cmdDownloadAndRead, &QPushButton::clicked, this, &fSHAREDGut::cmdDownloadAndRead_Click);
    connect(Timer1, &QTimer::timeout, this, &fSHAREDGut::Timer1_Timer);
    // The first layout needs the children created above; resizeEvent repeats it.
    Layout();
}

fSHAREDGut::~fSHAREDGut() = default;

void fSHAREDGut::BuildFrame()
{
    auto button = [](QWidget* in, const char* name, const char* caption, int l, int t, int w, int h) {
        auto* b = new WrappingButton(caption, in);
        b->setObjectName(name);
        b->setGeometry(Px(l), Px(t), Px(w), Px(h));
        // With auto-default off, a button does not become the dialog's default button when it
        // takes focus.
        b->setAutoDefault(false);
        return b;
    };
    auto label = [](QWidget* in, const char* name, const char* caption, int l, int t, int w, int h,
                    Qt::Alignment align) {
        auto* x = new QLabel(caption, in);
        x->setObjectName(name);
        // A caption that ends at its right edge may reach further left than
        // the designed width, which the face of this desktop needs.
        const int extraLeft = align == Qt::AlignRight ? std::min(l, 240) : 0;
        x->setGeometry(Px(l - extraLeft), Px(t), Px(w + extraLeft), Px(h));
        x->setAlignment(align | Qt::AlignVCenter);
        x->setTextFormat(Qt::PlainText);
        return x;
    };
    auto box = [](QWidget* in, const char* name, const char* text, int l, int t, int w, int h) {
        auto* e = new QLineEdit(text, in);
        e->setObjectName(name);
        e->setGeometry(Px(l), Px(t), Px(w), Px(h));
        return e;
    };
    auto field = [&](QWidget* in, const char* name, int l, int t, int w, int h) {
        // A field is a label starting as "-", drawn as a sunken panel on the base background.
        QLabel* x = label(in, name, "-", l, t, w, h, Qt::AlignLeft);
        x->setFrameShape(QFrame::Panel);
        x->setFrameShadow(QFrame::Sunken);
        x->setAutoFillBackground(true);
        x->setBackgroundRole(QPalette::Base);
        return x;
    };

    QWidget* f = Frame2;
    cmdUpdateCat = button(f, "cmdUpdateCat", "Download Catalogue", 96, 192, 1020, 495);
    cmdUpdateCat->setToolTip("Retrieve the two catalogue files from your URL and generate a new Quirelle catalogue");
    cmdRegenCatalogue = button(f, "cmdRegenCatalogue", "Regen Catalogue", 1200, 192, 972, 495);
    cmdRegenCatalogue->setToolTip("Don't blame me if it looks strange, 'Catalog' is the US spelling ;-)");
    // Regen stays off until UpdateRegenButton finds both source files.
    cmdRegenCatalogue->setEnabled(false);
    cmdWebCat = button(f, "cmdWebCat", "Use Web", 2304, 192, 732, 492);
    cmdWebCat->setToolTip("If the 'Download Catalogue' button doesn't work, click here and download LS-R and "
                          "GUTINDEX.ALL manually (to the Quirelle program folder)");
    cmdProxy = button(f, "cmdProxy", "Proxy Setup", 3168, 192, 810, 495);
    txtSearch = box(f, "txtSearch", "", 4104, 144, 1545, 285);
    cmdFind = button(f, "cmdFind", "Find", 5760, 144, 735, 285);
    cmdFindNext = button(f, "cmdFindNext", "Next", 6624, 144, 735, 285);
    lblCatalogueDate = label(f, "lblCatalogueDate", "Catalogue date", 4080, 516, 3408, 240, Qt::AlignHCenter);
    {
        QPalette palette = lblCatalogueDate->palette();
        const std::int32_t rgb = SystemColours::Rgb(1);
        // The colour value holds red in its low byte, green in the next and blue in the third.
        palette.setColor(QPalette::WindowText, QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
        lblCatalogueDate->setPalette(palette);
    }

    Frame1 = new QGroupBox("Book Info", f);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(Px(48), Px(756), Px(7530), Px(1368));
    cmdDownload = button(Frame1, "cmdDownload", "Download Book", 90, 270, 1050, 465);
    cmdDownloadAndRead = button(Frame1, "cmdDownloadAndRead", "Download and Read", 90, 810, 1050, 465);
    Label3_0 = label(Frame1, "Label3_0", "Title:", 1665, 270, 420, 285, Qt::AlignRight);
    lblTitle = field(Frame1, "lblTitle", 2160, 228, 4272, 288);
    cmdAmazon = button(Frame1, "cmdAmazon", "Amazon", 6528, 240, 828, 300);
    cmdAmazon->setToolTip("Seek this book at the Amazon book store");
    Label3_3 = label(Frame1, "Label3_3", "URL:", 1620, 630, 465, 240, Qt::AlignRight);
    txtUrl = box(Frame1, "txtUrl", "-", 2160, 624, 5244, 300);
    // txtUrl shows the computed address and can be selected and copied but not edited.
    txtUrl->setReadOnly(true);
    Label3_1 = label(Frame1, "Label3_1", "Filename:", 1395, 1005, 690, 240, Qt::AlignRight);
    lblFilename = field(Frame1, "lblFilename", 2160, 990, 2310, 285);

    Label2 = label(f, "Label2", "Catalogue URL:", 408, 2304, 1272, 240, Qt::AlignRight);
    txtCatalogURL = box(f, "txtCatalogURL", "-", 1800, 2256, 3660, 288);
    txtCatalogURL->setToolTip("Don't include the actual name of the catalogue file.");
    cmdDefaults = button(f, "cmdDefaults", "Reset to Defaults", 5820, 2292, 1710, 375);
    Label4 = label(f, "Label4", "Download Source:", 324, 2664, 1368, 240, Qt::AlignRight);
    txtDLSource = box(f, "txtDLSource", "-", 1788, 2616, 3660, 315);
    txtDLSource->setToolTip("You can specify a mirror of the Gutenberg site here");
    Label1 = label(f, "Label1", "Save books to:", 360, 3024, 1320, 240, Qt::AlignRight);
    txtDownloadPath = box(f, "txtDownloadPath", "", 1800, 2976, 2625, 330);
    Picture1 = new QLabel(f);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(Px(5580), Px(3204), Px(555), Px(510));
    cmdExit = button(f, "cmdExit", "Exit", 6300, 3156, 1185, 555);
    // lblStatus receives texts through SetStatus.
    lblStatus = new StatusLabel(f);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setGeometry(Px(144), Px(3408), Px(5148), Px(288));
    lblStatus->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

// ---- loading and unloading ---------------------------------------------------

void fSHAREDGut::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // loaded_ is cleared only by Form_Unload, so a window hidden by CloseBrowser is not reloaded
    // when shown again.
    if (!loaded_)
        Form_Load();
}

void fSHAREDGut::Form_Load()
{
    // Each step below has its own Guard, so a failing step is recorded without stopping the later
    // ones.
    loaded_ = true;
    auto step = [](auto&& body) { rt::Guard("sub form_load", kModule, body); };
    // A window loaded afresh starts from its design.
    step([&] {
        transferState_ = 0;
        TransferDone = TransferFailed = false;
        lblTitle->setText("-");
        txtUrl->setText("-");
        lblFilename->setText("-");
        lblStatus->clear();
        FileToLoad.clear();
    });
    step([&] { lang::TranslateForm(cSharedLang::Instance(), this); });
    step([&] {
        model_->SetCaptions(Q(Translate("Book")), Q(Translate("Filename")));
    });
    // The transfer window and its callbacks exist before any transfer can start.
    step([&] { Inet(); });
    step([&] {
        QWidget* owner = parentWidget();
        // The window takes its owner's icon, or the application's when it has no owner.
        const QIcon icon = owner ? owner->windowIcon() : QApplication::windowIcon();
        setWindowIcon(icon);
        Picture1->setPixmap(icon.pixmap(Picture1->size()));
    });
    step([&] { ReadSettings(); });
    step([&] { UpdateRegenButton(); });
    // The catalogue loads last, after the settings and the Regen button state are in place.
    step([&] { LoadCatalogue(); });
}

fSHAREDInternet& fSHAREDGut::Inet()
{
    // Created on first use and then reused; the callbacks are wired once.
    if (!InetForm) {
        InetForm = std::make_unique<fSHAREDInternet>(this);
        InetForm->Status = [this](const std::string& text) { InetForm_Status(text); };
        InetForm->DownloadFinished = [this] { InetForm_DownloadFinished(); };
        InetForm->DownloadError = [this](const std::string& message) { InetForm_DownloadError(message); };
        InetForm->Receiving = [] {};
        // An answer other than success the transfer refuses itself. Of a
        // successful answer, a catalogue file replaces the earlier run's
        // copy only when it is no error page; a book goes to a free name and
        // is judged once it is there.
        InetForm->CheckDownload = [this](const std::string& arrived) -> std::string {
            // The flag is kept for later reading; a non-empty return refuses the transfer, and in
            // state 4 nothing is refused here.
            errorPageRefused_ = transferState_ != 4 && gutcat::LooksLikeErrorPage(arrived);
            return errorPageRefused_ ? "Error - Could not retrieve file" : "";
        };
    }
    return *InetForm;
}

void fSHAREDGut::Form_Unload()
{
    // The running transfer ends and no event reaches the unloaded window. The
    // transfer window itself stays: the close may come from inside one of its
    // own events (a message shown by the completion).
    Timer1->stop();
    // Cancel is called only while a transfer is connected.
    if (InetForm && InetForm->Connected())
        InetForm->Cancel();
    FileToLoad.clear();
    transferState_ = 0;
    catalogueRun_ = false;
    // The run buttons are turned back on so that a window shown again starts usable.
    EnableRunButtons(true);
    Busy(false);
    loaded_ = false;
}

void fSHAREDGut::closeEvent(QCloseEvent* event)
{
    // The close box unloads the window; nothing is stored. (Exit and a
    // finished "Download and Read" only hide it.)
    Form_Unload();
    QDialog::closeEvent(event);
}

// ---- settings --------------------------------------------------------------------

void fSHAREDGut::ReadSettings()
{
    cSHAREDSettings& store = cSHAREDSettings::Instance();
    rt::Guard("ReadSettings", kModule, [&] {
        // The default is the data folder with a final slash; each field has its own guard, so a
        // bad value leaves only that field unset.
        txtDownloadPath->setText(Q(rt::CStr(store.sGet("BookPath", rt::Variant(rt::DataFolder() + "/")))));
    });
    rt::Guard("ReadSettings", kModule, [&] {
        // Stored URLs get a final slash so that file names can be appended directly.
        txtCatalogURL->setText(
            Q(gutcat::WithFinalSlash(rt::CStr(store.sGet("GutenCatalogURL", rt::Variant(kDefaultMirror))))));
    });
    rt::Guard("ReadSettings", kModule, [&] {
        txtDLSource->setText(
            Q(gutcat::WithFinalSlash(rt::CStr(store.sGet("GutenDownloadPath", rt::Variant(kDefaultMirror))))));
    });
}

void fSHAREDGut::StoreSettings()
{
    cSHAREDSettings& store = cSHAREDSettings::Instance();
    rt::Guard("StoreSettings", kModule, [&] {
        // The book path is stored as typed, while both URLs are given a final slash.
        store.sSet("BookPath", rt::Variant(S(txtDownloadPath->text())));
        store.sSet("GutenCatalogURL", rt::Variant(gutcat::WithFinalSlash(S(txtCatalogURL->text()))));
        store.sSet("GutenDownloadPath", rt::Variant(gutcat::WithFinalSlash(S(txtDLSource->text()))));
    });
}

// ---- the list ----------------------------------------------------------------------

void fSHAREDGut::LoadCatalogue()
{
    auto step = [](auto&& body) { rt::Guard("LoadCatalogue", kModule, body); };
    // The list is cleared first, so a missing file leaves it empty.
    step([&] { model_->Clear(); });
    const std::string catalogue = DataFile("GutIndex.txt");
    if (!cSharedFileSubs::Instance().FileExists(catalogue)) {
        step([&] { lblCatalogueDate->setText("No catalogue file. Click Download Catalogue."); });
        step([&] { setWindowTitle("Project Gutenberg: Download a catalogue file to begin."); });
        step([&] { Tell("Cannot find GutIndex.txt. Please download or generate a new catalogue."); });
        return;
    }
    // The busy cursor spans the date and the reading; both are guarded, so Busy(false) still runs
    // after a failure.
    Busy(true);
    step([&] {
        // The file's date becomes a full month name, for example "March 05, 2004" in an English
        // locale.
        const rt::DateParts d = rt::SplitDate(cSharedFileSubs::Instance().FileDate(catalogue));
        lblCatalogueDate->setText("Catalogue last updated: " +
                                  QLocale().toString(QDate(d.year, d.month, d.day), "MMMM dd, yyyy"));
    });
    step([&] { model_->SetRows(gutcat::CatalogueRows(rt::ReadWholeFile(catalogue))); });
    Busy(false);
    step([&] { setWindowTitle("Project Gutenberg: " + QString::number(model_->Count()) + " titles."); });
}

int fSHAREDGut::SelectedRow() const
{
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    // With single selection there is at most one row; -1 means none.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void fSHAREDGut::SelectRow(int row)
{
    const QModelIndex index = model_->index(row, 0);
    // Replaces any selection with the row, scrolls it into view and fills the book fields.
    ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    ListView1->scrollTo(index);
    ShowSelectedBook();
}

void fSHAREDGut::ListView1_ItemClick() { ShowSelectedBook(); }

void fSHAREDGut::ShowSelectedBook()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const gutcat::CatalogueRow& book = model_->Row(row);
    lblTitle->setText(Q(book.title));
    // A title containing "*pg-oz*" in any case is fetched from AustraliaRoot instead of the
    // download source.
    const bool australian = cp1252::ToLower(book.title).find("*pg-oz*") != std::string::npos;
    const std::string root =
        gutcat::WithFinalSlash(australian ? AustraliaRoot : S(txtDLSource->text()));
    // The path's leading "/" is dropped because the root ends in one: "/etext95/smple10.txt" gives
    // "<root>etext95/smple10.txt".
    const std::string address = root + book.path.substr(book.path.empty() ? 0 : 1);
    lblFilename->setText(Q(rt::FileOnly(address)));
    txtUrl->setText(Q(address));
}

bool fSHAREDGut::SearchText(std::string& lowered)
{
    // The search text is lowered to match titles without regard to case; an empty text is refused
    // with a message.
    lowered = cp1252::ToLower(S(txtSearch->text()));
    if (!lowered.empty())
        return true;
    Tell(Translate("Please enter one or more words to search for"));
    return false;
}

void fSHAREDGut::cmdFind_Click()
{
    std::string lowered;
    if (!SearchText(lowered))
        return;
    // The search starts at the first row.
    const int row = model_->FindTitle(lowered, 0, false);
    if (row < 0) {
        Tell(Translate("No matches"));
        return;
    }
    SelectRow(row);
}

void fSHAREDGut::cmdFindNext_Click()
{
    std::string lowered;
    if (!SearchText(lowered))
        return;
    // After the selected row, round to it again; with none selected, from the top.
    const int row = model_->FindTitle(lowered, SelectedRow() + 1, true);
    // Unlike Find, a miss here shows no message.
    if (row >= 0)
        SelectRow(row);
}

// ---- the small buttons ---------------------------------------------------------------

void fSHAREDGut::cmdDefaults_Click()
{
    // Only the fields change; nothing is stored until StoreSettings.
    txtCatalogURL->setText(kDefaultMirror);
    txtDLSource->setText(kDefaultMirror);
}

void fSHAREDGut::cmdProxy_Click()
{
    // The proxy dialog lives on the stack for the length of the modal run.
    fSHAREDProxy proxy(this);
    rt::Interaction().ShowModal(proxy);
}

void fSHAREDGut::cmdWebCat_Click()
{
    Tell("Your web browser will now open with the Gutenberg index displayed.\r\n"
         "Download the files 'LS-R' (NOT LS-lR!) and 'GUTINDEX.ALL' and save them to " +
         rt::DataFolder() + "\r\nAfterwards, click Regen Catalogue to create a catalogue from the data.");
    cSharedWWW::Instance().WebSiteVisit(this, kWebIndexPage);
    // OK re-checks the data folder so that Regen can be enabled.
    if (rt::Interaction().MsgBox("Click OK once you've downloaded 'LS-R' and 'Gutindex.all'", rt::vbOKCancel,
                                 rt::ProgramName()) == rt::vbOK)
        UpdateRegenButton();
}

void fSHAREDGut::cmdAmazon_Click()
{
    std::string title = S(lblTitle->text());
    // The marker is removed so it is not sent as part of the search words.
    rt::ReplaceAll(title, "*PG-OZ*", "", true);
    cSharedWWW::Instance().SeekOnAmazon(title, true, "lpymcuet-04");
}

void fSHAREDGut::UpdateRegenButton()
{
    // Names are looked up as the file system has them, in any letter case.
    auto present = [](const char* lower) {
        // The folder is read afresh on each call, and each name is compared in lower case.
        for (const rt::FolderEntry& e : rt::ReadFolder(rt::DataFolder()))
            if (!e.folder && cp1252::ToLower(e.name) == lower)
                return true;
        return false;
    };
    // Regen stays off while a catalogue run is going, whatever files are present.
    cmdRegenCatalogue->setEnabled(!catalogueRun_ && present("ls-r") && present("gutindex.all"));
}

void fSHAREDGut::CloseBrowser()
{
    FileToLoad.clear();
    StoreSettings();
    // Hiding skips Form_Unload, so loaded_ stays set; pending events, the hide among them, are
    // handled before returning.
    hide();
    rt::Pump().ProcessEvents();
}

// ---- helpers -------------------------------------------------------------------------

void fSHAREDGut::SetStatus(const std::string& text) { lblStatus->setText(Q(text)); }

void fSHAREDGut::Busy(bool on)
{
    rt::Guard("Busy", kModule, [&] {
        if (on)
            cSHAREDSubs::Instance().BusyMouse();
        else
            cSHAREDSubs::Instance().NormalMouse();
    });
}

void fSHAREDGut::EnableRunButtons(bool on)
{
    // Turning these on leaves Regen alone; its state comes only from UpdateRegenButton.
    for (QPushButton* b : {cmdUpdateCat, cmdWebCat, cmdDownload, cmdDownloadAndRead})
        b->setEnabled(on);
    if (!on)
        cmdRegenCatalogue->setEnabled(false);
}

// ---- layout ---------------------------------------------------------------------------

void fSHAREDGut::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Layout();
}

void fSHAREDGut::Layout()
{
    // The list takes what the frame below it leaves; the frame keeps its size, centred.
    const int w = width();
    const int h = height();
    // The list keeps a 90-twip margin on each side.
    const int listWidth = w - 2 * Px(90);
    const int listHeight = h - Px(kListTop + kListGap + kFrame2Height + kBottomMargin);
    // A window too short for the frame gives the list zero height rather than a negative one.
    ListView1->setGeometry((w - listWidth) / 2, Px(kListTop), listWidth, std::max(listHeight, 0));
    Frame2->move((w - Frame2->width()) / 2, Px(kListTop) + std::max(listHeight, 0) + Px(kListGap));
}
