#include "online/frmOpenUrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/HandBackActivation.h"
#include "core/PictureBox.h"
#include "core/cSharedLogging.h"
#include "core/cSharedProgress.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookExtensions.h"
#include "online/cSHAREDInternet.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DialogTwips.h"
#include "platform/FileSystem.h"
#include "platform/HexDigit.h"
#include "platform/Interaction.h"
#include "platform/Surface.h"

namespace {

using rt::Px;
using rt::Place;

// "%hh" decoded; bytes that form UTF-8 become code-page text, others stay as they are.
std::string PercentDecoded(const std::string& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && rt::HexDigit(text[i + 1]) >= 0 && rt::HexDigit(text[i + 2]) >= 0) {
            bytes += static_cast<char>(rt::HexDigit(text[i + 1]) * 16 + rt::HexDigit(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    if (bytes == text)
        return text;
    const QByteArray raw = QByteArray::fromStdString(bytes);
    const QString utf8 = QString::fromUtf8(raw);
    if (utf8.toUtf8() == raw)
        return cp1252::FromQString(utf8);
    return bytes;
}

// Longest name kept; file systems allow 255 bytes and the transfer's temporary
// file beside it adds a ".", ".quirelle-tmp-" and six letters and digits.
constexpr size_t kLongestName = 200;

} // namespace

frmOpenUrl::frmOpenUrl(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmOpenUrl");
    setWindowTitle("Read file from URL");
    setFixedSize(Px(6420), Px(1800));

    txtURL = new QLineEdit(this);
    txtURL->setObjectName("txtURL");
    Place(txtURL, 315, 270, 5775, 330);
    picProgress = new PictureBox(this);
    picProgress->setObjectName("picProgress");
    Place(picProgress, 315, 765, 5775, 240);
    Label1 = new QLabel("Paste a URL and press ENTER to retrieve and view the data from that web location.", this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    Place(Label1, 1470, 1155, 3600, 540);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    Place(cmdCancel, 315, 1215, 1095, 465);
    cmdOpen = new QPushButton("Open", this);
    cmdOpen->setObjectName("cmdOpen");
    cmdOpen->setDefault(true);
    Place(cmdOpen, 4995, 1215, 1095, 465);

    connect(cmdOpen, &QPushButton::clicked, this, &frmOpenUrl::cmdOpen_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOpenUrl::cmdCancel_Click);
    Form_Load();
}

frmOpenUrl::~frmOpenUrl() = default;

void frmOpenUrl::Form_Load()
{
    setWindowIcon(parentWidget() ? parentWidget()->window()->windowIcon() : QApplication::windowIcon());
}

std::string frmOpenUrl::DownloadFolder() { return rt::DownloadsFolder(); }

long long frmOpenUrl::LargestDownload() { return rt::archive::BookLimits().memberBytes; }

std::string frmOpenUrl::DownloadName(const std::string& address)
{
    std::string url = rt::TrimBlanks(address);
    url = url.substr(0, url.find('#'));
    url = url.substr(0, url.find('?'));
    // The extension is the text after the last "." anywhere in the address, so
    // a page name after a dotted host name counts as unknown and gets ".htm".
    const size_t dot = url.rfind('.');
    std::string ext = dot == std::string::npos ? "" : url.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    const bool known = ext.empty() || bookloaders::BookPattern().find(ext) != std::string::npos;

    std::string name = rt::FileOnly(PercentDecoded(rt::FileOnly(url)));
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }),
               name.end());
    name = rt::TrimBlanks(name);
    if (name.empty() || name == "." || name == "..")
        return "download.htm";
    if (!known)
        name += ".htm";
    if (name.size() > kLongestName) {
        const size_t extAt = name.rfind('.');
        const std::string tail = extAt != std::string::npos && name.size() - extAt <= 16 ? name.substr(extAt) : "";
        name = name.substr(0, kLongestName - tail.size()) + tail;
    }
    return name;
}

void frmOpenUrl::cmdOpen_Click()
{
    RetrievedFile.clear();
    Stalled = false;
    if (cInet)
        return; // one transfer at a time
    const std::string typed = cp1252::FromQString(txtURL->text());
    if (rt::TrimBlanks(typed).empty()) {
        rt::Interaction().MsgBox("Please specify a URL to retrieve", rt::vbOKOnly, "");
        return;
    }
    cInet = std::make_unique<cSHAREDInternet>();
    cInet->Progress = [this](float percent, const std::string& text) { cInet_Progress(percent, text); };
    cInet->MaxFileSize(LargestDownload());
    cSharedFileSubs::Instance().MkMissingDir(DownloadFolder());
    const std::string file = DownloadFolder() + "/" + DownloadName(typed);
    // The program names the file in Downloads after the address: a download
    // of ours there, which the next download of that name replaces.
    cInet->Replacing(rt::ReplaceReason::OwnDownload);
    Cancelled = false;
    cmdOpen->setEnabled(false);
    const bool ok = cInet->GetFile(typed, file, true, false, false, false);
    const bool tooLarge = !ok && cInet->ResponseTooLarge();
    Stalled = !ok && cInet->ResponseStalled();
    cInet.reset();
    cmdOpen->setEnabled(true);
    if (Cancelled || !isVisible())
        return; // the user left while it ran
    if (tooLarge) {
        // GetFile kept nothing of it; the user may try another address.
        cSharedLogging::Instance().AddAction("Download refused: larger than " + std::to_string(LargestDownload()) +
                                             " bytes");
        // The bar's count of what came before the refusal goes.
        picProgress->surface().SetBackColor(PictureBox::WindowColour());
        picProgress->surface().Cls();
        picProgress->update();
        rt::Interaction().MsgBox("The file at that address is larger than a book may be (" +
                                     rt::archive::SizeText(LargestDownload()) + "), so it was not opened.",
                                 rt::vbOKOnly, "");
        return;
    }
    RetrievedFile = ok && rt::FileExists(file) ? file : "";
    // The window the dialog was opened over has the keyboard again.
    HideAndHandBackActivation(*this, parentWidget());
    rt::Pump().ProcessEvents();
}

void frmOpenUrl::cmdCancel_Click()
{
    RetrievedFile.clear();
    Cancelled = true;
    if (cInet)
        cInet->Cancel();
    HideAndHandBackActivation(*this, parentWidget());
    rt::Pump().ProcessEvents();
}

void frmOpenUrl::cInet_Progress(float percent, const std::string& text)
{
    cSharedProgress::Instance().ShowProgressString(picProgress, percent, 100, text);
}

void frmOpenUrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmOpenUrl::closeEvent(QCloseEvent* event)
{
    // The close box is a cancel: nothing retrieved, nothing to report; a running transfer stops.
    RetrievedFile.clear();
    Cancelled = true;
    if (cInet)
        cInet->Cancel();
    QDialog::closeEvent(event);
}
