// The proxy dialog, shown modally on the offscreen platform and played by a
// scripted user: what it loads, what OK stores, and what it refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <optional>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "online/cSharedDecrypt.h"
#include "online/cSharedEncrypt.h"
#include "online/fSHAREDProxy.h"
#include "platform/Interaction.h"
#include "support/LogText.h"
#include "support/ScriptedInteraction.h"

namespace {

std::string Stored(const char* key) { return rt::CStr(cSHAREDSettings::Instance().sGet(key, rt::Variant("(absent)"))); }

void Type(QLineEdit* box, const char* text)
{
    box->clear();
    QTest::keyClicks(box, text);
}

class ProxyDialog : public ::testing::Test {
protected:
    void SetUp() override { cSHAREDSettings::ResetForTests(); }
    void TearDown() override { cSHAREDSettings::ResetForTests(); }

    // Opens the dialog modally; the user plays on it.
    void Open(std::function<void(fSHAREDProxy&)> play)
    {
        fSHAREDProxy dialog;
        user.AnswerModal([&](QDialog& shown) { play(static_cast<fSHAREDProxy&>(shown)); });
        rt::Interaction().ShowModal(dialog);
    }
    void StoreManual()
    {
        cSHAREDSettings& s = cSHAREDSettings::Instance();
        s.sSet("ProxyType", 2);
        s.sSet("ProxyServer", "proxy.example.org");
        s.sSet("ProxyPort", "3128");
        s.sSet("ProxyUser", "reader");
        s.sSet("ProxyPwd", cSharedEncrypt::Instance().Encrypt("Pa55word"));
    }

