// The Project Gutenberg browser against a mirror served on 127.0.0.1: the
// catalogue run with both answers to the Australia question, the list and its
// search, a book fetched and named, an error page recognised and deleted, a
// zipped book unpacked within a book's limits, a run that cannot go on
// ending instead of waiting, and a failed step keeping the earlier file.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <optional>

#include "collection/GutCatalogueModel.h"
#include "collection/fSHAREDGut.h"
#include "core/cSHAREDSettings.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/HeldFiles.h"
#include "support/BookLimits.h"
#include "support/GutenbergMirror.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

std::string S(const QString& s) { return cp1252::FromQString(s); }

bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 15000); }

// An answer of the given status.
HttpReply WithStatus(int status, const std::string& body)
{
    HttpReply r = Body(body);
    r.status = status;
    r.reason = status == 404 ? "Not Found" : status == 301 ? "Moved Permanently" : "Internal Server Error";
    return r;
}

const char* const kDataFiles[] = {"ls-R", "LS-R", "GUTINDEX.ALL", "catalogue.txt", "GutFiles.txt", "GutIndex.txt"};

class GutBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        fSHAREDGut::SetTickForTests(20);
        user.AcknowledgeMessages(true);
        cSHAREDSettings& store = cSHAREDSettings::Instance();
        store.sSet("GutenCatalogURL", rt::Variant(mirror.Root()));
        store.sSet("GutenDownloadPath", rt::Variant(mirror.Root()));
        store.sSet("BookPath", rt::Variant(books.path()));
    }
    void TearDown() override
    {
        fSHAREDGut::SetTickForTests(0);
        for (const char* key : {"GutenCatalogURL", "GutenDownloadPath", "BookPath"})
            cSHAREDSettings::Instance().DeleteSettingByName(key);
        Clean();
    }
    static void Clean()
    {
        for (const char* name : kDataFiles)
            QFile::remove(QString::fromStdString(fSHAREDGut::DataFile(name)));
    }
    // The window loaded by its first showing.
    std::unique_ptr<fSHAREDGut> Open()
    {
        auto w = std::make_unique<fSHAREDGut>();
        w->AustraliaRoot = mirror.AustraliaRoot();
        w->show();
        return w;
    }
    std::vector<std::string> Titles(fSHAREDGut& w)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < w.Catalogue().Count(); ++i)
            titles.push_back(w.Catalogue().Row(i).title);
        return titles;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const Question& q : user.Asked(QuestionKind::MsgBox))
            texts.push_back(q.text);
        return texts;
    }
    void WriteCatalogue(const std::string& lines) { WriteBytes(fSHAREDGut::DataFile("GutIndex.txt"), lines); }

    GutenbergMirror mirror;
    TempDir books;
    ScriptedInteraction user;
};

const std::string kAustralia =
    "If you live in Australia, you can also access the Project Gutenberg Australia files. Do you live in Australia?";

