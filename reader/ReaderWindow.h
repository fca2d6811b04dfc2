#pragma once
// What the reader window's controllers (start-up, settings, loader, shutdown)
// ask of the window: the open book it owns (engine/OpenBook.h), read through
// its answers and changed only through its operations; the page view's half
// (fonts, text options, the cover and the pages a load shows); and the
// window's own controls (caption, menus, busy lamp, size). frmMain answers
// with its book, its page view and its widgets; tests answer with a
// recording stand-in, so the controllers run without any window.
#include <QImage>

#include <cstdint>
#include <string>

class OpenBook;

namespace reader {

// Menu items whose check marks show a value the controllers keep.
enum class MenuCheck { Formatting, UnderScores, SmartQuotes, ExtraLine, AutoLoadMostRecent };

class IReaderWindow {
public:
    virtual ~IReaderWindow() = default;

    // ---- the open book, kept by the window ----
    // The book itself: its page mode, its paper and the rest of its look are
    // read and set on it, and the page view follows its notifications.
    virtual OpenBook& Book() = 0;
    // Full path of the open book; empty when none. For an archive: the archive.
    virtual const std::string& CurrentFile() = 0;
    virtual void SetCurrentFile(const std::string& file) = 0;
    virtual bool BookLoaded() = 0;
    virtual bool BarHidden() = 0;
    virtual void SetBarHidden(bool hidden) = 0;
    // The book text of the open book.
    virtual const std::string& BookText() = 0;
    // The text of a book just loaded becomes the open book. Refused (false,
    // nothing changed) while a pagination runs over the present text, as is
    // SetBookText.
    virtual bool OpenBookText(std::string text) = 0;
    virtual bool SetBookText(std::string text) = 0;
    // No book open and no pages; the text stays (Print, Create ebook). An
    // open book closes onto the welcome page.
    virtual void CloseBook() = 0;
    // Start position of the current page; raises 9 when there is no page table.
    virtual int32_t CurrentPageStart() = 0;
    // The place stored when the book is left (OpenBook::PlaceReached).
    virtual int32_t PlaceReached() { return CurrentPageStart(); }
    // The current page from the bookmark of the current file.
    virtual void ReadBookmark() = 0;
    // Paginates the book; returns when pagination has ended.
    virtual void ReindexFile(bool initialReindex) = 0;
    // Whether the book's pagination is running.
    virtual bool Paginating() = 0;
    // Empties the records of the page cache boxes.
    virtual void ResetCache() = 0;

    // ---- the page view ----
    virtual void SetFont(const std::string& name, double size) = 0;
    virtual std::string FontName() = 0;
    virtual double FontSize() = 0;
    virtual void SetJustify(bool on) = 0;
    virtual bool Justify() = 0;
    virtual void SetIndent(bool on) = 0;
    virtual bool Indented() = 0;
    virtual double SentenceSpacingPercent() = 0;
    virtual void HideCover() = 0;
    // Whether the cover picture shows, and showing it again (where it showed
    // before a load hid it: the cover page is in its box).
    virtual bool CoverVisible() = 0;
    virtual void ShowCover() = 0;
    // Keeps the page on the screen with the open book's bookmark, to be shown
    // at once when the book opens next (reader/KeptReadingPage.h).
    virtual void KeepShownPage() {}
    // Draws the kept reading page of file before it loads; answers whether
    // it did (coverShown: the book will have a cover page).
    virtual bool ShowKeptPage(const std::string& /*file*/, bool /*coverShown*/) { return false; }
    // Whether the book being loaded opens at its start (no bookmark further
    // in), so that a first look at its beginning is worth making.
    virtual bool OpensAtItsStart() { return true; }
    // Draws the first page or spread of the book being loaded from the
    // beginning of its text, when it opens at its start; answers whether it did.
    virtual bool ShowFirstLook(const std::string& /*beginning*/) { return false; }
    // The cover picture box: a picture (null: an empty 1 x 1 picture) and the flag.
    virtual void SetCover(const QImage& picture, bool present) = 0;
    // One line of text on page box 0.
    virtual void PrintOnFirstPage(const std::string& text) = 0;
    virtual void ShowWelcomePage() = 0;

    // ---- the re-entry guards (pagination, loading and dialogs pump messages) ----
    // The open book's busy flag: a load, a turn, or a pagination that has not
    // drawn the reading position yet.
    virtual bool Busy() = 0;
    virtual void SetBusy(bool on) = 0;
    // A load, a turn or a pagination is under way: no entry point may open
    // another book, and no command takes the text or its pages.
    virtual bool LoadingOrPaginating() = 0;
    virtual bool DialogOpen() = 0;
    virtual void SetDialogOpen(bool on) = 0;
    virtual bool StartupResizing() = 0;
    virtual void SetStartupResizing(bool on) = 0;

    // ---- the window ----
    virtual std::string Caption() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetAboutToolTip(const std::string& tip) = 0;
    // Print, Export, Copy page and Create ebook.
    virtual void EnableBookCommands() = 0;
    virtual void HideLanguageList() = 0;
    virtual void SetChecked(MenuCheck item, bool on) = 0;
    virtual void RedShape() = 0;
    virtual void OrangeShape() = 0;
    virtual void GreenShape() = 0;
    virtual void NoShape() = 0;
    // The window's outer size and the screen's, in twips.
    virtual double WindowWidth() = 0;
    virtual double WindowHeight() = 0;
    virtual void SetWindowWidth(double twips) = 0;
    virtual void SetWindowHeight(double twips) = 0;
    virtual void Maximise() = 0;
    virtual double ScreenWidth() = 0;
    virtual double ScreenHeight() = 0;
    // Lets pending window messages run.
    virtual void Pump() = 0;
    // True once the window has begun to close: a long step that lets
    // messages run ends there.
    virtual bool Closing() { return false; }
    // While held, a quit the user asks for is remembered instead of run; the
    // end of the hold carries it out, once. A step that may tell the user
    // something in the middle of a load holds it, so the quit follows the
    // answer instead of being lost behind the message.
    virtual void HoldQuit(bool /*on*/) {}
};

} // namespace reader
