// The update checker: the version file and the version order, quiet and
// visible checks against a version file served on 127.0.0.1, the weekly
// schedule's keys, and the package download's status, size, page and checksum rules.
#include <filesystem>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "online/fSHAREDUpdater.h"
#include "platform/AppPaths.h"
#include "platform/DateValue.h"
#include "platform/FileSystem.h"
#include "platform/Variant.h"
#include "support/FakeClock.h"
#include "support/LogText.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TestServers.h"
#include "TransferFixture.h"

namespace {

using Version = fSHAREDUpdater::Version;

// Collects every output of ExtractVersionFromWebFile so that one table row can compare them all.
// The defaults are zero and empty, so a field the parser leaves unset compares as zero or "".
struct Parsed {
    std::int16_t major = 0, minor = 0, revision = 0;
    std::string suffix, url;
    bool result = false;
};

// Turns the out-parameter call into a single returned value and keeps its boolean result beside
// the fields.
Parsed Parse(const std::string& file)
{
    Parsed p;
    p.result = fSHAREDUpdater::ExtractVersionFromWebFile(file, p.major, p.minor, p.revision, p.suffix, p.url);
    return p;
}

// Ignores the parser's result and keeps whatever fields it set. Own text with only two fields,
// such as "1.5", therefore compares as 0.0.0, as the ordering table expects.
Version V(const std::string& text)
{
    Version v;
    fSHAREDUpdater::ExtractVersionFromAppVer(text, v.Major, v.Minor, v.Revision, v.Suffix);
    return v;
}

// Line one of a version file is the version and line two is the package address; "@@@" in the
// address becomes the version token. For example, "1.5.29" gives token "1529", so
// "downloads/setup@@@.exe" reads as "downloads/setup1529.exe". CRLF and LF both end a line, later
// lines are ignored, and a file with no line end fails.
TEST(UpdateVersionFile, ReadsVersionAndPackageAddress)
{
    struct Case {
        const char* file;
        int major, minor, revision;
        const char* suffix;
        const char* url;
        bool result;
    } cases[] = {
        {"1.5.29\r\ndownloads/setup@@@.exe\r\n", 1, 5, 29, "", "downloads/setup1529.exe", true},
        {"1.5.29\ndownloads/setup@@@.exe\n", 1, 5, 29, "", "downloads/setup1529.exe", true},
        {"1.5.29\ndownloads/setup@@@.exe\nany third line\nand more", 1, 5, 29, "", "downloads/setup1529.exe", true},
        {"1.5.29", 0, 0, 0, "", "", false},                           // one line, no line end
        {"", 0, 0, 0, "", "", false},
        {"1.5\nx/@@@/@@@.exe", 0, 0, 0, "", "x/000/000.exe", false},  // two fields: 0.0.0, token 000
        {"1.5.28b\nsetup@@@.exe", 1, 5, 28, "b", "setup1528b.exe", true},
        {"1.5.28beta.7\nsetup.exe", 1, 5, 28, "beta", "setup.exe", true}, // a fourth field is ignored
        {"1.06.0031\np", 1, 6, 31, "31", "p", true},                     // the suffix is what follows "31"
        {"1.5. 5\np", 1, 5, 5, "5", "p", true},
        {"1.5.\np", 1, 5, 0, "", "p", true},
        {"1.5.40000\np", 1, 5, 0, "0000", "p", true},                     // out of range: stays 0, logged
        {"1.5.29\n  spaced @@@ \r\n", 1, 5, 29, "", "  spaced 1529 ", true}, // blanks stay part of the address
    };
    // Streaming the file text into each expectation names the failing row, because the table cases
    // have no names.
    for (const Case& c : cases) {
        const Parsed p = Parse(c.file);
        EXPECT_EQ(p.major, c.major) << c.file;
        EXPECT_EQ(p.minor, c.minor) << c.file;
        EXPECT_EQ(p.revision, c.revision) << c.file;
        EXPECT_EQ(p.suffix, c.suffix) << c.file;
        EXPECT_EQ(p.url, c.url) << c.file;
        EXPECT_EQ(p.result, c.result) << c.file;
    }
    // The overflow row is parsed again after the loop so that its log entry is the latest action.
    // rfind at position 0 then tests that CurrentAction starts with the overflow message.
    Parse("1.5.40000\np");
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction().rfind("Overflow(6) in ExtractVersionFromAppVer", 0), 0u)
        << cSharedLogging::Instance().CurrentAction();
}

// Empty or blank answers are refused, and so is any answer containing "<html" in any letter case,
// even after a valid first line. "html 404" passes because it lacks the "<".
TEST(UpdateVersionFile, RejectsBlankAnswersAndPages)
{
    for (const char* response : {"", "   ", "<HTML><body>Not found</body></HTML>", "1.5.29\n<html>", "x<HtMl"})
        EXPECT_TRUE(fSHAREDUpdater::ResponseRejected(response)) << response;
    for (const char* response : {"1.5.29\nsetup.exe", "html 404"})
        EXPECT_FALSE(fSHAREDUpdater::ResponseRejected(response)) << response;
}

