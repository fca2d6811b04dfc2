#pragma once
// Opening web and mail addresses (and local pages) with the program the
// desktop associates with them, and the book store's search for a title.
// Nothing is reported to the caller: failures reach the action trail, and an
// address the desktop has nothing to open with, at once or once its opener
// has tried, is given to the user to copy elsewhere (ShellOpen).
#include <string>

class QWidget;

class cSharedWWW {
public:
    // The process-wide instance, created on first use.
    static cSharedWWW& Instance();

    // hWnd is not handed on: the desktop opens the address in its own window.
    void WebSiteVisit(QWidget* hWnd, const std::string& Url);
    // Cleans SearchString into search words and opens the store's search page for them.
    void SeekOnAmazon(const std::string& SearchString, bool IsNotISBN, const std::string& AssociatesID);

    // The search words as they go into the address: cleaned, blanks as "%20",
    // every other character that has a meaning in an address escaped.
    static std::string SearchKeywords(const std::string& SearchString, bool IsNotISBN);
    // The address SeekOnAmazon opens.
    static std::string SearchAddress(const std::string& SearchString, bool IsNotISBN,
                                     const std::string& AssociatesID);

    // The store's web root, scheme and host without a trailing "/".
    static constexpr const char* kStoreRoot = "https://www.amazon.com";
};
