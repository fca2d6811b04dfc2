// Values written between a start and an end tag and read back by searching for
// the tags, and the small text utilities of the HTML service.
#include "formats/cSharedHTML.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "formats/cSharedHTML_detail.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/Guard.h"
#include "platform/RtError.h"

// cp1252::FindNoCase gives 1-based positions, with 0 for not found, hence the start - 1 and end -
// 1 offsets. The end tag is searched for from the start tag's position on. Example: "x<a>5</a>"
// with <a> and </a> gives start 2 and end 6. With tags that yields 8 bytes from offset 1,
// "<a>5</a>"; without tags it yields "<a>5".
std::string cSharedHTML::ExtractData(const std::string& strData, const std::string& StartTag,
                                     const std::string& EndTag, bool WithTags)
{
    size_t start = cp1252::FindNoCase(strData, StartTag);
    if (start == 0)
        return {};
    size_t end = cp1252::FindNoCase(strData, EndTag, start);
    std::string taken;
    // With no end tag the value runs to the end of the text.
    if (end == 0)
        taken = strData.substr(start - 1);
    else if (WithTags)
        taken = strData.substr(start - 1, end - 1 + EndTag.size() - (start - 1));
    else
        taken = strData.substr(start - 1, end - start);
    // The start tag is then dropped by a case-ignoring replace-all, which also removes any further
    // copies of either tag inside the value.
    if (!WithTags) {
        ReplaceWith(taken, StartTag, "");
        ReplaceWith(taken, EndTag, "");
    }
    return taken;
}

std::string cSharedHTML::ExtractBetweenTags(const std::string& strData, const std::string& StartTag,
                                            const std::string& EndTag)
{
    return ExtractData(strData, StartTag, EndTag, false);
}

std::string cSharedHTML::ExtractWithTags(const std::string& strData, const std::string& StartTag,
                                         const std::string& EndTag)
{
    return ExtractData(strData, StartTag, EndTag, true);
}

int32_t cSharedHTML::ExtractInt(const std::string& strData, const std::string& StartTag, const std::string& EndTag)
{
    // nearbyint rounds in the current mode, by default to nearest with ties to even, so "2.5"
    // gives 2. A value outside the 32-bit range, or NaN, fails the test and raises errOverflow.
    double value = std::nearbyint(htmldetail::ValOf(ExtractBetweenTags(strData, StartTag, EndTag)));
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        rt::Raise(rt::errOverflow);
    return static_cast<int32_t>(value);
}

double cSharedHTML::ExtractFloat(const std::string& strData, const std::string& StartTag, const std::string& EndTag)
{
    return htmldetail::ValOf(ExtractBetweenTags(strData, StartTag, EndTag));
}

bool cSharedHTML::ExtractBool(const std::string& strData, const std::string& StartTag, const std::string& EndTag)
{
    // Only the exact text "-1", as EncloseBool writes it, is true; "1" or "True" give false.
    return ExtractBetweenTags(strData, StartTag, EndTag) == "-1";
}

double cSharedHTML::ExtractDate(const std::string& strData, const std::string& StartTag, const std::string& EndTag)
{
    // The trimmed value is tried as an ISO date, then as the date part of an ISO date-time, then
    // in the system locale's short format. If none of these parses, the result is 0.
    QString text = cp1252::ToQString(ExtractBetweenTags(strData, StartTag, EndTag)).trimmed();
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate).date();
    if (!date.isValid())
        date = QLocale::system().toDate(text, QLocale::ShortFormat);
    if (!date.isValid())
        return 0;
    return rt::DateSerial(date.year(), date.month(), date.day());
}

std::string cSharedHTML::ExtractString(const std::string& strData, const std::string& StartTag,
                                       const std::string& EndTag)
{
    return HtmlDecode(ExtractBetweenTags(strData, StartTag, EndTag));
}

void cSharedHTML::ExtractXMLArray(const std::string& XMLData, const std::string& XMLOpenTag,
                                  const std::string& XMLCloseTag, const std::string& ElementCloseTag,
                                  std::vector<std::string>& DataArray)
{
    // Emptied first, so a missing block leaves no old elements behind.
    DataArray.clear();
    std::string taken = ExtractWithTags(XMLData, XMLOpenTag, XMLCloseTag);
    if (taken.empty())
        return;
    if (ElementCloseTag.empty()) {
        DataArray.push_back(taken);
        return;
    }
    // from is 1-based like the found positions. Each element is the text up to its close tag,
    // which is dropped, and the last element is whatever follows the final close tag. Example:
    // "<L><i>a</i><i>b</i></L>" split on "</i>" gives "<L><i>a", "<i>b" and "</L>".
    size_t from = 1;
    for (;;) {
        size_t at = cp1252::FindNoCase(taken, ElementCloseTag, from);
        if (at == 0) {
            DataArray.push_back(taken.substr(from - 1));
            return;
        }
        DataArray.push_back(taken.substr(from - 1, at - from));
        from = at + ElementCloseTag.size();
    }
}