// Fields are compared in order: major, minor and revision numerically, then the suffix. A suffix
// beats none, "b" beats "a", "ab" beats "a", and "A" against "a" is not newer. "1.06.0031" reads
// as 1.6.31 with suffix "31", so it is newer than plain 1.6.31.
TEST(UpdateVersionFile, OrdersVersionsFieldByField)
{
    struct Case {
        const char* offered;
        const char* own;
        bool newer;
    } cases[] = {
        {"2.0.0", "1.9.99", true},   {"1.4.99", "1.5.0", false}, {"1.5.28", "1.5.28", false},
        {"1.5.28a", "1.5.28", true}, {"1.5.28A", "1.5.28a", false}, {"1.5.28b", "1.5.28a", true},
        {"1.5.28ab", "1.5.28a", true}, {"1.06.0031", "1.6.31", true}, {"1.5", "1.5.28", false},
        {"0.0.1", "1.5", true}, // an own version of two fields compares as 0.0.0
    };
    for (const Case& c : cases)
        EXPECT_EQ(fSHAREDUpdater::IsNewer(V(c.offered), V(c.own)), c.newer) << c.offered << " against " << c.own;
    // DisplayText drops leading zeros ("05" shows as 5). VersionToken joins the fields without
    // dots: 1, 5, 28 and "b" give "1528b".
    EXPECT_EQ(fSHAREDUpdater::DisplayText(V("1.05.28b")), "1.5.28b");
    EXPECT_EQ(fSHAREDUpdater::VersionToken(V("1.5.28b")), "1528b");
}

