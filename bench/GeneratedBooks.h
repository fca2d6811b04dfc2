#pragma once
// Books the benchmarks generate: sentences of common words (two of them with
// accented letters), plain text in paragraphs, book text with style codes,
// HTML books of chapters and paragraphs with italics, bold, entities and line
// breaks, and RTF books of paragraphs with bold runs and escaped accented
// letters; the Palm database that holds a book's text records, and a book of
// each format by its extension.
#include <cstdint>
#include <string_view>
#include <random>
#include <string>
#include <vector>

#include "formats/modBookMakingSubs.h"

namespace bench {

inline std::string Sentence(std::mt19937& rng)
{
    static const char* words[] = {"the", "reader", "turned", "another", "page", "well-known", "and",
                                  "evening", "light", "fell", "across", "quiet", "caf\xE9", "na\xEFve"};
    std::string s;
    for (int n = 4 + static_cast<int>(rng() % 12); n > 0; --n) {
        s += words[rng() % 14];
        s += ' ';
    }
    s.back() = '.';
    return s;
}

// Plain text in paragraphs of a few sentences, with Windows line ends.
inline std::string PlainBook(size_t bytes)
{
    std::mt19937 rng(5);
    std::string text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        for (int s = 2 + static_cast<int>(rng() % 5); s > 0; --s) {
            text += Sentence(rng);
            text += ' ';
        }
        text += "\r\n\r\n";
    }
    return text;
}

// Book text of at least bytes bytes from twelve words, a line end now and then.
inline std::string WordsBook(size_t bytes, const char* const (&words)[12])
{
    std::mt19937 rng(7);
    std::string text;
    text.reserve(bytes + 32);
    while (text.size() < bytes) {
        text += words[rng() % 12];
        text += rng() % 40 == 0 ? " \n " : " ";
    }
    return text;
}

// The same of words with style codes.
inline std::string Prose(size_t bytes)
{
    static const char* const words[] = {"the", "reader", "turned", "another", "page,", "well-known", "and",
                                        "\x80" "bold\x81", "\x82" "quiet\x83", "evening", "light", "fell."};
    return WordsBook(bytes, words);
}

// An HTML book of at least bytes bytes; head is what its <head> element holds.
inline std::string HtmlBook(size_t bytes, unsigned seed, const std::string& head = "<title>Generated</title>")
{
    std::mt19937 rng(seed);
    std::string html = "<html><head>" + head + "</head><body>\n";
    for (int chapter = 1; html.size() < bytes; ++chapter) {
        html += "<h1>Chapter " + std::to_string(chapter) + "</h1>\n";
        for (int p = 0; p < 40 && html.size() < bytes; ++p) {
            html += "<p>";
            for (int s = 0; s < 5; ++s) {
                std::string sentence = Sentence(rng);
                if (rng() % 4 == 0)
                    sentence = "<i>" + sentence + "</i>";
                else if (rng() % 6 == 0)
                    sentence = "&ldquo;" + sentence + "&rdquo; &mdash; <b>said</b> she &amp; he";
                html += sentence + (rng() % 9 == 0 ? "<br>\n" : " ");
            }
            html += "</p>\n";
        }
    }
    return html + "</body></html>\n";
}

// An RTF book of at least bytes bytes, its sentences drawn from rng.
inline std::string RtfBook(std::mt19937& rng, size_t bytes)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\info{\\title Generated}}\\f0\\fs24\n";
    while (rtf.size() < bytes) {
        for (int s = 0; s < 5; ++s) {
            std::string sentence = Sentence(rng);
            std::string escaped;
            for (char c : sentence)
                escaped += static_cast<unsigned char>(c) >= 128 ? "\\'e9" : std::string(1, c);
            rtf += rng() % 5 == 0 ? "{\\b " + escaped + "} " : escaped + " ";
        }
        rtf += "\\par\n";
    }
    return rtf + "}\n";
}