TEST_F(GutBrowser, CatalogueRunWithBothAnswersFillsTheList)
{
    auto w = Open();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot find GutIndex.txt. Please download or generate a new catalogue."});
    EXPECT_EQ(S(w->lblCatalogueDate->text()), "No catalogue file. Click Download Catalogue.");
    EXPECT_EQ(S(w->windowTitle()), "Project Gutenberg: Download a catalogue file to begin.");
    EXPECT_FALSE(w->cmdRegenCatalogue->isEnabled());

    // No catalogue yet: only the Australia question. The address gets its final "/".
    user.AnswerMsgBox(rt::vbNo);
    w->txtCatalogURL->setText(QString::fromStdString(mirror.server.url("/dirs")));
    w->cmdUpdateCat->click();
    EXPECT_TRUE(w->CatalogueRunning());
    for (QPushButton* b : {w->cmdUpdateCat, w->cmdRegenCatalogue, w->cmdDownload, w->cmdDownloadAndRead})
        EXPECT_FALSE(b->isEnabled()) << S(b->objectName()) << " while the run goes";
    ASSERT_TRUE(WaitFor([&] { return !w->CatalogueRunning(); }));
    EXPECT_EQ(Messages().back(), kAustralia);
    EXPECT_EQ(mirror.Requested(), (std::vector<std::string>{"/dirs/ls-R", "/dirs/GUTINDEX.ALL"}));
    EXPECT_EQ(Titles(*w), (std::vector<std::string>{
                              "Alice's Adventures in Wonderland, by Lewis Carroll",
                              "The Declaration of Independence of the United States of America, by Thomas Jefferson",
                              "The Federalist Papers, by Alexander Hamilton, John Jay and James Madison",
                          }));
    EXPECT_EQ(w->Catalogue().Row(0).path, "/1/11/11-0.txt");
    EXPECT_EQ(S(w->windowTitle()), "Project Gutenberg: 3 titles.");
    EXPECT_EQ(S(w->lblCatalogueDate->text()).rfind("Catalogue last updated: ", 0), 0u);
    EXPECT_EQ(w->TransferState(), 0);
    EXPECT_FALSE(w->Timer1->isActive());
    for (QPushButton* b : {w->cmdUpdateCat, w->cmdRegenCatalogue, w->cmdDownload, w->cmdDownloadAndRead})
        EXPECT_TRUE(b->isEnabled()) << S(b->objectName()) << " after the run";

    // With a catalogue, No to the first question fetches nothing and changes nothing.
    const std::string catalogue = ReadBytes(fSHAREDGut::DataFile("GutIndex.txt"));
    user.AnswerMsgBox(rt::vbNo);
    w->cmdUpdateCat->click();
    EXPECT_FALSE(w->CatalogueRunning());
    EXPECT_EQ(mirror.server.requests.size(), 2u);
    EXPECT_EQ(ReadBytes(fSHAREDGut::DataFile("GutIndex.txt")), catalogue);

    // Yes and Yes: the Australian catalogue comes third and its titles join the list.
    user.AnswerMsgBox(rt::vbYes);
    user.AnswerMsgBox(rt::vbYes);
    w->cmdUpdateCat->click();
    ASSERT_TRUE(WaitFor([&] { return !w->CatalogueRunning(); }));
    EXPECT_EQ(mirror.Requested(), (std::vector<std::string>{"/dirs/ls-R", "/dirs/GUTINDEX.ALL", "/dirs/ls-R",
                                                            "/dirs/GUTINDEX.ALL", "/oz/catalogue.txt"}));
    ASSERT_EQ(w->Catalogue().Count(), 4);
    EXPECT_EQ(w->Catalogue().Row(0).title, "*PG-OZ* A Sample Australian Title, by A. Writer");
    EXPECT_EQ(w->Catalogue().Row(0).path, "/ebooks01/0100011.txt");
    EXPECT_EQ(S(w->windowTitle()), "Project Gutenberg: 4 titles.");
}

TEST_F(GutBrowser, RegenAndUseWebBuildFromTheCopiesThere)
{
    auto w = Open();
    EXPECT_FALSE(w->cmdRegenCatalogue->isEnabled());

    // Fetched by hand, in the letter case the web page offers: "Use Web" finds them once confirmed.
    WriteBytes(fSHAREDGut::DataFile("LS-R"), mirror.files["/dirs/ls-R"]);
    WriteBytes(fSHAREDGut::DataFile("GUTINDEX.ALL"), mirror.files["/dirs/GUTINDEX.ALL"]);
    user.AnswerMsgBox(rt::vbOK); // the instructions
    user.AnswerMsgBox(rt::vbOK); // done
    w->cmdWebCat->click();
    EXPECT_EQ(user.Opened(), std::vector<std::string>{fSHAREDGut::kWebIndexPage});
    EXPECT_EQ(Messages().back(), "Click OK once you've downloaded 'LS-R' and 'Gutindex.all'");
    EXPECT_TRUE(w->cmdRegenCatalogue->isEnabled());
    QFile::rename(QString::fromStdString(fSHAREDGut::DataFile("LS-R")),
                  QString::fromStdString(fSHAREDGut::DataFile("ls-R")));

    user.AnswerMsgBox(rt::vbNo);
    w->cmdRegenCatalogue->click();
    EXPECT_EQ(w->Catalogue().Count(), 0);
    user.AnswerMsgBox(rt::vbYes);
    w->cmdRegenCatalogue->click();
    EXPECT_EQ(Messages().back(), "This will regenerate your catalogue using the downloaded source files. Are you sure?");
    EXPECT_EQ(w->Catalogue().Count(), 3);

    // With an Australian catalogue present its titles are added.
    WriteBytes(fSHAREDGut::DataFile("catalogue.txt"), mirror.files["/oz/catalogue.txt"]);
    user.AnswerMsgBox(rt::vbYes);
    w->cmdRegenCatalogue->click();
    EXPECT_EQ(w->Catalogue().Count(), 4);
    EXPECT_TRUE(mirror.server.requests.empty());
    EXPECT_TRUE(w->cmdRegenCatalogue->isEnabled());
}

