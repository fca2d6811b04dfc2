#include "platform/Variant.h"

#include <cctype>

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/HexDigit.h"
#include "platform/RtError.h"

namespace rt {
namespace {

std::unique_ptr<QLocale>& InstalledLocale()
{
    // An empty pointer means no locale is installed, so the system locale is used.
    static std::unique_ptr<QLocale> locale;
    return locale;
}

// A locale mark as one Windows-1252 byte; the various Unicode spaces used for
// digit grouping become the no-break space.
char MarkByte(const QString& mark, char fallback)
{
    if (mark.isEmpty()) return fallback;
    const char32_t c = mark.at(0).unicode();
    // A narrow no-break space, a thin space or a no-break space each become byte 0xA0, so a locale
    // that groups with any of them yields the same one-byte mark.
    if (c == 0x202F || c == 0x2009 || c == 0x00A0) return static_cast<char>(0xA0);
    const auto byte = cp1252::FromUnicode(c);
    // A mark with no code-page byte gives the fallback: '.' for the decimal mark, ',' for
    // grouping.
    return byte ? static_cast<char>(*byte) : fallback;
}

struct TrueFalse {
    QLocale::Language language;
    const char* yes;
    const char* no;
};

// The words the runtime uses for True and False in a few system languages.
const TrueFalse kTrueFalse[] = {
    {QLocale::German, "Wahr", "Falsch"},
    {QLocale::French, "Vrai", "Faux"},
    {QLocale::Spanish, "Verdadero", "Falso"},
    {QLocale::Italian, "Vero", "Falso"},
    {QLocale::Dutch, "Waar", "Onwaar"},
    {QLocale::Portuguese, "Verdadeiro", "Falso"},
    {QLocale::Swedish, "Sant", "Falskt"},
    {QLocale::Danish, "Sand", "Falsk"},
    {QLocale::Finnish, "Tosi", "Ep\xE4tosi"},
};

const TrueFalse* WordsFor(const QLocale& locale)
{
    // Only the language is matched, so every country's German gives "Wahr" and "Falsch"; any
    // language not in the table gets the English words.
    for (const TrueFalse& entry : kTrueFalse)
        if (entry.language == locale.language()) return &entry;
    return nullptr;
}

int TwoDigitYear(int year)
{
    // For example, 29 becomes 2029 and 30 becomes 1930.
    return year < 30 ? 2000 + year : 1900 + year;
}

[[noreturn]] void Mismatch()
{
    Raise(errTypeMismatch);
}

double RoundHalfEven(double v)
{
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

} // namespace

// ---- locale ----

const QLocale& SystemLocale()
{
    // The system locale is read once, on the first call.
    static const QLocale system = QLocale::system();
    const auto& installed = InstalledLocale();
    return installed ? *installed : system;
}

void SetSystemLocale(const QLocale* locale)
{
    // The locale is copied, so the caller's object need not outlive the call; passing null returns
    // to the system locale.
    InstalledLocale() = locale ? std::make_unique<QLocale>(*locale) : nullptr;
}

char DecimalMark()
{
    return MarkByte(SystemLocale().decimalPoint(), '.');
}

char GroupMark()
{
    return MarkByte(SystemLocale().groupSeparator(), ',');
}

std::string ShortDatePattern()
{
    // A pattern that spells the month as a name, or lacks a year, month or day field, gives
    // "yyyy-MM-dd". ParseDate can then always place the three fields by 'y', 'M' and 'd'.
    const QString pattern = SystemLocale().dateFormat(QLocale::ShortFormat);
    if (pattern.contains(QLatin1String("MMM")) || !pattern.contains(QLatin1Char('y'))
        || !pattern.contains(QLatin1Char('M')) || !pattern.contains(QLatin1Char('d')))
        return "yyyy-MM-dd";
    return cp1252::FromQString(pattern);
}

bool Clock24()
{
    // "AP" in the short time format means a 12-hour clock, matched in either case.
    return !SystemLocale().timeFormat(QLocale::ShortFormat).contains(QLatin1String("AP"),
                                                                     Qt::CaseInsensitive);
}

std::string TrueWord()
{
    const TrueFalse* words = WordsFor(SystemLocale());
    return words ? words->yes : "True";
}

std::string FalseWord()
{
    const TrueFalse* words = WordsFor(SystemLocale());
    return words ? words->no : "False";
}

std::string MonthName(int month, bool abbreviate)
{
    if (month < 1 || month > 12) Raise(errInvalidCall);
    return cp1252::FromQString(
        SystemLocale().standaloneMonthName(month, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat));
}

std::string WeekdayName(int weekday, bool abbreviate)
{
    if (weekday < 1 || weekday > 7) Raise(errInvalidCall);
    // The runtime counts Sunday as 1: weekday 1 maps to Qt's 7, and 2 maps to Qt's 1.
    const int qtDay = weekday == 1 ? 7 : weekday - 1; // Qt counts Monday = 1
    return cp1252::FromQString(
        SystemLocale().dayName(qtDay, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat));
}

// ---- text helpers ----

int CompareText(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Bytes compare by their Unicode value, not their byte value. For example, 0x80 (U+20AC)
        // sorts after 0xE9 (U+00E9).
        const char32_t ca = cp1252::ToUnicode(static_cast<unsigned char>(a[i]));
        const char32_t cb = cp1252::ToUnicode(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // When one text is a prefix of the other, the shorter sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

double ParseNumber(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    std::string_view s = text.substr(begin, end - begin);
    if (s.empty()) Mismatch();

    // At least one character must follow "&H" or "&O". "&H" alone falls through to the decimal
    // scan, which stops at '&' and raises a mismatch.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        unsigned long long value = 0;
        const auto [ptr, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), value, base);
        // Bad digits, trailing text and a value too large for 64 bits all raise a type mismatch
        // here, not overflow.
        if (ec != std::errc() || ptr != s.data() + s.size()) Mismatch();
        // &H literals of up to 8 digits are 32-bit two's complement, as the runtime reads them.
        if (value <= 0xFFFFFFFFull && value > 0x7FFFFFFFull) return static_cast<double>(static_cast<int32_t>(value));
        return static_cast<double>(value);
    }

    // The decimal mark becomes '.' for from_chars. Group marks are skipped only before the decimal
    // mark, and only when the two marks differ. With ',' as decimal and '.' as group, "1.234,5"
    // gives 1234.5.
    const char dec = DecimalMark();
    const char grp = GroupMark();
    std::string clean;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') clean += s[i++];
    bool digits = false, seenDecimal = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            clean += c;
            digits = true;
        } else if (c == dec && !seenDecimal) {
            clean += '.';
            seenDecimal = true;
        } else if (c == grp && !seenDecimal && dec != grp) {
            continue;
        } else {
            break;
        }
    }
    if (!digits) Mismatch();
    // D is taken as an exponent letter like E, so "1.5D3" gives 1500. An exponent letter must be
    // followed by digits, or a mismatch is raised.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        clean += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
        bool expDigits = false;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            clean += s[i];
            expDigits = true;
        }
        if (!expDigits) Mismatch();
    }
    // Any text left after the number, such as "12abc", raises a mismatch.
    if (i != s.size()) Mismatch();
    double value = 0;
    // from_chars accepts no leading '+', so it is stepped over.
    const char* first = clean.data() + (clean[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, clean.data() + clean.size(), value);
    // A value that from_chars reports out of range, such as "1E400", raises overflow rather than a
    // mismatch.
    if (ec == std::errc::result_out_of_range) Raise(errOverflow);
    if (ec != std::errc() || ptr != clean.data() + clean.size()) Mismatch();
    return value;
}

