// The proxy password's scrambled form: round trips, values written by hand,
// and the settings file that holds it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/cSHAREDSettings.h"
#include "online/cSharedDecrypt.h"
#include "online/cSharedEncrypt.h"
#include "core/cSharedLogging.h"
#include "formats/cSharedHTML.h"
#include "platform/AppPaths.h"
#include "support/ErrorOf.h"
#include "support/ScriptedInteraction.h"
#include "support/DataDir.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

namespace {

std::string Scramble(const std::string& s) { return cSharedEncrypt::Instance().Encrypt(s); }
std::string Unscramble(const std::string& s) { return cSharedDecrypt::Instance().Decrypt(s); }

// What the entity conversions make of a text, there and back.
std::string ThroughEntities(std::string s)
{
    cSharedHTML::Instance().CharToHtml(s);
    cSharedHTML::Instance().HtmlToChar(s);
    return s;
}

// The entity conversions use the text library beside the programs.
class Scrambler : public ::testing::Test {
protected:
    void SetUp() override { rt::SetProgramFolder(QUIRELLE_BIN_DIR); }
    void TearDown() override { RestoreTestProgramFolder(); }
    ScriptedInteraction user; // a message would fail the test instead of waiting
};

} // namespace

TEST_F(Scrambler, RoundTrips)
{
    EXPECT_EQ(Scramble(""), "");
    EXPECT_EQ(Unscramble(""), "");
    const std::string plain = "Secret_123!x";
    const std::string stored = Scramble(plain);
    ASSERT_EQ(stored.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(stored[i]), static_cast<unsigned char>(plain[i]) + 128);
    EXPECT_EQ(Unscramble(stored), plain);

    // Characters the entity step replaces come back as its decoding gives them.
    for (const std::string& pw : {std::string("a b\"<c>"), std::string("caf\xE9 \x96 na\xEFve")}) {
        const std::string scrambled = Scramble(pw);
        EXPECT_GE(scrambled.size(), pw.size());
        EXPECT_EQ(Unscramble(scrambled), ThroughEntities(pw)) << pw;
    }
    // Blanks only stay blanks, scrambled one by one.
    EXPECT_EQ(Scramble("   "), "\xA0\xA0\xA0");
    EXPECT_EQ(Unscramble(Scramble("   ")), "   ");
    // An entity-like sequence in the password comes back decoded.
    EXPECT_EQ(Unscramble(Scramble("p&amp;q")), "p&q");
}

TEST_F(Scrambler, ValuesWrittenByHandAndRefusedCharacters)
{
    EXPECT_EQ(Unscramble("hunter2"), "hunter2");
    EXPECT_EQ(Unscramble("&lt;top&gt;"), "<top>");
    // A character the entity step keeps and the shift would push past 255 is refused.
    EXPECT_EQ(ErrorOf([] { Scramble("x\x85y"); }), 5);
    const std::string record = cSharedLogging::Instance().CurrentAction();
    EXPECT_NE(record.find("in Encrypt of module modEncrypt"), std::string::npos);
    EXPECT_EQ(record.find("x\x85y"), std::string::npos);

    EXPECT_EQ(cSharedDecrypt::Instance().Unobfusicate("3abcdefg"), "be");
    EXPECT_EQ(cSharedDecrypt::Instance().Unobfusicate("!abc"), "");
    EXPECT_EQ(cSharedDecrypt::Instance().Unobfusicate("9ab"), "");
    EXPECT_THROW(cSharedDecrypt::Instance().Unobfusicate("0abc"), rt::RtError);
}

TEST_F(Scrambler, TheSettingsFileKeepsItForItsOwner)
{
    DataDir dir;
    const std::string file = dir.file("Quirelle.ini");
    {
        cSHAREDSettings store;
        store.sSet("ProxyHost", "proxy.example");
        store.sSet("ProxyPwd", Scramble("Secret_123"));
        ASSERT_TRUE(store.SaveSettings(file));
    }
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadBytes(file).find("Secret_123"), std::string::npos);
    {
        cSHAREDSettings store;
        store.LoadSettings(file);
        EXPECT_EQ(Unscramble(store.sGet("ProxyPwd").ToText()), "Secret_123");
    }
    // A value the user typed into the file by hand.
    WriteBytes(file, "PROXYHOST,proxy.example\r\nPROXYPWD,typed-by-hand\r\n");
    cSHAREDSettings store;
    store.LoadSettings(file);
    EXPECT_EQ(Unscramble(store.sGet("ProxyPwd").ToText()), "typed-by-hand");
}