TEST_F(GutBrowser, FindNextAndTheSelectedBook)
{
    WriteCatalogue("/1/4/0/1404/1404.txt, The Federalist Papers, by Alexander Hamilton\r\n"
                   "/0/1/1.txt, The Declaration of Independence, by Thomas Jefferson\r\n"
                   "/1/11/11-0.txt, Alice's Adventures in Wonderland, by Lewis Carroll\r\n"
                   "/ebooks01/0100011.txt, *PG-OZ* A Sample Australian Title, by A. Writer\r\n");
    auto w = Open();
    ASSERT_EQ(w->Catalogue().Count(), 4);
    EXPECT_EQ(S(w->txtUrl->text()), "-");

    w->txtSearch->setText("THE");
    w->cmdFind->click();
    EXPECT_EQ(S(w->lblTitle->text()), "The Declaration of Independence, by Thomas Jefferson");
    EXPECT_EQ(S(w->txtUrl->text()), mirror.Root() + "0/1/1.txt");
    EXPECT_EQ(S(w->lblFilename->text()), "1.txt");
    w->cmdFindNext->click();
    EXPECT_EQ(S(w->lblTitle->text()), "The Federalist Papers, by Alexander Hamilton");
    w->cmdFindNext->click();
    EXPECT_EQ(S(w->lblTitle->text()), "The Declaration of Independence, by Thomas Jefferson") << "round to the top";
    EXPECT_EQ(w->SelectedRow(), 2);

    // Next without a match changes nothing and says nothing; Find says so.
    const size_t asked = Messages().size();
    w->txtSearch->setText("zzz");
    w->cmdFindNext->click();
    EXPECT_EQ(Messages().size(), asked);
    EXPECT_EQ(w->SelectedRow(), 2);
    w->cmdFind->click();
    w->txtSearch->clear();
    w->cmdFind->click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"No matches", "Please enter one or more words to search for"}));

    // An Australian title comes from the Australian site whatever the download address is.
    w->txtSearch->setText("australian");
    w->cmdFind->click();
    EXPECT_EQ(S(w->txtUrl->text()), mirror.AustraliaRoot() + "ebooks01/0100011.txt");
    w->cmdAmazon->click();
    ASSERT_EQ(user.Opened().size(), 1u);
    EXPECT_EQ(user.Opened()[0].find("PG-OZ"), std::string::npos);

    // Exit hides the window and stores the addresses; the list stays.
    w->txtDLSource->setText("http://elsewhere.invalid/dirs");
    w->cmdExit->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(rt::CStr(cSHAREDSettings::Instance().sGet("GutenDownloadPath")), "http://elsewhere.invalid/dirs/");
    w->show();
    EXPECT_EQ(w->Catalogue().Count(), 4);
    EXPECT_EQ(S(w->lblTitle->text()), "*PG-OZ* A Sample Australian Title, by A. Writer");
}