double Val(std::string_view text)
{
    // Every blank, tab and line feed is dropped, even inside the number, so "1 2 3" gives 123.
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            s += c;
    size_t i = 0;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        uint64_t value = 0;
        size_t digits = 0;
        for (i = 2; i < s.size(); ++i) {
            const int d = HexDigit(s[i]);
            // Scanning stops at the first digit outside the base; for example, '8' ends an octal
            // run.
            if (d < 0 || d >= base)
                break;
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
            // Going past 32 bits raises overflow.
            if (value > 0xFFFFFFFFull)
                Raise(errOverflow);
            ++digits;
        }
        // At most four hex or six octal digits with a value up to 0xFFFF read as 16-bit: &HFFFF
        // gives -1 and &H8000 gives -32768. &H0FFFF has five digits, so it reads as 32-bit and
        // gives 65535.
        if (value <= 0xFFFF && digits <= (base == 16 ? 4u : 6u))
            return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
        // For example, &HFFFFFFFF gives -1.
        return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
    }
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number += s[i++];
    bool digits = false;
    // The power of ten of the first significant digit, without the exponent:
    // it tells a number too large from one too small when neither fits.
    long power = 0;
    bool significant = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
            // Traced, "123.4" gives power 3. "0.001" gives -2, because leading zeros after the
            // point count down until the first nonzero digit.
            if (!point && (significant || c != '0'))
                ++power;
            else if (point && !significant && c == '0')
                --power;
            significant = significant || c != '0';
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // Text without digits gives 0 and raises nothing; for example, "abc" gives 0.
    if (!digits)
        return 0;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::string part = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            part += s[j++];
        const size_t start = part.size();
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            part += s[j++];
        // An exponent letter without digits is ignored, so "12E" gives 12.
        if (part.size() > start) {
            number += part;
            // The clamp keeps power + exponent from overflowing long when the exponent is huge.
            exponent = std::clamp(std::strtol(part.c_str() + 1, nullptr, 10), -100000L, 100000L);
        }
    }
    double value = 0;
    const char* first = number.data() + (number[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // An out-of-range result is overflow when the number is large, such as "1E400" (power 1 +
        // 400 > 0). It is 0 when the number is tiny, such as "1E-400".
        if (power + exponent > 0)
            Raise(errOverflow);
        return 0;
    }
    return value;
}

