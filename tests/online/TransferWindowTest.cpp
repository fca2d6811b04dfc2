// The transfer window against servers on 127.0.0.1: the body in 1024-byte
// pieces with the progress texts they give, the watchdog, cancelling,
// redirects, failures mid-body, FTP, proxies and a missing transfer library.
#include <filesystem>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <sys/stat.h>

#include <memory>
#include <QLabel>
#include <QPushButton>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "online/InetControl.h"
#include "online/cSHAREDInternet.h"
#include "online/cSharedEncrypt.h"
#include "platform/FileSystem.h"
#include "support/EnvSetting.h"
#include "support/LogText.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/UseLocale.h"
#include "support/TestServers.h"
#include "support/UserNamed.h"
#include "TransferFixture.h"

namespace {

class TransferWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        cSHAREDSettings::ResetForTests();
        cSharedLogging::Instance().ResetForTests();
        cSharedLogging::Instance().LogEvent("Transfer test", true);
    }
    void TearDown() override { cSHAREDSettings::ResetForTests(); }

    // The whole trail and log as they stand.
    static std::string Log()
    {
        cSharedLogging::Instance().WriteActionsToLog();
        return LogText();
    }
    // Starts a download and waits for its end.
    void Fetch(fSHAREDInternet& w, const std::string& url, const std::string& file, bool getSize = true)
    {
        w.DownloadFile(url, file, getSize);
        ASSERT_TRUE(WaitFor([&] { return log.Ended(); })) << url;
    }

    TempDir dir;
    EventLog log;
    ScriptedInteraction user;
};

TEST_F(TransferWindow, BodiesArriveInPiecesOf1024WithThePartsProgressTexts)
{
    struct Case {
        size_t size;
        bool withLength;
        std::vector<std::string> progress; // one report per piece, the empty last piece included
        std::string final;
    } cases[] = {
        {0, true, {"Progress: 100 Downloaded 0kb"}, "Downloaded 0 kb (100%)"},
        {1, true, {"Progress: 102400 1 kb of 0 kb (102400%)", "Progress: 102400 1 kb of 0 kb (102400%)"},
         "Downloaded 1 kb (100%)"},
        {1023, true, {"Progress: 100 1 kb of 1 kb (100%)", "Progress: 100 1 kb of 1 kb (100%)"},
         "Downloaded 1 kb (100%)"},
        {1024, true, {"Progress: 100 1 kb of 1 kb (100%)", "Progress: 100 1 kb of 1 kb (100%)"},
         "Downloaded 1 kb (100%)"},
        {1500, true,
         {"Progress: 68 1 kb of 1 kb (68%)", "Progress: 137 2 kb of 1 kb (137%)", "Progress: 137 2 kb of 1 kb (137%)"},
         "Downloaded 2 kb (100%)"},
        {0, false, {"Progress: 100 Downloaded 0kb"}, "Downloaded 0 kb (100%)"},
        {1, false, {"Progress: 100 Downloaded 1kb", "Progress: 100 Downloaded 1kb"}, "Downloaded 1 kb (100%)"},
        {1023, false, {"Progress: 100 Downloaded 1kb", "Progress: 100 Downloaded 1kb"}, "Downloaded 1 kb (100%)"},
        {1024, false, {"Progress: 100 Downloaded 1kb", "Progress: 100 Downloaded 1kb"}, "Downloaded 1 kb (100%)"},
        {1500, false,
         {"Progress: 100 Downloaded 1kb", "Progress: 100 Downloaded 2kb", "Progress: 100 Downloaded 2kb"},
         "Downloaded 2 kb (100%)"},
    };
    SteppingClock clock;
    for (const Case& c : cases) {
        const std::string body = Pattern(c.size);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r = Body(body, c.withLength);
            r.slices = {700, 300, 100}; // the pieces do not follow the server's writes
            r.sliceGapMs = 15;
            return r;
        });
        fSHAREDInternet w;
        log = {};
        log.Attach(w);
        const std::string file = dir.file("piece" + std::to_string(c.size) + (c.withLength ? "L" : "N") + ".txt");
        Fetch(w, server.url("/book.txt"), file);
        const std::string label = std::to_string(c.size) + (c.withLength ? " with length" : " without length");
        EXPECT_EQ(log.Only("Progress"), c.progress) << label;
        ASSERT_EQ(log.events.back(), "Finished") << label;
        EXPECT_EQ(log.events[log.events.size() - 2], "Status: " + c.final) << label;
        EXPECT_EQ(ReadBytes(file), body) << label;
        EXPECT_TRUE(MarkedIn(dir.path()).empty()) << label;
        EXPECT_EQ(w.ExpectedFilesize(), c.withLength ? static_cast<int>(c.size) : -1) << label;
        EXPECT_FALSE(w.Connected());
    }
}