// A published hash is a third line of 64 hex characters. It comes back in lower case without its
// CRLF, and a missing or non-hash third line gives "".
TEST(UpdateVersionFile, PublishedHashAndSafeAddresses)
{
    const std::string hash(64, 'A');
    EXPECT_EQ(fSHAREDUpdater::PublishedHash("1.5.29\nsetup.exe\n" + hash + "\r\n"), std::string(64, 'a'));
    EXPECT_EQ(fSHAREDUpdater::PublishedHash("1.5.29\nsetup.exe\n"), "");
    EXPECT_EQ(fSHAREDUpdater::PublishedHash("1.5.29\nsetup.exe\nrelease notes"), "");
    EXPECT_EQ(fSHAREDUpdater::PublishedHash("1.5.29\nsetup.exe"), "");

    struct Case {
        const char* url;
        bool safe;
    } cases[] = {
        {"https://quirelle.example.org/versions/QRL_current.txt", true},
        {"HTTPS://host/x", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://localhost/x", true},
        {"http://quirelle.example.org/versions/QRL_current.txt", false},
        {"http://127.0.0.1@evil.example.com/x", false}, // the host is the part after "@"
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"setup.exe", false},
        {"", false},
        // Effective addresses as the transfer reports them after redirects.
        {"https://downloads.example.com:8443/setup.exe?v=2", true},
        {"http://LOCALHOST:8080/pkg/setup.bin", true},
        {"http://[::1]:8080/pkg/setup.bin", true},
        {"http://127.0.0.2/x", false},             // this machine only by its one loopback name
        {"http://127.0.0.1.example.com/x", false},
        {"http://localhost.example.com/x", false},
        {"http://user:pw@127.0.0.1/x", true},
        {"https:///x", false},                     // no host
        {"gopher://127.0.0.1/x", false},
        {"http://127.0.0.1:80x/x", false},         // no address at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(fSHAREDUpdater::SecureAddress(c.url), c.safe) << c.url;
}

// ---- checks against a served version file ----

class UpdateCheck : public ::testing::Test {
protected:
    // Settings are reset so that no LastUpdateCheck or auto-check key carries over between tests.
    // The clock is set half a day past the start of the fixed day, and a package left in the data
    // folder is removed.
    void SetUp() override
    {
        cSHAREDSettings::ResetForTests();
        clock.now = today + 0.5;
        for (const char* name : {"QuirelleEXE.exe"})
            std::filesystem::remove(rt::NativePath(rt::DataFolder() + "/" + name));
    }
    // Removes the saved package so that a later test's FileExists and ReadBytes see only its own
    // download.
    void TearDown() override { std::filesystem::remove(rt::NativePath(Package())); }

    // Answers are looked up in this order: the replies map, the version file, the details file,
    // the cut package, any other /pkg/ path, and finally 404.
    HttpReply Serve(const HttpRequest& q)
    {
        // Asked as a proxy the request names the whole address: its path decides all the same.
        std::string path = q.target;
        if (path.rfind("http://", 0) == 0)
            path = path.substr(std::min(path.size(), path.find('/', 7)));
        if (const auto it = replies.find(path); it != replies.end())
            return it->second;
        if (path == "/versions/QRL_current.txt") {
            // A failing status is served with versionFile as its body, so a page that reads like a
            // version file can still be tested. An empty file gets an HTML 404 page instead.
            if (versionStatus != 200)
                return WithStatus(versionStatus,
                                  versionFile.empty() ? "<html><body>404 Not Found</body></html>" : versionFile);
            return Body(versionFile);
        }
        if (path == "/versions/QRL_details.txt")
            return Body(details);
        // Promises 30000 bytes but closes after 10000. The transfer therefore reports 20000 bytes
        // remaining, which is the text the package test expects.
        if (path == "/pkg/cut.bin") {
            HttpReply r = Body(Pattern(30000));
            r.closeAfter = 10000;
            return r;
        }
        if (path.rfind("/pkg/", 0) == 0)
            return WithStatus(packageStatus, package);
        return NotFound();
    }
    // Only 200 and 404 get their usual reason phrase; every other status reads "Error".
    static HttpReply WithStatus(int status, const std::string& body)
    {
        HttpReply r = Body(body);
        r.status = status;
        r.reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
        return r;
    }
    // A 302 reply with only a Location header and no body.
    static HttpReply Redirect(const std::string& location)
    {
        HttpReply r;
        r.status = 302;
        r.reason = "Found";
        r.headers = {{"Location", location}};
        return r;
    }
    // Every transfer of the checker goes through the test server as its proxy:
    // an address on another host reaches the test server too, and nothing else.
    void UseServerAsProxy()
    {
        cSHAREDSettings& settings = cSHAREDSettings::Instance();
        settings.sSet("ProxyType", rt::Variant(2));
        settings.sSet("ProxyServer", rt::Variant("127.0.0.1"));
        settings.sSet("ProxyPort", rt::Variant(std::to_string(server.port())));
    }
    // The requests that named a host other than this machine.
    size_t RequestsElsewhere() const
    {
        size_t n = 0;
        for (const HttpRequest& q : server.requests)
            n += q.target.find("example.com") != std::string::npos;
        return n;
    }
    std::string Current() const { return server.url("/versions/QRL_current.txt"); }
    std::string Details() const { return server.url("/versions/QRL_details.txt"); }
    // The default own version 1.5.28 equals the default version file's version, so a plain Check
    // finds the program up to date.
    bool Check(fSHAREDUpdater& updater, bool quiet, const std::string& own = "1.5.28")
    {
        return updater.CheckForUpdate(quiet, Current(), Details(), "QuirelleEXE.exe", own);
    }
    // The same file name that Check passes to CheckForUpdate, placed in the data folder.
    static std::string Package() { return rt::DataFolder() + "/QuirelleEXE.exe"; }
    // Reads a key as text, or "" when it is absent.
    std::string Setting(const char* key) { return rt::CStr(cSHAREDSettings::Instance().sGet(key, rt::Variant(""))); }
    // The day serial as whole-number text, which is the form SaveLastCheckDate stores.
    std::string TodayText() const { return std::to_string(static_cast<long>(today)); }

    // A fixed day, so date keys and TodayText never depend on the real calendar.
    const double today = rt::DateSerial(2026, 12, 12);
    FakeClock clock;
    ScriptedInteraction user;
    std::string versionFile = "1.5.28\n/pkg/setup@@@.bin\n";
    int versionStatus = 200;
    std::string details = "Release notes\nline two";
    std::string package;
    int packageStatus = 200;
    // Consulted before all the served files, so a test can override any path, the version and
    // details files included.
    std::map<std::string, HttpReply> replies; // by path, before the files above
    // Declared last, so it is constructed after every field Serve reads and, members being
    // destroyed in reverse order, is destroyed before them.
    HttpTestServer server{[this](const HttpRequest& q) { return Serve(q); }};
};

// Each row runs as a visible check and then as a quiet one. LastUpdateCheck is written only when
// the file was read, whether the program is newer or up to date. The label upper-cases a suffix
// ("1.5.28B"), unlike DisplayText, and an empty second line counts as an unreadable download
// filename.
TEST_F(UpdateCheck, OutcomesOfQuietAndVisibleChecks)
{
    struct Case {
        const char* name;
        std::string file;
        int status;
        bool newer;
        std::string label;
        std::string statusLine;
        bool stored; // LastUpdateCheck written
        bool downloads; // a package address is known: the download buttons are on
    } cases[] = {
        {"newer", "1.5.29\n/pkg/setup@@@.bin\n", 200, true, "Version 1.5.29 is available!", "", true, true},
        {"newer with suffix", "1.5.28b\r\n/pkg/setup@@@.bin\r\n", 200, true, "Version 1.5.28B is available!", "",
         true, true},
        {"up to date", "1.5.28\n/pkg/setup@@@.bin\n", 200, false, "You're up to date!",
         "Latest available version is 1.5.28", true, true},
        {"unreadable", "1.5.29\n\n", 200, false, "Could not read update status from file",
         "Update check failed, could not read download filename", false, false},
        {"html answer", "<HTML><body>Moved</body></HTML>", 200, false, "Could not retrieve update status",
         "Update check failed. Visit quirelle.example.org to update this program manually.", false, false},
        {"failed", "", 404, false, "Could not retrieve update status",
         "Update check failed. Visit quirelle.example.org to update this program manually.", false, false},
        // The server's page about an error is no version file, whatever it holds.
        {"404 in plain words", "File not found", 404, false, "Could not retrieve update status",
         "Update check failed. Visit quirelle.example.org to update this program manually.", false, false},
        {"500 that reads as a version file", "1.5.29\n/pkg/setup@@@.bin\n", 500, false,
         "Could not retrieve update status",
         "Update check failed. Visit quirelle.example.org to update this program manually.", false, false},
    };
    for (bool quiet : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? " (quiet)" : " (visible)"));
            // Resets per row so that a date stored by an earlier row cannot satisfy this row's
            // LastUpdateCheck expectation.
            cSHAREDSettings::ResetForTests();
            versionFile = c.file;
            versionStatus = c.status;
            fSHAREDUpdater updater;
            int finished = 0;
            std::vector<std::string> statuses;
            updater.Finished = [&] { ++finished; };
            updater.Status = [&](const std::string& t) { statuses.push_back(t); };
            // Only a quiet check that finds a newer version asks a question. Answering No keeps
            // the window hidden.
            if (quiet && c.newer)
                user.AnswerMsgBox(rt::vbNo);
            EXPECT_EQ(Check(updater, quiet), c.newer);
            EXPECT_EQ(finished, 1);
            EXPECT_EQ(updater.lblUpdate->text().toStdString(), c.label);
            if (!c.newer) {
                // The status line is compared only when no newer version was found, because the
                // newer rows expect "".
                EXPECT_EQ(updater.StatusText(), c.statusLine);
            }
            EXPECT_EQ(statuses.front(), "Checking for update");
            EXPECT_EQ(updater.isVisible(), !quiet) << "a quiet check stays hidden; No leaves it hidden";
            EXPECT_TRUE(updater.cmdCheckAgain->isEnabled());
            EXPECT_TRUE(updater.cmdShowDetail->isEnabled());
            EXPECT_EQ(updater.cmdDownload->isEnabled(), c.downloads);
            EXPECT_EQ(updater.cmdDownloadInstall->isEnabled(), c.downloads);
            EXPECT_EQ(Setting("LastUpdateCheck"), c.stored ? TodayText() : "");
            updater.hide();
        }
    }
    // Comes from the up-to-date row: the log names the available version even though the label
    // does not.
    EXPECT_NE(LogText().find("Already up to date (Available version is 1.5.28)"), std::string::npos);
    // Only the quiet checks that found a newer version asked.
    const auto asked = user.Asked(QuestionKind::MsgBox);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "An update is available. Would you like to view the details now?");
    EXPECT_EQ(asked[0].style, rt::vbYesNo);
}