TEST_F(GutBrowser, ABookIsFetchedAndNamedAndAnErrorPageDeleted)
{
    WriteCatalogue("/1/4/0/1404/1404.txt, The Federalist Papers: No. 1, by A. Hamilton\r\n"
                   "/9/9/99/99.txt, A Missing Book, by Nobody\r\n");
    WriteBytes(books.file("1404.txt"), "the user's own file");
    auto w = Open();

    // Nothing chosen yet; a save folder that is not there.
    w->cmdDownload->click();
    w->txtSearch->setText("federalist");
    w->cmdFind->click();
    w->txtDownloadPath->setText(QString::fromStdString(books.file("missing")));
    w->cmdDownloadAndRead->click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please select a book from the list first",
                                                    "Invalid output folder. Please fix it."}));
    EXPECT_TRUE(mirror.server.requests.empty());

    // The book under "<title> - <file root>.txt"; a file of the server's name stays as it is.
    w->txtDownloadPath->setText(QString::fromStdString(books.path()));
    w->cmdDownload->click();
    ASSERT_TRUE(WaitFor([&] { return S(w->lblStatus->text()) == "Download finished"; }));
    const std::string named = books.file("The Federalist Papers  No. 1  by A. Hamilton - 1404.txt");
    EXPECT_EQ(ReadBytes(named), mirror.files["/dirs/1/4/0/1404/1404.txt"]);
    EXPECT_EQ(ReadBytes(books.file("1404.txt")), "the user's own file");
    EXPECT_EQ(S(w->txtDownloadPath->text()), books.path() + "/");
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->FileToLoad.empty());

    // Again: the name is taken, the new copy gets the next one.
    w->lblStatus->clear();
    w->cmdDownload->click();
    ASSERT_TRUE(WaitFor([&] { return S(w->lblStatus->text()) == "Download finished"; }));
    EXPECT_EQ(FilesIn(books.path()),
              (QStringList{"1404.txt", "The Federalist Papers  No. 1  by A. Hamilton - 1404 (2).txt",
                           "The Federalist Papers  No. 1  by A. Hamilton - 1404.txt"}));

    // The server's "not found" page is recognised and deleted.
    w->txtSearch->setText("missing");
    w->cmdFind->click();
    w->lblStatus->clear();
    w->cmdDownload->click();
    ASSERT_TRUE(WaitFor([&] { return S(w->lblStatus->text()) == "Download finished"; }));
    EXPECT_EQ(Messages().back(), "File not found on server. Please check the URL and try again.");
    EXPECT_EQ(mirror.Requested().back(), "/dirs/9/9/99/99.txt");
    EXPECT_EQ(FilesIn(books.path()).size(), 3) << "no file left of the error page";
}

// A book whose answer is no success (a 404 in a few words, a long 500
// answer) lands under no name: the user's files of its server name and final
// name stay, the user is told, and "Download and Read" opens nothing.
TEST_F(GutBrowser, ABookWhoseAnswerIsNoSuccessLeavesNothing)
{
    WriteCatalogue("/1/4/0/1404/1404.txt, The Federalist Papers\r\n");
    auto w = Open();
    w->txtDownloadPath->setText(QString::fromStdString(books.path()));
    w->txtSearch->setText("federalist");
    w->cmdFind->click();
    const std::string finalName = books.file("The Federalist Papers - 1404.txt");
    WriteBytes(books.file("1404.txt"), "the user's own file");
    WriteBytes(finalName, "the copy fetched before");
    for (const HttpReply& reply : {WithStatus(404, "File not found"), WithStatus(500, std::string(20000, 'x'))}) {
        SCOPED_TRACE(reply.status);
        mirror.replies["/dirs/1/4/0/1404/1404.txt"] = reply;
        const size_t messagesBefore = Messages().size();
        w->lblStatus->clear();
        w->cmdDownloadAndRead->click();
        ASSERT_TRUE(WaitFor([&] { return S(w->lblStatus->text()) == "Download finished"; }));
        ASSERT_EQ(Messages().size(), messagesBefore + 1);
        EXPECT_EQ(Messages().back(), "File not found on server. Please check the URL and try again.");
        EXPECT_EQ(FilesIn(books.path()), (QStringList{"1404.txt", "The Federalist Papers - 1404.txt"}));
        EXPECT_EQ(ReadBytes(books.file("1404.txt")), "the user's own file");
        EXPECT_EQ(ReadBytes(finalName), "the copy fetched before");
        EXPECT_TRUE(w->FileToLoad.empty());
        EXPECT_TRUE(w->isVisible());
    }
}