// A PalmDOC database of a text of textBytes bytes in the given records
// (compression 1: stored, 2: packed), each record of at most recordBytes of
// the text, behind the database header and record 0.
inline std::string PalmDatabase(const std::vector<std::string>& records, size_t textBytes, int compression,
                                uint32_t recordBytes)
{
    auto putBig = [](std::string& out, uint32_t value, int width) {
        for (int k = width - 1; k >= 0; --k)
            out += static_cast<char>((value >> (8 * k)) & 0xFF);
    };
    std::string header;
    putBig(header, static_cast<uint32_t>(compression), 2);
    putBig(header, 0, 2);
    putBig(header, static_cast<uint32_t>(textBytes), 4);
    putBig(header, static_cast<uint32_t>(records.size()), 2);
    putBig(header, recordBytes, 2);
    putBig(header, 0, 4);
    std::string out = "Generated book";
    out.resize(60, '\0');
    out += "TEXtREAd";
    out.resize(76, '\0');
    putBig(out, static_cast<uint32_t>(records.size() + 1), 2);
    uint32_t offset = static_cast<uint32_t>(78 + 8 * (records.size() + 1) + 2);
    for (size_t i = 0; i <= records.size(); ++i) {
        putBig(out, offset, 4);
        putBig(out, static_cast<uint32_t>(i), 4);
        offset += static_cast<uint32_t>(i == 0 ? header.size() : records[i - 1].size());
    }
    out += std::string(2, '\0');
    out += header;
    for (const std::string& record : records)
        out += record;
    return out;
}

// One record of text in the PalmDOC compression, greedily: the longest
// earlier match of 3 to 10 bytes within 2047 bytes, else a blank and a
// character of 64..127 as one byte, else the byte itself (bytes 1..8 and
// those above 127 announced as a literal run of one).
inline std::string PackRecord(std::string_view text)
{
    std::string out;
    std::vector<int> last(1 << 16, -1);
    std::vector<int> previous(text.size(), -1);
    auto key = [&](size_t i) {
        return (static_cast<unsigned char>(text[i]) * 1031u ^ static_cast<unsigned char>(text[i + 1]) * 37u ^
                static_cast<unsigned char>(text[i + 2])) & 0xFFFF;
    };
    size_t i = 0;
    auto remember = [&](size_t at) {
        if (at + 2 < text.size()) {
            previous[at] = last[key(at)];
            last[key(at)] = static_cast<int>(at);
        }
    };
    while (i < text.size()) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (i + 2 < text.size()) {
            for (int at = last[key(i)], tries = 0; at >= 0 && i - at <= 2047 && tries < 16; at = previous[at], ++tries) {
                size_t n = 0;
                while (n < 10 && i + n < text.size() && text[at + n] == text[i + n])
                    ++n;
                if (n > bestLength) {
                    bestLength = n;
                    bestDistance = i - at;
                }
            }
        }
        if (bestLength >= 3) {
            const unsigned value = 0x8000 | (static_cast<unsigned>(bestDistance) << 3) | static_cast<unsigned>(bestLength - 3);
            out += static_cast<char>(value >> 8);
            out += static_cast<char>(value & 0xFF);
            for (size_t k = 0; k < bestLength; ++k)
                remember(i + k);
            i += bestLength;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == ' ' && next >= 0x40 && next <= 0x7F) {
            out += static_cast<char>(next ^ 0x80);
            remember(i);
            remember(i + 1);
            i += 2;
            continue;
        }
        if (c == 0 || (c >= 9 && c <= 127)) {
            out += static_cast<char>(c);
        } else {
            out += '\x01';
            out += static_cast<char>(c);
        }
        remember(i);
        ++i;
    }
    return out;
}

// A PalmDOC book (TEXtREAd) of the text in compressed records of 4096 bytes.
inline std::string PalmDocBook(const std::string& text)
{
    constexpr size_t kRecord = 4096;
    std::vector<std::string> records;
    for (size_t at = 0; at < text.size(); at += kRecord)
        records.push_back(PackRecord(std::string_view(text).substr(at, kRecord)));
    return PalmDatabase(records, text.size(), 2, kRecord);
}

// The generated book of a format, at least mb megabytes of text or source.
inline std::string BookBytes(const std::string& format, int mb)
{
    const size_t bytes = static_cast<size_t>(mb) * 1048576;
    if (format == "pdb")
        return PalmDocBook(PlainBook(bytes));
    if (format == "rtf") {
        std::mt19937 rng(11);
        return RtfBook(rng, bytes);
    }
    if (format == "htm")
        return HtmlBook(bytes, 13);
    if (format == "brn" || format == "bfl") {
        std::string text = PlainBook(bytes);
        modBookMakingSubs::SetupWords();
        modBookMakingSubs::FilterTextString(text);
        return text;
    }
    return PlainBook(bytes);
}

} // namespace bench
