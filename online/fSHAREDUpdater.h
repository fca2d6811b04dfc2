#pragma once
// The update checker: fetches the update version file from the update server,
// compares the offered version with the running one and says so, shows the
// release notes on request, downloads the installation package into the data
// folder and tells its owner when the user wants it installed. It also keeps
// the weekly automatic check's schedule in three settings and asks the user
// once whether that check is wanted.
//
// Sources: fSHAREDUpdater.cpp (the window, the check, the download, the
// schedule), fSHAREDUpdater_version.cpp (the version file and the version
// order).
//
// Safety: the version file, the details file and the package are fetched over
// HTTPS (plain HTTP only to this machine, which the tests use), and so is
// every address a redirect leads to: an answer from elsewhere is refused as a
// failed transfer. The version and details files are read only up to 64 KiB.
// A package replaces the saved one only when the server answered with
// success and, where the version file publishes a SHA-256, the package has
// it; an answer other than success is no version file and no release notes.
// The checker never runs what it downloaded: InstallFile hands the saved
// package to the owner.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class PictureBox;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class cSHAREDInternet;

class fSHAREDUpdater : public QDialog {
public:
    explicit fSHAREDUpdater(QWidget* parent = nullptr);
    ~fSHAREDUpdater() override;

    // A version: Major.Minor.Revision and a suffix after the revision's digits.
    struct Version {
        std::int16_t Major = 0;
        std::int16_t Minor = 0;
        std::int16_t Revision = 0;
        std::string Suffix;
    };

    // ---- the version file and the version order ----
    // Lines split at LF, CR removed: line 1 the offered version, line 2 the
    // package address with every "@@@" replaced by the version token. True
    // when line 1 has at least three fields. Outputs are always written.
    static bool ExtractVersionFromWebFile(const std::string& DataString, std::int16_t& NewMajor,
                                          std::int16_t& NewMinor, std::int16_t& NewMinorRevision,
                                          std::string& RevLetter, std::string& ProgURL);
    // A version text "major.minor.revision[suffix][.more]"; True with at least
    // three fields. Writes its outputs only as far as it reads them.
    static bool ExtractVersionFromAppVer(const std::string& text, std::int16_t& Major, std::int16_t& Minor,
                                         std::int16_t& Revision, std::string& Suffix);
    // A response that can be no version file: blank, or an HTML page.
    static bool ResponseRejected(const std::string& response);
    // The order of (Major, Minor, Revision, Suffix), the suffix by character code.
    static bool IsNewer(const Version& offered, const Version& own);
    // "1.5.28b"
    static std::string DisplayText(const Version& v);
    // "1528b": what replaces "@@@" in the package address.
    static std::string VersionToken(const Version& v);
    // The SHA-256 the version file publishes for the package: a third line of
    // 64 hexadecimal digits (lower-cased); "" when there is none.
    static std::string PublishedHash(const std::string& DataString);

    // ---- addresses ----
    // The update server: the setting UpdateServer, else kDefaultUpdateServer; no trailing "/".
    static std::string UpdateServer();
    static std::string VersionFileAddress(); // <server>/versions/QRL_current.txt
    static std::string DetailsFileAddress(); // <server>/versions/QRL_details.txt
    // True for an https address, and for an http one to this machine; the
    // rule for the first address and for every one a redirect leads to.
    static bool SecureAddress(const std::string& url);
    static constexpr const char* kDefaultUpdateServer = "https://quirelle.example.org";
    // The program's web site, named in the failure texts.
    static constexpr const char* kWebSiteHost = "quirelle.example.org";

    // ---- public operations ----
    void StopAll();
    // True when the offered version is newer than CurrentVersion (empty: the running program's).
    bool CheckForUpdate(bool SuppressForm, const std::string& UpdateURL, const std::string& DetailsURL,
                        const std::string& UpdateFilename, const std::string& CurrentVersion);
    void ShowandCheck(const std::string& UpdateURL, const std::string& DetailsURL,
                      const std::string& DownloadedFilename, const std::string& CurrentVersion);
    void DownloadAndInstall(const std::string& DownloadURL);
    // True when the weekly automatic check is switched off; asks once whether it is wanted.
    bool NoAutoCheck();
    // True when the last check lies seven days or more back.
    bool DoCheckNow();
    void SaveLastCheckDate();

    // ---- events ----
    std::function<void(const std::string& text)> Status;
    std::function<void()> Finished;
    std::function<void()> InstallFile;
    std::function<void()> FormClosed;

    // ---- controls ----
    QLabel* Label2;
    QFrame* Frame1;
    QLabel* Label1;
    QLabel* lblProgram;
    QLabel* Label3;
    QLabel* lblUpdate;
    PictureBox* picStatus;
    QTextEdit* txtDetails;
    QPushButton* cmdCheckAgain;
    QPushButton* cmdShowDetail;
    QPushButton* cmdProxy;
    QPushButton* cmdExit;
    QCheckBox* chkDisableAutoUpdate;
    QPushButton* cmdDownload;
    QPushButton* cmdDownloadInstall;

    // ---- handlers ----
    void Form_Load();
    void cmdCheckAgain_Click();
    void cmdShowDetail_Click();
    void cmdDownload_Click();
    void cmdDownloadInstall_Click();
    void cmdProxy_Click();
    void cmdExit_Click() { CloseUpdater(); }
    void cInternet_Progress(float Progresspercent, const std::string& Message);
    void cInternet_NoInternet() { noInternet_ = true; }

    // What the window remembers of the last check.
    const std::string& PackageURL() const { return packageUrl_; }
    const std::string& UpdateFilename() const { return updateFilename_; }
    // The folder the package is saved in, with a trailing "/": the data folder.
    static std::string PackageFolder();
    // The status line's last text.
    const std::string& StatusText() const { return statusText_; }
    // True while the window is loaded (made ready by a check, until closed).
    bool Loaded() const { return loaded_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool DownloadFile(const std::string& folder, const std::string& fileName, const std::string& url,
                      bool withProgressForm);
    void ShowUpdaterStatus(const std::string& text);
    void CloseUpdater();
    // Loads the window when it is not loaded: its designed state, then Form_Load.
    void EnsureLoaded();
    void Unload();
    void SetUpdateLabel(const std::string& text, std::uint32_t colour);
    void EnableSideButtons(bool on);
    // "Download Only" and "Download and Install" share their first two steps.
    bool CheckedDownload();
    // The check a whole package of an answer of success passes before it
    // replaces the saved one: "" or the status line that tells why it is
    // refused (also in packageRefusal_).
    std::string CheckPackage(const std::string& arrived);
    // The package is refused when its SHA-256 differs from the published one
    // (whatever its size), and, where none is published, when it is under
    // 25,000 bytes.
    std::string PackageRefusal(const std::string& arrived) const;
    // The status line of a package download that kept nothing, after its
    // transfer: the check's refusal; for a 404 or 410 answer, that the file
    // is not on the server; else "Error - Download failed." and the
    // transfer's reason, which goes to the log too.
    std::string DownloadFailure() const;

    std::unique_ptr<cSHAREDInternet> cInternet;
    std::string updateUrl_;
    std::string detailsUrl_;
    std::string updateFilename_;
    std::string packageUrl_;
    std::string packageHash_; // the SHA-256 published beside the remembered package address
    std::string packageRefusal_; // why the last package download was refused; "" when it was not
    bool checkRunning_ = false;
    bool noInternet_ = false;
    bool loaded_ = false;
    std::string statusText_;
};