// A package address read by an earlier check survives a failed one: the
// downloads stay on; a later check that reads one turns them on again.
TEST_F(UpdateCheck, TheDownloadsFollowAKnownPackageAddress)
{
    // The first 404 leaves no package address, so both download buttons are off. The 200 check
    // reads one. The second 404 fails the label but keeps the address, so the buttons stay on.
    fSHAREDUpdater updater;
    versionStatus = 404;
    Check(updater, false);
    EXPECT_FALSE(updater.cmdDownload->isEnabled());
    EXPECT_FALSE(updater.cmdDownloadInstall->isEnabled());
    versionStatus = 200;
    updater.cmdCheckAgain_Click();
    EXPECT_TRUE(updater.cmdDownload->isEnabled());
    EXPECT_TRUE(updater.cmdDownloadInstall->isEnabled());
    versionStatus = 404;
    updater.cmdCheckAgain_Click();
    EXPECT_EQ(updater.lblUpdate->text().toStdString(), "Could not retrieve update status");
    EXPECT_TRUE(updater.cmdDownload->isEnabled());
    EXPECT_TRUE(updater.cmdDownloadInstall->isEnabled());
}

// The modal callback records the label and buttons while the window is open. cmdExit_Click then
// ends the modal, which lets CheckForUpdate return. The relative "/pkg/setup@@@.bin" resolves
// against the server with token "200".
TEST_F(UpdateCheck, YesToTheQuietQuestionShowsTheWindowModally)
{
    versionFile = "2.0.0\n/pkg/setup@@@.bin\n";
    fSHAREDUpdater updater;
    user.AnswerMsgBox(rt::vbYes);
    std::string shownLabel;
    bool buttons = false;
    user.AnswerModal([&](QDialog&) {
        shownLabel = updater.lblUpdate->text().toStdString();
        buttons = updater.cmdCheckAgain->isEnabled() && updater.cmdShowDetail->isEnabled();
        updater.cmdExit_Click();
    });
    EXPECT_TRUE(Check(updater, true));
    EXPECT_EQ(shownLabel, "Version 2.0.0 is available!");
    EXPECT_TRUE(buttons);
    EXPECT_EQ(updater.lblUpdate->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(updater.PackageURL(), server.url("/pkg/setup200.bin")) << "a relative package address is taken from the version file's folder";
}

// While another application-modal dialog is showing, a visible check stays hidden and asks the
// quiet question, exactly once.
TEST_F(UpdateCheck, AVisibleCheckUnderAModalWindowRunsQuietly)
{
    versionFile = "2.0.0\n/pkg/setup@@@.bin\n";
    QDialog other;
    other.setWindowModality(Qt::ApplicationModal);
    other.show();
    fSHAREDUpdater updater;
    user.AnswerMsgBox(rt::vbNo);
    EXPECT_TRUE(Check(updater, false));
    EXPECT_FALSE(updater.isVisible());
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
}

// The own version passed to Check ("0.0.0") is shown and used for the first comparison only. Check
// Again compares with the running program, which is at least 0.0.1.
TEST_F(UpdateCheck, CheckAgainComparesWithTheRunningProgram)
{
    fSHAREDUpdater updater;
    versionFile = "0.0.1\n/pkg/setup@@@.bin\n";
    EXPECT_TRUE(Check(updater, false, "0.0.0"));
    EXPECT_EQ(updater.lblProgram->text().toStdString(), "Version 0.0.0");
    updater.cmdCheckAgain_Click(); // the running program is no older than 0.0.1
    EXPECT_EQ(updater.lblUpdate->text().toStdString(), "You're up to date!");
}

// Plain http to another host fails before any transfer: the test server receives no request at
// all.
TEST_F(UpdateCheck, RefusesAPlainHttpServerElsewhere)
{
    fSHAREDUpdater updater;
    EXPECT_FALSE(updater.CheckForUpdate(false, "http://quirelle.example.org/versions/QRL_current.txt", "", "QuirelleEXE.exe", ""));
    EXPECT_EQ(updater.lblUpdate->text().toStdString(), "Could not retrieve update status");
    EXPECT_TRUE(server.requests.empty());
}

// Any non-200 answer, an HTML page, a cut transfer or a 1 MB body (plain or chunked) shows the
// "unable" text. Empty notes show as empty.
TEST_F(UpdateCheck, ShowsReleaseNotes)
{
    const std::string unable = "Unable to read data from server. Please check your internet settings and try again.";
    HttpReply cut = Body(Pattern(3000));
    cut.closeAfter = 1000;
    HttpReply chunked = Body(Pattern(1 << 20), false);
    chunked.chunked = true;
    struct Case {
        const char* name;
        std::optional<HttpReply> reply; // none: the details file as `details` holds it
        std::string details;
        std::string shown;
    } cases[] = {
        {"notes", std::nullopt, "Release notes\nline two", "Release notes\nline two"},
        {"empty notes", std::nullopt, "", ""},
        {"a 404 page", std::nullopt, "<html><h1>404 Not Found</h1></html>", unable},
        {"404 in plain words", WithStatus(404, "File not found"), "", unable},
        {"a 500 with notes in it", WithStatus(500, "Release notes\nline two"), "", unable},
        {"a cut transfer", cut, "", unable},
        {"1 MB", Body(Pattern(1 << 20)), "", unable},
        {"1 MB chunked", chunked, "", unable},
    };
    // One check first gives the window a details address. The same updater then serves every row,
    // and clearing replies keeps the previous row's override from leaking into the next.
    fSHAREDUpdater updater;
    Check(updater, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        details = c.details;
        replies.clear();
        if (c.reply)
            replies["/versions/QRL_details.txt"] = *c.reply;
        updater.cmdShowDetail_Click();
        EXPECT_TRUE(updater.txtDetails->isVisible());
        EXPECT_EQ(updater.txtDetails->toPlainText().toStdString(), c.shown);
    }
}

TEST_F(UpdateCheck, AVersionFileLargerThan64KiBIsUnreadable)
{
    // "whole" is exactly 65536 bytes. The head is 24 bytes (6 for "2.0.0\n" and 18 for the address
    // line), so 65511 padding 'x's plus the final "\n" fill it.
    constexpr size_t kBound = 64 * 1024;
    const std::string head = "2.0.0\n/pkg/setup@@@.bin\n";
    // A version file padded to the bound with lines that are read past.
    const std::string whole = head + std::string(kBound - head.size() - 1, 'x') + "\n";
    // Chunked replies set the chunked flag and pass false as Body's second argument.
    const auto reply = [](const std::string& body, bool chunked) {
        HttpReply r = Body(body, !chunked);
        r.chunked = chunked;
        return r;
    };
    struct Case {
        const char* name;
        HttpReply reply;
        bool refused;
    } cases[] = {
        {"64 KiB", reply(whole, false), false},
        {"64 KiB chunked", reply(whole, true), false},
        {"one byte more", reply(whole + "x", false), true},
        {"1 MB", reply(head + Pattern(1 << 20), false), true},
        {"1 MB chunked", reply(head + Pattern(1 << 20), true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per row so that a refused row can show LastUpdateCheck still empty.
        cSHAREDSettings::ResetForTests();
        replies["/versions/QRL_current.txt"] = c.reply;
        fSHAREDUpdater updater;
        EXPECT_EQ(Check(updater, false), !c.refused);
        updater.hide();
        // A refused oversize answer counts as unreadable rather than unretrieved. No part of it,
        // including its valid first two lines, is kept.
        if (c.refused) {
            EXPECT_EQ(updater.lblUpdate->text().toStdString(), "Could not read update status from file");
            EXPECT_EQ(updater.StatusText(), "Update check failed, could not read download filename");
            EXPECT_EQ(updater.PackageURL(), "") << "nothing of a refused answer is used";
            EXPECT_EQ(Setting("LastUpdateCheck"), "");
        } else {
            EXPECT_EQ(updater.PackageURL(), server.url("/pkg/setup200.bin"));
        }
    }
    // Writes the recorded actions to the log before the log text is searched for the refusal.
    cSharedLogging::Instance().WriteActionsToLog();
    EXPECT_NE(LogText().find("Update file refused: larger than 65536 bytes"), std::string::npos);
}

// 3024 bytes are promised but the connection closes after 2500. Both version lines arrived, yet
// the check still fails and keeps no address.
TEST_F(UpdateCheck, ACutVersionFileFailsTheCheck)
{
    HttpReply cut = Body("2.0.0\n/pkg/setup@@@.bin\n" + Pattern(3000));
    cut.closeAfter = 2500;
    replies["/versions/QRL_current.txt"] = cut;
    fSHAREDUpdater updater;
    EXPECT_FALSE(Check(updater, false));
    EXPECT_EQ(updater.lblUpdate->text().toStdString(), "Could not retrieve update status");
    EXPECT_EQ(updater.PackageURL(), "");
    EXPECT_EQ(Setting("LastUpdateCheck"), "");
}

// With the test server as proxy, redirects to other hosts would reach it and be counted. A
// relative redirect on this machine is followed; redirects to http elsewhere, ftp or file are
// refused. The refused package's status line names only the scheme and host of the target.
TEST_F(UpdateCheck, RedirectsLeadOnlyToSecureAddresses)
{
    UseServerAsProxy();
    package = Pattern(25000);
    replies = {
        {"/versions/moved.txt", Redirect("/versions/QRL_current.txt")},
        {"/versions/elsewhere.txt", Redirect("http://updates.example.com/versions/QRL_current.txt")},
        {"/versions/toftp.txt", Redirect("ftp://127.0.0.1:9/versions/QRL_current.txt")},
        {"/pkg/moved.bin", Redirect("/pkg/setup.bin")},
        {"/pkg/elsewhere.bin", Redirect("http://downloads.example.com/pkg/setup.bin")},
        {"/pkg/tofile.bin", Redirect("file:///etc/passwd")},
    };
    // The version file: plain HTTP on this machine is followed, anything else fails the check.
    struct VersionCase {
        const char* path;
        bool read;
    } versionCases[] = {{"/versions/moved.txt", true}, {"/versions/elsewhere.txt", false}, {"/versions/toftp.txt", false}};
    for (const VersionCase& c : versionCases) {
        SCOPED_TRACE(c.path);
        versionFile = "2.0.0\n/pkg/setup@@@.bin\n";
        fSHAREDUpdater updater;
        EXPECT_EQ(updater.CheckForUpdate(false, server.url(c.path), Details(), "QuirelleEXE.exe", "1.5.28"), c.read);
        EXPECT_EQ(updater.lblUpdate->text().toStdString(),
                  c.read ? "Version 2.0.0 is available!" : "Could not retrieve update status");
        EXPECT_EQ(updater.PackageURL().empty(), !c.read);
        updater.hide();
    }
    // The package: refused redirects save nothing.
    struct PackageCase {
        const char* path;
        bool saved;
        const char* statusLine; // of a refused one
    } packageCases[] = {
        {"/pkg/moved.bin", true, ""},
        {"/pkg/elsewhere.bin", false, "Error - Download failed. Refused the redirect to http://downloads.example.com."},
        {"/pkg/tofile.bin", false, "Error - Download failed. Refused the redirect to file://."},
    };
    for (const PackageCase& c : packageCases) {
        SCOPED_TRACE(c.path);
        // Removes the package before each row so that FileExists reflects this row alone.
        std::filesystem::remove(rt::NativePath(Package()));
        versionFile = "2.0.0\n" + std::string(c.path) + "\n";
        fSHAREDUpdater updater;
        Check(updater, false);
        user.AcknowledgeMessages(true);
        const size_t messagesBefore = user.Asked(QuestionKind::MsgBox).size();
        updater.cmdDownload_Click();
        // The single message on success is "File saved to"; a refused redirect adds none.
        EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size() - messagesBefore, c.saved ? 1u : 0u);
        EXPECT_EQ(rt::FileExists(Package()), c.saved);
        EXPECT_TRUE(MarkedIn(rt::DataFolder()).empty());
        if (!c.saved) {
            EXPECT_EQ(updater.StatusText(), c.statusLine);
        }
        updater.hide();
    }
    EXPECT_EQ(RequestsElsewhere(), 0u) << "a refused redirect is never requested";
    EXPECT_GT(server.requests.size(), 0u);
    EXPECT_EQ(server.requests.front().target.rfind("http://127.0.0.1:", 0), 0u) << "the transfers went through the proxy";
}

// ---- the package ----

// A package replaces the saved one only when the server answered with
// success and, where a SHA-256 is published, has it (whatever its size);
// where none is, when it is 25,000 bytes or more. Every refusal keeps the
// earlier package whole and says why on the status line.
TEST_F(UpdateCheck, PackageStatusSizePageAndChecksumRules)
{
    // Lower-case hex SHA-256, the form PublishedHash returns.
    const auto sha = [](const std::string& bytes) {
        return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
    };
    const std::string notFound = "Error - File not found on server.";
    const std::string checksum = "Error - The downloaded file does not match its published checksum.";
    const std::string page = "<html><body>Not here</body></html>";
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string hashLine; // third line of the version file
        const char* path;
        std::string statusLine; // "": saved, and "File saved to" said
    } cases[] = {
        {"25000 bytes", 200, Pattern(25000), "", "/pkg/setup@@@.bin", ""},
        {"24999 bytes", 200, Pattern(24999), "", "/pkg/setup@@@.bin",
         "Error - The downloaded file is too small to be the update package."},
        {"a page", 200, page, "", "/pkg/setup@@@.bin", notFound},
        {"404 with a small page", 404, page, "", "/pkg/setup@@@.bin", notFound},
        {"404 in 14 bytes", 404, "File not found", "", "/pkg/setup@@@.bin", notFound},
        {"404 with a large page", 404, Pattern(30000), "", "/pkg/setup@@@.bin", notFound},
        {"404 with the published checksum", 404, Pattern(30000), sha(Pattern(30000)), "/pkg/setup@@@.bin", notFound},
        {"500", 500, Pattern(30000), "", "/pkg/setup@@@.bin",
         "Error - Download failed. The server answered with status 500."},
        {"matching hash", 200, Pattern(30000), sha(Pattern(30000)), "/pkg/setup@@@.bin", ""},
        {"matching hash, small", 200, Pattern(100), sha(Pattern(100)), "/pkg/setup@@@.bin", ""},
        {"hash mismatch, large", 200, Pattern(30000), sha(Pattern(30001)), "/pkg/setup@@@.bin", checksum},
        {"hash mismatch, small", 200, Pattern(100), sha(Pattern(101)), "/pkg/setup@@@.bin", checksum},
        // A connection cut midway: the transfer's reason is shown and logged.
        {"cut transfer", 200, "", "", "/pkg/cut.bin",
         "Error - Download failed. Transfer closed with 20000 bytes remaining to read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier package is written first, so a refusal can be seen to leave it whole.
        WriteBytes(Package(), "an earlier package");
        package = c.body;
        packageStatus = c.status;
        // An empty hashLine leaves the version file with no third line, so size rules apply
        // instead of the checksum.
        versionFile = "2.0.0\n" + std::string(c.path) + "\n" + c.hashLine;
        fSHAREDUpdater updater;
        Check(updater, false);
        const size_t messagesBefore = user.Asked(QuestionKind::MsgBox).size();
        user.AcknowledgeMessages(true);
        updater.cmdDownload_Click();
        const auto messages = user.Asked(QuestionKind::MsgBox);
        // For example, "24999 bytes" is one byte under the 25000 minimum and is refused. "matching
        // hash, small" saves 100 bytes because a matching hash overrides size, while any 404 is
        // refused even with a matching hash.
        const bool saved = c.statusLine.empty();
        EXPECT_EQ(messages.size() - messagesBefore, saved ? 1u : 0u);
        if (saved) {
            EXPECT_EQ(messages.back().text, "File saved to " + rt::DataFolder() + "/QuirelleEXE.exe");
        } else {
            EXPECT_EQ(updater.StatusText(), c.statusLine);
        }
        const std::string kept = ReadBytes(Package());
        // EXPECT_TRUE with a size message, rather than EXPECT_EQ, keeps a failure from printing
        // 30000 bytes of body.
        EXPECT_TRUE(kept == (saved ? c.body : "an earlier package"))
            << "the saved package holds " << kept.size() << " bytes";
        EXPECT_TRUE(MarkedIn(rt::DataFolder()).empty());
        updater.hide();
    }
    // The log names the resolved address: token "200" from version 2.0.0.
    EXPECT_NE(LogText().find("Trying to download " + server.url("/pkg/setup200.bin")), std::string::npos);
    cSharedLogging::Instance().WriteActionsToLog();
    EXPECT_NE(LogText().find("Package download failed: transfer closed with 20000 bytes remaining to read"),
              std::string::npos);
}

// "Download Only" saves the package; when the address then answers 404 with
// a page or a few words, neither button replaces the saved package or goes
// on to "File saved to" or the install question: the status line says so.
TEST_F(UpdateCheck, ADownloadAgainstA404KeepsTheSavedPackage)
{
    // Download Only first saves a 30000-byte package. Each button is then clicked against a 404
    // carrying an HTML page and against a few plain words.
    versionFile = "2.0.0\n/pkg/setup@@@.bin\n";
    package = Pattern(30000);
    fSHAREDUpdater updater;
    Check(updater, false);
    user.AcknowledgeMessages(true);
    updater.cmdDownload_Click();
    ASSERT_EQ(ReadBytes(Package()), Pattern(30000));
    int installs = 0;
    updater.InstallFile = [&] { ++installs; };
    packageStatus = 404;
    for (const std::string& page : {std::string("<html><head><title>404 Not Found</title></head><body>") +
                                        std::string(260, ' ') + "</body></html>",
                                    std::string("File not found")}) {
        for (QPushButton* button : {updater.cmdDownload, updater.cmdDownloadInstall}) {
            SCOPED_TRACE(button->text().toStdString() + ": " + std::to_string(page.size()) + " bytes");
            package = page;
            const size_t asked = user.Asked(QuestionKind::MsgBox).size();
            button->click();
            // No message is added: neither "File saved to" nor the install question.
            EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), asked);
            EXPECT_EQ(updater.StatusText(), "Error - File not found on server.");
            EXPECT_TRUE(ReadBytes(Package()) == Pattern(30000)) << "the saved package stays whole";
            EXPECT_TRUE(MarkedIn(rt::DataFolder()).empty());
        }
    }
    // InstallFile is never reached by either button.
    EXPECT_EQ(installs, 0);
}

