// Opening a generated 3 MB plain-text book through the reader's loader into
// the page view, offscreen, with a bookmark in the middle of the book: the
// time until the bookmarked spread is drawn and until pagination has ended.
// Goal on one core: under 150 ms and 300 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <string>

#include "view/PageView.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "reader/BookLoader.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"

namespace {

std::string Prose(size_t bytes)
{
    static const char* words[] = {"the", "reader", "turned", "another", "page,", "well-known", "and",
                                  "evening", "light", "fell", "across", "quiet."};
    std::mt19937 rng(11);
    std::string text;
    text.reserve(bytes + 64);
    while (text.size() < bytes) {
        text += words[rng() % 12];
        text += rng() % 60 == 0 ? "\r\n\r\n" : (rng() % 12 == 0 ? "\r\n" : " ");
    }
    return text;
}

// Notes the moment the page view first lets messages through after the lamp
// turned orange: the bookmarked spread has just been drawn.
class MarkingPump : public rt::IPump {
public:
    explicit MarkingPump(rt::IPump& real) : real_(real) { }
    void ProcessEvents() override
    {
        if (armed && drawnAt < 0) drawnAt = clock.nsecsElapsed() / 1e6;
        real_.ProcessEvents();
    }
    bool InputWaiting() override { return real_.InputWaiting(); }

    bool armed = false;
    double drawnAt = -1;
    QElapsedTimer clock;

private:
    rt::IPump& real_;
};

class BenchWindow : public frmMain {
public:
    MarkingPump* pump = nullptr;
    void OrangeShape() override
    {
        frmMain::OrangeShape();
        if (pump) pump->armed = true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUIRELLE_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // The text library lies in the program folder beside the bench folder.
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");

    const std::string book = home.path().toStdString() + "/Big.txt";
    {
        FILE* f = std::fopen(book.c_str(), "wb");
        const std::string text = Prose(3 * 1024 * 1024);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (int run = 0; run < runs; ++run) {
        BenchWindow window;
        window.resize(900, 640);
        window.view->DrawBook();
        window.view->SetPageBorders();
        window.SetCurrentFile(book);
        mSharedBookmarks::storebookmark(book, 1500000);

        MarkingPump pump(rt::Pump());
        window.pump = &pump;
        rt::SetPump(&pump);
        pump.clock.start();
        window.LoadFile(book);
        const double total = pump.clock.nsecsElapsed() / 1e6;
        rt::SetPump(nullptr);
        std::printf("run %d: bookmarked page drawn after %.1f ms, pagination ended after %.1f ms (%d pages; page %d starts at %d of %zu)\n",
                    run + 1, pump.drawnAt, total, window.view->Book().Numberpages(),
                    window.view->Book().CurrentPage(), window.CurrentPageStart(), window.BookText().size());
    }
    return 0;
}
