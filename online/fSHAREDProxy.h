#pragma once
// "Proxy Setup": how the program's transfers reach the web: the system's
// proxy settings, no proxy, or a proxy server named by hand with an optional
// user name and password. It edits five keys of the program's settings store
// (ProxyType, ProxyServer, ProxyPort, ProxyUser and ProxyPwd, the password in
// its scrambled form); the transfer window reads them in ApplyProxy.
//
// An opener makes one for each showing, shows it modally and releases it.
// OK stores and hides the dialog, Cancel only hides it.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class fSHAREDProxy : public QDialog {
    Q_OBJECT
public:
    explicit fSHAREDProxy(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* txtServer;
    QLabel* Label2;
    QLineEdit* txtPort;
    QLabel* Label4;
    QLineEdit* txtUser;
    QLabel* Label3;
    QLineEdit* txtPassword;
    QLabel* Label5;
    QLineEdit* txtPassword2;
    QRadioButton* optNoProxy;
    QRadioButton* optDefault;
    QRadioButton* optNamed;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
    QPushButton* cmdOK;

    void Form_Load();
    void optNoProxy_Click();
    void optDefault_Click();
    void optNamed_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
};
