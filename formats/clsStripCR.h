#pragma once
// The paragraph reformatter: raw text with hard line ends becomes book text.
// Line ends, tabs and quotation marks are standardised, wrapped lines are
// joined into paragraphs, and the typographic characters and italic codes are
// written. The reader options Reformat, UnderScores, SmartQuotes and
// ExtraParagraphLine switch parts of the work on and off.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/LoadReport.h"

// The choices that switch parts of the reformatting on and off.
struct ReformatOptions {
    bool Reformat = true;            // join wrapped lines into paragraphs
    bool UnderScores = false;        // pairs of underscores become italics
    bool SmartQuotes = false;        // straight double quotes become curly ones
    bool ExtraParagraphLine = false; // an empty line after every line end
};

class clsStripCR {
public:
    // Takes the options the program installed (SetProgramDefaults), or the
    // default options without them. Its steps' status lines go to the load's
    // report, and between its pieces the report's stop request is asked
    // (after its LetPaint), on the calling thread only: true stops the
    // reformatting before its next piece on every thread. What Reformat then
    // returns is the pieces made so far, not the book; Stopped() tells.
    // Without a report it tells nothing and runs to its end.
    clsStripCR() = default;
    explicit clsStripCR(bookloaders::LoadReport report);
    clsStripCR(const ReformatOptions& options, bookloaders::LoadReport report = {});

    // Returns the reformatted text. Dummy has no effect.
    std::string Reformat(std::string TXTstring, bool Dummy);

    // What Reformat makes of the text's first piece (some 64 KiB), which is
    // exactly how the whole reformatted text begins; quietly, without status
    // lines. None when the beginning depends on the whole text (underscores
    // to italics and curly quotes pair marks across all of it).
    std::optional<std::string> FirstPiece(std::string_view text) const;
    // FirstPiece reads no more of a text than its first this many bytes, and its size.
    static constexpr size_t kFirstPieceReach = 128 * 1024;

    // Texts of at least from bytes have their later pieces reformatted ahead
    // by this many worker threads; by default as rt::WorkersFor gives.
    void SetWorkers(unsigned workers, size_t from)
    {
        workers_ = workers;
        spreadFrom_ = from;
    }

    // Whether the last Reformat was stopped.
    bool Stopped() const { return stopped_; }

    // Installed once by the program: where a reformatter made without
    // options reads the current options.
    static void SetProgramDefaults(ReformatOptions (*options)());

    // Tests watch the threads' work through it: called on each thread as it
    // comes to a piece, once it knows whether it stops there (stops) or makes
    // the piece; set while no reformatting runs (empty: nothing is called).
    static void SetPieceTurnForTests(std::function<void(bool stops)> turn);

private:
    // Working buffers for the pieces of one text, reused from piece to piece.
    // Capacity for the most a piece can become, of which only what is written
    // is ever touched (a string's new bytes are all written when it is sized).
    struct UntouchedCapacity {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        char* AtLeast(size_t n)
        {
            if (size < n) {
                bytes.reset(new char[n]);
                size = n;
            }
            return bytes.get();
        }
    };
    struct PieceCapacity {
        std::string first;
        UntouchedCapacity made;
        std::string scene;
    };
    // Steps 5 to 9 of the reformatting over one piece of the text (in the
    // older form, older); the result lies in capacity. A failed step throws.
    std::string_view LaterSteps(std::string_view piece, PieceCapacity& capacity, bool older) const;

    static ReformatOptions ProgramOptions();

    ReformatOptions options_ = ProgramOptions();
    bookloaders::LoadReport report_;
    std::optional<unsigned> workers_;
    size_t spreadFrom_ = 0;
    bool stopped_ = false;
};
