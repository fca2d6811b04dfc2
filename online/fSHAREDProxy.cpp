/*
 * Builds the proxy dialog and moves its values between the widgets and the settings store. The
 * constructor lays out the widgets, wires each control to its handler, then calls Form_Load to
 * fill them from the store. The three choices only show or hide the group of server fields, and
 * nothing is stored until OK. cmdOK_Click checks that both password boxes agree and scrambles the
 * password with cSharedEncrypt. It then writes server, port, user, scrambled password and proxy
 * type, each in its own guarded step, and hides the dialog. ProxyType 1 means no proxy, 0 the
 * system default and 2 manual settings, both when read and when written.
 */
#include "online/fSHAREDProxy.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedHelp.h"
#include "online/cSharedDecrypt.h"
#include "online/cSharedEncrypt.h"
#include "platform/Cp1252.h"
#include "platform/DialogTwips.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Variant.h"

namespace {

// Module name passed to every rt::Guard call, together with the procedure's name.
constexpr const char* kModule = "frmProxySetup";

using rt::Px;
using rt::Place;

// Reads a box's text as a code-page 1252 string, the form handed to the settings store and to the
// encryption.
std::string Text(const QLineEdit* box) { return cp1252::FromQString(box->text()); }

} // namespace

fSHAREDProxy::fSHAREDProxy(QWidget* parent) : QDialog(parent)
{
    setObjectName("fSHAREDProxy");
    setWindowTitle("Proxy Setup");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Px(4488), Px(5304));

    Frame1 = new QGroupBox("Proxy Settings", this);
    Frame1->setObjectName("Frame1");
    Place(Frame1, 120, 120, 4245, 2895);
    // Each row puts a right-aligned caption at the frame's left edge and its box at the same top
    // further right. The calls below step each row down by 480 units.
    auto row = [&](QLabel*& label, const char* labelName, const char* caption, QLineEdit*& box,
                   const char* boxName, int top) {
        label = new QLabel(caption, Frame1);
        label->setObjectName(labelName);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Place(label, 60, top, 1275, 315);
        box = new QLineEdit(Frame1);
        box->setObjectName(boxName);
        Place(box, 1440, top, 2640, 315);
    };
    row(Label1, "Label1", "Server:", txtServer, "txtServer", 360);
    row(Label2, "Label2", "Port:", txtPort, "txtPort", 840);
    row(Label4, "Label4", "User:", txtUser, "txtUser", 1320);
    row(Label3, "Label3", "Password:", txtPassword, "txtPassword", 1800);
    row(Label5, "Label5", "Enter Again:", txtPassword2, "txtPassword2", 2280);
    // Both password boxes hide what is typed, so cmdOK_Click compares them before anything is
    // stored.
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword2->setEchoMode(QLineEdit::Password);

    // The three choices stand one below the other: in one row their
    // captions do not fit the dialog's width in the desktop's font.
    auto option = [&](const char* name, const char* caption, const char* tip, int top) {
        auto* o = new QRadioButton(caption, this);
        o->setObjectName(name);
        o->setToolTip(tip);
        Place(o, 240, top, 4080, 330);
        return o;
    };
    optNoProxy = option("optNoProxy", "No Proxy", "Switches off the proxy", 3135);
    optDefault = option("optDefault", "System Default Proxy", "Uses your Internet Explorer settings", 3555);
    optNamed = option("optNamed", "Manual Settings", "Allows you to specify proxy settings manually", 3975);

    auto button = [&](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        Place(b, left, 4560, 1215, 495);
        return b;
    };
    cmdCancel = button("cmdCancel", "Cancel", 120);
    cmdHelp = button("cmdHelp", "Help", 1635);
    cmdOK = button("cmdOK", "OK", 3150);
    QFont helpFont("MS Sans Serif");
    helpFont.setPointSizeF(7.8);
    helpFont.setBold(true);
    cmdHelp->setFont(helpFont);

    connect(optNoProxy, &QRadioButton::clicked, this, &fSHAREDProxy::optNoProxy_Click);
    connect(optDefault, &QRadioButton::clicked, this, &fSHAREDProxy::optDefault_Click);
    connect(optNamed, &QRadioButton::clicked, this, &fSHAREDProxy::optNamed_Click);
    connect(cmdOK, &QPushButton::clicked, this, &fSHAREDProxy::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fSHAREDProxy::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &fSHAREDProxy::cmdHelp_Click);

    // No proxy is the starting choice, with the server group hidden. A stored type other than 0, 1
    // or 2 leaves the dialog in this state after Form_Load.
    optNoProxy->setChecked(true);
    Frame1->hide();
    Form_Load();
}

