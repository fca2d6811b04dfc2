/*
 * Lets the user choose a book path from a history list, the file dialog, a web download or a typed
 * path, then hides with Cancelled telling the caller whether the path box holds the answer. The
 * constructor lays out and wires the controls and calls Form_Load, which lists the recent books
 * that still exist and preselects the newest. Showing the window queues Form_Activate, which opens
 * the file dialog at once when that list is empty. OK, a double click, the file dialog and a
 * retrieved download clear Cancelled; Cancel, Escape and the close button set it.
 */
#include "reader/frmPickFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "core/HandBackActivation.h"
#include "core/cSHAREDSettings.h"
#include "files/cSharedFileSelect.h"
#include "files/cSharedFileSubs.h"
#include "online/frmOpenUrl.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "reader/ArchiveBooks.h"
#include "reader/BookPattern.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmDefaultPath.h"

namespace {
const char* const kModule = "frmPickFile";
// Converts twips to pixels at 15 twips each, truncating: the fixed size of 6480 by 4200 twips
// becomes 432 by 280 pixels.
int Px(int twips) { return twips / 15; }
} // namespace

frmPickFile::frmPickFile(cSHAREDSettings& settings, clsRecentFiles& recent, std::string& ebookPath,
                         QWidget* parent)
    : QDialog(parent), settings_(settings), recent_(recent), ebookPath_(ebookPath)
{
    setObjectName("frmPickFile");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Px(6480), Px(4200));

    Label1 = new QLabel("History:", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(Px(120), Px(120), Px(840), Px(300));
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName("lstFiles");
    lstFiles->setGeometry(Px(960), Px(120), Px(5400), Px(2040));

    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(Px(120), Px(2280), Px(6240), Px(1080));
    Shape1->setAutoFillBackground(true);
    QPalette light = Shape1->palette();
    light.setColor(QPalette::Window, QApplication::palette().color(QPalette::Light));
    Shape1->setPalette(light);
    Shape1->setFrameShape(QFrame::StyledPanel);

    cmdPickFile = new QPushButton("Choose New File", this);
    cmdPickFile->setObjectName("cmdPickFile");
    cmdPickFile->setToolTip("Select the file to read");
    cmdPickFile->setGeometry(Px(240), Px(2400), Px(1800), Px(420));
    txtCurrentFile = new QLineEdit(this);
    txtCurrentFile->setObjectName("txtCurrentFile");
    txtCurrentFile->setGeometry(Px(240), Px(2910), Px(6000), Px(330));

    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdClear = new QPushButton("Clear History", this);
    cmdClear->setObjectName("cmdClear");
    cmdOpenUrl = new QPushButton("Open URL", this);
    cmdOpenUrl->setObjectName("cmdOpenUrl");
    cmdSetPath = new QPushButton("Settings", this);
    cmdSetPath->setObjectName("cmdSetPath");
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // The five buttons share one row starting at x = 8; each is 78 px wide and starts 84 px after
    // the one before, so Cancel starts at 8 and OK at 344, ending at 422 of the 432-px width.
    int x = Px(120);
    for (QPushButton* b : {cmdCancel, cmdClear, cmdOpenUrl, cmdSetPath, cmdOK}) {
        b->setGeometry(x, Px(3600), Px(1170), Px(420));
        x += Px(1260);
    }
    // No button is the window's default or cancel button.
    for (QPushButton* b : {cmdPickFile, cmdCancel, cmdClear, cmdOpenUrl, cmdSetPath, cmdOK})
        b->setAutoDefault(false);

    // itemClicked passes the item, which the handlers ignore; they read the list's current row
    // instead.
    connect(lstFiles, &QListWidget::itemClicked, this, [this] { lstFiles_Click(); });
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, [this] { lstFiles_DblClick(); });
    connect(cmdPickFile, &QPushButton::clicked, this, &frmPickFile::cmdPickFile_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPickFile::cmdCancel_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmPickFile::cmdClear_Click);
    connect(cmdOpenUrl, &QPushButton::clicked, this, &frmPickFile::cmdOpenUrl_Click);
    connect(cmdSetPath, &QPushButton::clicked, this, &frmPickFile::cmdSetPath_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmPickFile::cmdOK_Click);
    // The history is filled while the dialog is still being built, so it is ready before the
    // caller shows it.
    Form_Load();
}

void frmPickFile::Form_Load()
{
    // A failure ends the filling silently: the chooser opens with what it has.
    try {
        setWindowIcon(parentWidget() ? parentWidget()->windowIcon() : QApplication::windowIcon());
        // Emptied first so that a second call does not append the same paths again.
        HistoryPaths = rt::Collection<std::string>();
        const rt::Collection<std::string>& recent = recent_.RecentFiles();
        cSharedFileSubs& files = cSharedFileSubs::Instance();
        // Newest first; books that are gone are left out here but stay in the list file.
        std::vector<std::string> shown;
        // The recent list counts from 1 to Count with the newest book last, so walking down puts
        // the newest first in both HistoryPaths and the list.
        for (long i = recent.Count(); i >= 1; --i) {
            const std::string& path = recent.Item(i);
            if (!files.FileExists(path))
                continue;
            shown.push_back(path);
            HistoryPaths.Add(path);
        }
        // A member's copy shows the member's name, with its folder in the
        // archive where another row would read the same.
        for (const std::string& row : reader::HistoryRows(shown))
            lstFiles->addItem(cp1252::ToQString(row));
        if (lstFiles->count() > 0) {
            // setCurrentRow does not emit itemClicked, so the click handling is called here to
            // copy the newest path into the path box.
            lstFiles->setCurrentRow(0);
            lstFiles_Click();
        }
    } catch (...) {
    }
}