TEST_F(TransferWindow, ReportsTheStepsOfATransferInOrder)
{
    SteppingClock clock;
    HttpTestServer server([](const HttpRequest&) { return Body(Pattern(100)); });
    fSHAREDInternet w;
    log.Attach(w);
    Fetch(w, "  " + server.url("/a.txt") + " ", dir.file("a.txt")); // a web address is used trimmed
    const std::vector<std::string> expected = {
        "Status: Resolving host", "Status: Resolved host", "Status: Connecting", "Status: Connected", "Receiving",
        "Status: Downloading", "Status: 1 kb of 0 kb (1024%)", "Progress: 1024 1 kb of 0 kb (1024%)",
        "Status: 1 kb of 0 kb (1024%)", "Progress: 1024 1 kb of 0 kb (1024%)", "Status: Downloaded 1 kb (100%)",
        "Finished"};
    EXPECT_EQ(log.events, expected);

    // Suppressed: the response's arrival, the final report and the end remain.
    log = {};
    w.SuppressAllButErrors = true;
    Fetch(w, server.url("/a.txt"), dir.file("b.txt"));
    EXPECT_EQ(log.events, (std::vector<std::string>{"Receiving", "Status: Downloaded 1 kb (100%)", "Finished"}));
    log = {};
    w.SuppressAllButErrors = false;
    w.SuppressAllButDLAndErrors = true;
    Fetch(w, server.url("/a.txt"), dir.file("c.txt"));
    EXPECT_EQ(log.Count("Progress"), 0u);
    EXPECT_EQ(log.Count("Status: Downloading"), 1u);
}

TEST_F(TransferWindow, TheWatchdogStopsAStalledTransferOnceAndKeepsNothingOfIt)
{
    FastWatchdog tick(5); // 61 ticks: about a third of a second
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r = Body(Pattern(3000));
        r.stallAfter = 1500;
        return r;
    });
    fSHAREDInternet w;
    log.Attach(w);
    const std::string file = dir.file("stalled.txt");
    WriteBytes(file, "an older copy");
    Fetch(w, server.url("/slow.txt"), file);
    server.ResumeStalled(); // the rest comes, but the transfer is gone
    QTest::qWait(300);
    EXPECT_EQ(log.Only("Error"), std::vector<std::string>{"Error: Transfer timed out"});
    EXPECT_EQ(log.Count("Finished"), 0u);
    EXPECT_EQ(ReadBytes(file), "an older copy");
    EXPECT_TRUE(MarkedIn(dir.path()).empty());
    EXPECT_TRUE(w.TransferEnded());
    EXPECT_FALSE(w.Connected());
}

TEST_F(TransferWindow, TheWatchdogCountsOnlyTimeWithoutNews)
{
    FastWatchdog tick(10); // gives up after about 0.6 s without news
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r = Body(Pattern(30));
        r.slices = std::vector<size_t>(30, 1); // a byte every 40 ms: 1.2 s in all
        r.sliceGapMs = 40;
        return r;
    });
    fSHAREDInternet w;
    log.Attach(w);
    Fetch(w, server.url("/drip.txt"), dir.file("drip.txt"));
    EXPECT_EQ(log.Count("Error"), 0u);
    EXPECT_EQ(ReadBytes(dir.file("drip.txt")), Pattern(30));
}

// A server that trickles its answer keeps the watchdog quiet, a byte at a
// time; the stall rule gives the transfer up, with a plain message, for the
// download into a file and for the answer read into memory alike.
TEST_F(TransferWindow, ATrickleIsGivenUpAsStalledAndLeavesNoFile)
{
    const ShortStall stall(2);
    HttpTestServer server([](const HttpRequest&) { return Trickle(600); });
    fSHAREDInternet w;
    log.Attach(w);
    const std::string file = dir.file("trickle.txt");
    const std::string said = "Error: The transfer stalled: fewer than 10 bytes a second arrived for 2 seconds, so it "
                             "was given up";

    QElapsedTimer clock;
    clock.start();
    w.DownloadFile(server.url("/trickle.txt"), file, true);
    // libcurl measures the speed over the last few seconds, so the headers
    // that came at once count for a while: the end comes some seconds after
    // the two, well before the answer's ten minutes.
    ASSERT_TRUE(WaitFor([&] { return log.Ended(); }, 120000));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_EQ(log.Only("Error"), std::vector<std::string>{said});
    EXPECT_EQ(log.Count("Finished"), 0u);
    EXPECT_FALSE(rt::FileExists(file));
    EXPECT_TRUE(MarkedIn(dir.path()).empty());
    EXPECT_TRUE(w.TransferEnded());
    EXPECT_FALSE(w.ResponseComplete());
    EXPECT_FALSE(w.Connected());

    log = {};
    clock.restart();
    EXPECT_EQ(w.OpenURL(server.url("/trickle.txt"), false), "");
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_EQ(log.Only("Error"), std::vector<std::string>{said});
    EXPECT_FALSE(w.ResponseComplete());
}