TEST_F(UpdateCheck, APackageAddressElsewhereOverPlainHttpIsNotFetched)
{
    // The package address is plain http on another host, so cmdDownload sends no request and only
    // reports a generic failure.
    versionFile = "2.0.0\nhttp://downloads.example.com/setup@@@.exe\n";
    fSHAREDUpdater updater;
    Check(updater, false);
    const size_t requests = server.requests.size();
    updater.cmdDownload_Click();
    EXPECT_EQ(server.requests.size(), requests);
    EXPECT_EQ(updater.StatusText(), "Error - Download failed.");
}

TEST_F(UpdateCheck, DownloadOnlyAfterAnUnreadableFileChecksFirst)
{
    // An empty second line leaves no package address. Download Only then runs a quiet check first,
    // answered No, and downloads from the address it reads.
    versionFile = "2.0.0\n\n";
    fSHAREDUpdater updater;
    Check(updater, false);
    EXPECT_TRUE(updater.PackageURL().empty());
    versionFile = "2.0.0\n/pkg/setup@@@.bin\n";
    package = Pattern(25000);
    user.AnswerMsgBox(rt::vbNo); // the quiet check's question
    user.AcknowledgeMessages(true);
    updater.cmdDownload_Click();
    EXPECT_EQ(ReadBytes(Package()), package);
}

