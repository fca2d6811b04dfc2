// Crafted worst cases for the text steps of a book load, at 1, 4 and 16 MB:
// unclosed tags, comment openers, thousands of picture tags, long style
// blocks, a book of one word, a full language file in reverse order. Prints
// milliseconds per megabyte; a figure that stays flat as the size grows
// shows time linear in the size.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/cSharedLang.h"
#include "core/cSharedLogging.h"
#include "formats/MarkstripLibrary.h"
#include "formats/cSharedHTML.h"
#include "formats/clsHTML.h"
#include "formats/clsNewImages.h"
#include "platform/AppPaths.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMegabyte = 1 << 20;

// piece repeated until the text is size bytes long (the last piece cut).
std::string Fill(const std::string& head, const std::string& piece, size_t size)
{
    // head first, then whole pieces while they fit, then the start of one piece to reach exactly
    // size: head "<i>", piece "<b" and size 8 go 3, 5, 7 bytes, then one "<" makes 8.
    std::string out = head;
    out.reserve(size);
    while (out.size() + piece.size() <= size)
        out += piece;
    out.append(piece, 0, size - out.size());
    return out;
}

// make builds the input outside the timer; only the returned step is timed.
struct Case {
    const char* name;
    // Prepares the input of the given size and returns the step to time.
    std::function<std::function<void()>(size_t size)> make;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const fs::path folder = fs::temp_directory_path() / "quirelle-worstcase-bench";
    // Removed first, so no language file or picture from an earlier run is read.
    fs::remove_all(folder);
    fs::create_directories(folder / "Languages");
    qputenv("QUIRELLE_HOME", QByteArray::fromStdString(folder.string()));
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");
    cSharedLogging::Instance().NOLOGGING(true);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // A real picture file, so every picture tag points to an image that loads.
    picture.save(QString::fromStdString((folder / "pic.png").string()), "PNG");

    cSharedHTML& html = cSharedHTML::Instance();
    const Case cases[] = {
        {"unclosed tags (strip)", [](size_t size) {
             // mutable because StripHTML works on the captured text in place; each step runs only
             // once.
             return [text = Fill("<html>>", "<a", size)]() mutable { markstrip::StripHTML(text); };
         }},
        {"unclosed tags (formatting)", [](size_t size) {
             return [text = Fill("<i>", "<b", size)] { markstrip::ConvertKnownFormatting(text); };
         }},
        {"comment openers", [](size_t size) {
             return [text = Fill("<p>", "<!--", size)]() mutable { markstrip::StripHTML(text); };
         }},
        {"distinct numeric references", [&html](size_t size) {
             std::string text;
             // Each reference has its own number from 100000 up, ten bytes like "&#100000;x"; the
             // loop may pass size by one entry.
             for (unsigned i = 0; text.size() < size; ++i)
                 text += "&#" + std::to_string(100000 + i) + ";x";
             return [&html, text] {
                 // The copy is inside the timed step, so its cost counts in the figure.
                 std::string work = text;
                 html.HTMLConstToChar(work);
             };
         }},
        {"picture tags", [&folder](size_t size) {
             return [&folder, text = Fill("", "<img src=\"pic.png\">x", size)] {
                 std::string work = text;
                 clsNewImages images;
                 images.LoadAllImages(folder.string() + "/", work, false);
             };
         }},
        {"style blocks", [&html](size_t size) {
             return [&html, text = Fill("", "<style>p { margin: 0 }</style>word ", size)] {
                 std::string work = text;
                 html.StripHtml(work);
             };
         }},
        {"long style block", [&html](size_t size) {
             // The head and the tail add little, so one style block fills nearly the whole size.
             std::string text = Fill("<p>a</p><style>", "p{margin:0} ", size - 16) + "</style>b";
             return [&html, text] {
                 std::string work = text;
                 html.StripHtml(work);
             };
         }},
        {"one-word book (HTML)", [](size_t size) {
             // A single word of size bytes between the body tags.
             return [text = "<html><body>" + std::string(size, 'w') + "</body></html>"] { clsHTML().Convert(text); };
         }},
        {"full language file", [&folder](size_t size) {
             // 32,767 entries (all a table holds) in reverse order, padded to the size.
             const size_t entries = 32767;
             // Per-entry share of the size less 24, at least 1: 1 MB gives 32 bytes per entry and
             // a pad of 8, so 27-byte lines; 16 MB gives 512, a pad of 488.
             const size_t pad = size / entries > 24 ? size / entries - 24 : 1;
             std::string text = "Reversed\r\n";
             // Counts down, so the keys run from E032766 to E000000.
             for (size_t i = entries; i-- > 0;) {
                 char key[16];
                 std::snprintf(key, sizeof key, "E%06zu", i);
                 text += std::string(key) + std::string(pad, 'k') + "||" + std::string(pad, 't') + "\r\n";
             }
             std::ofstream(folder / "Languages" / "Reversed.txt", std::ios::binary) << text;
             return [&folder] {
                 cSharedLang& lang = cSharedLang::Instance();
                 // Reset each time, so every size loads the language files from scratch rather
                 // than reusing tables from the previous size.
                 lang.ResetForTests();
                 lang.OverrideLanguagePath(folder.string());
                 lang.LoadAllLanguages();
                 lang.LoadLanguage(1);
             };
         }},
    };

    std::printf("%-28s %12s %12s %12s   (ms per MB)\n", "case", "1 MB", "4 MB", "16 MB");
    for (const Case& c : cases) {
        std::printf("%-28s", c.name);
        for (size_t megabytes : {1, 4, 16}) {
            // Built outside the timer, so only the step itself is measured.
            const std::function<void()> step = c.make(megabytes * kMegabyte);
            QElapsedTimer timer;
            timer.start();
            step();
            const double ms = timer.nsecsElapsed() / 1e6;
            // Milliseconds divided by the size in MB, so equal figures across the columns mean
            // time grows linearly.
            std::printf(" %12.2f", ms / megabytes);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    fs::remove_all(folder);
    return 0;
}
