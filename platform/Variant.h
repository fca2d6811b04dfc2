#pragma once
// The runtime's variant value (empty, null, integer, long, single, double,
// text, Boolean, date) with its conversions, its comparison and its way of
// printing a value to a file. Number and date texts follow the process
// locale (SystemLocale below), which tests may replace.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

class QLocale;

namespace rt {

// ---- the process locale as the runtime sees it ----

// QLocale::system() unless a test installed another one.
const QLocale& SystemLocale();
// Installs a locale (copied); nullptr puts the system's back.
void SetSystemLocale(const QLocale* locale);

char DecimalMark();          // "." or "," (a Windows-1252 byte)
char GroupMark();            // digit grouping, e.g. "," or "." or a no-break space
// The locale's short date pattern in Qt's notation ("dd/MM/yyyy"); a locale
// whose short form names the month gets the numeric "yyyy-MM-dd".
std::string ShortDatePattern();
bool Clock24();              // false where the locale writes AM/PM
// The locale's words for True and False ("True"/"False" on an English system).
std::string TrueWord();
std::string FalseWord();
// Month 1..12 and weekday 1 (Sunday)..7 names of the locale, Windows-1252.
std::string MonthName(int month, bool abbreviate);
std::string WeekdayName(int weekday, bool abbreviate);

// ---- text helpers of the runtime ----

// Binary text comparison: character code by character code (Unicode order of
// the Windows-1252 characters), case-sensitive. <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
// The runtime's text to number: blanks around, a sign, digits with the
// locale's grouping marks (ignored), the locale's decimal mark, an exponent,
// or &H/&O. Anything else fails with error 13.
double ParseNumber(std::string_view text);
// The runtime's Val: the number a text begins with, "." as the decimal mark
// whatever the locale; blanks, tabs and line feeds are skipped wherever they
// stand; "&H" and "&O" start hexadecimal and octal whole numbers (up to 4 hex
// or 6 octal digits of at most 16 bits read as 16-bit, others as 32-bit two's
// complement); no number is 0. Error 6 for a number past a double's range or
// past 32 bits; a number too small for a double is 0.
double Val(std::string_view text);
// A number as the runtime writes it: up to `digits` significant digits, no
// trailing zeros, the locale's decimal mark, "E+nn" for very large or small.
std::string FormatNumber(double value, int digits = 15);
// A date value as the runtime writes it: the short date, the time, or both.
std::string FormatDateValue(double date);
// Day, month and year in the locale's short date order, an optional time.
// Fails with error 13 when the text is no date.
double ParseDate(std::string_view text);

class Variant {
public:
    enum class Type { Empty, Null, Integer, Long, Single, Double, String, Boolean, Date };

    Variant() = default;
    Variant(int16_t v) : v_(v) {}
    Variant(int v) : v_(static_cast<int32_t>(v)) {}
    Variant(long v);           // error 6 outside the 32-bit range
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(const char* v) : v_(std::string(v)) {}

    static Variant Null();
    static Variant FromDate(double date);

    Type type() const { return static_cast<Type>(v_.index()); }
    bool IsEmpty() const { return type() == Type::Empty; }
    bool IsNull() const { return type() == Type::Null; }
    bool IsText() const { return type() == Type::String; }
    // Integer, Long, Single, Double (the runtime's IsNumeric also accepts
    // Boolean, Empty and numeric texts; see IsNumericValue).
    bool IsNumber() const;
    bool IsNumericValue() const;

    // Conversions; Null fails with 94, a text that is no number with 13, a
    // value outside the target's range with 6. Whole numbers round half to even.
    std::string ToText() const;
    double ToDouble() const;
    float ToSingle() const;
    int32_t ToLong() const;
    int16_t ToInteger() const;
    bool ToBoolean() const;
    double ToDate() const;

    // How "Print #" writes the value: a number with a blank (or "-") before it
    // and one blank after it, True/False, a date in the short date format,
    // text unchanged, nothing for Empty, "Null" for Null.
    std::string PrintForm() const;

    // The runtime's comparison of two values: numbers by value, texts by
    // character code, a number before a text. Null compares equal to anything.
    friend int Compare(const Variant& a, const Variant& b);
    friend bool operator==(const Variant& a, const Variant& b) { return Compare(a, b) == 0; }

private:
    struct NullTag { };
    struct DateTag { double value; };
    std::variant<std::monostate, NullTag, int16_t, int32_t, float, double, std::string, bool, DateTag> v_;
};

// The runtime's conversion functions.
inline std::string CStr(const Variant& v) { return v.ToText(); }
inline double CDbl(const Variant& v) { return v.ToDouble(); }
inline float CSng(const Variant& v) { return v.ToSingle(); }
inline int32_t CLng(const Variant& v) { return v.ToLong(); }
inline int16_t CInt(const Variant& v) { return v.ToInteger(); }
inline bool CBool(const Variant& v) { return v.ToBoolean(); }
inline double CDate(const Variant& v) { return v.ToDate(); }

} // namespace rt
