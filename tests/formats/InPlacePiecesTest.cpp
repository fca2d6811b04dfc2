// A new form written over the text as it is read: whole when finished, and
// when a step fails half way, what was made so far followed by the rest of
// the text as it stands, never a mix of the two.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "formats/InPlacePieces.h"

namespace {

// Every "a" doubled, every "b" kept, in pieces of 7 bytes; a failure at stop.
std::string Doubled(std::string text, size_t stop)
{
    try {
        InPlaceWriter out(text, 7);
        size_t run = 0; // the "b"s since the last "a", kept as they stand
        for (size_t i = 0; i < text.size(); ++i) {
            if (i == stop)
                throw std::runtime_error("failed half way");
            if (text[i] != 'a')
                continue;
            out.Keep(run, i);
            out.Append("AA");
            run = i + 1;
            out.Read(run);
        }
        out.Keep(run, text.size());
        out.Finish();
    } catch (const std::runtime_error&) {
    }
    return text;
}

} // namespace

TEST(InPlacePiecesTest, AFailureHalfWayLeavesWhatWasMadeThenTheRest)
{
    std::string text;
    for (int i = 0; text.size() < 200000; ++i)
        text += std::string(1 + i % 5, 'a') + std::string(1 + (i * 7) % 40000, 'b');
    std::string whole;
    for (char c : text)
        whole += c == 'a' ? std::string("AA") : std::string(1, c);
    EXPECT_EQ(Doubled(text, text.size()), whole);
    for (size_t stop : {size_t{0}, size_t{1}, size_t{50001}, text.size() / 2, text.size() - 1}) {
        // Made up to the last "a" before stop, the rest from there as it stands.
        const size_t lastA = text.rfind('a', stop == 0 ? 0 : stop - 1);
        const size_t madeUpTo = lastA == std::string::npos || (stop == 0) ? 0 : lastA + 1;
        std::string expected;
        for (size_t i = 0; i < madeUpTo; ++i)
            expected += text[i] == 'a' ? std::string("AA") : std::string(1, text[i]);
        expected += text.substr(madeUpTo);
        EXPECT_EQ(Doubled(text, stop), expected) << "stopped at " << stop;
    }
}

// A new form made in segments in parallel and joined: each "a" doubled and
// each "c" dropped, so that some segments grow, some shrink and some stay,
// and the stretches move both ways; whatever the segments, the whole's form.
TEST(InPlacePiecesTest, SegmentsJoinedAreTheWholeNewForm)
{
    std::string mixed;
    for (int i = 0; mixed.size() < 100000; ++i)
        mixed += std::string(1 + i % 7, i % 3 == 0 ? 'a' : 'b') + std::string(1 + (i * 13) % 900, i % 2 ? 'c' : 'b');
    std::string growing; // every segment grows, and pushes the later ones back
    while (growing.size() < 100000)
        growing += "abb";
    for (const std::string& text : {mixed, growing}) {
        std::string whole;
        for (char c : text)
            whole += c == 'a' ? std::string("AA") : c == 'c' ? std::string() : std::string(1, c);
        for (size_t segments : {1, 2, 3, 17, 400}) {
            std::vector<size_t> starts;
            for (size_t k = 0; k < segments; ++k)
                starts.push_back(text.size() * k / segments);
            std::string cut = text;
            cut.shrink_to_fit(); // no spare capacity behind: growing moves the text
            InPlaceSegments(cut, starts, 0, [&](size_t from, size_t to, InPlaceWriter& out) {
                size_t run = from; // the "b"s since the last change, kept as they stand
                for (size_t i = from; i < to; ++i) {
                    if (cut[i] == 'b')
                        continue;
                    out.Keep(run, i);
                    if (cut[i] == 'a')
                        out.Append("AA");
                    run = i + 1;
                    out.Read(run);
                }
                out.Keep(run, to);
            });
            EXPECT_EQ(cut, whole) << segments << " segments";
        }
    }
}
