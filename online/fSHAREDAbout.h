#pragma once
// The About box: names the program, its version and its maker, and links to a
// few of the maker's pages. A caller makes one, shows it modally
// (rt::Interaction().ShowModal) and drops it. The stub reader (older library
// form) has its own build: smaller, no social links and no news button, a
// link to the program description files instead, and a version line that
// always carries the parentheses.
#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QPushButton;

class fSHAREDAbout : public QDialog {
public:
    explicit fSHAREDAbout(QWidget* parent = nullptr);

    // What the box says about the running program.
    struct ProgramFacts {
        std::string title;
        int major = 0;
        int minor = 0;
        int revision = 0;
        std::string description; // the program's file description; may be empty
    };

    // The version line: "<title> version: 1.5.28" and " (<description>)" when
    // there is one; the stub's build "<title> 1.5.28 (<description>)" always.
    static std::string VersionLine(const ProgramFacts& facts, bool stubBuild);
    // The running program: its name, the build's version and the description
    // set with SetFileDescription.
    static ProgramFacts RunningProgram();
    // Each program names itself once at start; the stub names nothing.
    static void SetFileDescription(const std::string& description);

    // The addresses behind the links.
    static std::string NewsWidgetAddress();
    static std::string WhyFreeAddress(); // ends in "?" and the program's name
    static std::string FacebookAddress();
    static std::string MySpaceAddress();
    static std::string PadFilesAddress();

    bool StubBuild() const { return stubBuild_; }

    QGroupBox* Frame1 = nullptr;
    QLabel* lblversion = nullptr;
    QLabel* Label5 = nullptr;      // not in the stub's build
    QLabel* Label1 = nullptr;      // "Catch me on "
    QLabel* lblMySpace = nullptr;
    QLabel* Label4 = nullptr;      // "and"
    QLabel* lblFacebook = nullptr;
    QPushButton* cmdNewsSub = nullptr;
    QLabel* lblWebmasters = nullptr; // stub's build only
    QLabel* lblPadFiles = nullptr;   // stub's build only
    QPushButton* cmdExit = nullptr;

    void Form_Load();
    void cmdExit_Click();
    void cmdNewsSub_Click();
    void Label5_Click();
    void lblFacebook_Click();
    void lblMySpace_Click();
    void lblPadFiles_Click();

private:
    void BuildFull();
    void BuildStub();
    QLabel* AddLink(const char* name, const char* caption, void (fSHAREDAbout::*handler)());
    void Visit(const std::string& address);

    bool stubBuild_ = false;
};
