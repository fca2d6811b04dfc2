#pragma once
// Books the benchmarks generate: sentences of common words (two of them with
// accented letters), plain text in paragraphs, book text with style codes,
// HTML books of chapters and paragraphs with italics, bold, entities and line
// breaks, and RTF books of paragraphs with bold runs and escaped accented
// letters; and the Palm database that holds a book's text records.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

} // namespace bench