std::string FormatNumber(double value, int digits)
{
    // Zero, negative zero included, gives "0", never "-0".
    if (value == 0) return "0";
    char buffer[64];
    // General format with the given significant digits. Single passes 7 and Double 15, so 1e20 as
    // a Double prints "1E+20" after the letter is raised to upper case.
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::general, digits);
    if (ec != std::errc()) return "0";
    std::string out(buffer, ptr);
    const char dec = DecimalMark();
    for (char& c : out) {
        if (c == 'e') c = 'E';
        else if (c == '.') c = dec;
    }
    return out;
}

std::string FormatDateValue(double date)
{
    const DateParts p = SplitDate(date);
    // For example, 0.5 has only a time part, so only the time is printed.
    const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
    const bool hasDate = std::trunc(date) != 0;
    std::string out;
    if (hasDate || !hasTime) {
        const QDate d(p.year, p.month, p.day);
        out = cp1252::FromQString(SystemLocale().toString(d, QString::fromLatin1(ShortDatePattern())));
    }
    if (hasTime) {
        if (!out.empty()) out += ' ';
        const QTime t(p.hour, p.minute, p.second);
        out += cp1252::FromQString(
            SystemLocale().toString(t, Clock24() ? QStringLiteral("HH:mm:ss") : QStringLiteral("h:mm:ss AP")));
    }
    return out;
}

