#pragma once
// The suite's help: HTML pages in the folder "Help" of the program folder,
// entered through "Index.htm" (both names found without regard to case).
// The index page opens in the user's browser, or the user is told it is missing;
// when the desktop has nothing to open it with, at once or once its opener has
// tried, the user is given the page's path to open elsewhere.
#include <string>

class QWidget;

class cSharedHelp {
public:
    // The process-wide instance, created on first use.
    static cSharedHelp& Instance();

    // Opens the named file with its associated program, its folder as working folder.
    void ShowHelpFile(const std::string& Helpfile);
    // Opens the help index page; every topic shows the index page.
    void ShowHelp(QWidget* hWnd, const std::string& DisplayTopic);

    // The index page's path as the message names it: program folder + "/Help/Index.htm".
    static std::string HelpIndexPath();
    // The index page as it exists on disk (letter case as found), or "" when missing.
    static std::string FindHelpIndex();
};

// The stub reader's and the folder converter's form: the same with their log names.
void showhelp(QWidget* hWnd, const std::string& DisplayTopic);
