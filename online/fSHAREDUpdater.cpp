/*
 * Runs the update check and the package download behind the updater window. CheckForUpdate reads a
 * version file over HTTPS and compares the version it names with the program's own. It keeps the
 * package address and any published checksum in packageUrl_ and packageHash_. The download buttons
 * pass these to DownloadFile, whose transfer calls CheckPackage on what arrived before that file
 * may replace an earlier package. The window is set up lazily through EnsureLoaded and only hidden
 * on closing, so one object serves later checks, with loaded_ tracking its state. NoAutoCheck,
 * DoCheckNow and SaveLastCheckDate keep the weekly schedule in the settings store as a day number.
 */
#include "online/fSHAREDUpdater.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextEdit>
#include <QUrl>

#include <cmath>
#include <optional>

#include "core/PictureBox.h"
#include "core/cSHAREDSettings.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "core/cSharedLang_forms.h"
#include "core/cSharedLogging.h"
#include "core/cSharedProgress.h"
#include "files/cSharedFileSubs.h"
#include "online/cSHAREDInternet.h"
#include "online/fSHAREDProxy.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/DialogTwips.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Variant.h"

namespace {

constexpr const char* kModule = "fSharedUpdater";
// Colours keep red in the low byte and blue in the third byte, the order SetUpdateLabel unpacks.
constexpr std::uint32_t kGreen = 0x008000; // &H8000
constexpr std::uint32_t kRed = 0x0000C0;   // &HC0
// A package below this size is an error page or a cut transfer (when no
// checksum is published).
constexpr long long kSmallestPackage = 25000;
// Plain failure text. DownloadFailure appends the transfer's own reason after it when there is
// one.
constexpr const char* kDownloadFailed = "Error - Download failed.";
constexpr const char* kNotFoundOnServer = "Error - File not found on server.";
// The version and details files are a few lines: a longer answer is refused
// unread rather than held in memory.
constexpr std::int64_t kLargestTextFile = 64 * 1024;

using rt::Px;
using rt::Place;

// Passes text through the current language's translation.
std::string T(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

// Uses the application's name when one is set, otherwise the runtime's program name.
std::string ProgramTitle()
{
    std::string title = cp1252::FromQString(QCoreApplication::applicationName());
    return title.empty() ? rt::ProgramName() : title;
}

// Upper-cases only ASCII letters. Other bytes, including code-page 1252 letters, stay as they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Today as a whole day number: the clock's value with its fraction of a day dropped. DoCheckNow
// compares this against stored day numbers and against DateTextDay's result.
long Today() { return static_cast<long>(std::floor(rt::Clock().Now())); }

// "DD/MMM/YYYY" as the check once wrote it (month by the system's short name,
// the English one, or its number); nothing when the text denotes no date.
std::optional<long> DateTextDay(const std::string& text)
{
    // For example, " 05/Mar/2021 " splits into day 5, month text Mar and year 2021. A numeric
    // month such as 03 skips the name lookup below.
    const QStringList parts = cp1252::ToQString(text).trimmed().split('/');
    if (parts.size() != 3)
        return std::nullopt;
    bool dayOk = false, yearOk = false, monthOk = false;
    const int day = parts[0].trimmed().toInt(&dayOk);
    const int year = parts[2].trimmed().toInt(&yearOk);
    int month = parts[1].trimmed().toInt(&monthOk);
    // A month name is matched against the system locale's short names and the English ones,
    // ignoring case.
    if (!monthOk) {
        const QString name = parts[1].trimmed();
        const QLocale english(QLocale::English);
        for (int m = 1; m <= 12 && !monthOk; ++m) {
            if (name.compare(QLocale().monthName(m, QLocale::ShortFormat), Qt::CaseInsensitive) == 0 ||
                name.compare(english.monthName(m, QLocale::ShortFormat), Qt::CaseInsensitive) == 0) {
                month = m;
                monthOk = true;
            }
        }
    }
    // Years below 100 are refused, so a two-digit year yields no date.
    if (!dayOk || !yearOk || !monthOk || month < 1 || month > 12 || day < 1 || day > 31 || year < 100)
        return std::nullopt;
    // Builds the date and reads it back. A day past the month's end rolls into the next month and
    // no longer matches the day and month given.
    const double date = rt::DateSerial(year, month, day);
    const rt::DateParts back = rt::SplitDate(date);
    if (back.day != day || back.month != month)
        return std::nullopt; // 31/Feb and the like
    return static_cast<long>(date);
}

// The file's SHA-256 in lower-case hexadecimal; "" when it cannot be read.
std::string FileSha256(const std::string& path)
{
    // The whole file is streamed into the hash. A failed open or read gives an empty text, which
    // cannot match the non-empty checksum PackageRefusal compares it with.
    QFile file(QString::fromStdString(rt::NativePath(path)));
    if (!file.open(QIODevice::ReadOnly))
        return "";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return "";
    return hash.result().toHex().toStdString();
}

} // namespace

// Builds the fixed layout, then sets the transfer object's rules, which hold for every check and
// download this window makes.
fSHAREDUpdater::fSHAREDUpdater(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      cInternet(std::make_unique<cSHAREDInternet>())
{
    setObjectName("fSHAREDUpdater");
    setFixedSize(Px(7560), Px(4272));

    Label2 = new QLabel("Privacy Guarantee: No information is sent from your computer when you check for updates.", this);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Place(Label2, 120, 60, 7320, 480);

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::StyledPanel);
    Place(Frame1, 120, 600, 5400, 900);
    auto label = [&](const char* name, const char* caption, int left, int top, int width, bool right) {
        auto* l = new QLabel(caption, Frame1);
        l->setObjectName(name);
        if (right)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Place(l, left, top, width, 300);
        return l;
    };
    Label1 = label("Label1", "You have:", 60, 150, 1095, true);
    lblProgram = label("lblProgram", "", 1260, 150, 4050, false);
    Label3 = label("Label3", "Status:", 60, 510, 1095, true);
    lblUpdate = label("lblUpdate", "", 1260, 510, 4050, false);

    picStatus = new PictureBox(this);
    picStatus->setObjectName("picStatus");
    Place(picStatus, 120, 1620, 5400, 330);

    txtDetails = new QTextEdit(this);
    txtDetails->setObjectName("txtDetails");
    txtDetails->setReadOnly(true);
    txtDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Place(txtDetails, 120, 2070, 5400, 1380);

    auto button = [&](const char* name, const char* caption, int left, int top, int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        Place(b, left, top, width, 465);
        return b;
    };
    cmdCheckAgain = button("cmdCheckAgain", "Check Again", 5640, 600, 1800);
    cmdShowDetail = button("cmdShowDetail", "Show Version Details", 5640, 1170, 1800);
    cmdShowDetail->setToolTip("Reads details of the latest version from the server");
    cmdProxy = button("cmdProxy", "Proxy Setup", 5640, 1740, 1800);
    cmdExit = button("cmdExit", "Exit", 120, 3660, 1095);
    chkDisableAutoUpdate = new QCheckBox("Disable automatic checking", this);
    chkDisableAutoUpdate->setObjectName("chkDisableAutoUpdate");
    chkDisableAutoUpdate->setToolTip(
        "If you tick this box, the program will NOT check for updated versions. Recommended setting: not ticked");
    Place(chkDisableAutoUpdate, 1335, 3660, 2300, 465);
    cmdDownload = button("cmdDownload", "Download Only", 3720, 3660, 1680);
    cmdDownload->setToolTip("This will download the update package without installing it.");
    cmdDownloadInstall = button("cmdDownloadInstall", "Download and Install", 5520, 3660, 1920);
    cmdDownloadInstall->setToolTip("This will download the update package and update your copy of the program");

    connect(cmdCheckAgain, &QPushButton::clicked, this, &fSHAREDUpdater::cmdCheckAgain_Click);
    connect(cmdShowDetail, &QPushButton::clicked, this, &fSHAREDUpdater::cmdShowDetail_Click);
    connect(cmdProxy, &QPushButton::clicked, this, &fSHAREDUpdater::cmdProxy_Click);
    connect(cmdExit, &QPushButton::clicked, this, &fSHAREDUpdater::cmdExit_Click);
    connect(cmdDownload, &QPushButton::clicked, this, &fSHAREDUpdater::cmdDownload_Click);
    connect(cmdDownloadInstall, &QPushButton::clicked, this, &fSHAREDUpdater::cmdDownloadInstall_Click);

    // Progress and no-internet reports from the transfer object go to this window's handlers.
    cInternet->Progress = [this](float percent, const std::string& message) { cInternet_Progress(percent, message); };
    cInternet->NoInternet = [this] { cInternet_NoInternet(); };
    // The HTTPS rule holds for every address a transfer reaches, redirects included.
    cInternet->AddressAllowed(&fSHAREDUpdater::SecureAddress);
    // CheckForUpdate reads ResponseTooLarge after a transfer and reports a version file over this
    // size as unreadable.
    cInternet->MaxResponseSize(kLargestTextFile);
    // A package replaces an earlier one of its name only once it passed its checks.
    cInternet->CheckDownload([this](const std::string& arrived) { return CheckPackage(arrived); });
    // The package is a file of the program's own, under the name the reader gives it.
    cInternet->Replacing(rt::ReplaceReason::OwnFixedFile);

    // Centres the window on the primary screen's free area. With no screen it stays where Qt
    // placed it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

fSHAREDUpdater::~fSHAREDUpdater() = default;

// Ends with a slash, so the file name can be joined straight onto it.
std::string fSHAREDUpdater::PackageFolder() { return rt::DataFolder() + "/"; }

// ---- loading and closing ----

void fSHAREDUpdater::EnsureLoaded()
{
    // Runs once per showing. Unload clears loaded_, so the next check sets the window up afresh:
    // details hidden and the side buttons off until the check ends.
    if (loaded_)
        return;
    EnableSideButtons(false);
    txtDetails->hide();
    txtDetails->clear();
    lblUpdate->clear();
    loaded_ = true;
    Form_Load();
}

void fSHAREDUpdater::Form_Load()
{
    // Each part of the load is guarded separately, so a missing version or setting still lets the
    // rest fill in.
    rt::GuardDash("Form_Load", kModule, [&] {
        lblProgram->setText(cp1252::ToQString(ProgramTitle() + " version " + cSHAREDSubs::Instance().AppVersion()));
    });
    rt::GuardDash("Form_Load", kModule, [&] { setWindowTitle(cp1252::ToQString(ProgramTitle() + " Updater")); });
    rt::GuardDash("Form_Load", kModule, [&] {
        // The box starts ticked when no DisableAutoUpdateCheck value is stored.
        chkDisableAutoUpdate->setChecked(
            rt::CBool(cSHAREDSettings::Instance().sGet("DisableAutoUpdateCheck", rt::Variant(true))));
    });
}

void fSHAREDUpdater::Unload()
{
    // The window is only hidden, never destroyed, so it and its transfer object serve the next
    // check.
    hide();
    loaded_ = false;
}

void fSHAREDUpdater::CloseUpdater()
{
    // Both steps swallow their failures, so Unload still runs and the window always hides.
    try {
        cSHAREDSettings::Instance().sSet("DisableAutoUpdateCheck", rt::Variant(chkDisableAutoUpdate->isChecked()));
    } catch (...) {
    }
    try {
        // FormClosed is told after the checkbox is stored, so a listener that reads the setting
        // sees the new value.
        if (FormClosed)
            FormClosed();
    } catch (...) {
    }
    Unload();
}

void fSHAREDUpdater::closeEvent(QCloseEvent* event)
{
    // The close box: as "Exit".
    event->ignore();
    // Ignoring the event keeps Qt from closing the window itself. CloseUpdater stores the checkbox
    // and hides the window instead.
    CloseUpdater();
}

void fSHAREDUpdater::StopAll()
{
    // The running transfer is cancelled first. Pending events are processed after hiding, then
    // Unload resets loaded_.
    rt::Guard("StopAll", kModule, [&] { cInternet->Cancel(); });
    rt::Guard("StopAll", kModule, [&] {
        hide();
        rt::Pump().ProcessEvents();
    });
    Unload();
}

// ---- the check ----

void fSHAREDUpdater::EnableSideButtons(bool on)
{
    cmdCheckAgain->setEnabled(on);
    cmdShowDetail->setEnabled(on);
}

void fSHAREDUpdater::SetUpdateLabel(const std::string& text, std::uint32_t colour)
{
    lblUpdate->setText(cp1252::ToQString(text));
    QPalette palette = lblUpdate->palette();
    // Unpacks red from the low byte, then green, then blue. kRed, 0x0000C0, becomes QColor(0xC0,
    // 0, 0); kGreen, 0x008000, becomes QColor(0, 0x80, 0).
    palette.setColor(QPalette::WindowText, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    lblUpdate->setPalette(palette);
}

bool fSHAREDUpdater::CheckForUpdate(bool SuppressForm, const std::string& UpdateURL, const std::string& DetailsURL,
                                    const std::string& UpdateFilename, const std::string& CurrentVersion)
{
    // Every step runs under its own GuardDash, so a failing step is dropped and the check carries
    // on with the next one. Variables such as outcome keep whatever the failed step left.
    auto step = [&](auto&& body) { rt::GuardDash("CheckForUpdate", kModule, body); };
    bool result = false;
    std::string statusMessage;
    cSharedLogging& log = cSharedLogging::Instance();

    step([&] { EnsureLoaded(); });
    step([&] { EnableSideButtons(false); });
    // With no version passed, the program's own version is used. A version that is passed replaces
    // the text Form_Load set.
    std::string own = CurrentVersion;
    step([&] {
        if (!own.empty())
            lblProgram->setText(cp1252::ToQString("Version " + own));
        else
            own = cSHAREDSubs::Instance().AppVersion();
    });
    Version ownVersion;
    step([&] {
        ExtractVersionFromAppVer(own, ownVersion.Major, ownVersion.Minor, ownVersion.Revision, ownVersion.Suffix);
    });
    // SuppressForm is a by-value parameter changed here. A check that turns quiet because another
    // modal window is open therefore asks by message box later in the Newer case.
    step([&] {
        if (SuppressForm)
            return;
        // A modal window of the program keeps this one from showing: the check runs quietly.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this) {
            SuppressForm = true;
            return;
        }
        show();
        activateWindow();
        rt::Pump().ProcessEvents();
    });
    step([&] {
        chkDisableAutoUpdate->setChecked(
            rt::CBool(cSHAREDSettings::Instance().sGet("DisableAutoUpdateCheck", rt::Variant(true))));
    });
    step([&] {
        // A transfer still running from an earlier check or download is cancelled, so the new one
        // starts alone.
        if (cInternet->Connected())
            cInternet->Cancel();
    });
    // Kept so that Check Again, Show Version Details and the download buttons reuse this check's
    // addresses.
    updateUrl_ = UpdateURL;
    detailsUrl_ = DetailsURL;
    updateFilename_ = UpdateFilename;
    step([&] { ShowUpdaterStatus(T("Checking for update")); });
    // Proxy settings are applied again for each check, so changes made in Proxy Setup take effect
    // on the next one.
    step([&] { cInternet->ApplyProxy(); });

    std::string response;
    bool tooLarge = false;
    // While this flag is set, cInternet_Progress ignores progress reports, so the status strip
    // keeps the check's messages. DownloadFile clears the flag.
    checkRunning_ = true;
    step([&] {
        if (!SecureAddress(UpdateURL)) {
            log.AddAction("Update address refused, not an HTTPS address: " + UpdateURL, "CheckForUpdate", kModule);
            return;
        }
        response = cInternet->OpenURL(UpdateURL, false);
        if (cInternet->ResponseComplete())
            return;
        // A part of a version file, or one from a refused address, is no
        // version file; the server's page about an error was not read.
        response.clear();
        if (cInternet->StatusRefused())
            log.AddAction("Update file refused: " + cInternet->FailureReason(), "CheckForUpdate", kModule);
        // Size is tested only once the answer is known to be incomplete. A file that is too large
        // makes the outcome Unreadable rather than Failure.
        tooLarge = cInternet->ResponseTooLarge();
        if (tooLarge)
            log.AddAction("Update file refused: larger than " + std::to_string(kLargestTextFile) + " bytes",
                          "CheckForUpdate", kModule);
    });

    // Failure remains unless a later step sets something else. A refused address, an incomplete or
    // rejected answer, and a step that throws all end here.
    enum class Outcome { Failure, Unreadable, UpToDate, Newer } outcome = Outcome::Failure;
    Version offered;
    step([&] {
        if (tooLarge) {
            outcome = Outcome::Unreadable;
            return;
        }
        if (ResponseRejected(response))
            return;
        ShowUpdaterStatus(T("Data retrieved"));
        std::string url;
        ExtractVersionFromWebFile(response, offered.Major, offered.Minor, offered.Revision, offered.Suffix, url);
        // An empty package address means the file held no usable entry, so it is reported as
        // unreadable rather than as a failed transfer.
        if (url.empty()) {
            outcome = Outcome::Unreadable;
            return;
        }
        // A package address relative to the version file is taken from the same folder.
        const QUrl package(cp1252::ToQString(url));
        // Resolving replaces the last path segment of the version file's address, so a bare file
        // name points into that file's folder.
        if (package.isRelative())
            url = cp1252::FromQString(QUrl(cp1252::ToQString(UpdateURL)).resolved(package).toString());
        // The address and checksum outlive this call: the download buttons use the address, and
        // PackageRefusal uses the checksum.
        packageUrl_ = url;
        packageHash_ = PublishedHash(response);
        outcome = IsNewer(offered, ownVersion) ? Outcome::Newer : Outcome::UpToDate;
    });
    // Computed for every outcome, but only the Newer and UpToDate texts use it.
    const std::string offeredText = Upper(DisplayText(offered));

    switch (outcome) {
    case Outcome::Newer:
        step([&] { EnableSideButtons(true); });
        // Only a check that read a version saves the date. After Unreadable or Failure, DoCheckNow
        // still finds the weekly check due.
        step([&] { SaveLastCheckDate(); });
        step([&] { SetUpdateLabel("Version " + offeredText + " is available!", kGreen); });
        result = true;
        step([&] {
            // A quiet check that finds a newer version asks first. Yes hides the window and shows
            // it again modally.
            if (!SuppressForm)
                return;
            const int answer = rt::Interaction().MsgBox(
                T("An update is available. Would you like to view the details now?"), rt::vbYesNo, "");
            if (answer == rt::vbYes) {
                hide();
                rt::Interaction().ShowModal(*this);
            }
        });
        break;
    case Outcome::UpToDate:
        step([&] { SaveLastCheckDate(); });
        step([&] { log.LogEvent("Already up to date (Available version is " + offeredText + ")"); });
        step([&] { SetUpdateLabel(T("You're up to date!"), kRed); });
        statusMessage = T("Latest available version is") + " " + offeredText;
        break;
    case Outcome::Unreadable:
        step([&] { SetUpdateLabel("Could not read update status from file", kRed); });
        statusMessage = "Update check failed, could not read download filename";
        break;
    case Outcome::Failure:
        log.AddAction("Could not retrieve information from the update server.");
        if (noInternet_) {
            log.AddAction("MSINET control is missing or outdated");
            step([&] { SetUpdateLabel(T("Could not retrieve update status"), kRed); });
            statusMessage = std::string("The internet control (MSINET.OCX) is missing or outdated. Visit the Runtimes "
                                        "page on ") +
                            kWebSiteHost + " to download an updated version.";
        } else {
            log.AddAction(std::string("Please visit ") + kWebSiteHost + " to see if an update is available.");
            step([&] { SetUpdateLabel(T("Could not retrieve update status"), kRed); });
            statusMessage =
                T(std::string("Update check failed. Visit ") + kWebSiteHost + " to update this program manually.");
        }
        break;
    }
    step([&] { ShowUpdaterStatus(statusMessage); });
    step([&] { log.AddDebug(statusMessage); });
    // The side buttons come back on for every outcome, so Check Again can retry after a failure.
    step([&] { EnableSideButtons(true); });
    // A download needs a package address: one this check read, or one an
    // earlier check read. Without one a download could only repeat the check
    // that just failed.
    step([&] {
        cmdDownload->setEnabled(!packageUrl_.empty());
        cmdDownloadInstall->setEnabled(!packageUrl_.empty());
    });
    step([&] {
        // Finished is called last, once all labels and buttons hold their final state.
        if (Finished)
            Finished();
    });
    // True only when a newer version was found.
    return result;
}

void fSHAREDUpdater::ShowandCheck(const std::string& UpdateURL, const std::string& DetailsURL,
                                  const std::string& DownloadedFilename, const std::string& CurrentVersion)
{
    updateUrl_ = UpdateURL;
    detailsUrl_ = DetailsURL;
    updateFilename_ = DownloadedFilename;
    bool newer = false;
    rt::GuardDash("ShowandCheck", kModule,
                  [&] { newer = CheckForUpdate(false, UpdateURL, DetailsURL, DownloadedFilename, CurrentVersion); });
    rt::GuardDash("ShowandCheck", kModule, [&] {
        // A newer version leaves the window shown without blocking. Otherwise, once loaded and
        // with no other modal window open, the window is shown again modally.
        if (newer || !loaded_)
            return;
        // A window shown without blocking becomes modal by being shown again.
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this)
            return;
        hide();
        rt::Interaction().ShowModal(*this);
    });
}

// An empty version makes CheckForUpdate use the program's own version.
void fSHAREDUpdater::cmdCheckAgain_Click() { CheckForUpdate(false, updateUrl_, detailsUrl_, updateFilename_, ""); }

void fSHAREDUpdater::cmdShowDetail_Click()
{
    rt::GuardDash("cmdShowDetail_Click", kModule, [&] {
        cSHAREDSubs::Instance().BusyMouse();
        txtDetails->setPlainText("Retrieving info...");
        txtDetails->show();
        rt::Pump().ProcessEvents();
        std::string response;
        bool fetched = false;
        // Only an HTTPS address is fetched. Any other address leaves fetched false, and the
        // failure text is shown.
        if (SecureAddress(detailsUrl_)) {
            response = cInternet->OpenURL(detailsUrl_, false);
            fetched = cInternet->ResponseComplete();
        }
        // An empty details file is empty notes; only a failed fetch or an error page says so.
        const QString lower = cp1252::ToQString(response).toLower();
        // A page that mentions both html and 404 is treated as the server's not-found page, not as
        // notes.
        if (!fetched || (lower.contains("html") && lower.contains("404"))) {
            txtDetails->setPlainText(cp1252::ToQString(
                T("Unable to read data from server. Please check your internet settings and try again.")));
        } else {
            std::string notes;
            // Each line feed gets a carriage return put before it: "a\nb" becomes "a\r\nb".
            for (char c : response) {
                if (c == '\n')
                    notes += '\r';
                notes += c;
            }
            txtDetails->setPlainText(cp1252::ToQString(notes));
        }
    });
    // Outside the guarded block, so the pointer returns to normal even when a step fails.
    cSHAREDSubs::Instance().NormalMouse();
}

// ---- the package ----

bool fSHAREDUpdater::DownloadFile(const std::string& folder, const std::string& fileName, const std::string& url,
                                  bool withProgressForm)
{
    bool result = false;
    const std::string target = folder + fileName;
    auto step = [&](auto&& body) { rt::GuardDash("DownloadFile", kModule, body); };
    // Cleared so that cInternet_Progress draws this transfer's progress in the status strip.
    checkRunning_ = false;
    step([&] {
        cInternet->ApplyProxy();
        cSHAREDSubs::Instance().BusyMouse();
    });
    step([&] { cSharedLogging::Instance().LogEvent("Trying to download " + url); });
    bool ok = false;
    bool transferred = false;
    // Cleared before the transfer, so DownloadFailure sees only what CheckPackage set for this
    // package.
    packageRefusal_.clear();
    step([&] {
        if (SecureAddress(url)) {
            // Records that a transfer was tried. A refused address then gets the plain message,
            // and a failed transfer gets the detailed one.
            transferred = true;
            ok = cInternet->GetFile(url, target, true, false, false, withProgressForm);
        } else {
            cSharedLogging::Instance().AddAction("Package address refused, not an HTTPS address: " + url,
                                                 "DownloadFile", kModule);
        }
    });
    step([&] {
        // A failed or refused download kept nothing: an earlier package of that name stays.
        if (!ok) {
            ShowUpdaterStatus(transferred ? DownloadFailure() : kDownloadFailed);
            return;
        }
        // What arrived passed CheckPackage: it is the package.
        cSharedProgress::Instance().ShowProgressString(picStatus, 1, 1, "100%");
        result = true;
    });
    cSHAREDSubs::Instance().NormalMouse();
    return result;
}

std::string fSHAREDUpdater::DownloadFailure() const
{
    // A refusal by CheckPackage is the most exact reason and comes first. Next, a refused 404 or
    // 410 answer means not found. Last comes the transfer's own reason.
    if (!packageRefusal_.empty())
        return packageRefusal_;
    const long status = cInternet->HttpStatus();
    if (cInternet->StatusRefused() && (status == 404 || status == 410))
        return kNotFoundOnServer;
    // The transfer's own account: the status of an answer other than
    // success, a connection cut midway, a time-out.
    std::string reason = cInternet->FailureReason();
    if (reason.empty())
        return kDownloadFailed;
    cSharedLogging::Instance().AddAction("Package download failed: " + reason, "DownloadFile", kModule);
    // The reason is capitalised and closed with a full stop: "connection timed out" gives "Error -
    // Download failed. Connection timed out."
    if (reason.front() >= 'a' && reason.front() <= 'z')
        reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
    if (reason.back() != '.')
        reason += '.';
    return kDownloadFailed + (" " + reason);
}

std::string fSHAREDUpdater::CheckPackage(const std::string& arrived)
{
    // A check that cannot be made keeps the earlier package.
    packageRefusal_ = kDownloadFailed;
    // PackageRefusal's answer replaces the preset only if the call returns. An empty text accepts
    // the file; any other text refuses it and becomes the failure message.
    rt::GuardDash("DownloadFile", kModule, [&] { packageRefusal_ = PackageRefusal(arrived); });
    return packageRefusal_;
}

std::string fSHAREDUpdater::PackageRefusal(const std::string& arrived) const
{
    // A published checksum decides, whatever the size.
    if (!packageHash_.empty()) {
        // Compared as exact text, so the published checksum must be in the same lower-case
        // hexadecimal form that FileSha256 produces.
        if (FileSha256(arrived) == packageHash_)
            return "";
        return "Error - The downloaded file does not match its published checksum.";
    }
    // Without a checksum, 25000 bytes or more is accepted. A smaller file is refused: an
    // 18000-byte file containing <html> is reported as not found on the server, any other as too
    // small.
    if (rt::FileLength(arrived) >= kSmallestPackage)
        return "";
    std::string content;
    cSharedFileSubs::Instance().LoadTextFile(arrived, content);
    if (cp1252::ToQString(content).contains("<HTML>", Qt::CaseInsensitive))
        return kNotFoundOnServer;
    return "Error - The downloaded file is too small to be the update package.";
}

bool fSHAREDUpdater::CheckedDownload()
{
    // With no package address yet, a quiet check runs first to find one. The download then uses
    // whatever address that check left.
    if (packageUrl_.empty())
        CheckForUpdate(true, updateUrl_, detailsUrl_, updateFilename_, "");
    return DownloadFile(PackageFolder(), updateFilename_, packageUrl_, false);
}

void fSHAREDUpdater::cmdDownload_Click()
{
    rt::Guard("cmdDownload_Click", kModule, [&] {
        if (!CheckedDownload())
            return;
        rt::Interaction().MsgBox("File saved to " + PackageFolder() + updateFilename_, rt::vbOKOnly, "");
    });
}

void fSHAREDUpdater::cmdDownloadInstall_Click()
{
    rt::Guard("cmdDownloadInstall_Click", kModule, [&] {
        if (!CheckedDownload())
            return;
        if (rt::Interaction().MsgBox(T("The update has been downloaded. Do you want to install it now?"), rt::vbYesNo,
                                     "") == rt::vbYes) {
            // Hidden, with events processed, before InstallFile runs. CloseUpdater then stores the
            // checkbox and tells FormClosed.
            hide();
            rt::Pump().ProcessEvents();
            if (InstallFile)
                InstallFile();
            CloseUpdater();
        } else {
            rt::Interaction().MsgBox("File saved to " + PackageFolder() + updateFilename_, rt::vbOKOnly, "");
        }
    });
}

void fSHAREDUpdater::DownloadAndInstall(const std::string& DownloadURL)
{
    // Only downloads the given address into the package folder under the current file name.
    // Nothing is installed here, and the download's result is not used.
    rt::Guard("DownloadAndInstall", kModule,
              [&] { DownloadFile(PackageFolder(), updateFilename_, DownloadURL, false); });
}

void fSHAREDUpdater::cInternet_Progress(float Progresspercent, const std::string& Message)
{
    // Reports that arrive during a version check are ignored, so the check's status text stays.
    if (checkRunning_)
        return;
    // At 100 the strip shows "Downloaded" with the message, centred. Below 100 it draws a bar of
    // the percent out of 100.
    if (Progresspercent == 100) {
        cSharedProgress::Instance().PrintCentered(picStatus, "Downloaded " + Message, true,
                                                  static_cast<std::int32_t>(PictureBox::ButtonTextColour()),
                                                  static_cast<std::int32_t>(PictureBox::WindowColour()));
        return;
    }
    cSharedProgress::Instance().ShowProgressString(picStatus, Progresspercent, 100, Message);
}

void fSHAREDUpdater::ShowUpdaterStatus(const std::string& text)
{
    // statusText_ keeps the last status, and Status, when set, is told of every one.
    statusText_ = text;
    cSharedProgress::Instance().PrintCentered(picStatus, text, true,
                                              static_cast<std::int32_t>(PictureBox::ButtonTextColour()),
                                              static_cast<std::int32_t>(PictureBox::WindowColour()));
    if (Status)
        Status(text);
}

void fSHAREDUpdater::cmdProxy_Click()
{
    // A fresh dialog for each showing, released when this method returns. Its settings reach
    // transfers through the next ApplyProxy.
    fSHAREDProxy dialog(this);
    lang::TranslateForm(cSharedLang::Instance(), &dialog);
    rt::Interaction().ShowModal(dialog);
}

// ---- the weekly schedule ----

bool fSHAREDUpdater::NoAutoCheck()
{
    cSHAREDSettings& settings = cSHAREDSettings::Instance();
    bool asked = false;
    // A missing or unreadable AskedAboutAutoUpdates counts as not asked.
    try {
        asked = settings.IsSettingPresent("AskedAboutAutoUpdates") &&
                rt::CBool(settings.sGet("AskedAboutAutoUpdates"));
    } catch (...) {
    }
    if (!asked) {
        // Marked as asked before the question is put, so the question comes only once even if
        // storing the answer fails.
        settings.sSet("AskedAboutAutoUpdates", rt::Variant(true));
        const int answer = rt::Interaction().MsgBox(
            "Do you want to enable an automatic weekly check for new versions of this software? (Recommended)",
            rt::vbYesNo, "");
        // Any answer other than yes disables the automatic check.
        settings.sSet("DisableAutoUpdateCheck", rt::Variant(answer != rt::vbYes));
    }
    bool disabled = true;
    try {
        // A value that is missing or unreadable counts as disabled, and the method returns true,
        // meaning no automatic check.
        disabled = rt::CBool(settings.sGet("DisableAutoUpdateCheck", rt::Variant(true)));
    } catch (...) {
    }
    if (disabled) {
        cSharedLogging::Instance().LogEvent("Automatic update check is disabled");
        return true;
    }
    return false;
}

bool fSHAREDUpdater::DoCheckNow()
{
    // Worked example: today 45000 gives due 44993. A stored 44995 is not due; 44993 or earlier is
    // due, and 45010 (after today) is due too. A missing value reads as due, so the first run
    // checks.
    const long today = Today();
    const long due = today - 7;
    std::string text;
    try {
        text = rt::CStr(cSHAREDSettings::Instance().sGet("LastUpdateCheck", rt::Variant(std::to_string(due))));
    } catch (...) {
        return true;
    }
    long last = 0;
    // A slash marks a DD/MMM/YYYY text; any other text must be a whole day number.
    if (text.find('/') != std::string::npos) {
        const std::optional<long> day = DateTextDay(text);
        if (!day)
            return true; // no date: check, and the check stores a day number
        last = *day;
    } else {
        bool ok = false;
        last = cp1252::ToQString(text).trimmed().toLong(&ok);
        if (!ok)
            return true;
    }
    // A last check after today (a clock set wrong once) would put every check off: check now.
    return last <= due || last > today;
}

void fSHAREDUpdater::SaveLastCheckDate()
{
    // Stored as a plain day number, the form DoCheckNow's number branch reads.
    cSHAREDSettings::Instance().sSet("LastUpdateCheck", rt::Variant(std::to_string(Today())));
}
