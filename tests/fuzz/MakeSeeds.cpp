// Writes the fuzz targets' seed inputs: small, valid files of each kind, made
// by the same writers the tests use, one folder per target below the folder
// named on the command line.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "support/Fixtures.h"
#include "support/PdbTestWriter.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(g_root / target);
    std::ofstream out(g_root / target / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const kHtml =
    "<html><head><title>A book</title><style>p { margin: 0 }</style></head>\r\n"
    "<body><!-- a comment --><h1>Chapter One</h1>\r\n"
    "<p align=center>It was a <b>dark</b> &amp; <i>stormy</i> night&#8230; &eacute;t&eacute;</p>\r\n"
    "<p>She said &ldquo;hi&rdquo;<br>and left. [pb] <img src=\"pic.png\"> <u>end</u></p></body></html>\r\n";

void PalmDocSeeds()
{
    using namespace pdbtest;
    const std::string text = "Hello, plain PalmDOC world.\r\n\r\nA second paragraph.";
    Seed("palmdoc", "plain.pdb", Database("TEXtREAd", {DocHeader(1, text.size()), text}));
    const std::string packed = std::string("abcdefgh") + BackReference(8, 8) + " \x80" + "zz";
    Seed("palmdoc", "packed.pdb", Database("TEXtREAd", {DocHeader(2, 20), packed}));
    Seed("palmdoc", "html.pdb", Database("TEXtREAd", {DocHeader(1, std::string(kHtml).size()), kHtml}));
}

void RtfSeeds()
{
    Seed("rtf", "sample.rtf", FixtureBytes("formats/pandoc-sample.rtf"));
    Seed("rtf", "small.rtf",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\*\\generator x;}\\f0 Caf\\'e9 \\u8364? "
         "{\\b bold}\\par\\line\\tab{\\pict\\bin3 abc}end}");
}

void HtmlSeeds()
{
    Seed("html", "book.htm", kHtml);
    Seed("html", "unclosed.htm", "<html>><a<a<a<!--<!--<img src=x <style>x");
    Seed("html", "nul.htm", std::string("<p>One &amp;\0 two</p>\0<p\0>three <b>\0</b>&#0;</p>", 48));
    // UTF-8 with its edge cases: valid sequences of every length, then an
    // overlong form, a surrogate, a value past U+10FFFF, a lone continuation
    // byte and a sequence cut off by the end.
    Seed("html", "utf8.htm",
         "<p>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \x80 "
         "\xE2\x82");
}

void CompiledSeeds(const TempDir& dir)
{
    for (const char* name : {"book.brn", "book.bfl"}) {
        clsBookDetails job;
        job.RawText = "<B>Chapter One</B>\r\n\r\nIt was a dark night,\r\nand cold &amp; wet.\r\n"
                      "[IMG SRC=\"pic.png\"]\r\nShe said \x93hi\x94 and left\x85\r\n";
        job.WriteToFile = "True";
        job.BookOutputFile = dir.file(name);
        clsMakeBook().MakeBookFile(job);
        Seed("compiled", name, FileBytes(dir.file(name)));
    }
}

void ArchiveSeeds(const TempDir& dir)
{
    MakeZip(dir.file("plain.zip"), {{"book.txt", "A book in a zip."}, {ZipItem::Folder, "sub/", ""},
                                    {"sub/more.htm", kHtml}});
    MakeZip(dir.file("unsafe.zip"), {{"../escape.txt", "out"}, {"/abs.txt", "abs"},
                                     {ZipItem::Symlink, "link", "/etc/passwd"}, {"ok.txt", "ok"}},
            {.password = "", .stored = true});
    for (const char* name : {"plain.zip", "unsafe.zip"})
        Seed("archive", name, FileBytes(dir.file(name)));
    Seed("archive", "stored.rar", FixtureBytes("archives/test_read_format_rar5_stored.rar"));
    Seed("archive", "plain.rar", FixtureBytes("archives/test_read_format_rar.rar"));
}

