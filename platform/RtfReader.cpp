// RTF: a text of groups in braces, control words (\word with an optional
// signed number, ended by a blank that belongs to it) and control symbols
// (\ and one other character). Only the text that a reader sees is kept.
#include "platform/RtfReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/ByteScan.h"
#include "platform/Cp1252.h"
#include "platform/HexDigit.h"

namespace rtf {
namespace {

// Destinations whose whole group is left out of the text.
constexpr const char* kSkippedDestinations[] = {
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "shppict", "nonshppict", "shp", "shpinst",
    "object", "objdata", "objclass", "result_ignore", "header", "headerl", "headerr", "headerf",
    "footer", "footerl", "footerr", "footerf", "fldinst", "themedata",
    "colorschememapping", "datastore", "latentstyles", "listtable", "listoverridetable", "rsidtbl",
    "generator", "xmlnstbl", "revtbl", "filetbl", "pgdsctbl", "bkmkstart", "bkmkend", "pn",
    "pntxta", "pntxtb", "private", "template", "userprops", "docvar", "mmathPr", "wgrffmtfilter",
    "fchars", "lchars", "author", "operator", "title", "subject", "keywords", "comment", "doccomm",
    "company", "xe", "tc", "atnid", "atnauthor", "annotation", "blipuid", "txe", "ftnsep",
    "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "protusertbl", "passwordhash",
};

// What a control word does, for the words this reader knows.
enum class WordKind : unsigned char {
    Other,
    Skipped, // a destination whose group leaves nothing
    Footnote,
    Chftn,
    Bin,
    Intbl,
    Pard,
    Par,
    LineEnd,   // \line \sect \page \row
    Character, // a word that stands for one character, as \tab and \emdash
    Uc,
    U,
    Ansicpg,
    Mac,
    Pc,
    Pca,
};

struct KnownWord {
    std::string_view name;
    WordKind kind = WordKind::Other;
    char16_t character = 0; // a Character word's
};

constexpr KnownWord kOtherWords[] = {
    {"footnote", WordKind::Footnote},           {"chftn", WordKind::Chftn},
    {"bin", WordKind::Bin},                     {"intbl", WordKind::Intbl},
    {"pard", WordKind::Pard},                   {"par", WordKind::Par},
    {"line", WordKind::LineEnd},                {"sect", WordKind::LineEnd},
    {"page", WordKind::LineEnd},                {"row", WordKind::LineEnd},
    {"tab", WordKind::Character, u'\t'},        {"cell", WordKind::Character, u'\t'},
    {"emdash", WordKind::Character, u'\u2014'}, {"endash", WordKind::Character, u'\u2013'},
    {"lquote", WordKind::Character, u'\u2018'}, {"rquote", WordKind::Character, u'\u2019'},
    {"ldblquote", WordKind::Character, u'\u201C'}, {"rdblquote", WordKind::Character, u'\u201D'},
    {"bullet", WordKind::Character, u'\u2022'}, {"emspace", WordKind::Character, u' '},
    {"enspace", WordKind::Character, u' '},      {"qmspace", WordKind::Character, u' '},
    {"uc", WordKind::Uc},                       {"u", WordKind::U},
    {"ansicpg", WordKind::Ansicpg},             {"mac", WordKind::Mac},
    {"pc", WordKind::Pc},                       {"pca", WordKind::Pca},
};

constexpr uint32_t WordHash(std::string_view word)
{
    uint32_t hash = 2166136261u;
    for (char c : word)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Every known word in a table of open addressing: one hash and a compare or
// two for each control word of a document.
constexpr size_t kWordSlots = 512;
constexpr std::array<KnownWord, kWordSlots> kKnownWords = [] {
    std::array<KnownWord, kWordSlots> table{};
    auto add = [&](const KnownWord& word) {
        size_t slot = WordHash(word.name) % kWordSlots;
        while (!table[slot].name.empty())
            slot = (slot + 1) % kWordSlots;
        table[slot] = word;
    };
    for (const char* name : kSkippedDestinations)
        add({name, WordKind::Skipped});
    for (const KnownWord& word : kOtherWords)
        add(word);
    return table;
}();

constexpr KnownWord kUnknownWord{};

const KnownWord& Known(std::string_view word)
{
    for (size_t slot = WordHash(word) % kWordSlots; !kKnownWords[slot].name.empty(); slot = (slot + 1) % kWordSlots) {
        if (kKnownWords[slot].name == word)
            return kKnownWords[slot];
    }
    return kUnknownWord;
}

struct State {
    int skipFallback = 1;  // \ucN: characters after \uN to skip
    bool skip = false;     // inside a destination that leaves no text
    int codePage = 1252;   // of \'hh and raw 8-bit bytes
    bool note = false;     // inside a footnote: its text goes to the notes
    bool inTable = false;  // \intbl: the paragraph stands in a table cell

    bool operator==(const State&) const = default;
};

// Code pages whose decoder keeps nothing from one byte to the next.
bool OneByteCodePage(int codePage)
{
    switch (codePage) {
    case 0: case 437: case 850: case 874: case 1250: case 1251: case 1252: case 1253: case 1254: case 1255:
    case 1256: case 1257: case 1258: case 10000:
        return true;
    default:
        return false;
    }
}

class Decoder {
public:
    explicit Decoder(int codePage) { setCodePage(codePage); }

    void setCodePage(int codePage)
    {
        codePage_ = codePage;
        decoder_.reset();
        if (codePage == 1252 || codePage == 0)
            return;
        QByteArray name = codePage == 10000 ? QByteArray("macintosh")
                          : codePage == 65001 ? QByteArray("UTF-8")
                                              : "windows-" + QByteArray::number(codePage);
        decoder_.emplace(name.constData());
        if (!decoder_->isValid())
            decoder_.reset();
    }

    int codePage() const { return codePage_; }

    // True when bytes are read through the code page's own table (decodeOwn).
    bool own() const { return !decoder_; }
    static QChar decodeOwn(unsigned char byte) { return QChar(char16_t(cp1252::ToUnicode(byte))); }

    QString decode(unsigned char byte)
    {
        if (!decoder_)
            return QString(decodeOwn(byte));
        char c = static_cast<char>(byte);
        QString text = decoder_->decode(QByteArrayView(&c, 1));
        return text;
    }

private:
    int codePage_ = 1252;
    std::optional<QStringDecoder> decoder_;
};

// The reader's whole state between two tokens, outside any footnote: where
// a segment of a document read in parallel begins.
struct Place {
    size_t at = 0;
    std::vector<State> stack;
    State state;
    int documentCodePage = 1252;
    int noteCount = 0;
};

// The state where the document's own group begins.
Place DocumentPlace(size_t at)
{
    Place place;
    place.at = at;
    return place;
}

// Where a document's own group begins, past the blanks before it; nullopt
// when it is no RTF document.
std::optional<size_t> DocumentStart(std::string_view in)
{
    size_t start = 0;
    while (start < in.size() && (in[start] == ' ' || in[start] == '\r' || in[start] == '\n' || in[start] == '\t'))
        ++start;
    if (in.substr(start, 5) != "{\\rtf")
        return std::nullopt;
    return start;
}

// The reader proper, token by token. Reading text (kText) it makes the
// document's text and notes; otherwise it only follows the state, and may
// note the places where the document can be cut into segments.
template <bool kText>
class Reader {
public:
    enum class Stop { AtEnd, DocumentEnded, Refused };

    Reader(std::string_view in, const Place& place)
        : in_(in), i_(place.at), stack_(place.stack), state_(place.state),
          documentCodePage_(place.documentCodePage), decoder_(place.documentCodePage), noteCount_(place.noteCount)
    {
    }

    // A sink takes the text a piece of about kPieceChars at a time.
    static constexpr qsizetype kPieceChars = 64 * 1024;

    // Reads to the end of the bytes or of the document's own group. With a
    // sink, the text made goes to it a piece at a time; otherwise it stays in
    // body_, whose capacity was reserved beforehand.
    Stop Run(const TextSink* sink)
    {
        sink_ = sink;
        const std::string_view in = in_;
        const size_t n = in.size();
        size_t& i = i_;
        while (i < n) {
            if constexpr (kText) {
                // Between two steps nothing before i is read again: the text made so
                // far goes to the sink up to its last character below 128.
                if (sink && body_.size() >= kPieceChars) {
                    qsizetype cut = body_.size() - 1;
                    while (cut > 0 && body_[cut].unicode() >= 0x80)
                        --cut;
                    if (cut > 0) {
                        Send(body_.left(cut), i);
                        body_.remove(0, cut);
                    }
                }
            } else if (notePlace_ && i >= nextPlace_ && cleanEnd_ && MayCutHere()) {
                notePlace_(Place{i, stack_, state_, documentCodePage_, noteCount_});
                while (nextPlace_ <= i)
                    nextPlace_ += placeEvery_;
            }
            // The token before ended where it stands, without a look at the
            // byte behind it.
            cleanEnd_ = true;
            char c = in[i];
            if (c == '{') {
                if (stack_.size() >= static_cast<size_t>(kMaxDepth)) {
                    error_ = "The document nests its groups too deeply.";
                    return Stop::Refused;
                }
                stack_.push_back(state_);
                destinationNext_ = false;
                fallbackToSkip_ = 0;
                ++i;
                continue;
            }
            if (c == '}') {
                if (!stack_.empty()) {
                    const bool wasNote = state_.note;
                    state_ = stack_.back();
                    stack_.pop_back();
                    if (wasNote && !state_.note)
                        EndNote();
                }
                destinationNext_ = false;
                fallbackToSkip_ = 0;
                ++i;
                if (stack_.empty())
                    return Stop::DocumentEnded;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            cleanEnd_ = false;
            if (c != '\\') {
                unsigned char byte = static_cast<unsigned char>(c);
                if constexpr (!kText) {
                    // Nothing in a run of text changes the state, but for a
                    // fallback being skipped.
                    if (state_.skip || fallbackToSkip_ == 0) {
                        i = rt::FirstOf<'\\', '{', '}'>(in.data(), i, n);
                        continue;
                    }
                }
                if (byte >= 0x20 && byte < 0x80 && !state_.skip && fallbackToSkip_ == 0) {
                    // A run of plain characters goes over in one piece.
                    const size_t end = rt::FirstOfOrNotPrintable<'\\', '{', '}'>(in.data(), i + 1, n);
                    if constexpr (kText)
                        Target().append(QLatin1StringView(in.data() + i, static_cast<qsizetype>(end - i)));
                    i = end;
                    continue;
                }
                if (byte < 0x80) {
                    if (byte == '\t')
                        PutChar(u'\t');
                    else if (byte >= 0x20)
                        PutChar(char16_t(byte));
                } else {
                    PutByte(byte);
                }
                ++i;
                continue;
            }

            // A backslash: control symbol or control word.
            ++i;
            if (i >= n)
                break;
            char s = in[i];
            bool letter = (s >= 'a' && s <= 'z') || (s >= 'A' && s <= 'Z');
            if (!letter) {
                ++i;
                switch (s) {
                case '\\': case '{': case '}':
                    PutChar(char16_t(s));
                    break;
                case '~':
                    PutChar(u'\u00A0');
                    break;
                case '_':
                    PutChar(u'-');
                    break;
                case '-':
                    break; // optional hyphen
                case '*':
                    destinationNext_ = true;
                    break;
                case '\r': case '\n':
                    if (!state_.skip)
                        Append(QStringLiteral("\r\n"));
                    break;
                case '\'': {
                    int value = 0;
                    int digits = 0;
                    while (digits < 2 && i < n) {
                        char h = in[i];
                        const int d = rt::HexDigit(h);
                        if (d < 0)
                            break;
                        value = value * 16 + d;
                        ++digits;
                        ++i;
                    }
                    if (digits == 2)
                        PutByte(static_cast<unsigned char>(value));
                    break;
                }
                default:
                    break;
                }
                continue;
            }

            const size_t wordStart = i;
            while (i < n && i - wordStart < 32 && ((in[i] >= 'a' && in[i] <= 'z') || (in[i] >= 'A' && in[i] <= 'Z')))
                ++i;
            const std::string_view word = in.substr(wordStart, i - wordStart);
            while (i < n && ((in[i] >= 'a' && in[i] <= 'z') || (in[i] >= 'A' && in[i] <= 'Z')))
                ++i; // an absurdly long word: the rest is dropped
            bool hasParam = false;
            bool negative = false;
            long long param = 0;
            if (i < n && in[i] == '-' && i + 1 < n && in[i + 1] >= '0' && in[i + 1] <= '9') {
                negative = true;
                ++i;
            }
            int digits = 0;
            while (i < n && in[i] >= '0' && in[i] <= '9') {
                if (digits < 10)
                    param = param * 10 + (in[i] - '0');
                ++digits;
                ++i;
                hasParam = true;
            }
            if (negative)
                param = -param;
            if (i < n && in[i] == ' ') {
                ++i; // the delimiting blank belongs to the word
                cleanEnd_ = true;
            }
            if (!Word(word, hasParam, param))
                return Stop::Refused;
        }
        return Stop::AtEnd;
    }

    // Ends the text: a note cut off with the document is closed.
    void EndOpenNote()
    {
        if (state_.note || std::any_of(stack_.begin(), stack_.end(), [](const State& s) { return s.note; }))
            EndNote();
    }

    // Hands note the places where the document may be cut, about every
    // placeEvery bytes, as the reading passes them.
    void NotePlaces(std::function<void(Place&&)> note, size_t placeEvery)
    {
        notePlace_ = std::move(note);
        placeEvery_ = std::max<size_t>(placeEvery, 1);
        nextPlace_ = i_ + placeEvery_;
    }

    // Whether the state where the reading stopped is that of place.
    bool StoppedAt(const Place& place) const
    {
        return i_ == place.at && stack_ == place.stack && state_ == place.state &&
               documentCodePage_ == place.documentCodePage && noteCount_ == place.noteCount && MayCutHere();
    }

    void Send(const QString& piece, size_t consumed)
    {
        if (piece.isEmpty())
            return;
        sentTail_ = (sentTail_ + piece.right(2)).right(2);
        sentAny_ = true;
        (*sink_)(piece, consumed);
    }

    QString& Body() { return body_; }
    QString& Notes() { return notes_; }
    const std::string& Error() const { return error_; }
    const QString& SentTail() const { return sentTail_; }
    bool SentAny() const { return sentAny_; }

private:
    QString& Target() { return state_.note ? notes_ : body_; }

    void Append(const QString& text)
    {
        if constexpr (kText)
            Target() += text;
    }
    void Append(QChar c)
    {
        if constexpr (kText)
            Target() += c;
    }

    bool MayCutHere() const
    {
        return !stack_.empty() && !state_.note && fallbackToSkip_ == 0 && highSurrogate_ == 0 && !destinationNext_ &&
               !severalBytesACharacter_ &&
               std::none_of(stack_.begin(), stack_.end(), [](const State& s) { return s.note; });
    }

    void EndNote()
    {
        if constexpr (kText) {
            if (!noteNumbered_)
                notes_.insert(noteStart_, QStringLiteral("[%1] ").arg(noteCount_));
            while (notes_.endsWith(QLatin1Char(' ')) || notes_.endsWith(QLatin1Char('\t')))
                notes_.chop(1);
            if (!notes_.endsWith(QStringLiteral("\r\n")))
                notes_ += QStringLiteral("\r\n");
        }
    }

    // A character of the text; an \uN's fallback character is skipped instead.
    void PutChar(char16_t c)
    {
        if (state_.skip)
            return;
        if (fallbackToSkip_ > 0) {
            --fallbackToSkip_;
            return;
        }
        if constexpr (kText)
            Target() += QChar(c);
    }

    // A byte above 127, through the code page in force (one fallback
    // character, whatever the code page makes of it).
    void PutByte(unsigned char byte)
    {
        if constexpr (kText) {
            if (decoder_.codePage() != state_.codePage)
                decoder_.setCodePage(state_.codePage);
            if (!decoder_.own() && !state_.skip && fallbackToSkip_ == 0) {
                Target() += decoder_.decode(byte);
                return;
            }
            if (decoder_.own()) {
                PutChar(Decoder::decodeOwn(byte).unicode());
                return;
            }
            decoder_.decode(byte); // the decoder goes on from this byte
        }
        PutChar(0);
    }

    void SetDocumentCodePage(int codePage)
    {
        documentCodePage_ = codePage;
        state_.codePage = codePage;
        if (!OneByteCodePage(codePage))
            severalBytesACharacter_ = true;
    }

    // A control word; false when it makes the reader refuse the document.
    bool Word(std::string_view word, bool hasParam, long long param)
    {
        bool wasDestinationMark = destinationNext_;
        destinationNext_ = false;
        const KnownWord& known = Known(word);
        const WordKind kind = known.kind;
        if (kind == WordKind::Footnote && !state_.skip) {
            if (!state_.note) {
                ++noteCount_;
                noteStart_ = notes_.size();
                noteNumbered_ = false;
                state_.note = true;
            }
            return true;
        }
        if (kind == WordKind::Chftn) {
            // The footnote's number: the coming note's in the text, its own in a note.
            if (!state_.skip && fallbackToSkip_ == 0) {
                Append(QStringLiteral("[%1]").arg(state_.note ? noteCount_ : noteCount_ + 1));
                if (state_.note && !noteNumbered_) {
                    noteNumbered_ = true;
                    if constexpr (kText)
                        notes_ += QLatin1Char(' ');
                }
            }
            return true;
        }
        if (wasDestinationMark || kind == WordKind::Skipped) {
            // \* marks a destination this reader may not know: leave it out.
            if (!(wasDestinationMark && (word == "listtext" || word == "pntext")))
                state_.skip = true;
            return true;
        }

        switch (kind) {
        case WordKind::Bin: {
            size_t length = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
            if (length > in_.size() - i_) {
                error_ = "The document's binary data runs past its end.";
                return false;
            }
            i_ += length;
            if (length > 0)
                cleanEnd_ = true; // what ended the word was the data's first byte
            return true;
        }
        case WordKind::Intbl:
            state_.inTable = true;
            return true;
        case WordKind::Pard:
            state_.inTable = false;
            return true;
        case WordKind::Par:
        case WordKind::LineEnd:
            if (kind == WordKind::Par && state_.inTable) {
                // A paragraph inside a table cell: the cell's text goes on in the
                // same row, which \row ends.
                PutChar(u' ');
            } else if (!state_.skip) {
                Append(QStringLiteral("\r\n"));
            }
            return true;
        case WordKind::Character:
            PutChar(known.character);
            return true;
        case WordKind::Uc:
            state_.skipFallback = hasParam && param >= 0 && param < 16 ? static_cast<int>(param) : 1;
            return true;
        case WordKind::U:
            if (!hasParam)
                break;
            UnicodeCharacter(param);
            fallbackToSkip_ = state_.skipFallback;
            return true; // the fallback counter starts after this word
        case WordKind::Ansicpg:
            if (!hasParam)
                break;
            SetDocumentCodePage(static_cast<int>(param));
            return true;
        case WordKind::Mac:
            SetDocumentCodePage(10000);
            return true;
        case WordKind::Pc:
            SetDocumentCodePage(437);
            return true;
        case WordKind::Pca:
            SetDocumentCodePage(850);
            return true;
        default:
            break;
        }
        if (fallbackToSkip_ > 0)
            --fallbackToSkip_; // another control word stands for one fallback character
        return true;
    }

    // \uN: a UTF-16 unit, a surrogate pair's halves joined.
    void UnicodeCharacter(long long param)
    {
        long long value = param < 0 ? param + 65536 : param;
        char16_t unit = static_cast<char16_t>(value & 0xFFFF);
        if (QChar::isHighSurrogate(unit)) {
            highSurrogate_ = unit;
        } else if (QChar::isLowSurrogate(unit) && highSurrogate_) {
            if (!state_.skip) {
                Append(QChar(highSurrogate_));
                Append(QChar(unit));
            }
            highSurrogate_ = 0;
        } else {
            highSurrogate_ = 0;
            if (!state_.skip)
                Append(QChar(unit));
        }
    }

    std::string_view in_;
    size_t i_;
    std::vector<State> stack_;
    State state_;
    int documentCodePage_;
    Decoder decoder_;
    QString body_;
    // Footnotes are gathered behind the text, each a paragraph of its own
    // that begins with its number in brackets; \chftn marks the number's
    // place in the text and in the note.
    QString notes_;
    int noteCount_;
    qsizetype noteStart_ = 0;   // where the open note begins in notes
    bool noteNumbered_ = false; // the open note has written its number
    int fallbackToSkip_ = 0;    // characters still to skip after a \uN
    char16_t highSurrogate_ = 0;
    bool destinationNext_ = false; // after \*: the group's first control word decides
    bool severalBytesACharacter_ = false; // such a code page has been in force
    bool cleanEnd_ = false;
    std::string error_;
    const TextSink* sink_ = nullptr;
    QString sentTail_; // the last two characters the sink has taken
    bool sentAny_ = false;
    std::function<void(Place&&)> notePlace_;
    size_t placeEvery_ = 0;
    size_t nextPlace_ = 0;
};

} // namespace

struct Segments::Place : rtf::Place {
};

QString AfterBody(const QString& bodyEnd, bool bodyEmpty, const QString& notes)
{
    if (notes.isEmpty())
        return {};
    if (!bodyEmpty && !bodyEnd.endsWith(QStringLiteral("\r\n")))
        return QStringLiteral("\r\n") + notes;
    return notes;
}

namespace {

Result ReadDocument(std::string_view in, const TextSink& sink, bool withNotes)
{
    Result result;
    if (in.size() > kMaxInput) {
        result.error = "The document is too large.";
        return result;
    }
    const std::optional<size_t> start = DocumentStart(in);
    if (!start) {
        result.error = "The file is not an RTF document.";
        return result;
    }
    Reader<true> reader(in, DocumentPlace(*start));
    QString& body = reader.Body();
    // Capacity for the text as the document's size bounds it, so that a long
    // one is never copied while it grows; unused capacity costs no memory.
    body.reserve(sink ? 2 * Reader<true>::kPieceChars : static_cast<qsizetype>(in.size()) + 64);
    if (reader.Run(sink ? &sink : nullptr) == Reader<true>::Stop::Refused) {
        result.error = reader.Error();
        return result;
    }
    reader.EndOpenNote();
    const QString notes = withNotes ? reader.Notes() : QString();
    if (sink) {
        const QString end = (reader.SentTail() + body).right(2);
        body += AfterBody(end, !reader.SentAny() && body.isEmpty(), notes);
        reader.Send(body, in.size());
    } else {
        result.text = std::move(body);
        result.text += AfterBody(result.text.right(2), result.text.isEmpty(), notes);
    }
    result.ok = true;
    return result;
}

} // namespace

Result Read(std::string_view in, const TextSink& sink) { return ReadDocument(in, sink, true); }

Result ReadWithoutNotes(std::string_view in) { return ReadDocument(in, {}, false); }

std::string ToPlainText(std::string_view rtfBytes)
{
    // Each piece turned into the code page as it comes: the text is never
    // held whole in UTF-16 beside its bytes. A piece ends before a character
    // below 128, so no character is cut in two.
    std::string text;
    text.reserve(rtfBytes.size()); // the text is almost always shorter than its document
    const Result result = Read(rtfBytes, [&](const QString& piece, size_t) { text += cp1252::FromQString(piece); });
    if (!result.ok)
        return {};
    return text;
}

Segments::Segments() = default;
Segments::~Segments() = default;
Segments::Segments(Segments&& other) noexcept
    : document_(other.document_), places_(std::move(other.places_)), count_(other.count_.load())
{
}
Segments& Segments::operator=(Segments&& other) noexcept
{
    document_ = other.document_;
    places_ = std::move(other.places_);
    count_.store(other.count_.load());
    return *this;
}

Segments Segments::Find(std::string_view document, size_t wanted)
{
    Segments segments;
    if (segments.FindWhile(document, wanted, {}).refused) {
        segments.places_.clear();
        segments.count_.store(0);
    }
    return segments;
}

Segments::Found Segments::FindWhile(std::string_view document, size_t wanted,
                                    const std::function<void(size_t k)>& whole)
{
    Found found;
    document_ = document;
    places_.clear();
    count_.store(0);
    if (document.size() > kMaxInput)
        return found;
    const std::optional<size_t> start = DocumentStart(document);
    if (!start)
        return found;
    // The places never move: a segment may be read while later ones are found.
    const size_t most = Most(wanted);
    places_.reserve(most);
    auto note = [&](rtf::Place&& place) {
        if (places_.size() == most)
            return;
        places_.push_back(Place{std::move(place)});
        count_.store(places_.size(), std::memory_order_release);
        if (whole && places_.size() >= 2)
            whole(places_.size() - 2);
    };
    note(DocumentPlace(*start));
    Reader<false> reader(document, places_.front());
    if (wanted > 1)
        reader.NotePlaces(note, (document.size() - *start) / wanted + 1);
    if (reader.Run(nullptr) == Reader<false>::Stop::Refused) {
        found.refused = true;
        found.error = reader.Error();
    }
    return found;
}

size_t Segments::Count() const { return count_.load(std::memory_order_acquire); }

size_t Segments::Begin(size_t k) const { return places_[k].at; }

size_t Segments::End(size_t k) const { return k + 1 < Count() ? places_[k + 1].at : document_.size(); }

Segments::SegmentText Segments::ReadSegment(size_t k, const TextSink& sink) const
{
    SegmentText segment;
    // Only the segment's own bytes are read: the reading of a segment ends where
    // the next begins, on a token that ended without a look behind it.
    Reader<true> reader(document_.substr(0, End(k)), places_[k]);
    reader.Body().reserve(2 * Reader<true>::kPieceChars);
    const auto stop = reader.Run(&sink);
    if (k + 1 < Count()) {
        segment.ok = stop == Reader<true>::Stop::AtEnd && reader.StoppedAt(places_[k + 1]);
    } else {
        segment.ok = stop != Reader<true>::Stop::Refused;
        reader.EndOpenNote();
    }
    sink(reader.Body(), End(k));
    segment.notes = std::move(reader.Notes());
    return segment;
}

} // namespace rtf