TEST_F(TransferWindow, CancelWhileIdleAndWhileBusy)
{
    fSHAREDInternet idle;
    log.Attach(idle);
    idle.Cancel();
    EXPECT_EQ(log.events, (std::vector<std::string>{"Progress: 0 Download cancelled", "Cancelled"}));

    HttpTestServer server([](const HttpRequest&) {
        HttpReply r = Body(Pattern(5000));
        r.stallAfter = 2000;
        return r;
    });
    fSHAREDInternet busy;
    EventLog events;
    events.Attach(busy);
    const std::string file = dir.file("busy.txt");
    busy.DownloadFile(server.url("/b.txt"), file, true);
    ASSERT_TRUE(WaitFor([&] { return events.Count("Status: Downloading") > 0; }));
    EXPECT_TRUE(busy.Connected());
    EXPECT_EQ(MarkedIn(dir.path()).size(), 1u) << "the download is written beside its target";
    busy.cmdStop->click();
    server.ResumeStalled();
    QTest::qWait(300);
    EXPECT_EQ(events.events.back(), "Cancelled");
    EXPECT_EQ(events.Count("Finished") + events.Count("Error"), 0u);
    EXPECT_FALSE(busy.Connected());
    EXPECT_FALSE(rt::FileExists(file));
    EXPECT_TRUE(MarkedIn(dir.path()).empty());
}

TEST_F(TransferWindow, CancelDownloadDropsWhatWasWrittenAndReportsAnError)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r = Body(Pattern(5000));
        r.stallAfter = 1200;
        return r;
    });
    fSHAREDInternet w;
    log.Attach(w);
    const std::string file = dir.file("c.txt");
    w.DownloadFile(server.url("/c.txt"), file, true);
    ASSERT_TRUE(WaitFor([&] { return log.Count("Status: Downloading") > 0; }));
    w.CancelDownload();
    EXPECT_EQ(log.events.back(), "Error: Download cancelled");
    EXPECT_FALSE(rt::FileExists(file));
    EXPECT_TRUE(MarkedIn(dir.path()).empty());
    EXPECT_FALSE(w.Connected());
}

// The status rule the transfer applies to every answer: only a success, or a
// protocol without statuses, is the file asked for.
TEST(TransferStatusRule, OnlySuccessIsTheFile)
{
    for (const long status : {0L, 200L, 204L, 299L})
        EXPECT_EQ(fSHAREDInternet::StatusRefusal(status), "") << status;
    for (const long status : {199L, 300L, 304L, 404L, 410L, 500L, 503L})
        EXPECT_EQ(fSHAREDInternet::StatusRefusal(status), "The server answered with status " + std::to_string(status))
            << status;
}

// An owner that checks nothing itself still never gets the server's page
// about an error as its file or its text: a download into a file, the text
// of an address and the blocking wrapper all end in a failure that names the
// status, with nothing of the answer kept. A success, an empty one too, is
// the file.
TEST(TransferStatusRule, NoOwnerGetsAnAnswerOtherThanSuccess)
{
    const auto reply = [](int status, const std::string& body) {
        HttpReply r = Body(body);
        r.status = status;
        r.reason = status < 300 ? "OK" : "Refused";
        return r;
    };
    struct Case {
        HttpReply reply;
        bool taken;
    } cases[] = {
        {reply(200, "the book"), true},
        {reply(204, ""), true},
        {reply(301, "<html>Moved, but not said where</html>"), false},
        {reply(404, "<html>No such page</html>"), false},
        {reply(410, "gone"), false},
        {reply(500, Pattern(20000)), false},
        {reply(503, "1.5.29\n/pkg/setup@@@.bin\n"), false},
    };
    ScriptedInteraction user;
    for (const Case& c : cases) {
        const int status = c.reply.status;
        SCOPED_TRACE(status);
        HttpTestServer server([&](const HttpRequest&) { return c.reply; });
        const std::string refusal = "The server answered with status " + std::to_string(status);
        TempDir folder;

        // The window: DownloadFile and OpenURL.
        fSHAREDInternet w;
        EventLog log;
        log.Attach(w);
        const std::string file = folder.file("book.txt");
        w.DownloadFile(server.url("/book.txt"), file, true);
        ASSERT_TRUE(WaitFor([&] { return log.Ended(); }));
        EXPECT_EQ(log.events.back(), c.taken ? "Finished" : "Error: " + refusal);
        EXPECT_EQ(w.StatusRefused(), !c.taken);
        EXPECT_EQ(w.HttpStatus(), status);
        EXPECT_EQ(rt::FileExists(file), c.taken);
        if (c.taken) {
            EXPECT_EQ(ReadBytes(file), c.reply.body);
        }
        EXPECT_EQ(w.OpenURL(server.url("/text.txt"), false), c.taken ? c.reply.body : "");
        EXPECT_EQ(w.ResponseComplete(), c.taken);
        EXPECT_EQ(w.StatusRefused(), !c.taken);

        // The blocking wrapper.
        cSHAREDInternet inet;
        const std::string other = folder.file("other.txt");
        EXPECT_EQ(inet.GetFile(server.url("/other.txt"), other, true, false, false, false), c.taken);
        EXPECT_EQ(rt::FileExists(other), c.taken);
        EXPECT_EQ(inet.StatusRefused(), !c.taken);
        EXPECT_EQ(inet.FailureReason(), c.taken ? "" : refusal);
        EXPECT_TRUE(MarkedIn(folder.path()).empty());
    }
}

