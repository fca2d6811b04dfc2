#include "formats/clsRTF.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/cSharedLang.h"
#include "core/mSHAREDStatus.h"
#include "files/cSharedFileSubs.h"
#include "formats/BookEncoding.h"
#include "formats/InPlacePieces.h"
#include "formats/cSharedHTML.h"
#include "formats/clsStripCR.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/LineEnds.h"
#include "platform/RtError.h"
#include "platform/Cp1252.h"
#include "platform/RtfReader.h"
#include "platform/WorkAhead.h"

namespace {

constexpr int kInvalidFileFormat = 321;

std::string Tr(const std::string& text) { return cSharedLang::Instance().GetTranslation(text); }

// What one segment of a document read in segments became: its bulk turned into
// book text and written over the segment's own bytes, and around it, still in
// Unicode, the characters that may compose with a neighbour's: those before
// its first ASCII character and those from its last one on.
struct SegmentMade {
    QString head;         // before the first ASCII character; all of it when it has none
    QString tail;         // from the last ASCII character on
    bool hasAscii = false;
    size_t from = 0;      // the bulk: bytes [from, to) of the text,
    size_t to = 0;
    std::string waiting;  // then what found no capacity there
    QString notes;
    QString end;          // the segment's last two characters
    bool empty = true;
    bool ok = false;
};

// Reads segment k of a document into made, writing its bulk over its bytes.
void MakeSegment(const rtf::Segments& segments, size_t k, std::string& bytes, char* base, SegmentMade& made)
{
    InPlacePieces writer(bytes, base, segments.Begin(k));
    const size_t segmentEnd = segments.End(k);
    const rtf::Segments::SegmentText text = segments.ReadSegment(k, [&](const QString& piece, size_t consumed) {
        if (!piece.isEmpty()) {
            made.end = (made.end + piece.right(2)).right(2);
            made.empty = false;
        }
        // Every piece but a segment's first begins with an ASCII character, and
        // every piece but its last ends before one.
        qsizetype from = 0;
        qsizetype to = piece.size();
        if (!made.hasAscii) {
            while (from < to && piece[from].unicode() >= 0x80)
                ++from;
            made.head += piece.first(from);
            made.hasAscii = from < to;
        }
        if (consumed == segmentEnd && made.hasAscii) {
            qsizetype last = to - 1;
            while (last > from && piece[last].unicode() >= 0x80)
                --last;
            made.tail = piece.sliced(last);
            to = last;
        }
        if (to > from)
            writer.Put(bookencoding::FromUnicode(from == 0 && to == piece.size() ? piece : piece.sliced(from, to - from)),
                       consumed);
    });
    writer.FinishSegment();
    made.from = segments.Begin(k);
    made.to = writer.Written();
    made.waiting = writer.Waiting();
    made.notes = text.notes;
    made.ok = text.ok;
}

} // namespace

bool frmRTF::TextInSegments(std::string& bytes, size_t wanted, unsigned helpers)
{
    // The places to cut the document are found on one thread while the
    // others read each segment as soon as its bounds are known: the first
    // task finds, task k + 1 reads segment k. A document of one segment is
    // left whole, nothing written.
    rtf::Segments segments;
    rtf::Segments::Found found;
    std::vector<SegmentMade> made(rtf::Segments::Most(wanted));
    char* const base = bytes.data();
    std::mutex lock;
    std::condition_variable told;
    size_t whole = 0; // segments whose bounds are known
    bool over = false;
    auto tell = [&](size_t known, bool finished) {
        {
            const std::lock_guard<std::mutex> held(lock);
            whole = known;
            over = finished;
        }
        told.notify_all();
    };
    // The segments' bytes are written over: a segment that failed (only
    // memory can run out there) fails the whole.
    const bool allMade = rt::EachSideBySideCaught(made.size() + 1, helpers, [&](size_t task) {
        if (task == 0) {
            try {
                found = segments.FindWhile(bytes, wanted, [&](size_t k) { tell(k + 1, false); });
            } catch (...) {
                tell(0, true);
                throw;
            }
            const size_t count = segments.Count();
            tell(found.refused ? (count > 0 ? count - 1 : 0) : (count >= 2 ? count : 0), true);
            return;
        }
        const size_t k = task - 1;
        {
            std::unique_lock<std::mutex> held(lock);
            told.wait(held, [&] { return k < whole || over; });
            if (k >= whole)
                return;
        }
        MakeSegment(segments, k, bytes, base, made[k]);
    });
    if (!allMade)
        rt::Raise(rt::errOutOfMemory);
    if (found.refused) {
        // Nothing written yet: the whole reading tells the same.
        if (whole == 0)
            return false;
        rt::Raise(kInvalidFileFormat, found.error);
    }
    if (whole < 2)
        return false;
    made.resize(whole);
    if (!std::all_of(made.begin(), made.end(), [](const SegmentMade& m) { return m.ok; }))
        rt::Raise(kInvalidFileFormat, "The document could not be read in segments.");

    // The segments joined: each segment's bulk where it lies, and between two of
    // them the characters that met there, turned together.
    std::vector<Stretch> order;
    QString meeting;
    QString notes;
    QString end;
    bool empty = true;
    for (SegmentMade& m : made) {
        meeting += m.head;
        notes += m.notes;
        if (!m.empty) {
            end = (end + m.end).right(2);
            empty = false;
        }
        if (!m.hasAscii)
            continue;
        order.push_back({0, 0, bookencoding::FromUnicode(meeting)});
        order.push_back({m.from, m.to, std::move(m.waiting)});
        meeting = m.tail;
    }
    meeting += rtf::AfterBody(end, empty, notes);
    order.push_back({0, 0, bookencoding::FromUnicode(meeting)});

    JoinStretches(bytes, order);
    return true;
}

