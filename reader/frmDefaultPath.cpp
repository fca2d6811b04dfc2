/*
 * Loads, edits and stores the default e-book folder, and supplies the two helpers that turn the
 * stored setting into a folder the reader can use. The dialog fills its text box from the setting
 * Path, or from DefaultBookFolder when none is stored, and always adds a trailing slash. The
 * picker button can replace that text. OK writes the text back to Path and then calls
 * ReadDefaultPath, so the caller's ebookPath reference follows the new setting at once.
 * DefaultBookFolder tries the documents folder, then the home folder, then the program folder.
 * ReadDefaultPath falls back to DefaultBookFolder when the stored folder is missing or reading it
 * fails. OK and Cancel both only hide the dialog, so the same instance can be shown again.
 */
#include "reader/frmDefaultPath.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/cSHAREDSettings.h"
#include "files/cSharedFileSelect.h"
#include "files/cSharedGetSpecialFolder.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"

namespace {
// Converts twips to pixels at a fixed 15 twips per pixel with integer division, so 6000 gives 400
// and 1500 gives 100, and any remainder is dropped.
int Px(int twips) { return twips / 15; }
} // namespace

// Both arguments are held by reference, so settings and ebookPath must outlive the dialog; OK
// writes through both of them.
frmDefaultPath::frmDefaultPath(cSHAREDSettings& settings, std::string& ebookPath, QWidget* parent)
    : QDialog(parent), settings_(settings), ebookPath_(ebookPath)
{
    setObjectName("frmDefaultPath");
    setWindowTitle("Set your default ebook path");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Px(6000), Px(1500));

    Label1 = new QLabel("Default Path:", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(Px(120), Px(180), Px(1200), Px(300));
    txtPath = new QLineEdit(this);
    txtPath->setObjectName("txtPath");
    txtPath->setGeometry(Px(1320), Px(150), Px(4020), Px(330));
    cmdPickPath = new QPushButton(". . .", this);
    cmdPickPath->setObjectName("cmdPickPath");
    cmdPickPath->setGeometry(Px(5400), Px(150), Px(480), Px(330));
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(Px(120), Px(840), Px(1200), Px(420));
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(Px(4680), Px(840), Px(1200), Px(420));
    // With auto-default off, none of the buttons becomes the default when it takes focus, so Enter
    // in the text box presses no button.
    for (QPushButton* b : {cmdPickPath, cmdCancel, cmdOK})
        b->setAutoDefault(false);

    connect(cmdPickPath, &QPushButton::clicked, this, &frmDefaultPath::cmdPickPath_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDefaultPath::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDefaultPath::cmdCancel_Click);
    // The text box is filled once, here, when the dialog is built.
    Form_Load();
}

void frmDefaultPath::Form_Load()
{
    // The dialog borrows its parent's icon when it has a parent, else the application's icon.
    setWindowIcon(parentWidget() ? parentWidget()->windowIcon() : QApplication::windowIcon());
    rt::Guard("Form_Load", "frmDefaultPath", [&] {
        // When no Path is stored, sGet yields the default book folder; either way a trailing slash
        // is added before the value is shown.
        const std::string path = rt::CStr(settings_.sGet("Path", modSubs::DefaultBookFolder()));
        txtPath->setText(cp1252::ToQString(cSharedFileSubs::Instance().AddSlashIfMissing(path)));
    });
}

void frmDefaultPath::cmdPickPath_Click()
{
    rt::Guard("cmdPickPath_Click", "frmDefaultPath", [&] {
        // A cancelled picker gives back the folder it started in.
        const std::string chosen = cSharedFileSelect::Instance().GetPath(cp1252::FromQString(txtPath->text()));
        // The picker's result is given a trailing slash before it replaces the text, so the box
        // keeps one form whether the text was typed or picked.
        txtPath->setText(cp1252::ToQString(cSharedFileSubs::Instance().AddSlashIfMissing(chosen)));
    });
}

void frmDefaultPath::cmdOK_Click()
{
    rt::Guard("cmdOK_Click", "frmDefaultPath", [&] {
        // Stored as typed: a folder that does not exist is only passed over by ReadDefaultPath.
        const std::string path = cSharedFileSubs::Instance().AddSlashIfMissing(cp1252::FromQString(txtPath->text()));
        // The box is rewritten with the slash-added form, so it shows exactly what is stored.
        txtPath->setText(cp1252::ToQString(path));
        settings_.sSet("Path", path);
        // The setting is reread into the caller's ebookPath straight after it is stored; a stored
        // folder that does not exist leaves ebookPath at the default book folder.
        modSubs::ReadDefaultPath(settings_, ebookPath_);
    });
    // hide runs outside the guard, so the dialog closes even when storing the path failed.
    hide();
}

// Cancel stores nothing, but the box keeps any edited text until something sets it again.
void frmDefaultPath::cmdCancel_Click() { hide(); }

std::string modSubs::DefaultBookFolder()
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string documents = cSharedGetSpecialFolder::Instance().MyDocsFolder();
    // An empty or missing documents folder falls through to the home folder.
    if (!documents.empty() && files.FolderExists(documents))
        return documents;
    const QByteArray home = QDir::homePath().toUtf8();
    // The home path goes to UTF-8 and then through FromNativePath; a conversion that yields no
    // value becomes empty and is skipped.
    const std::string homeFolder =
        rt::FromNativePath(std::string(home.constData(), static_cast<size_t>(home.size()))).value_or(std::string());
    if (!homeFolder.empty() && files.FolderExists(homeFolder))
        return files.AddSlashIfMissing(homeFolder);
    return rt::ProgramFolder();
}

void modSubs::ReadDefaultPath(cSHAREDSettings& settings, std::string& EbookPath)
{
    try {
        // sGet returns the stored Path, or DefaultBookFolder when Path is absent, and CStr turns
        // the result into a string.
        EbookPath = rt::CStr(settings.sGet("Path", DefaultBookFolder()));
        // A stored folder that no longer exists is replaced with the computed default.
        if (!cSharedFileSubs::Instance().FolderExists(EbookPath))
            EbookPath = DefaultBookFolder();
    } catch (...) {
        // A failure anywhere above also resets EbookPath, even if the assignment had already
        // happened.
        EbookPath = DefaultBookFolder();
    }
}