// A download is written beside its target and replaces it only once it
// arrived whole and passed the owner's check: every other ending leaves the
// file already there under the target's name, and a file of the user's
// named like the older builds' partial file, as they were, and takes the
// download's own temporary file with it.
TEST_F(TransferWindow, OnlyAWholeDownloadReplacesItsTarget)
{
    HttpTestServer server([](const HttpRequest& q) {
        if (q.target.rfind("/whole/book.txt", 0) == 0)
            return Body("the new book");
        if (q.target == "/cut/book.txt") {
            HttpReply r = Body(Pattern(5000));
            r.closeAfter = 2500;
            return r;
        }
        if (q.target == "/broken/book.txt") {
            HttpReply r = Body("<html>Internal Server Error</html>");
            r.status = 500;
            r.reason = "Internal Server Error";
            return r;
        }
        if (q.target == "/stalled/book.txt") {
            HttpReply r = Body(Pattern(5000));
            r.stallAfter = 2000;
            return r;
        }
        return NotFound();
    });
    using Window = std::unique_ptr<fSHAREDInternet>;
    const auto stop = [](Window& w) { w->cmdStop->click(); };
    const auto cancelDownload = [](Window& w) { w->CancelDownload(); };
    const auto unload = [](Window& w) { w.reset(); };
    struct Case {
        const char* name;
        std::string address;
        std::function<void(Window&)> midway; // done once the download's temporary file is there
        std::string ending;                  // how the last event begins; "" for none
        bool checked;                        // the owner's check was asked
        long status;                         // the status the window tells after the end; 0: not looked at
        bool replaced;
        int watchdogTickMs = 0;              // 0: the usual second
    } cases[] = {
        {"arrives whole", server.url("/whole/book.txt"), {}, "Finished", true, 200, true},
        {"refused by the check", server.url("/whole/book.txt?refuse"), {}, "Error: refused", true, 200, false},
        {"connection refused", "http://127.0.0.1:9/book.txt", {}, "Error: ", false, 0, false},
        {"the server hangs up midway", server.url("/cut/book.txt"), {}, "Error: ", false, 0, false},
        // The transfer refuses an answer other than success before any owner's check.
        {"404", server.url("/missing/book.txt"), {}, "Error: The server answered with status 404", false, 404, false},
        {"500", server.url("/broken/book.txt"), {}, "Error: The server answered with status 500", false, 500, false},
        {"the watchdog", server.url("/stalled/book.txt"), {}, "Error: Transfer timed out", false, 0, false, 20},
        {"the Stop button", server.url("/stalled/book.txt"), stop, "Cancelled", false, 0, false},
        {"CancelDownload", server.url("/stalled/book.txt"), cancelDownload, "Error: Download cancelled", false, 0, false},
        {"the window unloaded", server.url("/stalled/book.txt"), unload, "", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FastWatchdog tick(c.watchdogTickMs);
        TempDir folder;
        const std::string target = folder.file("book.txt");
        WriteBytes(target, "the user's book");
        WriteBytes(target + ".part", "the user's partial file");
        Window w = std::make_unique<fSHAREDInternet>();
        w->Replacing = rt::ReplaceReason::UserNamedTarget(UserNamed(target));
        log = {};
        log.Attach(*w);
        bool checked = false;
        std::string checkedBytes;
        const bool refuse = c.address.find("?refuse") != std::string::npos;
        w->CheckDownload = [&](const std::string& arrived) {
            checked = true;
            checkedBytes = ReadBytes(arrived);
            EXPECT_EQ(ReadBytes(target), "the user's book") << "checked before it replaces anything";
            return refuse ? std::string("refused") : std::string();
        };
        w->DownloadFile(c.address, target, true);
        if (c.midway) {
            ASSERT_TRUE(WaitFor([&] { return !MarkedIn(folder.path()).empty(); }));
            c.midway(w);
        }
        if (w) {
            ASSERT_TRUE(WaitFor([&] { return log.Ended(); }));
        }
        server.ResumeStalled();
        QTest::qWait(50); // nothing comes after the end
        if (c.ending.empty()) {
            EXPECT_FALSE(log.Ended());
        } else {
            ASSERT_FALSE(log.events.empty());
            EXPECT_EQ(log.events.back().rfind(c.ending, 0), 0u) << log.events.back();
        }
        EXPECT_EQ(checked, c.checked);
        if (c.checked) {
            EXPECT_EQ(checkedBytes, "the new book") << "the check sees the whole download";
        }
        if (w && c.status > 0) {
            EXPECT_EQ(w->HttpStatus(), c.status) << "the status stays readable after the end";
            EXPECT_EQ(w->StatusRefused(), c.status != 200);
        }
        if (c.replaced) {
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, rt::NewFileMode()) << "a download gets a new file's permissions";
        }
        EXPECT_EQ(ReadBytes(target), c.replaced ? "the new book" : "the user's book");
        EXPECT_EQ(ReadBytes(target + ".part"), "the user's partial file");
        EXPECT_EQ(FilesIn(folder.path()), (QStringList{"book.txt", "book.txt.part"}));
    }
}