// A book takes its names only once it has arrived, and without replacing
// anything: files that take the server's name and the final name while the
// download runs (another reader's copy, a file the user saves there) keep
// their bytes, and the book takes the next free name of each.
TEST_F(GutBrowser, FilesThatTakeTheBooksNamesDuringTheDownloadStay)
{
    WriteCatalogue("/1/4/0/1404/1404.txt, The Federalist Papers\r\n");
    const std::string text(20000, 'f');
    HttpReply slow = Body(text);
    slow.stallAfter = 100;
    mirror.replies["/dirs/1/4/0/1404/1404.txt"] = slow;
    auto w = Open();
    w->txtDownloadPath->setText(QString::fromStdString(books.path()));
    w->txtSearch->setText("federalist");
    w->cmdFind->click();
    w->cmdDownload->click();
    ASSERT_TRUE(WaitFor([&] { return !mirror.server.requests.empty(); }));
    WriteBytes(books.file("1404.txt"), "saved by the user meanwhile");
    WriteBytes(books.file("The Federalist Papers - 1404.txt"), "another reader's copy");
    mirror.server.ResumeStalled();
    ASSERT_TRUE(WaitFor([&] { return S(w->lblStatus->text()) == "Download finished"; }));
    EXPECT_EQ(ReadBytes(books.file("1404.txt")), "saved by the user meanwhile");
    EXPECT_EQ(ReadBytes(books.file("The Federalist Papers - 1404.txt")), "another reader's copy");
    EXPECT_TRUE(ReadBytes(books.file("The Federalist Papers - 1404 (2).txt")) == text);
    EXPECT_EQ(FilesIn(books.path()), (QStringList{"1404.txt", "The Federalist Papers - 1404 (2).txt",
                                                  "The Federalist Papers - 1404.txt"}));
}

