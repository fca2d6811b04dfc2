#pragma once
// Spare numeric helpers of the shared library: the larger or smaller of two
// optional values, the lowest value that is not zero, two percentage figures,
// and money amounts read and written whatever the user's decimal mark.
// Holds no state; every method works on its arguments alone.
#include <cstdint>
#include <string>

#include "platform/Variant.h"

class cSharedDateSubs;

// The runtime's currency: a 64-bit count of ten-thousandths.
struct Currency {
    std::int64_t tenThousandths = 0;
    double ToDouble() const { return static_cast<double>(tenThousandths) / 10000.0; }
    friend bool operator==(const Currency&, const Currency&) = default;
};

class cSharedMath {
public:
    // dateSubs: where the locale's decimal mark is asked (not owned); nullptr
    // asks the program-wide instance.
    explicit cSharedMath(cSharedDateSubs* dateSubs = nullptr);

    // Null counts as absent; two Nulls give the integer 0; equal values give
    // the second. Values that cannot be compared give FirstValue (logged).
    rt::Variant SetToMax(const rt::Variant& FirstValue, const rt::Variant& SecondValue);
    // The lower of the two values that are not 0; Empty when either is Null.
    // A comparison that fails reaches the caller.
    rt::Variant LowestNonZero(const rt::Variant& One, const rt::Variant& Two);
    // Null counts as absent; a FirstValue of 0 gives SecondValue (not the
    // other way round); equal values give the second.
    rt::Variant SetToMin(const rt::Variant& FirstValue, const rt::Variant& SecondValue);
    // The change of FirstFig against SecondFig as a fraction (150, 100 give 0.5);
    // anything against 0 gives -1.
    float Percentage(const rt::Variant& FirstFig, const rt::Variant& SecondFig);
    // SecondFig as a percentage of FirstFig; 0 when FirstFig is 0.
    float RealPercent(const rt::Variant& FirstFig, const rt::Variant& SecondFig);
    // The leading number of the text, "," read as "." where the locale's
    // decimal mark is not "."; 0 for no number or one beyond the currency range.
    Currency fCur(const std::string& Value);
    // Value with exactly Decimals (at most 4) decimals and the locale's mark.
    std::string fFormat(const rt::Variant& Value, std::int16_t Decimals);

private:
    bool CommaDecimal();
    cSharedDateSubs* dateSubs_;
};
