#pragma once
// Writes a text's new form back over the text itself, a piece at a time, as
// the text is read: each piece's new form goes where the reading has already
// passed, so a large book is never held twice. A new form longer than the
// bytes the reading has freed waits in a queue and follows as soon as the
// reading frees enough; the queue is only ever as long as the text has grown
// so far.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

//
// Left without Finish (a step that failed half way), the text becomes what
// was made so far followed by the part not yet read, as it stands.
class InPlacePieces {
public:
    explicit InPlacePieces(std::string& text) : text_(text), base_(text.data()) {}
    // Writes over the text's segment from start on only (base being the text's
    // data), beside writers of its other segments; readEnd still counts from the
    // text's start. The writing ends with FinishSegment.
    InPlacePieces(std::string& text, char* base, size_t start)
        : text_(text), base_(base), written_(start), read_(start), segment_(true)
    {
    }
    ~InPlacePieces();
    InPlacePieces(const InPlacePieces&) = delete;
    InPlacePieces& operator=(const InPlacePieces&) = delete;

    // Puts the new form of the piece that ends at readEnd (the text before
    // readEnd has been read and may be written over). made may lie inside
    // the text itself, in the piece just read.
    void Put(std::string_view made, size_t readEnd);
    // Ends the writing: the text is its new form, the queue's rest appended.
    void Finish();
    // Ends the writing of a segment: its new form lies from its start to
    // Written(), followed by Waiting(), which did not fit there.
    void FinishSegment() { finished_ = true; }
    size_t Written() const { return written_; }
    std::string_view Waiting() const { return std::string_view(waiting_).substr(waitingAt_); }

private:
    std::string& text_;
    char* base_;
    std::string waiting_;
    size_t waitingAt_ = 0;
    size_t written_ = 0;
    size_t read_ = 0;
    bool segment_ = false;
    bool finished_ = false;
};

// A new form made while the text is read from its start, gathered in small
// pieces and written over the text through InPlacePieces: a piece goes once
// pieceBytes are gathered and the reading has moved on. What is appended is
// gathered as it is; stretches of the text kept as they stand go through Keep.
// Left without Finish, it ends as InPlacePieces does: what was made for the
// text read so far, then the rest as it stands.
class InPlaceWriter {
public:
    static constexpr size_t kPieceBytes = 64 * 1024;

    explicit InPlaceWriter(std::string& text, size_t pieceBytes = kPieceBytes)
        : text_(text), pieces_(text), pieceBytes_(pieceBytes), end_(text.size())
    {
    }
    // Writes over the text's segment [from, to) only, beside writers of its
    // other segments (base being the text's data); positions still count from
    // the text's start. Finish then ends the segment: its new form lies from
    // from to Written(), followed by Waiting().
    InPlaceWriter(std::string& text, char* base, size_t from, size_t to, size_t pieceBytes = kPieceBytes)
        : text_(text), pieces_(text, base, from), pieceBytes_(pieceBytes), end_(to), segment_(true), read_(from)
    {
    }
    ~InPlaceWriter();
    InPlaceWriter(const InPlaceWriter&) = delete;
    InPlaceWriter& operator=(const InPlaceWriter&) = delete;

    void Append(std::string_view made)
    {
        if (!made.empty()) {
            made_ += made;
            last_ = made.back();
        }
    }
    void Append(char c)
    {
        made_ += c;
        last_ = c;
    }
    // Keeps the text's own bytes [from, to) as they are, the reading past
    // them. A long stretch goes over a piece at a time, never gathered whole.
    void Keep(size_t from, size_t to);
    // The last character of the new form so far; NUL while it is empty.
    char Last() const { return last_; }
    // The text before readEnd has been read and is not read again.
    void Read(size_t readEnd)
    {
        read_ = readEnd;
        if (made_.size() >= pieceBytes_) {
            pieces_.Put(made_, readEnd);
            made_.clear();
        }
    }
    // Puts a piece made elsewhere (it may lie in the piece of the text just
    // read) for the text read up to readEnd, behind what was appended so far.
    void Put(std::string_view made, size_t readEnd)
    {
        pieces_.Put(made_, read_);
        made_.clear();
        pieces_.Put(made, readEnd);
        read_ = readEnd;
        if (!made.empty())
            last_ = made.back();
    }
    // The whole text (or segment) has been read: the text becomes its new form.
    void Finish();
    size_t Written() const { return pieces_.Written(); }
    std::string_view Waiting() const { return pieces_.Waiting(); }

private:
    std::string& text_;
    InPlacePieces pieces_;
    std::string made_;
    size_t pieceBytes_;
    size_t end_;
    bool segment_ = false;
    char last_ = '\0';
    size_t read_ = 0; // what made_ and the pieces put stand for
    bool finished_ = false;
};

// A stretch of a text being joined: its bytes [from, to), then own.
struct Stretch {
    size_t from = 0;
    size_t to = 0;
    std::string own;
};

// Makes the text the stretches one after the other, in order, over the
// text itself (grown first where the stretches need more bytes than it has).
// The stretches' bytes lie in order and apart.
void JoinStretches(std::string& text, const std::vector<Stretch>& order);

// Where a text of size bytes is cut into segments: the first at 0, then for
// every segments-th part of it the place placeIn(from, before) finds from
// the part's start (or just behind the last start) up to the next part's,
// npos when it has none (fewer segments then).
std::vector<size_t> SegmentStarts(size_t size, size_t segments,
                                  const std::function<size_t(size_t from, size_t before)>& placeIn);

// Gives a text a new form made in segments in parallel: segment k runs from
// starts[k] (the first at 0) to the next start or the text's end, and
// makeSegment(from, to, writer) writes its new form through writer, over the
// segment's own bytes only; it may read no other segment's bytes. Done on the
// calling thread and on up to that many worker threads, then joined. A segment
// that throws (only memory can run out there) throws out-of-memory from
// here, the text's segments half written.
void InPlaceSegments(std::string& text, const std::vector<size_t>& starts, unsigned workers,
                     const std::function<void(size_t from, size_t to, InPlaceWriter& writer)>& makeSegment);