TEST_F(GutBrowser, AZippedBookIsUnpackedAndOneThatUnpacksToTooMuchIsRefused)
{
    WriteCatalogue("/1/2/3/123/123.zip, A Zipped Bomb, by Nobody\r\n"
                   "/1/2/4/124/124.zip, A Zipped Book, by Somebody\r\n");
    TempDir zips;
    MakeZip(zips.file("123.zip"), {{"123.txt", std::string(2 * 1024 * 1024, '\0')}});
    MakeZip(zips.file("124.zip"), {{"124/124.txt", "The whole text of the book."}});
    mirror.files["/dirs/1/2/3/123/123.zip"] = ReadBytes(zips.file("123.zip"));
    mirror.files["/dirs/1/2/4/124/124.zip"] = ReadBytes(zips.file("124.zip"));
    const QDir folder(QString::fromStdString(books.path()));
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    auto w = Open();

    // Two megabytes of zeros packed into two kilobytes, over a member bound
    // of one megabyte: refused, nothing unpacked, nothing opened.
    {
        rt::archive::Limits oneMiB = rt::archive::BookLimits();
        oneMiB.memberBytes = 1024 * 1024;
        const LoweredBookLimits lowered(oneMiB);
        w->txtSearch->setText("bomb");
        w->cmdFind->click();
        w->cmdDownloadAndRead->click();
        ASSERT_TRUE(WaitFor([&] { return S(w->lblStatus->text()) == "Download finished"; }));
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error unpacking zip file"});
    EXPECT_EQ(folder.entryList(everything), QStringList{"123.zip"}) << "only the archive stays";
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->FileToLoad.empty());

    // A book's zip: its text under the final name, opened after "Download and Read".
    w->txtSearch->setText("zipped book");
    w->cmdFind->click();
    w->cmdDownloadAndRead->click();
    ASSERT_TRUE(WaitFor([&] { return !w->isVisible(); }));
    EXPECT_EQ(w->FileToLoad, books.file("A Zipped Book  by Somebody - 124.txt"));
    EXPECT_EQ(ReadBytes(w->FileToLoad), "The whole text of the book.");
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(GutBrowser, ARunWhoseTransferFailsEndsWithoutAParse)
{
    WriteCatalogue("/0/1/1.txt, An Old Catalogue\r\n");
    auto w = Open();
    user.AnswerMsgBox(rt::vbYes);
    user.AnswerMsgBox(rt::vbNo);
    w->txtCatalogURL->setText(QString::fromStdString("gopher://127.0.0.1:" + std::to_string(mirror.server.port()) +
                                                     "/dirs/"));
    w->cmdUpdateCat->click();
    ASSERT_TRUE(WaitFor([&] { return !w->CatalogueRunning(); }));
    EXPECT_EQ(w->TransferState(), 0);
    EXPECT_FALSE(w->Timer1->isActive()) << "no polling once the transfer has failed";
    EXPECT_FALSE(S(w->lblStatus->text()).empty());
    EXPECT_TRUE(mirror.server.requests.empty());
    EXPECT_EQ(ReadBytes(fSHAREDGut::DataFile("GutIndex.txt")), "/0/1/1.txt, An Old Catalogue\r\n");
    EXPECT_TRUE(w->cmdUpdateCat->isEnabled());
}

// Each catalogue file that fails to arrive (the server hangs up), that the
// server answers with a status other than success (its "not found" page, a
// 404 in a few words, a long 500 answer, a 301 that names no place), or that
// comes with success as the server's page about an error, leaves the copy an
// earlier run fetched in place, and the run ends there without a parse: the
// list is not made again from the copies kept, and "Catalogue created" is not
// said. After a status or an error page the user is told once which file
// failed, why, and that the earlier catalogue is kept.
TEST_F(GutBrowser, AFailedCatalogueStepLeavesTheEarlierFileInPlace)
{
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"ls-R", "/dirs/ls-R"}, {"GUTINDEX.ALL", "/dirs/GUTINDEX.ALL"}, {"catalogue.txt", "/oz/catalogue.txt"}};
    HttpReply cut = Body(std::string(20000, 'x'));
    cut.closeAfter = 6000;
    struct Failure {
        const char* name;
        std::optional<HttpReply> reply; // none: the mirror's "not found" page
        std::string reason;             // what the user is told of the answer; "": nothing
        std::string status;             // the status line afterwards; "": any
    } failures[] = {
        {"cut off", cut, "", ""},
        {"not found", std::nullopt, "The server answered with status 404", "The server answered with status 404"},
        {"404 in 14 bytes", WithStatus(404, "File not found"), "The server answered with status 404",
         "The server answered with status 404"},
        {"a long 500 answer", WithStatus(500, std::string(20000, 'x')), "The server answered with status 500",
         "The server answered with status 500"},
        {"a 301 that names no place", WithStatus(301, "Moved"), "The server answered with status 301",
         "The server answered with status 301"},
        {"an error page with success", Body(GutenbergMirror::kNotFoundPage), "The server answered with an error page",
         "Error - Could not retrieve file"},
    };
    struct Case {
        std::string name;
        size_t failing; // the step that fails
        Failure failure;
    };
    std::vector<Case> cases;
    for (size_t step = 0; step < steps.size(); ++step)
        for (const Failure& f : failures)
            cases.push_back({steps[step].first + " " + f.name, step, f});
    const std::map<std::string, std::string> served = mirror.files;
    const std::string oldCatalogue = "/0/1/1.txt, An Old Catalogue\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        for (const auto& [name, path] : steps)
            WriteBytes(fSHAREDGut::DataFile(name), "the earlier run's " + name);
        WriteCatalogue(oldCatalogue);
        mirror.files = served;
        mirror.replies.clear();
        const std::string& failingPath = steps[c.failing].second;
        if (c.failure.reply)
            mirror.replies[failingPath] = *c.failure.reply;
        else
            mirror.files.erase(failingPath);
        auto w = Open();
        const std::vector<std::string> titlesBefore = Titles(*w);
        const size_t messagesBefore = Messages().size();
        user.AnswerMsgBox(rt::vbYes); // a new catalogue
        user.AnswerMsgBox(rt::vbYes); // with the Australian titles
        w->cmdUpdateCat->click();
        ASSERT_TRUE(WaitFor([&] { return !w->CatalogueRunning(); }));
        // (The parsers rewrite what they read, so a fetched file is known by
        // being no longer the earlier copy.)
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string& name = steps[i].first;
            const std::string earlier = "the earlier run's " + name;
            if (i < c.failing) {
                const std::string now = ReadBytes(fSHAREDGut::DataFile(name));
                EXPECT_TRUE(!now.empty() && now != earlier) << name;
            } else {
                EXPECT_EQ(ReadBytes(fSHAREDGut::DataFile(name)), earlier) << name;
            }
        }
        // What the user was told after the two questions.
        const std::vector<std::string> all = Messages();
        const std::vector<std::string> told(all.begin() + static_cast<std::ptrdiff_t>(messagesBefore + 2), all.end());
        if (!c.failure.reason.empty()) {
            EXPECT_EQ(told, std::vector<std::string>{"The catalogue was not updated: " + steps[c.failing].first +
                                                     " could not be downloaded. " + c.failure.reason +
                                                     ". Your earlier catalogue is kept."});
        } else {
            EXPECT_EQ(told, std::vector<std::string>{});
        }
        EXPECT_EQ(ReadBytes(fSHAREDGut::DataFile("GutIndex.txt")), oldCatalogue);
        EXPECT_EQ(Titles(*w), titlesBefore) << "the list is not made again";
        EXPECT_NE(S(w->lblStatus->text()), "Catalogue created");
        EXPECT_EQ(w->TransferState(), 0);
        EXPECT_FALSE(w->Timer1->isActive());
        if (!c.failure.status.empty()) {
            EXPECT_EQ(S(w->lblStatus->text()), c.failure.status);
        }
        for (const QString& name : FilesIn(rt::DataFolder()))
            EXPECT_FALSE(rt::CarriesTemporaryMarker(name.toStdString())) << name.toStdString();
    }

    // Without a catalogue of an earlier run none is said to be kept, and none is made.
    Clean();
    mirror.files = served;
    mirror.replies.clear();
    mirror.files.erase("/dirs/ls-R");
    auto w = Open();
    user.AnswerMsgBox(rt::vbNo); // no Australian titles
    w->cmdUpdateCat->click();
    ASSERT_TRUE(WaitFor([&] { return !w->CatalogueRunning(); }));
    EXPECT_EQ(Messages().back(),
              "The catalogue was not updated: ls-R could not be downloaded. The server answered with status 404.");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(fSHAREDGut::DataFile("GutIndex.txt"))));
    mirror.files = served;
}

