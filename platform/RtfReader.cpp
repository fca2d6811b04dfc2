// RTF: a text of groups in braces, control words (\word with an optional
// signed number, ended by a blank that belongs to it) and control symbols
// (\ and one other character). Only the text that a reader sees is kept.
#include "platform/RtfReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/HexDigit.h"
#include "platform/LargeBuffers.h"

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

constexpr size_t kSkippedCount = sizeof kSkippedDestinations / sizeof kSkippedDestinations[0];

// The same names sorted, for a binary search per control word.
constexpr std::array<std::string_view, kSkippedCount> kSkippedSorted = [] {
    std::array<std::string_view, kSkippedCount> names{};
    for (size_t i = 0; i < kSkippedCount; ++i)
        names[i] = kSkippedDestinations[i];
    std::sort(names.begin(), names.end());
    return names;
}();

bool IsSkippedDestination(std::string_view word)
{
    return std::binary_search(kSkippedSorted.begin(), kSkippedSorted.end(), word);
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

} // namespace

Result Read(std::string_view in, const TextSink& sink)
{
    Result result;
    if (in.size() > kMaxInput) {
        result.error = "The document is too large.";
        return result;
    }
    size_t start = 0;
    while (start < in.size() && (in[start] == ' ' || in[start] == '\r' || in[start] == '\n' || in[start] == '\t'))
        ++start;
    if (in.substr(start, 5) != "{\\rtf") {
        result.error = "The file is not an RTF document.";
        return result;
    }

    std::vector<State> stack;
    State state;
    int documentCodePage = 1252;
    Decoder decoder(documentCodePage);
    // Room for the text as the document's size bounds it, so that a long one
    // is never copied while it grows; room never written costs no memory.
    // A sink takes the text a piece of about kPieceChars at a time.
    constexpr qsizetype kPieceChars = 64 * 1024;
    QString body;
    body.reserve(sink ? 2 * kPieceChars : static_cast<qsizetype>(in.size()) + 64);
    QString sentTail; // the last two characters the sink has taken
    bool sentAny = false;
    auto send = [&](const QString& piece, size_t consumed) {
        if (piece.isEmpty())
            return;
        sentTail = (sentTail + piece.right(2)).right(2);
        sentAny = true;
        sink(piece, consumed);
    };
    // Footnotes are gathered behind the text, each a paragraph of its own
    // that begins with its number in brackets; \chftn marks the number's
    // place in the text and in the note.
    QString notes;
    int noteCount = 0;
    qsizetype noteStart = 0;   // where the open note begins in notes
    bool noteNumbered = false; // the open note has written its number
    auto target = [&]() -> QString& { return state.note ? notes : body; };
    auto endNote = [&] {
        if (!noteNumbered)
            notes.insert(noteStart, QStringLiteral("[%1] ").arg(noteCount));
        while (notes.endsWith(QLatin1Char(' ')) || notes.endsWith(QLatin1Char('\t')))
            notes.chop(1);
        if (!notes.endsWith(QStringLiteral("\r\n")))
            notes += QStringLiteral("\r\n");
    };
    auto finish = [&] {
        if (state.note || std::any_of(stack.begin(), stack.end(), [](const State& s) { return s.note; }))
            endNote(); // a note cut off with the document
        if (sink) {
            const bool lineEnded = (sentTail + body).endsWith(QStringLiteral("\r\n"));
            if (!notes.isEmpty() && (sentAny || !body.isEmpty()) && !lineEnded)
                body += QStringLiteral("\r\n");
            send(body + notes, in.size());
            return;
        }
        result.text = std::move(body);
        if (!notes.isEmpty()) {
            if (!result.text.isEmpty() && !result.text.endsWith(QStringLiteral("\r\n")))
                result.text += QStringLiteral("\r\n");
            result.text += notes;
        }
    };
    int fallbackToSkip = 0;   // characters still to skip after a \uN
    char16_t highSurrogate = 0;
    bool destinationNext = false; // after \*: the group's first control word decides

    auto putText = [&](const QString& text) {
        if (state.skip)
            return;
        if (fallbackToSkip > 0) {
            --fallbackToSkip;
            return;
        }
        target() += text;
    };
    auto putChar = [&](char16_t c) {
        if (state.skip)
            return;
        if (fallbackToSkip > 0) {
            --fallbackToSkip;
            return;
        }
        target() += QChar(c);
    };
    auto useCodePage = [&](int codePage) {
        if (decoder.codePage() != codePage)
            decoder.setCodePage(codePage);
    };
    // A byte above 127, through the code page in force.
    auto putByte = [&](unsigned char byte) {
        useCodePage(state.codePage);
        if (decoder.own())
            putChar(Decoder::decodeOwn(byte).unicode());
        else
            putText(decoder.decode(byte));
    };

    // The room of a long text is made present a large piece at a time just
    // ahead of the text, one call for each instead of a fault at every page.
    constexpr size_t kPresentAhead = 1024 * 1024;
    size_t present = 0; // bytes of the body's room made present
    size_t i = start;
    const size_t n = in.size();
    while (i < n) {
        if (!sink) {
            const size_t used = static_cast<size_t>(body.size()) * sizeof(QChar);
            const size_t room = static_cast<size_t>(body.capacity()) * sizeof(QChar);
            if (used + kPresentAhead / 2 > present && present < room) {
                const size_t upto = std::min(room, used + kPresentAhead);
                rt::FaultInWhole(reinterpret_cast<char*>(body.data()) + present, upto - present);
                present = upto;
            }
        }
        // Between two steps nothing before i is read again: the text made so
        // far goes to the sink up to its last character below 128.
        if (sink && body.size() >= kPieceChars) {
            qsizetype cut = body.size() - 1;
            while (cut > 0 && body[cut].unicode() >= 0x80)
                --cut;
            if (cut > 0) {
                send(body.left(cut), i);
                body.remove(0, cut);
            }
        }
        char c = in[i];
        if (c == '{') {
            if (stack.size() >= static_cast<size_t>(kMaxDepth)) {
                result.error = "The document nests its groups too deeply.";
                result.text.clear();
                return result;
            }
            stack.push_back(state);
            destinationNext = false;
            fallbackToSkip = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            if (!stack.empty()) {
                const bool wasNote = state.note;
                state = stack.back();
                stack.pop_back();
                if (wasNote && !state.note)
                    endNote();
            }
            destinationNext = false;
            fallbackToSkip = 0;
            ++i;
            if (stack.empty())
                break; // the document's own group has ended
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            unsigned char byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x80 && !state.skip && fallbackToSkip == 0) {
                // A run of plain characters goes over in one piece.
                size_t end = i + 1;
                while (end < n && static_cast<unsigned char>(in[end]) >= 0x20 &&
                       static_cast<unsigned char>(in[end]) < 0x80 && in[end] != '\\' && in[end] != '{' &&
                       in[end] != '}')
                    ++end;
                target().append(QLatin1StringView(in.data() + i, static_cast<qsizetype>(end - i)));
                i = end;
                continue;
            }
            if (byte < 0x80) {
                if (byte == '\t')
                    putChar(u'\t');
                else if (byte >= 0x20)
                    putChar(char16_t(byte));
            } else {
                putByte(byte);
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
                putChar(char16_t(s));
                break;
            case '~':
                putChar(u'\u00A0');
                break;
            case '_':
                putChar(u'-');
                break;
            case '-':
                break; // optional hyphen
            case '*':
                destinationNext = true;
                break;
            case '\r': case '\n':
                if (!state.skip)
                    target() += QStringLiteral("\r\n");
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
                    putByte(static_cast<unsigned char>(value));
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

        bool wasDestinationMark = destinationNext;
        destinationNext = false;
        if (word == "footnote" && !state.skip) {
            if (!state.note) {
                ++noteCount;
                noteStart = notes.size();
                noteNumbered = false;
                state.note = true;
            }
            continue;
        }
        if (word == "chftn") {
            // The footnote's number: the coming note's in the text, its own in a note.
            if (!state.skip && fallbackToSkip == 0) {
                target() += QStringLiteral("[%1]").arg(state.note ? noteCount : noteCount + 1);
                if (state.note && !noteNumbered) {
                    noteNumbered = true;
                    notes += QLatin1Char(' ');
                }
            }
            continue;
        }
        if (wasDestinationMark || IsSkippedDestination(word)) {
            // \* marks a destination this reader may not know: leave it out.
            if (!(wasDestinationMark && (word == "listtext" || word == "pntext")))
                state.skip = true;
            continue;
        }

        if (word == "bin") {
            size_t length = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
            if (length > n - i) {
                result.error = "The document's binary data runs past its end.";
                result.text.clear();
                return result;
            }
            i += length;
            continue;
        }
        if (word == "intbl") {
            state.inTable = true;
            continue;
        }
        if (word == "pard") {
            state.inTable = false;
            continue;
        }
        if (word == "par" && state.inTable) {
            // A paragraph inside a table cell: the cell's text goes on in the
            // same row, which \row ends.
            putChar(u' ');
            continue;
        }
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            if (!state.skip)
                target() += QStringLiteral("\r\n");
            continue;
        }
        if (word == "tab" || word == "cell")
            putChar(u'\t');
        else if (word == "emdash")
            putChar(u'\u2014');
        else if (word == "endash")
            putChar(u'\u2013');
        else if (word == "lquote")
            putChar(u'\u2018');
        else if (word == "rquote")
            putChar(u'\u2019');
        else if (word == "ldblquote")
            putChar(u'\u201C');
        else if (word == "rdblquote")
            putChar(u'\u201D');
        else if (word == "bullet")
            putChar(u'\u2022');
        else if (word == "emspace" || word == "enspace" || word == "qmspace")
            putChar(u' ');
        else if (word == "uc") {
            state.skipFallback = hasParam && param >= 0 && param < 16 ? static_cast<int>(param) : 1;
        } else if (word == "u" && hasParam) {
            long long value = param < 0 ? param + 65536 : param;
            char16_t unit = static_cast<char16_t>(value & 0xFFFF);
            if (QChar::isHighSurrogate(unit)) {
                highSurrogate = unit;
            } else if (QChar::isLowSurrogate(unit) && highSurrogate) {
                if (!state.skip) {
                    target() += QChar(highSurrogate);
                    target() += QChar(unit);
                }
                highSurrogate = 0;
            } else {
                highSurrogate = 0;
                if (!state.skip)
                    target() += QChar(unit);
            }
            fallbackToSkip = state.skipFallback;
            continue; // the fallback counter starts after this word
        } else if (word == "ansicpg" && hasParam) {
            documentCodePage = static_cast<int>(param);
            state.codePage = documentCodePage;
        } else if (word == "mac") {
            documentCodePage = 10000;
            state.codePage = documentCodePage;
        } else if (word == "pc") {
            documentCodePage = 437;
            state.codePage = documentCodePage;
        } else if (word == "pca") {
            documentCodePage = 850;
            state.codePage = documentCodePage;
        } else if (fallbackToSkip > 0) {
            --fallbackToSkip; // another control word stands for one fallback character
        }
    }
    finish();
    result.ok = true;
    return result;
}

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