TEST_F(TransferWindow, RedirectsGoOnlyToWebAddressesAndAtMostFiveTimes)
{
    HttpTestServer server([&](const HttpRequest& q) {
        HttpReply r;
        r.status = 302;
        r.reason = "Found";
        if (q.target == "/moved")
            r.headers = {{"Location", "/book.txt"}};
        else if (q.target == "/loop")
            r.headers = {{"Location", "/loop"}};
        else if (q.target == "/tofile")
            r.headers = {{"Location", "file:///etc/hostname"}};
        else if (q.target == "/toftp")
            r.headers = {{"Location", "ftp://127.0.0.1:9/book.txt"}};
        else
            r = Body("the book");
        return r;
    });
    struct Case {
        const char* path;
        bool arrives;
        size_t requests;
    } cases[] = {{"/moved", true, 2}, {"/loop", false, 6}, {"/tofile", false, 1}, {"/toftp", false, 1}};
    for (const Case& c : cases) {
        server.requests.clear();
        fSHAREDInternet w;
        log = {};
        log.Attach(w);
        const std::string file = dir.file(std::string(c.path + 1) + ".txt");
        Fetch(w, server.url(c.path), file);
        EXPECT_EQ(log.Count("Finished"), c.arrives ? 1u : 0u) << c.path;
        EXPECT_EQ(log.Count("Error"), c.arrives ? 0u : 1u) << c.path;
        EXPECT_EQ(server.requests.size(), c.requests) << c.path;
        EXPECT_EQ(rt::FileExists(file), c.arrives) << c.path;
        if (c.arrives) {
            EXPECT_EQ(ReadBytes(file), "the book");
        }
    }
}

TEST_F(TransferWindow, AnAddressRuleRefusesRedirectsAndAnswersFromElsewhere)
{
    HttpTestServer server([&](const HttpRequest& q) {
        HttpReply r;
        r.status = 302;
        r.reason = "Found";
        if (q.target == "/moved")
            r.headers = {{"Location", "/open/book.txt"}};
        else if (q.target == "/toclosed")
            r.headers = {{"Location", "/closed/book.txt"}};
        else if (q.target == "/tounreadable")
            r.headers = {{"Location", "http://[::1"}};
        else
            r = Body("the book");
        return r;
    });
    const auto rule = [](const std::string& address) { return address.find("/closed/") == std::string::npos; };
    struct Case {
        const char* path;
        bool arrives;
        size_t requests;
        const char* error;
    } cases[] = {
        {"/open/book.txt", true, 1, ""},
        {"/moved", true, 2, ""},
        {"/closed/book.txt", false, 1, "Error: Refused the answer from http://127.0.0.1"},
        {"/toclosed", false, 1, "Error: Refused the redirect to http://127.0.0.1"}, // never requested
        {"/tounreadable", false, 1, "Error: Refused the redirect to (unreadable address)"},
    };
    for (bool wholeFile : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (wholeFile ? " into a file" : " as text"));
            server.requests.clear();
            fSHAREDInternet w;
            w.AddressAllowed = rule;
            log = {};
            log.Attach(w);
            const std::string file = dir.file("rule.txt");
            if (wholeFile) {
                std::filesystem::remove(rt::NativePath(file)); // what the case before fetched
                Fetch(w, server.url(c.path), file);
                EXPECT_EQ(rt::FileExists(file), c.arrives);
                EXPECT_TRUE(MarkedIn(dir.path()).empty());
            } else {
                EXPECT_EQ(w.OpenURL(server.url(c.path), false), c.arrives ? "the book" : "");
            }
            EXPECT_EQ(w.ResponseComplete(), c.arrives);
            EXPECT_EQ(log.Count("Finished"), c.arrives ? 1u : 0u);
            EXPECT_EQ(log.Count("Receiving"), c.requests);
            EXPECT_EQ(server.requests.size(), c.requests);
            if (!c.arrives) {
                EXPECT_EQ(log.Only("Error"), std::vector<std::string>{c.error});
            }
        }
    }
}