double ParseDate(std::string_view text)
{
    // Split into runs of digits; a run of letters may be AM/PM.
    std::vector<std::pair<int, size_t>> numbers; // value, digit count
    std::vector<char> separators;                // the mark after each number
    bool pm = false, am = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            int value = 0;
            size_t n = 0;
            // A run is cut after nine digits so the value fits an int; a longer run goes on as the
            // next number.
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 9; ++i, ++n)
                value = value * 10 + (text[i] - '0');
            numbers.emplace_back(value, n);
            // The byte after each number is kept, or '\0' at the end of the text.
            separators.push_back(i < text.size() ? text[i] : '\0');
        } else if (c == ' ' || c == '/' || c == '.' || c == '-' || c == ':' || c == ',') {
            ++i;
        } else {
            // Any other character must begin AM or PM, in any case, as in "3 PM"; anything else
            // raises a mismatch.
            const std::string word = cp1252::ToUpper(text.substr(i, 2));
            if (word == "PM") pm = true;
            else if (word == "AM") am = true;
            else Mismatch();
            i += 2;
        }
    }
    // Date numbers come before the first one followed by ':'.
    size_t dateCount = 0;
    // Traced on "2024-01-05 10:30": the numbers 2024, 1 and 5 end before 10, which is followed by
    // ':', so dateCount is 3 and timeCount is 2.
    while (dateCount < numbers.size() && separators[dateCount] != ':'
           && !(dateCount > 0 && separators[dateCount - 1] == ':'))
        ++dateCount;
    if (dateCount != 0 && dateCount != 3) Mismatch();
    const size_t timeCount = numbers.size() - dateCount;
    // A time needs two or three numbers, so "10" alone raises a mismatch. Text with no numbers
    // raises one too.
    if (timeCount == 1 || timeCount > 3 || (dateCount == 0 && timeCount == 0)) Mismatch();

    double result = 0;
    if (dateCount == 3) {
        int y = 0, m = 0, d = 0;
        // A four-digit first number means year-month-day whatever the locale.
        if (numbers[0].second == 4) { // year first, as in ISO dates
            y = numbers[0].first;
            m = numbers[1].first;
            d = numbers[2].first;
        } else {
            // The fields stand in the order of the locale's short date pattern.
            const std::string pattern = ShortDatePattern();
            // Each field takes the number whose index is its rank in the pattern. With
            // "dd.MM.yyyy", the day takes numbers[0], the month numbers[1] and the year
            // numbers[2].
            const size_t pos[3] = {pattern.find('y'), pattern.find('M'), pattern.find('d')};
            int* fields[3] = {&y, &m, &d};
            size_t yearDigits = 0;
            for (int k = 0; k < 3; ++k) {
                size_t rank = 0;
                for (int j = 0; j < 3; ++j)
                    if (pos[j] < pos[k]) ++rank;
                *fields[k] = numbers[rank].first;
                if (k == 0) yearDigits = numbers[rank].second;
            }
            // A year of one or two digits goes through TwoDigitYear, so "5.1.24" gives 2024.
            if (yearDigits <= 2) y = TwoDigitYear(y);
        }
        if (m < 1 || m > 12 || d < 1 || d > QDate(y, m, 1).daysInMonth() || y < 100 || y > 9999) Mismatch();
        result = DateSerial(y, m, d);
    }
    if (timeCount > 0) {
        int h = numbers[dateCount].first;
        const int mi = numbers[dateCount + 1].first;
        const int s = timeCount == 3 ? numbers[dateCount + 2].first : 0;
        // For example, "1 PM" gives 13 and "12 AM" gives 0, while "12 PM" stays 12.
        if (pm && h < 12) h += 12;
        if (am && h == 12) h = 0;
        if (h > 23 || mi > 59 || s > 59) Mismatch();
        result += TimeSerial(h, mi, s);
    }
    return result;
}

// ---- Variant ----

Variant::Variant(long v)
{
    // A long wider than 32 bits that falls outside int32 raises overflow.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        Raise(errOverflow);
    v_ = static_cast<int32_t>(v);
}

Variant Variant::Null()
{
    Variant v;
    v.v_ = NullTag{};
    return v;
}

Variant Variant::FromDate(double date)
{
    Variant v;
    v.v_ = DateTag{date};
    return v;
}

bool Variant::IsNumber() const
{
    switch (type()) {
    case Type::Integer: case Type::Long: case Type::Single: case Type::Double: return true;
    default: return false;
    }
}

bool Variant::IsNumericValue() const
{
    switch (type()) {
    case Type::Null: case Type::Date: return false;
    case Type::String:
        // A string counts as numeric exactly when ParseNumber accepts it; an empty or blank string
        // does not.
        try {
            ParseNumber(std::get<std::string>(v_));
            return true;
        } catch (const RtError&) {
            return false;
        }
    // Empty and Boolean count as numeric.
    default: return true;
    }
}

std::string Variant::ToText() const
{
    switch (type()) {
    case Type::Empty: return {};
    case Type::Null: Raise(errInvalidNull);
    case Type::Integer: return std::to_string(std::get<int16_t>(v_));
    case Type::Long: return std::to_string(std::get<int32_t>(v_));
    case Type::Single: return FormatNumber(std::get<float>(v_), 7);
    case Type::Double: return FormatNumber(std::get<double>(v_), 15);
    case Type::String: return std::get<std::string>(v_);
    // Always the English words, whatever the locale; ToBoolean reads the locale's words as well.
    case Type::Boolean: return std::get<bool>(v_) ? "True" : "False";
    case Type::Date: return FormatDateValue(std::get<DateTag>(v_).value);
    }
    return {};
}

double Variant::ToDouble() const
{
    switch (type()) {
    case Type::Empty: return 0;
    case Type::Null: Raise(errInvalidNull);
    case Type::Integer: return std::get<int16_t>(v_);
    case Type::Long: return std::get<int32_t>(v_);
    case Type::Single: return std::get<float>(v_);
    case Type::Double: return std::get<double>(v_);
    case Type::String: return ParseNumber(std::get<std::string>(v_));
    // True converts to -1.
    case Type::Boolean: return std::get<bool>(v_) ? -1 : 0;
    case Type::Date: return std::get<DateTag>(v_).value;
    }
    return 0;
}