// Yes to the install question hands over to InstallFile once, with the window already hidden.
// FormClosed then fires once and the form reports not loaded. The unticked box stores
// DisableAutoUpdateCheck as "0".
TEST_F(UpdateCheck, DownloadAndInstallHandsOverAndCloses)
{
    versionFile = "2.0.0\n/pkg/setup@@@.bin\n";
    package = Pattern(25000);
    fSHAREDUpdater updater;
    Check(updater, false);
    int installs = 0, closed = 0;
    bool hiddenAtInstall = false;
    updater.InstallFile = [&] {
        ++installs;
        hiddenAtInstall = !updater.isVisible();
    };
    updater.FormClosed = [&] { ++closed; };
    updater.chkDisableAutoUpdate->setChecked(false);
    user.AnswerMsgBox(rt::vbYes);
    updater.cmdDownloadInstall_Click();
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(hiddenAtInstall);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(updater.Loaded());
    EXPECT_EQ(Setting("DisableAutoUpdateCheck"), "0");
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().text, "The update has been downloaded. Do you want to install it now?");
}

// ---- the weekly schedule ----

TEST_F(UpdateCheck, WeeklyCheckKeys)
{
    fSHAREDUpdater updater;
    cSHAREDSettings& settings = cSHAREDSettings::Instance();
    const long day = static_cast<long>(today);
    // The month is one-based, hence the minus one: the fixed day formats as "12/Dec/2026".
    const auto dateText = [](double date) {
        const rt::DateParts p = rt::SplitDate(date);
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%s/%04d", p.day, months[p.month - 1], p.year);
        return std::string(text);
    };
    struct Case {
        std::string stored; // "" = absent
        bool due;
    } cases[] = {
        {"", true},
        {std::to_string(day), false},
        {std::to_string(day - 6), false},
        {std::to_string(day - 7), true},
        {std::to_string(day - 400), true},
        {dateText(today), false},
        {dateText(today - 6), false},
        {dateText(today - 7), true},
        {"31/Feb/2026", true},   // "/" but no date
        {"soon", true},          // no number
        {std::to_string(day + 30), true}, // after today: a clock that was wrong once
    };
    for (const Case& c : cases) {
        // Deleting the key first makes the "" row truly absent rather than left over from the
        // previous row.
        settings.DeleteSettingByName("LastUpdateCheck");
        if (!c.stored.empty())
            settings.sSet("LastUpdateCheck", rt::Variant(c.stored));
        EXPECT_EQ(updater.DoCheckNow(), c.due) << "LastUpdateCheck " << (c.stored.empty() ? "absent" : c.stored);
    }
    // The stored date is the whole day number, without the half-day time of the clock.
    updater.SaveLastCheckDate();
    EXPECT_EQ(Setting("LastUpdateCheck"), std::to_string(day));
}

