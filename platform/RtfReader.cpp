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
};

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

// The reader proper, token by token: it makes the document's text and notes.
class Reader {
public:
    enum class Stop { AtEnd, DocumentEnded, Refused };

    // Reads from start, where the document's own group begins.
    Reader(std::string_view in, size_t start) : in_(in), i_(start) {}

    // A sink takes the text a piece of about kPieceChars at a time.
    static constexpr qsizetype kPieceChars = 64 * 1024;

    // Reads to the end of the bytes or of the document's own group. With a
    // sink, the text made goes to it a piece at a time; otherwise it stays in
    // body_, whose capacity was reserved.
    Stop Run(const TextSink* sink)
    {
        sink_ = sink;
        const std::string_view in = in_;
        const size_t n = in.size();
        size_t& i = i_;
        while (i < n) {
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
            if (c != '\\') {
                unsigned char byte = static_cast<unsigned char>(c);
                if (byte >= 0x20 && byte < 0x80 && !state_.skip && fallbackToSkip_ == 0) {
                    // A run of plain characters goes over in one piece.
                    const size_t end = rt::FirstOfOrNotPrintable<'\\', '{', '}'>(in.data(), i + 1, n);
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
            if (i < n && in[i] == ' ')
                ++i; // the delimiting blank belongs to the word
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

    void Append(const QString& text) { Target() += text; }
    void Append(QChar c) { Target() += c; }

    void EndNote()
    {
        if (!noteNumbered_)
            notes_.insert(noteStart_, QStringLiteral("[%1] ").arg(noteCount_));
        while (notes_.endsWith(QLatin1Char(' ')) || notes_.endsWith(QLatin1Char('\t')))
            notes_.chop(1);
        if (!notes_.endsWith(QStringLiteral("\r\n")))
            notes_ += QStringLiteral("\r\n");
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
        Target() += QChar(c);
    }

    // A byte above 127, through the code page in force (one fallback
    // character, whatever the code page makes of it).
    void PutByte(unsigned char byte)
    {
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
        PutChar(0);
    }

    void SetDocumentCodePage(int codePage) { state_.codePage = codePage; }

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
    Decoder decoder_{1252};
    QString body_;
    // Footnotes are gathered behind the text, each a paragraph of its own
    // that begins with its number in brackets; \chftn marks the number's
    // place in the text and in the note.
    QString notes_;
    int noteCount_ = 0;
    qsizetype noteStart_ = 0;   // where the open note begins in notes
    bool noteNumbered_ = false; // the open note has written its number
    int fallbackToSkip_ = 0;    // characters still to skip after a \uN
    char16_t highSurrogate_ = 0;
    bool destinationNext_ = false; // after \*: the group's first control word decides
    std::string error_;
    const TextSink* sink_ = nullptr;
    QString sentTail_; // the last two characters the sink has taken
    bool sentAny_ = false;
};

// What follows a document's text, given its last two characters and whether
// it is empty: its notes, after a line end where the text neither is empty
// nor ends with one.
QString AfterBody(const QString& bodyEnd, bool bodyEmpty, const QString& notes)
{
    if (notes.isEmpty())
        return {};
    if (!bodyEmpty && !bodyEnd.endsWith(QStringLiteral("\r\n")))
        return QStringLiteral("\r\n") + notes;
    return notes;
}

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
    Reader reader(in, *start);
    QString& body = reader.Body();
    // Capacity for the text as the document's size bounds it, so that a long
    // one is never copied while it grows; capacity never written costs no
    // memory.
    body.reserve(sink ? 2 * Reader::kPieceChars : static_cast<qsizetype>(in.size()) + 64);
    if (reader.Run(sink ? &sink : nullptr) == Reader::Stop::Refused) {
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

} // namespace rtf
