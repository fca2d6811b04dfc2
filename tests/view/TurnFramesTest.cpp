// Two-page turns as the screen sees them: every picture a turn puts on the
// screen, in order, with its pauses, busy-lamp changes and log lines, for the
// animated sweep, the instant turn and a sweep whose narrowing fails, both
// ways and at both ends of a book with a cover. The record is kept in
// tests/fixtures/engine/turn-frames.txt; with QUIRELLE_WRITE_TURN_FRAMES set
// the test writes it afresh instead of comparing.
//
// One line a turn: "F<n>" where the turn lets messages run, the picture the
// window's backing store then holds (what the screen shows; a frozen window
// keeps the picture it had); "P<ms>=F<n>" a pause and the picture the view's
// widgets make at that moment (a frozen window's, the picture it keeps); R, O, N the busy lamp; W the welcome page;
// log lines in quotes; after "|" the picture the screen settles on and the
// page the turn ends at. Pictures are numbered in the order they first
// appear, with their hashes at the end of each scenario; pages are drawn in
// the Liberation fonts, fixed on every machine that runs the suite.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QPainter>
#include <QScreen>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "PageViewFixture.h"
#include "core/cSharedLogging.h"
#include "support/BookTestAccess.h"
#include "support/FakeClock.h"
#include "support/Fixtures.h"
#include "support/LogText.h"

namespace {

const char* kRecordFile = "engine/turn-frames.txt";

// Collects the events of the turns as words of one line per turn.
class TurnRecorder : public FakeClock, public rt::IPump {
public:
    explicit TurnRecorder(PageView& view) : view_(view)
    {
        rt::SetPump(this);
        cSharedLogging::Instance().WriteActionsToLog();
        logSeen_ = LogText().size();
    }
    ~TurnRecorder() override { rt::SetPump(nullptr); }

    void ProcessEvents() override
    {
        QCoreApplication::processEvents();
        Add("F" + Number(Shown()));
    }
    bool InputWaiting() override { return true; }
    void Sleep(int ms) override
    {
        FakeClock::Sleep(ms);
        // A frozen window draws nothing: it shows the picture it had, and a
        // grab of its widgets would leave their part of the picture unpainted.
        const QImage picture = view_.window()->updatesEnabled() ? view_.grab().toImage() : Shown();
        Add("P" + std::to_string(ms) + "=F" + Number(picture));
    }

    // New log lines, then the word.
    void Add(const std::string& word)
    {
        cSharedLogging::Instance().WriteActionsToLog();
        const std::string log = LogText();
        std::istringstream lines(log.substr(std::min(logSeen_, log.size())));
        logSeen_ = log.size();
        for (std::string line; std::getline(lines, line);) {
            const size_t text = line.find(", ");
            line_ += " \"" + (text == std::string::npos ? line : line.substr(text + 2)) + "\"";
        }
        line_ += " " + word;
    }

    // Runs one turn and ends its line with the picture the screen settles on.
    void Turn(const std::string& name, const std::function<void()>& turn)
    {
        const int32_t from = view_.Book().CurrentPage();
        line_ = name + " " + std::to_string(from) + ":";
        turn();
        Add("|");
        QCoreApplication::processEvents();
        line_ += " F" + Number(Shown()) + " at " + std::to_string(view_.Book().CurrentPage());
        record_ += line_ + "\n";
    }

    // The record, with the hashes of its pictures.
    std::string Record() const
    {
        std::string text = record_;
        for (size_t i = 0; i < hashes_.size(); ++i)
            text += "F" + std::to_string(i + 1) + " " + hashes_[i] + "\n";
        return text;
    }

private:
    // The picture in the window's backing store: what the screen shows.
    QImage Shown() { return view_.screen()->grabWindow(view_.winId()).toImage(); }

    // The number of a picture, given in the order pictures first appear.
    std::string Number(const QImage& picture)
    {
        const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int y = 0; y < shown.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(shown.constScanLine(y)), shown.width() * 4));
        const std::string hex = hash.result().toHex().left(16).toStdString() + " " +
                                std::to_string(shown.width()) + "x" + std::to_string(shown.height());
        const auto [at, added] = numbers_.emplace(hex, numbers_.size() + 1);
        if (added)
            hashes_.push_back(hex);
        return std::to_string(at->second);
    }

    PageView& view_;
    size_t logSeen_ = 0;
    std::string line_;
    std::string record_;
    std::map<std::string, size_t> numbers_;
    std::vector<std::string> hashes_;
};