std::string cSharedHTML::EncloseInt(int32_t nNumber, const std::string& StartTag, const std::string& EndTag)
{
    // Sign and digits only, with no grouping, which ValOf reads back.
    return StartTag + std::to_string(nNumber) + EndTag;
}

std::string cSharedHTML::EncloseFloat(double nNumber, const std::string& StartTag, const std::string& EndTag)
{
    // The general format with at most 15 significant digits, written with "."
    // whatever the locale, so that ExtractFloat reads it back everywhere.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, nNumber, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        // The exponent letter is written in upper case, so 1e20 comes out as "1E+20".
        if (c == 'e')
            c = 'E';
    }
    return StartTag + text + EndTag;
}

std::string cSharedHTML::EncloseString(const std::string& sText, const std::string& StartTag,
                                       const std::string& EndTag)
{
    return StartTag + HtmlEncode(sText) + EndTag;
}

std::string cSharedHTML::EncloseDate(double dDate, const std::string& StartTag, const std::string& EndTag)
{
    rt::DateParts parts = rt::SplitDate(dDate);
    char text[32];
    // Zero-padded year-month-day, the ISO form that ExtractDate tries first.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return StartTag + text + EndTag;
}

std::string cSharedHTML::EncloseBool(bool bBool, const std::string& StartTag, const std::string& EndTag)
{
    return StartTag + (bBool ? "-1" : "0") + EndTag;
}

std::string cSharedHTML::ReplaceBetweenTags(std::string TextString, const std::string& OpenTag,
                                            const std::string& CloseTag, const std::string& ReplaceBetweenWith)
{
    // The close tag is looked for behind the open tag and the next open tag
    // behind the replacement, so identical tags and a replacement that holds
    // the open tag still end the work.
    size_t from = 1;
    for (;;) {
        size_t open = cp1252::FindNoCase(TextString, OpenTag, from);
        if (open == 0 || open > TextString.size())
            return TextString;
        size_t afterOpen = open + OpenTag.size();
        size_t close = cp1252::FindNoCase(TextString, CloseTag, afterOpen);
        if (close == 0)
            return TextString;
        TextString = TextString.substr(0, afterOpen - 1) + ReplaceBetweenWith + TextString.substr(close - 1);
        // from lands on the close tag just kept, 1-based; with an empty open tag one more byte is
        // skipped. Example: "<b>x</b> <b>y</b>" with <b>, </b> and "Z" gives "<b>Z</b> <b>y</b>"
        // and from 5. The next pass replaces "y", and after that no open tag is found.
        from = afterOpen + ReplaceBetweenWith.size() + (OpenTag.empty() ? 1 : 0);
    }
}

std::string cSharedHTML::CleanWord(std::string Word)
{
    if (Word.empty())
        return Word;
    rt::Guard("CleanWord", "cHtml", [&] {
        for (const char* c : {".", ":", "^", "'", ","})
            RemoveChar(Word, c);
        // MyReplace with MatchCase false ignores letter case; these digits and signs become
        // letters, so "c00l" becomes "cool".
        MyReplace(Word, "@", "a", false);
        MyReplace(Word, "1", "i", false);
        // "()" is turned into "o" before the parentheses are passed to RemoveChar below, so the
        // pair is still whole when it is looked for.
        MyReplace(Word, "()", "o", false);
        MyReplace(Word, "0", "o", false);
        MyReplace(Word, "_", " ", false);
        for (const char* c : {"-", "~", "(", ")", "{", "}"})
            RemoveChar(Word, c);
        // The blanks that "_" became stay inside the word; only its ends are trimmed.
        Word = rt::TrimBlanks(Word);
    });
    return Word;
}

std::string cSharedHTML::ByteArrayToString(const std::vector<unsigned char>& ByteArray)
{
    std::string text;
    rt::Guard("ByteArrayToString", "cHtml", [&] {
        // An empty array raises errSubscript inside the guard, and text stays empty.
        if (ByteArray.empty())
            rt::Raise(rt::errSubscript);
        for (unsigned char byte : ByteArray) {
            // Bytes stop at the first zero, so {'a','b',0,'c'} gives "ab" before trimming.
            if (byte == 0)
                break;
            text += static_cast<char>(byte);
        }
        text = rt::TrimBlanks(text);
    });
    return text;
}

int32_t cSharedHTML::cInstr(const std::string& SearchIn, const std::string& LookFor)
{
    if (SearchIn.empty())
        return 0;
    // 1-based position of LookFor ignoring case, or 0 when it is absent or SearchIn is empty.
    return static_cast<int32_t>(cp1252::FindNoCase(SearchIn, LookFor));
}