TEST_F(TransferWindow, OpenUrlRefusesAResponseLongerThanItsBound)
{
    constexpr size_t kBound = 64 * 1024;
    struct Case {
        const char* name;
        size_t size;
        bool withLength;
        bool chunked;
        bool refused;
    } cases[] = {
        {"the bound, announced", kBound, true, false, false},
        {"the bound, chunked", kBound, false, true, false},
        {"one byte more, announced", kBound + 1, true, false, true},
        {"one byte more, unannounced", kBound + 1, false, false, true},
        {"1 MB, announced", 1 << 20, true, false, true},
        {"1 MB, unannounced", 1 << 20, false, false, true},
        {"1 MB, chunked", 1 << 20, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server([&](const HttpRequest&) {
            HttpReply r = Body(Pattern(c.size), c.withLength);
            r.chunked = c.chunked;
            return r;
        });
        fSHAREDInternet w;
        w.MaxResponseSize = kBound;
        log = {};
        log.Attach(w);
        const std::string text = w.OpenURL(server.url("/big.txt"), false);
        // Nothing of a refused answer is handed back, whatever had arrived of it.
        EXPECT_EQ(text, c.refused ? "" : Pattern(c.size));
        EXPECT_EQ(w.ResponseTooLarge(), c.refused);
        EXPECT_EQ(w.ResponseComplete(), !c.refused);
        EXPECT_EQ(log.Count("Error"), c.refused ? 1u : 0u);
        EXPECT_TRUE(w.TransferEnded());
    }

    // A download into a file is not bounded.
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r = Body(Pattern(1 << 20), false);
        r.chunked = true;
        return r;
    });
    fSHAREDInternet w;
    w.MaxResponseSize = kBound;
    log = {};
    log.Attach(w);
    Fetch(w, server.url("/big.txt"), dir.file("big.txt"));
    EXPECT_EQ(ReadBytes(dir.file("big.txt")), Pattern(1 << 20));
    EXPECT_TRUE(w.ResponseComplete());
    EXPECT_FALSE(w.ResponseTooLarge());
}

TEST_F(TransferWindow, AServerHangingUpMidBodyIsAnErrorAndLeavesNoFile)
{
    HttpTestServer server([](const HttpRequest& q) {
        HttpReply r = Body(Pattern(5000));
        r.closeAfter = 2500;
        return r;
    });
    fSHAREDInternet w;
    log.Attach(w);
    const std::string file = dir.file("cut.txt");
    Fetch(w, server.url("/cut.txt"), file);
    ASSERT_EQ(log.Count("Error"), 1u);
    EXPECT_EQ(log.Count("Finished"), 0u);
    // The control's text reaches both reports.
    const std::string message = log.Only("Error")[0].substr(7);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(log.Count("Status: " + message), 1u);
    EXPECT_EQ(w.lblProgress->text().toStdString(), "Error");
    EXPECT_FALSE(rt::FileExists(file));
    EXPECT_TRUE(MarkedIn(dir.path()).empty());
}

// The server's page about an error is refused, not saved; its status is
// logged with the address, without the credentials in it.
TEST_F(TransferWindow, AnErrorPageIsRefusedAndItsStatusIsLogged)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r = Body("<html>Not here</html>");
        r.status = 404;
        r.reason = "Not Found";
        return r;
    });
    fSHAREDInternet w;
    log.Attach(w);
    const std::string file = dir.file("missing.htm");
    const std::string address = "http://reader:letmein@127.0.0.1:" + std::to_string(server.port()) + "/missing.htm";
    Fetch(w, address, file);
    EXPECT_EQ(log.events.back(), "Error: The server answered with status 404");
    EXPECT_FALSE(rt::FileExists(file));
    const std::string text = Log();
    EXPECT_NE(text.find("HTTP status 404 from " + server.url("/missing.htm")), std::string::npos) << text;
    EXPECT_NE(text.find("Answer refused: The server answered with status 404"), std::string::npos) << text;
    EXPECT_EQ(text.find("letmein"), std::string::npos);
}

TEST_F(TransferWindow, OpenUrlGivesTheTextOfEachPiece)
{
    // A zero byte ends its piece's text; blanks around each piece's text go.
    std::string first = "  Version 1.2  ";
    first += '\0';
    first += std::string(1024 - first.size(), 'x');
    const std::string body = first + "  second part  ";
    HttpTestServer server([&](const HttpRequest&) { return Body(body); });
    fSHAREDInternet w;
    log.Attach(w);
    EXPECT_EQ(w.OpenURL(" " + server.url("/v.txt") + " ", false), "Version 1.2second part");
    EXPECT_EQ(w.ExpectedFilesize(), -1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"Receiving", "Status: Downloaded 2 kb (100%)", "Finished"}));
    EXPECT_TRUE(w.TransferEnded());
}

TEST_F(TransferWindow, ASecondTransferIsRefusedWhileOneRuns)
{
    HttpTestServer server([](const HttpRequest&) {
        HttpReply r = Body(Pattern(2000));
        r.stallAfter = 100;
        r.resumeAfterMs = 200;
        return r;
    });
    fSHAREDInternet w;
    log.Attach(w);
    const std::string first = dir.file("first.txt");
    w.DownloadFile(server.url("/1"), first, true);
    w.DownloadFile(server.url("/2"), dir.file("second.txt"), true);
    EXPECT_EQ(w.OpenURL(server.url("/3"), false), "");
    ASSERT_TRUE(WaitFor([&] { return log.Ended(); }));
    EXPECT_EQ(ReadBytes(first), Pattern(2000));
    EXPECT_FALSE(rt::FileExists(dir.file("second.txt")));
    EXPECT_EQ(server.requests.size(), 1u);
    const std::string text = Log();
    EXPECT_NE(text.find("Still executing last request (35764) in DownloadFile of module fSHAREDInternet"),
              std::string::npos);
    EXPECT_NE(text.find("Still executing last request (35764) in OpenURL of module fSHAREDInternet"),
              std::string::npos);
}