// Zipped books: one as the mirrors serve them, and the shapes the book's
// limits are there for (zeros that pack tightly, a size that says less than
// the member holds) and the names that must stay inside the folder.
void BookZipSeeds(const TempDir& dir)
{
    MakeZip(dir.file("book.zip"), {{ZipItem::Folder, "1404/", ""}, {"1404/1404.txt", "The text of the book.\r\n"},
                                   {"1404/readme.txt", "short"}, {"1404/images/cover.jpg", "jpeg bytes"}});
    MakeZip(dir.file("zeros.zip"), {{"1.txt", std::string(512 * 1024, '\0')}, {"pic.jpg", "jpeg"}});
    MakeZip(dir.file("liar.zip"), {{"1.txt", std::string(300 * 1024, 'x')}});
    PatchZipSizes(dir.file("liar.zip"), 10);
    MakeZip(dir.file("unsafe.zip"), {{"../escape.txt", "the text"}, {"Book - 1.txt", "a member of the final name"},
                                     {ZipItem::Symlink, "link", "/etc/passwd"}, {"/abs.jpg", "abs"}});
    for (const char* name : {"book.zip", "zeros.zip", "liar.zip", "unsafe.zip"})
        Seed("bookzip", name, FileBytes(dir.file(name)));
}

// A kept reading page of two sides, as the reader writes one: each field
// after its length in four bytes, lowest first.
std::string KeptPageRecord()
{
    auto number = [](uint32_t v) {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return out;
    };
    auto field = [&](const std::string& text) { return number(static_cast<uint32_t>(text.size())) + text; };
    return "QRP1" + field("/home/reader/books/one.txt\n52114\n1765432100.123\n37748795\n1.0.0") +
           field("Times New Roman|10|4185|400|300|16|225|0|4585|4930|4585|4930|110001000") + number(2) +
           number(52114) + number(2) + field("the left page \x82in italics\x83 ends ") + number(52115) +
           number(0) + field("and the right one.");
}

// Book text laid out on 2400-twip lines, 6 lines a page, in pieces of 96
// bytes with two helpers: paragraphs, style codes across the pieces' seams,
// a page break, a hyphenated word and one longer than a line.
std::string PaginationSeed()
{
    std::string text;
    for (int p = 0; p < 12; ++p) {
        text += p == 4 ? "\x82" "the quiet evening " : "the reader turned another page ";
        text += p == 7 ? "well-known \x86 words " : "and light fell ";
        text += p == 9 ? std::string(40, 'm') + " " : "across the cafe\x83 ";
        text += "\n \n ";
    }
    return std::string("\x6e\x05\x14\x01", 4) + text;
}

void ListSeeds()
{
    Seed("keptpage", "book.page", KeptPageRecord());
    Seed("pagination", "book.bin", PaginationSeed());
    Seed("settings", "Quirelle.ini",
         "LANGID,English\r\nFONTNAME,Times New Roman\r\nFONTSIZE,12\r\nREFORMAT,True\r\n"
         "PAPERCOLOUR,16777215\r\nPATH,/home/reader/books, with a comma\r\nno comma here\r\nS_INDEX,3\n");
    Seed("bookmarks", "BookMarks.ini", "BOOK.TXT,1234\r\nOTHER BOOK.HTM,0\r\nODD,text\r\n");
    Seed("recent", "recent.txt", "/home/reader/books/one.txt\r\n   \r\n/home/reader/books/two.htm\n/x/three.pdb\r");
    Seed("language", "Deutsch.txt",
         "Deutsch\r\n# a comment\r\n\r\nOpen || \xD6" "ffnen\r\nSetting up||Vorbereitung\r\n"
         "\tExit Quirelle \t|| Quirelle beenden\r\nopen||\xF6" "ffnen klein\r\nno break here\r\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    g_root = argv[1];
    TempDir dir;
    // The book writer's log goes to the scratch folder, not beside the program.
    setenv("QUIRELLE_HOME", dir.path().c_str(), 1);
    PalmDocSeeds();
    RtfSeeds();
    HtmlSeeds();
    CompiledSeeds(dir);
    ArchiveSeeds(dir);
    BookZipSeeds(dir);
    ListSeeds();
    return 0;
}