namespace {

// The line ends of text[from, to) as empty lines, written through out.
void EndLinesWithEmptyLines(const std::string& text, size_t from, size_t to, InPlaceWriter& out)
{
    size_t line = from; // where the line being read begins
    // The writing stays behind the reading, so the text ahead of the line is
    // as it was when the line ends are looked for there.
    rt::LineEnds lineEnds(std::string_view(text).substr(0, to), from);
    for (size_t i = lineEnds.From(line); i != std::string::npos; i = lineEnds.From(line)) {
        size_t end = i;
        while (end > line && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        out.Keep(line, end);
        if (text[i] == '\r' && i + 1 < to && text[i + 1] == '\n')
            ++i;
        out.Append("\r\n\r\n");
        line = i + 1;
        out.Read(line);
    }
    out.Keep(line, to);
}

} // namespace

// Every line end of an RTF document's text ends a paragraph (or a line the
// writer broke on purpose), unlike the line ends of a plain text, which the
// reformatter joins unless the line ends a sentence. Written as an empty line
// each, they stay paragraph ends.
void clsRTF::EndParagraphsWithEmptyLines(std::string& text, size_t segments)
{
    const unsigned helpers = rt::HelpersFor(text.size());
    if (segments == 0)
        segments = rt::SegmentsFor(text.size());
    // A long text in segments in parallel, each beginning behind a line
    // feed: no line end reaches over a segment's bounds.
    const std::vector<size_t> starts = SegmentStarts(text.size(), segments, [&](size_t at, size_t before) {
        const size_t feed = at < before ? std::string_view(text).substr(at, before - at).find('\n') : std::string::npos;
        return feed == std::string::npos ? feed : at + feed + 1;
    });
    if (starts.size() > 1) {
        InPlaceSegments(text, starts, helpers, [&](size_t from, size_t to, InPlaceWriter& out) {
            EndLinesWithEmptyLines(text, from, to, out);
        });
        return;
    }
    // Written over the text as it is read: a long book is not held twice.
    InPlaceWriter out(text);
    EndLinesWithEmptyLines(text, 0, text.size(), out);
    out.Finish();
}

std::string frmRTF::LoadRTF(const std::string& Filename, rt::FileReadAhead readAhead)
{
    std::string text;
    rt::Guard("LoadRTF", "LoadRTF", [&] {
        std::string bytes;
        if (!cSharedFileSubs::Instance().LoadTextFile(Filename, bytes, std::move(readAhead)))
            rt::Raise(rt::errFileNotFound);
        if (SourceRead)
            SourceRead(bytes);
        // A long document is read in segments in parallel.
        if (const unsigned helpers = rt::HelpersFor(bytes.size());
            helpers > 0 && TextInSegments(bytes, rt::SegmentsFor(bytes.size()), helpers)) {
            text = std::move(bytes);
            return;
        }
        // The text is made as the document is read, over the bytes already
        // read: a long document is not held twice.
        InPlacePieces writer(bytes);
        std::string made;
        const rtf::Result result = rtf::Read(bytes, [&](const QString& piece, size_t consumed) {
            made = bookencoding::FromUnicode(piece);
            writer.Put(made, consumed);
        });
        if (!result.ok)
            rt::Raise(kInvalidFileFormat, result.error);
        writer.Finish();
        text = std::move(bytes);
    });
    return text;
}

void clsRTF::ConvertAndLoad(const std::string& Filename, rt::FileReadAhead readAhead)
{
    try {
        auto window = std::make_unique<frmRTF>();
        window->SourceRead = SourceRead;
        ShowOnStatus(Tr("Reading RTF file"));
        ConvertedString = window->LoadRTF(Filename, std::move(readAhead));
        window.reset();
        ShowOnStatus(Tr("Reformatting"));
        clsStripCR reformatter;
        EndParagraphsWithEmptyLines(ConvertedString);
        ConvertedString = reformatter.Reformat(std::move(ConvertedString), false);
    } catch (...) {
        rt::RtError e = rt::ToRtError(std::current_exception());
        if (e.number() == rt::errControlOutdated) {
            rt::Interaction().MsgBox(Tr("RICHTX32.OCX (Rich Text Control) missing or outdated.  Please download "
                                        "and install the latest full version of Quirelle from ") +
                                         kMakerWebAddress + Tr(" to correct this problem."),
                                     rt::vbOKOnly, "");
        }
        throw e;
    }
}