TEST_F(TransferWindow, AnEmptyAddressEndsAtOnce)
{
    FastWatchdog tick(5);
    for (const char* address : {"", "   ", "ftp:///pub/book.txt"}) {
        fSHAREDInternet w;
        log = {};
        log.Attach(w);
        w.DownloadFile(address, dir.file("none.txt"), true);
        QTest::qWait(500); // the watchdog does not come back later
        EXPECT_EQ(log.events, std::vector<std::string>{"Error: No address specified"}) << '"' << address << '"';
        EXPECT_TRUE(w.TransferEnded());
    }
    fSHAREDInternet w;
    EXPECT_EQ(w.OpenURL("  ", true), "");
}

TEST_F(TransferWindow, FtpAddressesTakenApart)
{
    struct Case {
        const char* address;
        const char* host;
        const char* folder;
        const char* file;
    } cases[] = {
        {"ftp://ftp.example.org/pub/books/tale.txt", "ftp.example.org", "/pub/books/", "tale.txt"},
        {"ftp.example.org/pub/tale.txt", "ftp.example.org", "/pub/", "tale.txt"},
        {"FTP://host\\pub\\tale.txt", "host", "/pub/", "tale.txt"},
        {"ftp://reader:pw@host:2121/x/y.zip", "reader:pw@host:2121", "/x/", "y.zip"},
        {"ftp:///tale.txt", "", "", ""},
        {"ftp:", "", "", ""},
    };
    for (const Case& c : cases) {
        const auto parts = fSHAREDInternet::SplitFtpAddress(c.address);
        EXPECT_EQ(parts.host, c.host) << c.address;
        if (*c.host) {
            EXPECT_EQ(parts.folder, c.folder) << c.address;
            EXPECT_EQ(parts.file, c.file) << c.address;
        }
    }
}

TEST_F(TransferWindow, FetchesOverFtpInPassiveMode)
{
    SteppingClock clock;
    FastWatchdog tick(50); // a stuck exchange fails the test in seconds
    const std::string book = Pattern(3000);
    FtpTestServer server({{"/pub/books/tale.txt", book}});
    fSHAREDInternet w;
    log.Attach(w);
    const std::string file = dir.file("tale.txt");
    std::string atFinish;
    w.DownloadFile("ftp://127.0.0.1:" + std::to_string(server.port()) + "/pub/books/tale.txt", file, true);
    w.DownloadFinished = [&] {
        log.events.push_back("Finished");
        atFinish = ReadBytes(file); // the file is complete when the end is reported
    };
    ASSERT_TRUE(WaitFor([&] { return log.Ended(); }));
    EXPECT_EQ(log.events.back(), "Finished");
    EXPECT_EQ(atFinish, book);
    EXPECT_EQ(w.ExpectedFilesize(), 3000);
    EXPECT_EQ(log.Only("Progress").back(), "Progress: 102 3 kb of 3 kb (102%)");
    auto sent = [&](const std::string& command) {
        for (const std::string& c : server.Commands())
            if (c == command)
                return true;
        return false;
    };
    EXPECT_TRUE(sent("PASV"));
    EXPECT_TRUE(sent("RETR tale.txt"));
}