TEST_F(GutBrowser, TheCloseBoxUnloadsAndTheNextShowingLoadsAgain)
{
    WriteCatalogue("/0/1/1.txt, The Declaration of Independence\r\n");
    auto w = Open();
    w->txtSearch->setText("declaration");
    w->cmdFind->click();
    w->txtDLSource->setText("http://edited.invalid/");
    w->close();
    EXPECT_FALSE(w->Loaded());
    w->show();
    EXPECT_TRUE(w->Loaded());
    EXPECT_EQ(S(w->txtUrl->text()), "-");
    EXPECT_EQ(S(w->txtDLSource->text()), mirror.Root()) << "the edit was not stored";

    // Without stored settings: the default mirror, and books saved to the data folder.
    for (const char* key : {"GutenCatalogURL", "GutenDownloadPath", "BookPath"})
        cSHAREDSettings::Instance().DeleteSettingByName(key);
    w->close();
    w->show();
    EXPECT_EQ(S(w->txtCatalogURL->text()), fSHAREDGut::kDefaultMirror);
    EXPECT_EQ(S(w->txtDLSource->text()), fSHAREDGut::kDefaultMirror);
    EXPECT_EQ(S(w->txtDownloadPath->text()), rt::DataFolder() + "/");
}

TEST_F(GutBrowser, TheCloseBoxEndsARunningDownload)
{
    WriteCatalogue("/1/4/0/1404/1404.txt, The Federalist Papers\r\n");
    HttpReply slow = Body(std::string(20000, 'x'));
    slow.stallAfter = 100;
    mirror.replies["/dirs/1/4/0/1404/1404.txt"] = slow;
    auto w = Open();
    w->txtSearch->setText("federalist");
    w->cmdFind->click();
    w->cmdDownload->click();
    ASSERT_TRUE(WaitFor([&] { return !mirror.server.requests.empty(); }));
    QTest::qWait(100);
    w->close();
    const QString status = w->lblStatus->text();
    mirror.server.ResumeStalled();
    QTest::qWait(300);
    EXPECT_EQ(w->lblStatus->text(), status) << "nothing reaches the unloaded window";
    EXPECT_EQ(FilesIn(books.path()), QStringList{}) << "no partial file left";
    EXPECT_EQ(w->TransferState(), 0);
    EXPECT_FALSE(w->Timer1->isActive());
}

