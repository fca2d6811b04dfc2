#pragma once
// A recording page view of a known size with a host that records what the
// view asked of the reader window, and a generated book of numbered words.
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "platform/SurfaceRecording.h"

class RecordingHost : public PageViewHostDefault {
public:
    using PageViewHostDefault::PageViewHostDefault;
    void RedShape() override { lamp.push_back('R'); }
    void OrangeShape() override
    {
        lamp.push_back('O');
        if (onOrange)
            onOrange();
    }
    void GreenShape() override { lamp.push_back('G'); }
    void NoShape() override { lamp.push_back('N'); }
    void ShowWelcomePage() override { ++welcome; }
    void Quit() override { commands.push_back("Quit"); }
    void Help() override { commands.push_back("Help"); }
    void ToggleBar() override { commands.push_back("ToggleBar"); }
    void UpdateBookMode(bool single, bool remember) override
    {
        commands.push_back(std::string("UpdateBookMode(") + (single ? "1" : "0") + ", " + (remember ? "1" : "0") + ")");
        PageViewHostDefault::UpdateBookMode(single, remember);
    }
    void ChooseFile() override { commands.push_back("ChooseFile"); }
    void LoadFile(const std::string& f) override { commands.push_back("LoadFile " + f); }
    void PopupContextMenu(const QPoint&) override { commands.push_back("Menu"); }
    std::string PickFont(const std::string& d, double) override { return pickFont.empty() ? d : pickFont; }

    std::string lamp;
    int welcome = 0;
    std::vector<std::string> commands;
    std::string pickFont;
    std::function<void()> onOrange;
};

// "w00001 w00002 ...": every word is unique and none is part of another.
inline std::string NumberedWords(int count, int wordsPerParagraph = 40)
{
    std::string text;
    char word[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(word, sizeof word, "w%05d", i);
        if (i > 1)
            text += (i - 1) % wordsPerParagraph == 0 ? "\n   " : " ";
        text += word;
    }
    return text;
}

// The book's paper with another texture (-1 plain paper, 0 to 3 the tiles).
inline void SetTextureNum(OpenBook& book, int32_t texture)
{
    PagePaper paper = book.Paper();
    paper.TextureNum = texture;
    book.SetPaper(paper);
}

// Screen page boxes of the fixture's size on the screen, with the options
// of a page-turn test; false when the window never appeared.
inline bool ShowOnScreen(PageView& view, PageViewHostDefault& host, bool singlePage)
{
    ResetReaderOptions();
    Options().InstantPageTurn = true;
    SetTextureNum(view.Book(), -1);
    view.Book().SetSinglePage(singlePage);
    view.SetHost(&host);
    view.Book().SetBookmarkStore(&host);
    view.resize(648, 466);
    view.Book().SetBarHidden(true);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    view.DrawBook();
    return true;
}

// Loads text as the book in file and paginates it from its bookmark.
inline void LoadAndPaginate(PageView& view, const std::string& text, const std::string& file = "/books/book.txt")
{
    view.Book().SetCurrentFile(file);
    view.Book().OpenText(text);
    view.SetFont(view.Book().FontName(), view.Book().FontSize());
    view.SetPageBorders();
    view.Book().ReadBookmark();
    view.Book().ReindexFile(true);
}

// The same with the bookmark three quarters into the text.
inline void OpenAtThreeQuarters(PageView& view, PageViewHostDefault& host, const std::string& text)
{
    host.storebookmark("/books/book.txt", static_cast<int32_t>(text.size() * 3 / 4));
    LoadAndPaginate(view, text);
}

class PageViewFixture {
public:
    // Pixels of the view: 648 x 466 gives two frames 4585 twips wide.
    explicit PageViewFixture(int widthPx = 648, int heightPx = 466)
        : view(book, nullptr, PageView::SurfaceKind::Recording), host(&view)
    {
        ResetReaderOptions();
        Options().InstantPageTurn = true;
        SetTextureNum(book, -1);
        view.SetHost(&host);
        book.SetBookmarkStore(&host);
        view.resize(widthPx, heightPx);
        book.SetBarHidden(true);
        view.DrawBook();
    }
    ~PageViewFixture() { ResetReaderOptions(); }

    // Loads the text as a book and paginates it from its bookmark.
    void Open(const std::string& text, const std::string& file = "/books/book.txt") { LoadAndPaginate(view, text, file); }

    // The first word of page p ("" for the cover page or a page past the end).
    std::string FirstWord(int32_t p) const
    {
        const PageTable& t = book.Pages();
        if (p < 1 || p > t.Numberpages || t.PageIndex[static_cast<size_t>(p)] < 1)
            return {};
        const std::string& text = book.BookText();
        const size_t at = text.find('w', static_cast<size_t>(t.PageIndex[static_cast<size_t>(p)] - 1));
        return at == std::string::npos ? std::string() : text.substr(at, 6);
    }
    // What box b shows, as printed text.
    std::string Printed(int b) { return view.Page(b).Recording()->PrintedText(); }
    // True when box b holds page p: its first word and no other page's.
    bool Holds(int b, int32_t p)
    {
        const std::string printed = Printed(b);
        const std::string first = FirstWord(p);
        if (first.empty() || printed.find(first) == std::string::npos)
            return false;
        const std::string next = FirstWord(p + 1);
        return next.empty() || printed.find(next) == std::string::npos;
    }

    OpenBook book;
    PageView view;
    RecordingHost host;
};

// A book of more pages than a 16-bit number counts, kept small: each page is
// one line of two words, so the text is about half a megabyte.
class LongBookFixture : public PageViewFixture {
public:
    static constexpr int32_t kPages = 35000;
    explicit LongBookFixture(bool singlePage) : PageViewFixture(singlePage ? 180 : 360, 90)
    {
        book.SetSinglePage(singlePage);
        view.DrawBook();
        Open(NumberedWords(2 * kPages));
    }
};