    ScriptedInteraction user;
};

TEST_F(ProxyDialog, LoadsTheStoredChoice)
{
    struct Case {
        std::optional<rt::Variant> type;
        const char* selected;
        bool frame;
    } cases[] = {
        {std::nullopt, "optNoProxy", false},
        {rt::Variant(1), "optNoProxy", false},
        {rt::Variant(0), "optDefault", false},
        {rt::Variant(2), "optNamed", true},
        {rt::Variant(7), "optNoProxy", false},
        {rt::Variant(""), "optDefault", false}, // no number: counts as 0
    };
    for (const Case& c : cases) {
        cSHAREDSettings::ResetForTests();
        if (c.type) {
            StoreManual();
            cSHAREDSettings::Instance().sSet("ProxyType", *c.type);
        }
        const std::string label = c.type ? rt::CStr(*c.type) : "(absent)";
        Open([&](fSHAREDProxy& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Proxy Setup");
            EXPECT_TRUE(d.findChild<QRadioButton*>(c.selected)->isChecked()) << label;
            EXPECT_EQ(d.Frame1->isVisible(), c.frame) << label;
            EXPECT_EQ(d.txtServer->text().toStdString(), c.type ? "proxy.example.org" : "") << label;
            EXPECT_EQ(d.txtPort->text().toStdString(), c.type ? "3128" : "") << label;
            EXPECT_EQ(d.txtUser->text().toStdString(), c.type ? "reader" : "") << label;
            EXPECT_EQ(d.txtPassword->text().toStdString(), c.type ? "Pa55word" : "") << label;
            EXPECT_EQ(d.txtPassword2->text().toStdString(), c.type ? "Pa55word" : "") << label;
            EXPECT_EQ(d.txtPassword->echoMode(), QLineEdit::Password);
            d.cmdCancel->click();
        });
    }
    cSharedLogging::Instance().WriteActionsToLog();
    EXPECT_NE(LogText().find("in Form_Load of module frmProxySetup"), std::string::npos);
}

TEST_F(ProxyDialog, OkStoresTheFieldsAsTyped)
{
    Open([&](fSHAREDProxy& d) {
        EXPECT_FALSE(d.Frame1->isVisible());
        d.optNamed->click();
        EXPECT_TRUE(d.Frame1->isVisible());
        Type(d.txtServer, " proxy.example.org");
        Type(d.txtPort, "31 28");
        Type(d.txtUser, "reader");
        Type(d.txtPassword, "Pa55word");
        Type(d.txtPassword2, "Pa55word");
        d.cmdOK->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(Stored("ProxyType"), "2");
    EXPECT_EQ(Stored("ProxyServer"), " proxy.example.org"); // nothing trimmed or checked
    EXPECT_EQ(Stored("ProxyPort"), "31 28");
    EXPECT_EQ(Stored("ProxyUser"), "reader");
    EXPECT_EQ(Stored("ProxyPwd"), cSharedEncrypt::Instance().Encrypt("Pa55word"));
    EXPECT_EQ(cSharedDecrypt::Instance().Decrypt(Stored("ProxyPwd")), "Pa55word");

    // No Proxy after a manual setup keeps the fields and stores them again.
    Open([&](fSHAREDProxy& d) {
        d.optNoProxy->click();
        EXPECT_FALSE(d.Frame1->isVisible());
        d.cmdOK->click();
    });
    EXPECT_EQ(Stored("ProxyType"), "1");
    EXPECT_EQ(Stored("ProxyServer"), " proxy.example.org");
    EXPECT_EQ(Stored("ProxyPwd"), cSharedEncrypt::Instance().Encrypt("Pa55word"));
}

TEST_F(ProxyDialog, OkWithNothingStoredOrAnUnknownType)
{
    Open([&](fSHAREDProxy& d) { d.cmdOK->click(); });
    EXPECT_EQ(Stored("ProxyType"), "1");
    EXPECT_EQ(Stored("ProxyServer"), "");
    EXPECT_EQ(Stored("ProxyPort"), "");
    EXPECT_EQ(Stored("ProxyUser"), "");
    EXPECT_EQ(Stored("ProxyPwd"), ""); // the scrambled form of the empty password

    cSHAREDSettings::Instance().sSet("ProxyType", 7);
    Open([&](fSHAREDProxy& d) { d.cmdOK->click(); });
    EXPECT_EQ(Stored("ProxyType"), "1");
    Open([&](fSHAREDProxy& d) {
        d.optDefault->click();
        d.cmdOK->click();
    });
    EXPECT_EQ(Stored("ProxyType"), "0");
}

TEST_F(ProxyDialog, PasswordsThatDifferOnlyInCaseAreRefused)
{
    StoreManual();
    Open([&](fSHAREDProxy& d) {
        user.AnswerMsgBox(rt::vbOK);
        Type(d.txtServer, "other.example.org");
        Type(d.txtPassword, "Secret");
        Type(d.txtPassword2, "secret");
        d.cmdOK->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        d.cmdCancel->click();
    });
    const auto asked = user.Asked(QuestionKind::MsgBox);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Your passwords don't match.  Please retype them.");
    EXPECT_EQ(asked[0].style, rt::vbOKOnly);
    EXPECT_EQ(Stored("ProxyServer"), "proxy.example.org");
    EXPECT_EQ(Stored("ProxyPwd"), cSharedEncrypt::Instance().Encrypt("Pa55word"));
}

TEST_F(ProxyDialog, APasswordTheStoredFormCannotHoldIsRefusedWhole)
{
    StoreManual();
    Open([&](fSHAREDProxy& d) {
        user.AnswerMsgBox(rt::vbOK);
        Type(d.txtServer, "other.example.org");
        d.txtPassword->setText(QString::fromUtf8("a\u2026b")); // "…" is 0x85: beyond the stored form
        d.txtPassword2->setText(QString::fromUtf8("a\u2026b"));
        d.cmdOK->click();
        EXPECT_TRUE(d.isVisible());
        d.cmdCancel->click();
    });
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(Stored("ProxyServer"), "proxy.example.org");
    EXPECT_EQ(Stored("ProxyPwd"), cSharedEncrypt::Instance().Encrypt("Pa55word"));
}

TEST_F(ProxyDialog, CancelStoresNothing)
{
    StoreManual();
    Open([&](fSHAREDProxy& d) {
        d.optDefault->click();
        Type(d.txtServer, "elsewhere");
        Type(d.txtPassword, "new");
        Type(d.txtPassword2, "new");
        d.cmdCancel->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(Stored("ProxyType"), "2");
    EXPECT_EQ(Stored("ProxyServer"), "proxy.example.org");
    EXPECT_EQ(Stored("ProxyPwd"), cSharedEncrypt::Instance().Encrypt("Pa55word"));
    EXPECT_EQ(cSHAREDSettings::Instance().SettingsCount(), 5);
}

TEST_F(ProxyDialog, HelpOpensTheHelpIndex)
{
    user.AcknowledgeMessages(true); // the build's program folder may lack the help page
    Open([&](fSHAREDProxy& d) {
        d.cmdHelp->click();
        d.cmdCancel->click();
    });
    EXPECT_EQ(user.Opened().size() + user.Asked(QuestionKind::MsgBox).size(), 1u);
}

TEST_F(ProxyDialog, Screenshot)
{
    StoreManual();
    Open([&](fSHAREDProxy& d) {
        const QString folder = QString(QUIRELLE_BIN_DIR) + "/../artefacts";
        QDir().mkpath(folder);
        const QString file = QDir(folder).absoluteFilePath("ProxySetup.png");
        ASSERT_TRUE(d.grab().save(file, "PNG"));
        std::printf("proxy dialog: %s\n", file.toLocal8Bit().constData());
        // Every control lies inside the dialog.
        for (QWidget* w : d.findChildren<QWidget*>()) {
            if (w->parentWidget() == &d) {
                EXPECT_TRUE(d.rect().contains(w->geometry())) << w->objectName().toStdString();
            }
        }
        d.cmdCancel->click();
    });
}

} // namespace