std::string frmPickFile::Filename()
{
    std::string text;
    rt::Guard("Filename", kModule, [&] { text = cp1252::FromQString(txtCurrentFile->text()); });
    return text;
}

void frmPickFile::Filename(const std::string& value) { txtCurrentFile->setText(cp1252::ToQString(value)); }

void frmPickFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QueueActivate();
}

void frmPickFile::QueueActivate()
{
    // A zero delay runs Form_Activate only after control returns to the event loop, once the show
    // has finished.
    QTimer::singleShot(0, this, &frmPickFile::Form_Activate);
}

void frmPickFile::Form_Activate()
{
    // picking_ keeps a queued activation that arrives while the file dialog is open from opening a
    // second one; a hidden chooser never opens it.
    if (!isVisible() || picking_)
        return;
    if (lstFiles->count() == 0)
        cmdPickFile_Click();
}

void frmPickFile::cmdPickFile_Click()
{
    picking_ = true;
    std::string folder;
    // Each step has its own guard: if reading the saved folder fails, folder stays empty and the
    // file dialog still opens.
    rt::Guard("cmdPickFile_Click", kModule,
              [&] { folder = rt::CStr(settings_.sGet("DefaultBookPath", modSubs::DefaultBookFolder())); });
    rt::Guard("cmdPickFile_Click", kModule, [&] {
        Filename(cSharedFileSelect::Instance().GetFile(folder, reader::kBookPattern, "Books"));
    });
    // Cleared before accepting, so a later activation can open the file dialog again.
    picking_ = false;
    // Also after a cancelled dialog: the chooser closes with nothing to open.
    AcceptCurrentFile();
}

void frmPickFile::AcceptCurrentFile()
{
    rt::Guard("AcceptCurrentFile", kModule, [&] {
        // The folder of whatever the path box holds becomes the file dialog's next starting
        // folder, so a pick from the history also moves it.
        settings_.sSet("DefaultBookPath", cSharedFileSubs::Instance().PathOnly(Filename()));
    });
    Cancelled = false;
    HideAndPump();
}

void frmPickFile::lstFiles_Click()
{
    const int row = lstFiles->currentRow();
    // Row r shows HistoryPaths item r + 1, as the collection counts from 1; a row of -1 (nothing
    // selected) or one past the stored paths leaves the box unchanged.
    if (row >= 0 && row < HistoryPaths.Count())
        Filename(HistoryPaths.Item(row + 1));
}

void frmPickFile::lstFiles_DblClick()
{
    // The double-clicked row is copied into the path box first, then accepted as OK would.
    lstFiles_Click();
    AcceptCurrentFile();
}

void frmPickFile::cmdOK_Click() { AcceptCurrentFile(); }

void frmPickFile::cmdCancel_Click()
{
    // Set before hiding, so the caller, resuming after the modal showing, reads the cancel.
    Cancelled = true;
    HideAndPump();
}

void frmPickFile::reject() { cmdCancel_Click(); }

void frmPickFile::closeEvent(QCloseEvent* event)
{
    // A close from the title bar is a cancel.
    Cancelled = true;
    QDialog::closeEvent(event);
}

void frmPickFile::cmdClear_Click()
{
    rt::Guard("cmdClear_Click", kModule, [&] {
        if (rt::Interaction().MsgBox("This will clear your file history. Are you sure?", rt::vbYesNo, "") != rt::vbYes)
            return;
        // The rows are removed only when the stored list was cleared; when clearing reports
        // failure they stay as shown.
        if (recent_.ClearRecentFileList()) lstFiles->clear();
    });
}

void frmPickFile::cmdOpenUrl_Click()
{
    std::string retrieved;
    bool cancelled = false;
    bool stalled = false;
    {
        // The dialog lives only inside this block: its answers are copied out and it is destroyed
        // before the chooser hides or shows a message.
        frmOpenUrl dialog(this);
        rt::Interaction().ShowModal(dialog);
        retrieved = dialog.RetrievedFile;
        cancelled = dialog.Cancelled;
        stalled = dialog.Stalled;
    }
    if (!retrieved.empty()) {
        // Cancelled stays False and DefaultBookPath keeps its folder.
        Filename(retrieved);
        HideAndPump();
        return;
    }
    // A download the user cancelled shows nothing; a stalled transfer and any other failure each
    // get their own message.
    if (!cancelled)
        rt::Interaction().MsgBox(stalled ? "The server stopped sending the file."
                                         : "Unable to retrieve the file from the specified URL",
                                 rt::vbOKOnly, "");
    // Back from the dialog the chooser is the active window again.
    QueueActivate();
}

void frmPickFile::cmdSetPath_Click()
{
    rt::Guard("cmdSetPath_Click", kModule, [&] {
        frmDefaultPath dialog(settings_, ebookPath_, this);
        rt::Interaction().ShowModal(dialog);
    });
    // Back from the dialog the chooser is the active window again.
    QueueActivate();
}

void frmPickFile::HideAndPump()
{
    // The window the chooser was opened from has the keyboard again.
    HideAndHandBackActivation(*this, parentWidget());
    // Pending events, the hide among them, are handled before the caller resumes.
    rt::Pump().ProcessEvents();
}
