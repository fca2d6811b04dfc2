#include "spare/cSharedMath.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/cSharedDateSubs.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Variant.h"

namespace {

constexpr const char* kModule = "cMath";

using rt::Variant;

// A value as a number for comparing with a number: Empty is 0, a text must
// read as a number (error 13 otherwise).
double AsNumber(const Variant& v)
{
    return v.ToDouble();
}

// The runtime's comparison of two values as the relational operators do it:
// nothing when either is Null (the comparison gives Null, which no test
// passes); texts by character code; a text beside a number must read as a
// number; Empty stands for "" beside a text and for 0 otherwise.
std::optional<int> CompareValues(const Variant& a, const Variant& b)
{
    if (a.IsNull() || b.IsNull()) return std::nullopt;
    const bool aText = a.IsText() || (a.IsEmpty() && b.IsText());
    const bool bText = b.IsText() || (b.IsEmpty() && a.IsText());
    if (aText && bText) {
        const int c = rt::CompareText(a.IsEmpty() ? std::string() : a.ToText(),
                                      b.IsEmpty() ? std::string() : b.ToText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const double x = AsNumber(a), y = AsNumber(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The outcome of a relational test: Null counts as not passed.
bool Less(const Variant& a, const Variant& b)
{
    const auto c = CompareValues(a, b);
    return c && *c < 0;
}
bool Greater(const Variant& a, const Variant& b)
{
    const auto c = CompareValues(a, b);
    return c && *c > 0;
}
bool Equal(const Variant& a, const Variant& b)
{
    const auto c = CompareValues(a, b);
    return c && *c == 0;
}
bool NotEqual(const Variant& a, const Variant& b)
{
    const auto c = CompareValues(a, b);
    return c && *c != 0;
}

const Variant kZero(static_cast<int16_t>(0));

// A product or quotient as single precision; beyond its range fails with 6.
float ToSingle(double value)
{
    if (!std::isfinite(value)) rt::Raise(rt::errOverflow);
    return Variant(value).ToSingle();
}


// A number as currency: four decimals, half to even; beyond the range fails with 6.
Currency ToCurrency(double value)
{
    const double scaled = std::nearbyint(value * 10000.0);
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) rt::Raise(rt::errOverflow);
    return Currency{static_cast<std::int64_t>(scaled)};
}

// A number with exactly `decimals` decimals, "." as the mark: the value's 15
// significant digits rounded half away from zero at the last place kept, as
// the runtime's number formatting does.
std::string FixedDecimals(double value, int decimals)
{
    if (!std::isfinite(value)) rt::Raise(rt::errOverflow);
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                         std::chars_format::scientific, 14);
    if (ec != std::errc()) rt::Raise(rt::errOverflow);
    // d.dddddddddddddde±x: the digits and the place of the decimal point.
    const std::string text(buffer, end);
    const size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    int pointAt = std::stoi(text.substr(e + 1)) + 1; // digits before the point
    if (value == 0) pointAt = 1;
    // Pad so that the integer part and the kept decimals exist.
    if (pointAt < 1) {
        digits.insert(0, static_cast<size_t>(1 - pointAt), '0');
        pointAt = 1;
    }
    const size_t keep = static_cast<size_t>(pointAt + decimals);
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        size_t k = keep;
        while (k > 0) {
            --k;
            if (digits[k] == '9') {
                digits[k] = '0';
            } else {
                ++digits[k];
                break;
            }
            if (k == 0) {
                digits.insert(0, "1");
                ++pointAt;
            }
        }
    }
    std::string out = digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
    if (value < 0 && digits.find_first_not_of('0') != std::string::npos) out.insert(0, "-");
    return out;
}

} // namespace

cSharedMath::cSharedMath(cSharedDateSubs* dateSubs) : dateSubs_(dateSubs) {}

bool cSharedMath::CommaDecimal()
{
    return (dateSubs_ ? *dateSubs_ : cSharedDateSubs::Instance()).CommaThousandSeparator();
}

Variant cSharedMath::SetToMax(const Variant& FirstValue, const Variant& SecondValue)
{
    if (FirstValue.IsNull() && SecondValue.IsNull()) return kZero;
    if (FirstValue.IsNull()) return SecondValue;
    if (SecondValue.IsNull()) return FirstValue;
    Variant result = FirstValue;
    rt::Guard("SetToMax", kModule, [&] { result = Greater(FirstValue, SecondValue) ? FirstValue : SecondValue; });
    return result;
}

Variant cSharedMath::LowestNonZero(const Variant& One, const Variant& Two)
{
    if (NotEqual(One, kZero) && Less(One, Two)) return One;
    if (NotEqual(Two, kZero) && Less(Two, One)) return Two;
    if (NotEqual(One, kZero) && Equal(Two, kZero)) return One;
    if (NotEqual(Two, kZero) && Equal(One, kZero)) return Two;
    if (Equal(One, Two)) return One;
    return Variant();
}

Variant cSharedMath::SetToMin(const Variant& FirstValue, const Variant& SecondValue)
{
    if (FirstValue.IsNull() && SecondValue.IsNull()) return kZero;
    if (FirstValue.IsNull()) return SecondValue;
    if (SecondValue.IsNull()) return FirstValue;
    bool firstIsZero = true; // a failing test for 0 goes on as if it passed
    rt::Guard("SetToMin", kModule, [&] { firstIsZero = Equal(FirstValue, kZero); });
    if (firstIsZero) return SecondValue;
    bool firstIsLess = true; // a failing comparison keeps FirstValue
    rt::Guard("SetToMin", kModule, [&] { firstIsLess = Less(FirstValue, SecondValue); });
    return firstIsLess ? FirstValue : SecondValue;
}

float cSharedMath::Percentage(const Variant& FirstFig, const Variant& SecondFig)
{
    float p = 0;
    rt::Guard("Percentage", kModule, [&] {
        if (!Equal(SecondFig, kZero)) p = ToSingle(100.0 * FirstFig.ToDouble() / SecondFig.ToDouble());
    });
    p = p - 100.0f;
    return p / 100.0f;
}

float cSharedMath::RealPercent(const Variant& FirstFig, const Variant& SecondFig)
{
    float result = 0;
    rt::Guard("RealPercent", kModule, [&] {
        if (!Equal(FirstFig, kZero)) result = ToSingle(100.0 * SecondFig.ToDouble() / FirstFig.ToDouble());
    });
    return result;
}

Currency cSharedMath::fCur(const std::string& Value)
{
    std::string text = Value;
    if (CommaDecimal())
        for (char& c : text)
            if (c == ',') c = '.';
    Currency result;
    rt::Guard("fCur", kModule, [&] { result = ToCurrency(rt::Val(text)); });
    return result;
}

std::string cSharedMath::fFormat(const Variant& Value, std::int16_t Decimals)
{
    if (Decimals > 4) Decimals = 4;
    std::string result;
    const bool formatted = rt::Guard("fFormat", kModule, [&] {
        if (Decimals < 0) rt::Raise(rt::errInvalidCall); // no pattern "0." with fewer than no zeros
        if (Value.IsText() && !Value.IsNumericValue()) {
            result = Value.ToText(); // a text that is no number is shown as it is
            return;
        }
        result = FixedDecimals(Value.ToDouble(), Decimals);
        const char mark = rt::DecimalMark();
        for (char& c : result)
            if (c == '.') c = mark;
    });
    if (!formatted) rt::Guard("fFormat", kModule, [&] { result = Value.ToText(); });
    if (CommaDecimal())
        for (char& c : result)
            if (c == '.') c = ',';
    return result;
}