// On a real display (the xcb platform, under Xvfb) the browser with a filled
// list is kept as a picture in the build's artefacts.
TEST_F(GutBrowser, WindowWithAFilledListIsDrawnWhole)
{
    std::string lines;
    const char* const titles[] = {"Pride and Prejudice, by Jane Austen", "Moby Dick; Or, The Whale, by Herman Melville",
                                  "Frankenstein; Or, The Modern Prometheus, by Mary Wollstonecraft Shelley",
                                  "A Tale of Two Cities, by Charles Dickens", "The Adventures of Sherlock Holmes, by Arthur Conan Doyle",
                                  "Little Women, by Louisa May Alcott", "Dracula, by Bram Stoker",
                                  "The Count of Monte Cristo, by Alexandre Dumas and Auguste Maquet",
                                  "Great Expectations, by Charles Dickens", "Jane Eyre: An Autobiography, by Charlotte Bronte",
                                  "Wuthering Heights, by Emily Bronte", "The Picture of Dorian Gray, by Oscar Wilde",
                                  "Emma, by Jane Austen", "Treasure Island, by Robert Louis Stevenson",
                                  "Middlemarch, by George Eliot", "The Time Machine, by H. G. Wells"};
    const int numbers[] = {1342, 2701, 84, 98, 1661, 514, 345, 1184, 1400, 1260, 768, 174, 158, 120, 145, 35};
    for (size_t i = 0; i < std::size(titles); ++i) {
        const std::string n = std::to_string(numbers[i]);
        std::string folder;
        for (size_t d = 0; d + 1 < n.size(); ++d)
            folder += "/" + n.substr(d, 1);
        lines += folder + "/" + n + "/" + n + ".txt, " + titles[i] + "\r\n";
    }
    WriteCatalogue(lines);
    auto w = Open();
    w->resize(w->minimumSize());
    w->txtSearch->setText("dickens");
    w->cmdFind->click();
    w->txtDownloadPath->setText("/home/reader/Books/");
    QCoreApplication::processEvents();
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.size(), w->size() * w->devicePixelRatio());
    EXPECT_EQ(S(w->lblTitle->text()), "A Tale of Two Cities, by Charles Dickens");
    EXPECT_EQ(w->ListView1->geometry().bottom() < w->Frame2->geometry().top(), true);
    if (QGuiApplication::platformName() == "xcb") {
        const QString folder = QString::fromUtf8(QUIRELLE_BIN_DIR) + "/../artefacts";
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + "/GutenbergBrowser.png"));
    }
}

} // namespace