// A host that puts the busy lamp and the welcome page into the record.
class LampHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void RedShape() override { Note("R"); }
    void OrangeShape() override { Note("O"); }
    void NoShape() override { Note("N"); }
    void ShowWelcomePage() override { Note("W"); }
    TurnRecorder* recorder = nullptr;

private:
    void Note(const std::string& word)
    {
        if (recorder)
            recorder->Add(word);
    }
};

struct Scenario {
    const char* name;
    bool instant;
    int32_t sweepWidth;
    int viewWidth; // pixels; 648 gives frames 4585 twips wide
    int words;
    int32_t pages; // the page count the turns below expect
    std::vector<int> turns; // +1 forward, -1 back
    bool loaded = true; // false: the book's record says none is open
};

// Runs one scenario on a screen page view and answers its record.
std::string RecordScenario(const Scenario& s)
{
    OpenBook book;
    PageView view(book, nullptr, PageView::SurfaceKind::Screen);
    LampHost host(&view);
    if (!ShowOnScreen(view, host, false))
        return "the window never appeared";
    Options().InstantPageTurn = s.instant;
    Options().PageSweepWidth = s.sweepWidth;
    view.resize(s.viewWidth, 466);
    view.DrawBook();
    QImage cover(60, 90, QImage::Format_RGB32);
    cover.fill(QColor(30, 90, 160));
    QPainter(&cover).fillRect(10, 10, 20, 50, QColor(220, 180, 40));
    view.SetCoverPicture(cover);
    view.Book().SetCoverShown(true);
    LoadAndPaginate(view, NumberedWords(s.words));
    if (view.Book().Numberpages() != s.pages)
        return "the book has " + std::to_string(view.Book().Numberpages()) + " pages, not " +
               std::to_string(s.pages);
    OpenBookTestAccess::SetBookLoaded(view.Book(), s.loaded);
    QCoreApplication::processEvents();

    std::string record = std::string("[") + s.name + "]\n";
    {
        TurnRecorder recorder(view);
        host.recorder = &recorder;
        for (const int turn : s.turns) {
            if (turn > 0)
                recorder.Turn("next", [&] { view.NextPage(); });
            else
                recorder.Turn("prev", [&] { view.PrevPage(); });
        }
        host.recorder = nullptr;
        record += recorder.Record();
    }
    view.hide();
    ResetReaderOptions();
    return record;
}

// Lines of a text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(TurnFrames, BothWaysEveryPictureAsRecorded)
{
    // Seven pages, the first a cover page: the turns go over the middle of
    // the book both ways, back onto the cover, back at the first spread,
    // forward onto the last spread (a left page only) and past it, and back.
    const std::vector<int> walk = {1, 1, -1, -1, -1, 1, 1, 1, 1, -1};
    const Scenario scenarios[] = {
        {"sweep", false, 1000, 648, 680, 7, walk},
        {"instant", true, 1000, 648, 650, 7, walk},
        // Frames 4000 twips wide and steps of 2500: the second narrowing of
        // the backward sweep would go below zero.
        {"failing sweep", false, 2500, 2 * (4000 + 275) / 15, 1200, 14, {1, 1, -1}},
        // Onto the last spread with no book open: the welcome page is asked for.
        {"sweep without a book", false, 1000, 648, 650, 7, {1, 1, 1, -1}, false},
        {"instant without a book", true, 1000, 648, 650, 7, {1, 1, 1, -1}, false},
    };
    std::string record;
    for (const Scenario& s : scenarios)
        record += RecordScenario(s);

    if (const char* write = std::getenv("QUIRELLE_WRITE_TURN_FRAMES"); write && *write) {
        std::ofstream(FixturePath(kRecordFile), std::ios::binary) << record;
        GTEST_SKIP() << "wrote " << FixturePath(kRecordFile);
    }
    const std::vector<std::string> expected = Lines(FixtureBytes(kRecordFile));
    const std::vector<std::string> actual = Lines(record);
    ASSERT_FALSE(expected.empty()) << FixturePath(kRecordFile);
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        EXPECT_EQ(i < actual.size() ? actual[i] : "", i < expected.size() ? expected[i] : "") << "line " << i + 1;
    }
}

} // namespace