TEST_F(TransferWindow, ProxyChoicesReachTheRequest)
{
    HttpTestServer origin([](const HttpRequest&) { return Body("from the origin"); });
    bool challenge = false;
    HttpTestServer proxy([&](const HttpRequest& q) {
        if (challenge && !q.headers.count("proxy-authorization")) {
            HttpReply r = Body("who are you");
            r.status = 407;
            r.reason = "Proxy Authentication Required";
            r.headers = {{"Proxy-Authenticate", "Basic realm=\"test\""}};
            return r;
        }
        return Body("from the proxy");
    });
    const std::string proxyPort = std::to_string(proxy.port());
    const std::string credentials =
        "Basic " + QByteArray("reader:Pa55word").toBase64().toStdString();
    struct Case {
        const char* label;
        const char* type; // nullptr: no proxy keys stored
        const char* port;
        bool environmentProxy;
        bool viaProxy;
        bool withCredentials;
    } cases[] = {
        {"nothing stored", nullptr, "", true, false, false},
        {"no proxy", "1", "", true, false, false},
        {"system default", "0", "", true, true, false},
        {"manual", "2", "P", false, true, true},
        {"manual without port", "2", "", true, false, false},
    };
    const EnvSetting noProxy("no_proxy", std::nullopt);
    const EnvSetting noProxyUpper("NO_PROXY", std::nullopt);
    for (const Case& c : cases) {
        cSHAREDSettings::ResetForTests();
        cSHAREDSettings& settings = cSHAREDSettings::Instance();
        if (c.type) {
            settings.sSet("ProxyType", c.type);
            settings.sSet("ProxyServer", "127.0.0.1");
            settings.sSet("ProxyPort", std::string(c.port) == "P" ? proxyPort : c.port);
            settings.sSet("ProxyUser", "reader");
            settings.sSet("ProxyPwd", cSharedEncrypt::Instance().Encrypt("Pa55word"));
        }
        const EnvSetting env("http_proxy",
                             c.environmentProxy ? std::optional<std::string>("http://127.0.0.1:" + proxyPort)
                                                : std::nullopt);
        origin.requests.clear();
        proxy.requests.clear();
        challenge = c.withCredentials;
        fSHAREDInternet w;
        const std::string file = dir.file("proxied.txt");
        w.Replacing = rt::ReplaceReason::UserNamedTarget(UserNamed(file)); // one file for every case
        log = {};
        log.Attach(w);
        w.ApplyProxy();
        Fetch(w, origin.url("/book.txt"), file);
        EXPECT_EQ(ReadBytes(file), c.viaProxy ? "from the proxy" : "from the origin") << c.label;
        EXPECT_EQ(origin.requests.size(), c.viaProxy ? 0u : 1u) << c.label;
        if (c.viaProxy) {
            ASSERT_FALSE(proxy.requests.empty()) << c.label;
            const HttpRequest& last = proxy.requests.back();
            EXPECT_EQ(last.target, origin.url("/book.txt")) << c.label; // the absolute form
            EXPECT_EQ(last.headers.count("proxy-authorization") ? last.headers.at("proxy-authorization") : "",
                      c.withCredentials ? credentials : "")
                << c.label;
        } else {
            EXPECT_TRUE(proxy.requests.empty()) << c.label;
        }
    }
    const std::string text = Log();
    EXPECT_NE(text.find("Proxy set to: 2 127.0.0.1:" + proxyPort), std::string::npos);
    EXPECT_NE(text.find("Proxy set to: 1 "), std::string::npos);
    EXPECT_NE(text.find("DBG: Proxy username/password set"), std::string::npos);
    EXPECT_EQ(text.find("Pa55word"), std::string::npos);
}

TEST_F(TransferWindow, CredentialsDoNotOutliveTheManualChoice)
{
    HttpTestServer origin([](const HttpRequest&) { return Body("direct"); });
    HttpTestServer proxy([](const HttpRequest&) { return Body("proxied"); });
    cSHAREDSettings& settings = cSHAREDSettings::Instance();
    settings.sSet("ProxyType", 2);
    settings.sSet("ProxyServer", "127.0.0.1");
    settings.sSet("ProxyPort", std::to_string(proxy.port()));
    settings.sSet("ProxyUser", "reader");
    settings.sSet("ProxyPwd", cSharedEncrypt::Instance().Encrypt("Pa55word"));
    fSHAREDInternet w;
    log.Attach(w);
    w.ApplyProxy();
    // The system's proxy after a manual one: the stored password is not presented.
    settings.sSet("ProxyType", 0);
    const EnvSetting env("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    const EnvSetting noProxy("no_proxy", std::nullopt);
    w.ApplyProxy();
    Fetch(w, origin.url("/x"), dir.file("x.txt"));
    ASSERT_EQ(proxy.requests.size(), 1u);
    EXPECT_EQ(proxy.requests[0].headers.count("proxy-authorization"), 0u);
}

TEST_F(TransferWindow, AMissingTransferLibraryEndsAtOnce)
{
    InetControl::SetUnavailableForTests(true);
    fSHAREDInternet w;
    log.Attach(w);
    w.ApplyProxy();
    const std::string file = dir.file("old.txt");
    WriteBytes(file, "an older copy");
    w.DownloadFile("http://127.0.0.1:9/book.txt", file, true);
    EXPECT_EQ(log.events, (std::vector<std::string>{"Finished", "NoInternet"}));
    EXPECT_EQ(ReadBytes(file), "an older copy") << "nothing was fetched to replace it";
    log = {};
    EXPECT_EQ(w.OpenURL("http://127.0.0.1:9/v.txt", false), "");
    EXPECT_EQ(log.events, std::vector<std::string>{"NoInternet"});
    InetControl::SetUnavailableForTests(false);
    EXPECT_NE(Log().find("(339) in ApplyProxy of module fSHAREDInternet"), std::string::npos);
}

TEST_F(TransferWindow, NumberTexts)
{
    UseLocale english("en_GB");
    EXPECT_EQ(fSHAREDInternet::K0(1536), "2"); // 1.5 rounds to even
    EXPECT_EQ(fSHAREDInternet::K0(2560), "2");
    EXPECT_EQ(fSHAREDInternet::K2(1536), "1.5");
    EXPECT_EQ(fSHAREDInternet::K2(12800), "12.5");
    EXPECT_EQ(fSHAREDInternet::K2(1000), "0.98");
    UseLocale german("de_DE");
    EXPECT_EQ(fSHAREDInternet::K2(12800), "12,5"); // the user's decimal mark
}

} // namespace
