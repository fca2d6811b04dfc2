/*
 * Implements IReaderWindow with plain fields: getters return a field and setters write one, so a
 * test can set state first and read it afterwards. Calls whose order matters append a name to
 * calls, some with a suffix that shows the state at that moment. The class also observes its own
 * OpenBook, and the book's notifications land in the same list. The hooks onReindex and onPump let
 * a test run code in the middle of ReindexFile or Pump.
 */
#pragma once
// A reader window without widgets for the controller tests: it keeps what the
// controllers set and records the calls that matter, in order.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/OpenBook.h"
#include "platform/RtError.h"
#include "reader/ReaderWindow.h"

class FakeReaderWindow : public reader::IReaderWindow, private OpenBookObserver {
public:
    // The destructor body runs before the book member is destroyed, so the observer is removed
    // while both are still alive.
    FakeReaderWindow() { book.AddObserver(this); }
    ~FakeReaderWindow() override { book.RemoveObserver(this); }
    // Names such as "ResetCache", "ReindexFile(True)" or "Print:text", in call order.
    std::vector<std::string> calls;
    // The open book; its notifications that a page view follows are recorded.
    OpenBook book;
    OpenBook& Book() override { return book; }
    std::string fontName = "Times New Roman";
    double fontSize = 10;
    bool justify = true, indented = true;
    double spacing = 10;
    std::string bookText;
    int32_t pages = 0;
    int32_t pageStart = 1;
    bool hasPageTable = false;
    bool reindexing = false;
    bool busy = false, dialogOpen = false, startupResizing = false;
    QImage cover;
    bool coverPresent = false;
    std::string caption = "Quirelle";
    std::string aboutTip;
    bool bookCommands = false;
    bool languageListShown = true;
    std::map<reader::MenuCheck, bool> checks;
    double width = 9720, height = 7548;
    double screenWidth = 19200, screenHeight = 14400;
    bool maximised = false;
    // Which shape was set last: "red", "orange", "green" or "grey"; "none" until one is set.
    std::string lamp = "none";
    // The flag state when ReindexFile was called.
    bool busyAtReindex = true;

    std::string currentFile;
    bool bookLoaded = false, barHidden = false;
    const std::string& CurrentFile() override { return currentFile; }
    void SetCurrentFile(const std::string& file) override { currentFile = file; }
    bool BookLoaded() override { return bookLoaded; }
    bool BarHidden() override { return barHidden; }
    void SetBarHidden(bool on) override { barHidden = on; }
    // As the open book: no change of the text while a pagination runs.
    const std::string& BookText() override { return bookText; }
    bool SetBookText(std::string text) override
    {
        // A refused text leaves bookText unchanged and returns false, so the caller can see the
        // refusal.
        if (reindexing) return false;
        bookText = std::move(text);
        return true;
    }
    bool OpenBookText(std::string text) override
    {
        // The book counts as loaded only when its text was accepted.
        if (!SetBookText(std::move(text))) return false;
        bookLoaded = true;
        return true;
    }
    // As the reader window, whose page view shows the welcome page as an open book closes.
    void CloseBook() override
    {
        // The welcome page is recorded only when a book was open, so a second close records
        // nothing.
        if (bookLoaded) calls.push_back("ShowWelcomePage");
        bookLoaded = false;
        pages = 0;
    }

    void SetFont(const std::string& name, double size) override { fontName = name, fontSize = size; }
    std::string FontName() override { return fontName; }
    double FontSize() override { return fontSize; }
    void SetJustify(bool on) override { justify = on; }
    bool Justify() override { return justify; }
    void SetIndent(bool on) override { indented = on; }
    bool Indented() override { return indented; }
    double SentenceSpacingPercent() override { return spacing; }
    void ResetCache() override { calls.push_back("ResetCache"); }
    void HideCover() override
    {
        calls.push_back("HideCover");
        coverVisible = false;
    }
    bool CoverVisible() override { return coverVisible; }
    void ShowCover() override
    {
        calls.push_back("ShowCover");
        coverVisible = true;
    }
    bool coverVisible = false;
    int32_t CurrentPageStart() override
    {
        // Until ReindexFile has run, or the test sets hasPageTable, there is no page table to
        // index.
        if (!hasPageTable) rt::Raise(rt::errSubscript);
        return pageStart;
    }
    void ReadBookmark() override { calls.push_back("ReadBookmark"); }
    void ReindexFile(bool initial) override
    {
        // busy is taken before the onReindex hook can change it.
        busyAtReindex = busy;
        calls.push_back(initial ? "ReindexFile(True)" : "ReindexFile(False)");
        // From here on CurrentPageStart returns pageStart instead of raising.
        hasPageTable = true;
        if (onReindex) onReindex();
    }
    std::function<void()> onReindex;
    bool Paginating() override { return reindexing; }
    bool ShowKeptPage(const std::string&, bool coverShown) override
    {
        // The name records whether a cover was shown; the result is whatever the test put in
        // keptPage.
        calls.push_back(coverShown ? "ShowKeptPage(cover)" : "ShowKeptPage");
        return keptPage;
    }
    bool keptPage = false;
    void SetCover(const QImage& picture, bool present) override { cover = picture, coverPresent = present; }
    void PrintOnFirstPage(const std::string& text) override { calls.push_back("Print:" + text); }
    void ShowWelcomePage() override { calls.push_back("ShowWelcomePage"); }
    bool Busy() override { return busy; }
    // True while either a load (busy) or a pagination (reindexing) is under way.
    bool LoadingOrPaginating() override { return busy || reindexing; }
    void SetBusy(bool on) override { busy = on; }
    bool DialogOpen() override { return dialogOpen; }
    void SetDialogOpen(bool on) override { dialogOpen = on; }
    bool StartupResizing() override { return startupResizing; }
    void SetStartupResizing(bool on) override { startupResizing = on; }
    std::string Caption() override { return caption; }
    void SetCaption(const std::string& c) override { caption = c; }
    void SetAboutToolTip(const std::string& tip) override { aboutTip = tip; }
    void EnableBookCommands() override { bookCommands = true; }
    void HideLanguageList() override { languageListShown = false; }
    void SetChecked(reader::MenuCheck item, bool on) override { checks[item] = on; }
    void RedShape() override { lamp = "red"; }
    void OrangeShape() override { lamp = "orange"; }
    void GreenShape() override { lamp = "green"; }
    void NoShape() override { lamp = "grey"; }
    double WindowWidth() override { return width; }
    double WindowHeight() override { return height; }
    void SetWindowWidth(double w) override
    {
        // The "(guarded)" suffix shows that a resize happened while the startup guard was on.
        calls.push_back(startupResizing ? "SetWidth(guarded)" : "SetWidth");
        width = w;
    }
    void SetWindowHeight(double h) override
    {
        calls.push_back(startupResizing ? "SetHeight(guarded)" : "SetHeight");
        height = h;
    }
    void Maximise() override { maximised = true; }
    double ScreenWidth() override { return screenWidth; }
    double ScreenHeight() override { return screenHeight; }
    // Each pump is counted and runs onPump, which may ask the window to close.
    int pumps = 0;
    std::function<void()> onPump;
    bool closing = false;
    void Pump() override
    {
        ++pumps;
        if (onPump) onPump();
    }
    bool Closing() override { return closing; }

private:
    // These are only reachable through the observer interface, so only the book can call them.
    void PaperChanged() override { calls.push_back("PaperChanged"); }
    void BookShownAgain() override { calls.push_back("BookShownAgain"); }
};
