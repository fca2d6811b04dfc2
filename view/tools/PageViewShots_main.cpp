// Draws the page view on a real screen and saves what it shows, for looking
// at the pages by eye: a textured two-page spread, plain paper in chosen
// colours, a highlighted search hit and a cover on the first page.
//
// Usage: PageViewShots <program folder with the textures> <output folder>
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "view/PageView.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"

namespace {

// The text comes from a linear congruential generator with a fixed seed, so every run lays out the
// same pages. (seed >> 16) % 25 picks one of the 25 words. About 5000 words follow, with a line
// break and indent every 70.
std::string Book()
{
    static const char* words[] = {"The", "lamp", "burned", "low", "while", "the", "reader", "turned", "one",
                                  "more", "page", "of", "the", "old", "story,", "and", "outside", "the",
                                  "rain", "kept", "falling", "on", "the", "quiet", "harbour."};
    std::string text = "\x84" "Chapter One\n   ";
    unsigned seed = 3;
    for (int i = 1; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % 25];
        // "lighthouse" comes every 97th word, which gives the search shot something to find.
        if (i % 97 == 0)
            text += " \x80lighthouse\x81";
        if (i % 131 == 0)
            text += " \x82" "at once\x83";
        text += i % 70 == 0 ? "\n   " : " ";
    }
    return text;
}

QImage Cover()
{
    // A 260 by 380 gradient with the title in white, standing in as the book's cover picture.
    QImage cover(260, 380, QImage::Format_RGB32);
    QPainter p(&cover);
    QLinearGradient g(0, 0, 0, 380);
    g.setColorAt(0, QColor(30, 60, 110));
    g.setColorAt(1, QColor(120, 40, 60));
    p.fillRect(cover.rect(), g);
    p.setPen(Qt::white);
    p.setFont(QFont("Liberation Serif", 22, QFont::Bold));
    p.drawText(cover.rect().adjusted(10, 60, -10, 0), Qt::AlignHCenter | Qt::TextWordWrap, "The Quiet Harbour");
    return cover;
}

// Builds one page view: the paper is set before the window is shown, then the text is opened
// before textures, colours, font and borders. The bookmark is read and the text indexed last.
struct Shot {
    Shot(bool coverShown, const PagePaper& paper)
    {
        book.SetPaper(paper);
        view.resize(1100, 760);
        book.SetBarHidden(true);
        view.show();
        view.DrawBook();
        book.SetCurrentFile("harbour.txt");
        book.OpenText(Book());
        book.SetCoverShown(coverShown);
        if (coverShown)
            view.SetCoverPicture(Cover());
        view.LoadTextures();
        // The texture is tiled only when TextureNum is not negative.
        if (book.TextureNum() >= 0)
            view.TileHiddenTexture();
        view.SetPageColours();
        view.SetFont("Times New Roman", 12);
        view.SetPageBorders();
        view.Book().ReadBookmark();
        view.Book().ReindexFile(true);
    }
    void Save(const std::string& file)
    {
        // Pending events run first, so the grab shows the view after its last calls.
        QApplication::processEvents();
        const bool ok = view.grab().save(QString::fromStdString(file));
        std::printf("%s %s\n", ok ? "wrote" : "could not write", file.c_str());
    }
    OpenBook book;
    PageView view{book};
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "Usage: PageViewShots <program folder> <output folder>\n");
        // Exit code 2 when either folder argument is missing.
        return 2;
    }
    QTemporaryDir home;
    // QUIRELLE_HOME points at a fresh temporary folder, which is removed when home goes out of
    // scope at the end of main.
    qputenv("QUIRELLE_HOME", home.path().toLocal8Bit());
    rt::SetProgramFolder(argv[1]);
    const std::string out = std::string(argv[2]) + "/";

    ResetReaderOptions();
    Options().InstantPageTurn = true;
    // The paper of a fresh OpenBook, whose colours the later shots reuse.
    const PagePaper system = OpenBook().Paper();
    {
        Shot s(false, {system.PaperColour, 0x202020, 1});
        // Two turns move past the opening spread before the shot.
        s.view.NextPage();
        s.view.NextPage();
        s.Save(out + "pageview-textured.png");
    }
    {
        // Pale yellow paper, dark blue ink, dark red page numbers (0x00BBGGRR).
        Shot s(false, {0xD8F4FF, 0x602000, -1, PagePaper().HighlightColour, 0x0000A0});
        s.view.NextPage();
        s.Save(out + "pageview-plain.png");
    }
    // Options are reset before the last two shots, and InstantPageTurn is set again after the
    // reset.
    ResetReaderOptions();
    Options().InstantPageTurn = true;
    {
        Shot s(false, {system.PaperColour, system.InkColour, 0});
        s.book.SetSearchTerm("lighthouse");
        s.view.FindNext();
        s.Save(out + "pageview-search.png");
    }
    {
        // The cover shot is saved on the first page, without turning.
        Shot s(true, {system.PaperColour, system.InkColour, 2});
        s.Save(out + "pageview-cover.png");
    }
    return 0;
}