void fSHAREDProxy::Form_Load()
{
    // Takes the opener's icon, or the application's icon when there is no parent.
    setWindowIcon(parentWidget() ? parentWidget()->windowIcon() : QApplication::windowIcon());
    cSHAREDSettings& settings = cSHAREDSettings::Instance();
    std::int16_t type = 0; // a stored type that is no number counts as 0
    // A missing ProxyType reads as 1, no proxy. Each guarded step runs on its own, so a failed
    // read still lets the fields below load.
    rt::Guard("Form_Load", kModule, [&] { type = settings.sGet("ProxyType", rt::Variant(1)).ToInteger(); });
    rt::Guard("Form_Load", kModule, [&] {
        // setChecked is not a click and does not emit clicked, so each handler is also called by
        // hand. Without that call the server group would stay hidden for manual settings.
        if (type == 1) {
            optNoProxy->setChecked(true);
            optNoProxy_Click();
        } else if (type == 0) {
            optDefault->setChecked(true);
            optDefault_Click();
        } else if (type == 2) {
            optNamed->setChecked(true);
            optNamed_Click();
        }
    });
    auto load = [&](QLineEdit* box, const char* key) {
        rt::Guard("Form_Load", kModule, [&] {
            box->setText(cp1252::ToQString(rt::CStr(settings.sGet(key, rt::Variant("")))));
        });
    };
    load(txtPort, "ProxyPort");
    load(txtServer, "ProxyServer");
    load(txtUser, "ProxyUser");
    // Both boxes receive the same decrypted password, so an unchanged password passes the match
    // check in cmdOK_Click. Each box is filled in its own guarded step.
    for (QLineEdit* box : {txtPassword, txtPassword2}) {
        rt::Guard("Form_Load", kModule, [&] {
            const std::string stored = rt::CStr(settings.sGet("ProxyPwd", rt::Variant("")));
            box->setText(cp1252::ToQString(cSharedDecrypt::Instance().Decrypt(stored)));
        });
    }
}

void fSHAREDProxy::optNoProxy_Click() { Frame1->hide(); }

void fSHAREDProxy::optDefault_Click() { Frame1->hide(); }

void fSHAREDProxy::optNamed_Click() { Frame1->show(); }

void fSHAREDProxy::cmdOK_Click()
{
    bool match = false;
    try {
        // A failure while reading either box counts as a mismatch.
        match = Text(txtPassword2) == Text(txtPassword);
    } catch (...) {
        match = false;
    }
    if (!match) {
        rt::Interaction().MsgBox("Your passwords don't match.  Please retype them.", rt::vbOKOnly, "");
        // The dialog stays open with its values, so the user can retype.
        return;
    }
    // Scrambled before anything is stored: a password the stored form cannot
    // hold is refused as a whole rather than leaving the old one in place.
    std::string scrambled;
    if (!rt::Guard("cmdOK_Click", kModule, [&] { scrambled = cSharedEncrypt::Instance().Encrypt(Text(txtPassword)); })) {
        rt::Interaction().MsgBox("Your password holds a character that cannot be stored.  Please retype it.",
                                 rt::vbOKOnly, "");
        return;
    }
    cSHAREDSettings& settings = cSHAREDSettings::Instance();
    // Each key is written in its own guarded step, so one failed write does not stop the rest. The
    // server fields are stored even when no proxy or the system default is chosen.
    rt::Guard("cmdOK_Click", kModule, [&] { settings.sSet("ProxyServer", Text(txtServer)); });
    rt::Guard("cmdOK_Click", kModule, [&] { settings.sSet("ProxyPort", Text(txtPort)); });
    rt::Guard("cmdOK_Click", kModule, [&] { settings.sSet("ProxyUser", Text(txtUser)); });
    rt::Guard("cmdOK_Click", kModule, [&] { settings.sSet("ProxyPwd", scrambled); });
    rt::Guard("cmdOK_Click", kModule, [&] {
        // The system default maps to 0 and manual settings to 2. Anything else, including no
        // button checked, stores 1, matching what Form_Load reads.
        settings.sSet("ProxyType", optDefault->isChecked() ? 0 : optNamed->isChecked() ? 2 : 1);
    });
    hide();
    cSHAREDDelay::Instance().DoEventss();
}

void fSHAREDProxy::cmdCancel_Click()
{
    // Cancel stores nothing: every edit and choice made in the dialog is dropped.
    hide();
    cSHAREDDelay::Instance().DoEventss();
}

void fSHAREDProxy::cmdHelp_Click() { cSharedHelp::Instance().ShowHelp(this, ""); }