// The first NoAutoCheck asks; Yes writes DisableAutoUpdateCheck "0" and AskedAboutAutoUpdates
// "-1". A second call asks nothing.
TEST_F(UpdateCheck, TheWeeklyCheckIsAskedForOnce)
{
    fSHAREDUpdater updater;
    user.AnswerMsgBox(rt::vbYes);
    EXPECT_FALSE(updater.NoAutoCheck());
    EXPECT_EQ(Setting("DisableAutoUpdateCheck"), "0");
    EXPECT_EQ(Setting("AskedAboutAutoUpdates"), "-1");
    EXPECT_FALSE(updater.NoAutoCheck()) << "asked once only";
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text,
              "Do you want to enable an automatic weekly check for new versions of this software? (Recommended)");

    // Resetting the settings clears AskedAboutAutoUpdates, so the same updater asks again; No
    // disables the check and logs it.
    cSHAREDSettings::ResetForTests();
    user.AnswerMsgBox(rt::vbNo);
    EXPECT_TRUE(updater.NoAutoCheck());
    EXPECT_EQ(Setting("DisableAutoUpdateCheck"), "-1");
    EXPECT_NE(LogText().find("Automatic update check is disabled"), std::string::npos);

    // Closing the window with the box ticked switches the check off.
    cSHAREDSettings::Instance().sSet("DisableAutoUpdateCheck", rt::Variant(false));
    Check(updater, false);
    updater.chkDisableAutoUpdate->setChecked(true);
    updater.close();
    EXPECT_EQ(Setting("DisableAutoUpdateCheck"), "-1");
    EXPECT_TRUE(updater.NoAutoCheck());
}

} // namespace
