/*
 * Builds and fills the About dialog. The constructor picks the full or the stub layout by library
 * form and fixes the size that layout set. It then runs Form_Load to write the title and version
 * line from RunningProgram and translate the form, and centres the box. Link labels made by
 * AddLink call member handlers, which open addresses built on kMakerWebAddress through cSharedWWW.
 * SetFileDescription stores the text in a function-local static that RunningProgram reads, so it
 * must be called before a box is made for the description to show.
 */
#include "online/fSHAREDAbout.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <cstdlib>

#include "core/cSHAREDSubs.h"
#include "core/cSharedGraphicsAPI.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "formats/cSharedHTML.h"
#include "online/cSharedWWW.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

namespace {

// Rounds twips to whole pixels; at 15 twips per pixel, 7752 twips gives 516.8, so 517.
int Px(double twips) { return static_cast<int>(std::nearbyint(twips / cSharedGraphicsAPI::TwipsPerPixel(true))); }

std::string& FileDescription()
{
    static std::string description;
    return description;
}

// The box's own icon: a closed book with the maker's initial.
QIcon AboutIcon()
{
    // Painted at 32 by 32 on a transparent fill, so only the book shows.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 80, 150));
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.drawRoundedRect(QRectF(5, 3, 22, 26), 2, 2);
    p.setPen(QPen(QColor(240, 230, 200), 2));
    p.drawLine(QPointF(9, 4), QPointF(9, 28));
    QFont font("Liberation Serif");
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(10, 3, 17, 26), Qt::AlignCenter, "Q");
    return QIcon(picture);
}

// A label that reads as a link (blue, underlined) and calls its handler when clicked.
QString LinkText(const char* caption)
{
    // The caption is HTML-escaped; the "#" target is only a marker, since AddLink reacts to the
    // label's linkActivated signal instead.
    return QString("<a href=\"#\" style=\"color:#0000FF; text-decoration:underline\">%1</a>")
        .arg(QString(caption).toHtmlEscaped());
}

} // namespace

fSHAREDAbout::fSHAREDAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fSHAREDAbout");
    setModal(true);
    stubBuild_ = rt::CurrentLibraryForm() == LibraryForm::Older;
    if (stubBuild_)
        BuildStub();
    else
        BuildFull();
    // Locks the dialog at the size that the chosen build gave it with resize.
    setFixedSize(size());
    // Runs after the build because it writes into lblversion.
    Form_Load();
    // Centred on the primary screen's available area when a screen exists; otherwise the dialog
    // stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QLabel* fSHAREDAbout::AddLink(const char* name, const char* caption, void (fSHAREDAbout::*handler)())
{
    // Created as a child of the dialog, so Qt deletes it with the dialog.
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setText(LinkText(caption));
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    // The member pointer is captured per label, so one slot shape serves every link.
    connect(label, &QLabel::linkActivated, this, [this, handler](const QString&) { (this->*handler)(); });
    return label;
}

void fSHAREDAbout::BuildFull()
{
    resize(Px(7752), Px(5880));
    setWindowIcon(AboutIcon());

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(Px(120), Px(120), Px(7392), Px(900));
    lblversion = new QLabel(Frame1);
    lblversion->setObjectName("lblversion");
    lblversion->setAlignment(Qt::AlignCenter);
    lblversion->setWordWrap(true);
    lblversion->setGeometry(Px(120), Px(240), Px(7152), Px(540));

    Label5 = AddLink("Label5", "Why is this software free?", &fSHAREDAbout::Label5_Click);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setGeometry(Px(120), Px(1500), Px(7392), Px(300));

    Label1 = new QLabel("Catch me on ", this);
    Label1->setObjectName("Label1");
    lblMySpace = AddLink("lblMySpace", "Myspace", &fSHAREDAbout::lblMySpace_Click);
    Label4 = new QLabel("and", this);
    Label4->setObjectName("Label4");
    lblFacebook = AddLink("lblFacebook", "Facebook", &fSHAREDAbout::lblFacebook_Click);
    // One line, centred as a whole: "Catch me on Myspace and Facebook".
    int x = 0;
    const int gap = Px(60);
    for (QLabel* part : {Label1, lblMySpace, Label4, lblFacebook})
        x += part->sizeHint().width() + gap;
    // Total width less the trailing gap, centred: widths 70, 50, 25 and 60 with a gap of 4 total
    // 217, so in a 517-pixel box the line starts at 150.
    x = (width() - (x - gap)) / 2;
    for (QLabel* part : {Label1, lblMySpace, Label4, lblFacebook}) {
        part->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        part->setGeometry(x, Px(2100), part->sizeHint().width(), Px(300));
        x += part->sizeHint().width() + gap;
    }

    cmdNewsSub = new QPushButton("News Widget", this);
    cmdNewsSub->setObjectName("cmdNewsSub");
    cmdNewsSub->setToolTip("Add my news widget to your own web portal page");
    // Centred with width(), which already holds the size set by resize at the top of the build.
    cmdNewsSub->setGeometry((width() - Px(2400)) / 2, Px(2880), Px(2400), Px(420));
    connect(cmdNewsSub, &QPushButton::clicked, this, &fSHAREDAbout::cmdNewsSub_Click);

    cmdExit = new QPushButton("Exit", this);
    cmdExit->setObjectName("cmdExit");
    cmdExit->setGeometry((width() - Px(1800)) / 2, Px(5040), Px(1800), Px(420));
    cmdExit->setDefault(true);
    connect(cmdExit, &QPushButton::clicked, this, &fSHAREDAbout::cmdExit_Click);
}

