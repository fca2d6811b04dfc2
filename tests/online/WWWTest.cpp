// Web links: what reaches the desktop, and the book store search address
// built from the titles the windows pass.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "core/cSharedLogging.h"
#include "online/cSharedWWW.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

TEST(BookSearch, TitlesBecomeSearchWords)
{
    struct Case {
        const char* title;
        bool notIsbn;
        const char* keywords;
    } cases[] = {
        {"Tales of the Northern Sea [Abridged] - Volume 2, by Example Author", true,
         "Tales%20Northern%20Abridged%20Volume%20Example%20Author"},
        {"The Lighthouse Keeper", true, "%20Lighthouse%20Keeper"}, // the dropped first word leaves its blank
        {"Tale of Two Cities", true, "Tale%20Cities"},
        {"Hobby Horses", true, "%20Horses"}, // "by" goes inside words too: "Hob" is short
        {"Bygone Hobbyists", true, "Bygone%20ists"}, // "By" with a capital stays
        {"Amy and Ben", true, "%20"},
        {"War of 1812", true, "%20"},
        {"\"Quoted\"  Title", true, "Quoted%20Title"},
        {"0-306-40615-2", false, "0%20306%2040615%202"}, // an ISBN keeps its digit groups
        {"", true, ""},
        // What has a meaning in an address is escaped; plain words stay.
        {"Cats&Dogs Guide", true, "Cats%26Dogs%20Guide"},
        {"Salt#Pepper Recipes", true, "Salt%23Pepper%20Recipes"},
        {"Caf\xE9 Society", true, "Caf%C3%A9%20Society"},
        {"Percent%Trick Guide", true, "Percent%25Trick%20Guide"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cSharedWWW::SearchKeywords(c.title, c.notIsbn), c.keywords) << c.title;
}

TEST(BookSearch, OpensTheStoreSearchThroughTheDesktop)
{
    ScriptedInteraction user;
    cSharedWWW::Instance().SeekOnAmazon("The Lighthouse Keeper", true, "lpymcuet-04");
    cSharedWWW::Instance().SeekOnAmazon("Cats&Dogs Guide", true, "lpymcuet-04");
    const std::string tail = "&tag=lpymcuet-04&index=books&linkCode=ur2&camp=1789&creative=9325";
    EXPECT_EQ(user.Opened(),
              (std::vector<std::string>{
                  std::string(cSharedWWW::kStoreRoot) + "/gp/search?ie=UTF8&keywords=%20Lighthouse%20Keeper" + tail,
                  std::string(cSharedWWW::kStoreRoot) + "/gp/search?ie=UTF8&keywords=Cats%26Dogs%20Guide" + tail}));
    EXPECT_EQ(user.Asked(QuestionKind::OpenUrl).size(), 2u);
}

TEST(WebSiteVisit, HandsOnAddressesAndPagesAndLeavesThePointerNormal)
{
    ScriptedInteraction user;
    TempDir dir;
    WriteBytes(dir.file("page.htm"), "<html></html>");
    auto& www = cSharedWWW::Instance();
    www.WebSiteVisit(nullptr, "mailto:someone@example.org?subject=Hi&body=a%0D%0Ab");
    www.WebSiteVisit(nullptr, dir.file("page.htm"));
    EXPECT_EQ(user.Opened(), (std::vector<std::string>{"mailto:someone@example.org?subject=Hi&body=a%0D%0Ab",
                                                       dir.file("page.htm")}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Nothing is reported to the caller: a refused address only reaches the trail.
    cSharedLogging::Instance().ResetForTests();
    www.WebSiteVisit(nullptr, "javascript:alert(1)");
    EXPECT_EQ(user.Opened().size(), 2u);
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("javascript:alert(1)"), std::string::npos);
    user.SetDesktopOpens(false);
    user.AcknowledgeMessages(true);
    www.WebSiteVisit(nullptr, "https://example.org/");
    EXPECT_EQ(user.Opened().size(), 3u);
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u); // the address to copy, shown once
    EXPECT_NE(user.Asked(QuestionKind::MsgBox)[0].text.find("https://example.org/"), std::string::npos);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