float Variant::ToSingle() const
{
    const double d = ToDouble();
    // Infinities and NaN pass through unchanged; only a finite value beyond the float range raises
    // overflow.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Raise(errOverflow);
    return static_cast<float>(d);
}

int32_t Variant::ToLong() const
{
    if (type() == Type::Integer) return std::get<int16_t>(v_);
    if (type() == Type::Long) return std::get<int32_t>(v_);
    const double r = RoundHalfEven(ToDouble());
    // The negated range test also raises overflow for NaN. For example, 2147483647.5 rounds to
    // 2147483648 and overflows.
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        Raise(errOverflow);
    return static_cast<int32_t>(r);
}

int16_t Variant::ToInteger() const
{
    // For example, 32766.5 rounds to 32766, while 32767.5 rounds to 32768 and overflows.
    const double r = RoundHalfEven(ToDouble());
    if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max()))
        Raise(errOverflow);
    return static_cast<int16_t>(r);
}

bool Variant::ToBoolean() const
{
    if (type() == Type::Boolean) return std::get<bool>(v_);
    if (type() == Type::String) {
        const std::string& s = std::get<std::string>(v_);
        std::string word = s;
        // Only blanks are trimmed; an all-blank string becomes empty and then fails as a number.
        word.erase(0, word.find_first_not_of(' '));
        word.erase(word.find_last_not_of(' ') + 1);
        // The English words are accepted in every locale, alongside the locale's own.
        if (cp1252::EqualsNoCase(word, "True") || cp1252::EqualsNoCase(word, TrueWord())) return true;
        if (cp1252::EqualsNoCase(word, "False") || cp1252::EqualsNoCase(word, FalseWord())) return false;
    }
    // Other strings are read as numbers: "0" gives false and "-1" gives true, while "yes" raises a
    // type mismatch.
    return ToDouble() != 0;
}

double Variant::ToDate() const
{
    switch (type()) {
    case Type::Date: return std::get<DateTag>(v_).value;
    case Type::String: {
        const std::string& s = std::get<std::string>(v_);
        try {
            return ParseDate(s);
        } catch (const RtError&) {
            // A string is tried as a date first, then as a number: "45000" is no date (a lone
            // number), so it gives 45000.
            return ParseNumber(s);
        }
    }
    case Type::Null: Raise(errInvalidNull);
    default: return ToDouble();
    }
}

std::string Variant::PrintForm() const
{
    switch (type()) {
    case Type::Empty: return {};
    case Type::Null: return "Null";
    case Type::Integer: case Type::Long: case Type::Single: case Type::Double: {
        const double d = ToDouble();
        std::string digits = ToText();
        // Printed numbers drop the zero before the decimal mark: " .25 ", "-.5 ".
        const size_t lead = !digits.empty() && digits[0] == '-' ? 1 : 0;
        // For example, "0.25" becomes ".25" and "-0.5" becomes "-.5", while "0" stays as it is.
        if (digits.size() > lead + 1 && digits[lead] == '0' && !std::isdigit(static_cast<unsigned char>(digits[lead + 1])))
            digits.erase(lead, 1);
        // A negative number gets no leading blank because its '-' takes the sign place: 3 prints "
        // 3 " and -2 prints "-2 ".
        if (d < 0 || (d == 0 && std::signbit(d) && !digits.empty() && digits[0] == '-'))
            return digits + " ";
        return " " + digits + " ";
    }
    default: return ToText();
    }
}

int Compare(const Variant& a, const Variant& b)
{
    using T = Variant::Type;
    // Null on either side compares as equal.
    if (a.IsNull() || b.IsNull()) return 0;
    const bool aText = a.type() == T::String, bText = b.type() == T::String;
    if (aText && bText) return CompareText(std::get<std::string>(a.v_), std::get<std::string>(b.v_));
    // Empty stands for "" beside a text and for 0 beside a number.
    if (aText && b.IsEmpty()) return CompareText(std::get<std::string>(a.v_), "");
    if (bText && a.IsEmpty()) return CompareText("", std::get<std::string>(b.v_));
    // For example, 5 sorts before "abc". Two Empty values both convert to 0 and compare equal.
    if (aText != bText) return aText ? 1 : -1; // a number sorts before a text
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace rt