void fSHAREDAbout::BuildStub()
{
    resize(Px(5910), Px(5775));
    // The stub's box carries the icon of the window that shows it.
    if (parentWidget())
        setWindowIcon(parentWidget()->window()->windowIcon());
    else
        setWindowIcon(QApplication::windowIcon());

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(Px(120), Px(120), Px(5670), Px(900));
    lblversion = new QLabel(Frame1);
    lblversion->setObjectName("lblversion");
    lblversion->setAlignment(Qt::AlignCenter);
    lblversion->setWordWrap(true);
    lblversion->setGeometry(Px(120), Px(240), Px(5430), Px(540));

    lblWebmasters = new QLabel("Webmasters:", this);
    lblWebmasters->setObjectName("lblWebmasters");
    lblWebmasters->setAlignment(Qt::AlignCenter);
    lblWebmasters->setGeometry(Px(120), Px(1800), Px(5670), Px(300));
    lblPadFiles = AddLink("lblPadFiles", "Get PAD files for all my software here", &fSHAREDAbout::lblPadFiles_Click);
    lblPadFiles->setAlignment(Qt::AlignCenter);
    lblPadFiles->setGeometry(Px(120), Px(2160), Px(5670), Px(300));

    cmdExit = new QPushButton("Exit", this);
    cmdExit->setObjectName("cmdExit");
    cmdExit->setGeometry((width() - Px(1800)) / 2, Px(4920), Px(1800), Px(420));
    cmdExit->setDefault(true);
    connect(cmdExit, &QPushButton::clicked, this, &fSHAREDAbout::cmdExit_Click);
}

std::string fSHAREDAbout::VersionLine(const ProgramFacts& facts, bool stubBuild)
{
    const std::string numbers = cSHAREDSubs::VersionText(facts.major, facts.minor, facts.revision);
    // The stub always writes the parentheses, so an empty description gives "Reader 1.5.28 ()";
    // the full build leaves them out.
    if (stubBuild)
        return facts.title + " " + numbers + " (" + facts.description + ")";
    std::string line = facts.title + " version: " + numbers;
    if (!facts.description.empty())
        line += " (" + facts.description + ")";
    return line;
}

fSHAREDAbout::ProgramFacts fSHAREDAbout::RunningProgram()
{
    ProgramFacts facts;
    // The application name comes first; without an application object, or with an empty name, the
    // program name is used.
    facts.title = QCoreApplication::instance() ? cp1252::FromQString(QCoreApplication::applicationName()) : "";
    if (facts.title.empty())
        facts.title = rt::ProgramName();
    // AppVersion writes the three numbers joined by ".".
    const std::string version = cSHAREDSubs::Instance().AppVersion();
    const char* at = version.c_str();
    char* end = nullptr;
    // Parsing stops at the first missing dot: "1.5.28" fills all three, "2" sets only major, and
    // an empty string leaves all three at 0.
    facts.major = static_cast<int>(std::strtol(at, &end, 10));
    if (*end == '.')
        facts.minor = static_cast<int>(std::strtol(end + 1, &end, 10));
    if (*end == '.')
        facts.revision = static_cast<int>(std::strtol(end + 1, &end, 10));
    facts.description = FileDescription();
    return facts;
}

void fSHAREDAbout::SetFileDescription(const std::string& description) { FileDescription() = description; }

std::string fSHAREDAbout::NewsWidgetAddress() { return std::string(kMakerWebAddress) + "/news/widget.htm"; }

std::string fSHAREDAbout::WhyFreeAddress()
{
    // The program name follows "?" as it is, without escaping.
    return std::string(kMakerWebAddress) + "/whyfree.htm?" + rt::ProgramName();
}

// The maker's pages lead on to its profiles, so no made-up profile name on another site is linked.
std::string fSHAREDAbout::FacebookAddress() { return std::string(kMakerWebAddress) + "/social/facebook.htm"; }

std::string fSHAREDAbout::MySpaceAddress() { return std::string(kMakerWebAddress) + "/social/myspace.htm"; }

std::string fSHAREDAbout::PadFilesAddress() { return std::string(kMakerWebAddress) + "/pad/index.htm"; }

void fSHAREDAbout::Form_Load()
{
    // Two guards, so the form is still translated when filling the title or the version line
    // fails.
    rt::Guard("Form_Load", "fSHAREDAbout", [&] {
        const ProgramFacts facts = RunningProgram();
        setWindowTitle(cp1252::ToQString("About " + facts.title));
        lblversion->setText(cp1252::ToQString(VersionLine(facts, stubBuild_)));
    });
    rt::Guard("Form_Load", "fSHAREDAbout", [&] { lang::TranslateForm(cSharedLang::Instance(), this); });
}

// Accepted ends the modal loop that shows the box.
void fSHAREDAbout::cmdExit_Click() { done(QDialog::Accepted); }

// this is passed, but WebSiteVisit does not use the window; the desktop opens the address itself.
void fSHAREDAbout::Visit(const std::string& address) { cSharedWWW::Instance().WebSiteVisit(this, address); }

void fSHAREDAbout::cmdNewsSub_Click() { Visit(NewsWidgetAddress()); }
void fSHAREDAbout::Label5_Click() { Visit(WhyFreeAddress()); }
void fSHAREDAbout::lblFacebook_Click() { Visit(FacebookAddress()); }
void fSHAREDAbout::lblMySpace_Click() { Visit(MySpaceAddress()); }
void fSHAREDAbout::lblPadFiles_Click() { Visit(PadFilesAddress()); }
