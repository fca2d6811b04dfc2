/*
 * Measures the printed page from the current printer and the dialog's fields, and converts between
 * centimetres, twips and printer pixels. Each measure runs its work through Step, which passes the
 * body to rt::Guard under this module's name, so a result whose step fails stays at its starting
 * value, usually 0. Measures nest, and each part is guarded on its own: LinesPerPage calls
 * LineHeight and MaxPageHeight. The two ratios are stored as whole ten-thousandths, and they stay
 * 0 until ReadPrinterValues or SetRatios runs.
 */
#include "printing/PrintGeometry.h"

#include <charconv>
#include <cmath>

#include "engine/modSubs.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Surface.h"
#include "platform/Variant.h"
#include "printing/PrintDevice.h"

namespace printing {

namespace {
const char* kModule = "frmPrintBook";
constexpr int kDivisionByZero = 11;
}

// In the default rounding mode RoundTo(2.5, 0) is 2 and RoundTo(3.5, 0) is 4.
double RoundTo(double value, int places)
{
    const double scale = std::pow(10.0, places);
    return std::nearbyint(value * scale) / scale;
}

double LeadingNumber(std::string_view text) { return modSubs::LeadingNumber(text); }

double PlainNumber(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    const std::string_view s = text.substr(begin, end - begin);
    // A sign, digits with at most one ".", an exponent: nothing else.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // A second "." ends the scan, so "1.2.3" fails the final check; "." alone fails for lack of
    // digits.
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // An exponent counts only after a digit: "E5" and "1e" fail, while "1D3" passes the check.
    if (digits && i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const size_t first = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j;
        if (j == first) // an exponent without digits
            rt::Raise(rt::errTypeMismatch);
        i = j;
    }
    if (!digits || i != s.size())
        rt::Raise(rt::errTypeMismatch);
    return rt::Val(s);
}

std::string NumberText(double value)
{
    if (value == 0)
        return "0";
    char buffer[64];
    // General format drops trailing zeros: 2.50 gives "2.5", and 1e20 gives "1e+20", which becomes
    // "1E+20" below.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return "0";
    std::string out(buffer, end);
    for (char& c : out)
        if (c == 'e')
            c = 'E';
    return out;
}

PrintGeometry::PrintGeometry(PrintDevice& device, FieldReader fields, FlagReader fullPage)
    : device_(device), fields_(std::move(fields)), fullPage_(std::move(fullPage))
{
}

template <class F>
void PrintGeometry::Step(const char* procedure, F&& body) const
{
    rt::Guard(procedure, kModule, std::forward<F>(body));
}

void PrintGeometry::SetRatios(double pixelsPerTwip, double cmPerPixel)
{
    // 0.06666 is stored as 667 and reads back as 0.0667.
    pixelsPerTwip_ = static_cast<int64_t>(std::nearbyint(pixelsPerTwip * 10000));
    cmPerPixel_ = static_cast<int64_t>(std::nearbyint(cmPerPixel * 10000));
}

void PrintGeometry::ReadPrinterValues()
{
    // Each reading is narrowed to float and has its own Step, so a failed reading leaves only that
    // value 0.
    float p = 0, c = 0, t = 0;
    Step("ReadPrinterValues", [&] { p = static_cast<float>(device_.PrintableWidthPixels()); });
    Step("ReadPrinterValues", [&] { c = static_cast<float>(device_.PrintableWidthCm()); });
    Step("ReadPrinterValues", [&] { t = static_cast<float>(device_.PrintableWidthTwips()); });
    // A ratio whose divisor is 0 fails and keeps its value.
    Step("ReadPrinterValues", [&] {
        if (t == 0)
            rt::Raise(kDivisionByZero, "Division by zero");
        pixelsPerTwip_ = static_cast<int64_t>(std::nearbyint(static_cast<double>(p) / t * 10000));
    });
    Step("ReadPrinterValues", [&] {
        if (p == 0)
            rt::Raise(kDivisionByZero, "Division by zero");
        // 20.32 cm over 4800 pixels is about 0.004233, which stores 42, so CmPerPixel keeps only
        // two significant digits.
        cmPerPixel_ = static_cast<int64_t>(std::nearbyint(static_cast<double>(c) / p * 10000));
    });
}

double PrintGeometry::CmToPixels(double cm) const
{
    // This raises outside any Step, so the error reaches the caller whenever the stored ratio is
    // 0.
    if (cmPerPixel_ == 0)
        rt::Raise(kDivisionByZero, "Division by zero");
    return RoundTo(cm / CmPerPixel(), 3);
}

double PrintGeometry::PaperWidthTwips() const { return std::nearbyint(device_.Width()); }
double PrintGeometry::PaperHeightTwips() const { return std::nearbyint(device_.Height()); }

double PrintGeometry::PaperWidth() const
{
    double r = 0;
    // A width of 11905.5 twips becomes 11906, which gives 20.998 cm.
    Step("PaperWidth", [&] { r = TwipsToCm(PaperWidthTwips()); });
    return r;
}

double PrintGeometry::PaperHeight() const
{
    double r = 0;
    Step("PaperHeight", [&] { r = TwipsToCm(PaperHeightTwips()); });
    return r;
}

double PrintGeometry::MaxSentenceLengthInCM() const
{
    double r = 0;
    Step("MaxSentenceLengthInCM", [&] {
        // Margins use the leading-number reading, so an unreadable margin counts as 0 instead of
        // failing.
        const double margins = LeadingNumber(FieldText(Field::LeftMargin)) + LeadingNumber(FieldText(Field::RightMargin));
        bool full = true;
        // An unreadable layout option applies the full-page rule.
        Step("MaxSentenceLengthInCM", [&] { full = fullPage_(); });
        // With 21 cm paper and margins of 2 and 2, a full page gives 17 and two pages a side give
        // 6.5.
        r = full ? PaperWidth() - margins : PaperWidth() / 2 - margins;
    });
    return r;
}

double PrintGeometry::MaxPageHeight() const
{
    double r = 0;
    Step("MaxPageHeight", [&] {
        // Each margin is rounded to twips on its own: 16838 twips less 1134 top and 1134 bottom is
        // 14570.
        r = PaperHeightTwips() - (CmToTwips(LeadingNumber(FieldText(Field::Bottom))) +
                                  CmToTwips(LeadingNumber(FieldText(Field::Top))));
    });
    return r;
}

double PrintGeometry::SentenceSpacing() const
{
    double r = 0;
    // Millimetres over 10 give centimetres, so "5" gives 283.5 twips; a text that is no number
    // raises inside the Step and leaves 0.
    Step("SentenceSpacing", [&] { r = CmToTwips(PlainNumber(FieldText(Field::LineSpacing)) / 10); });
    return r;
}

double PrintGeometry::LineHeight() const
{
    double r = 0;
    Step("LineHeight", [&] {
        // If measuring fails, the spacing is not added either and the result stays 0.
        r = static_cast<float>(device_.Out().TextHeight(kSample)) + SentenceSpacing();
    });
    return r;
}

int32_t PrintGeometry::LinesPerPage() const
{
    int32_t r = 0;
    double h = 0, m = 0;
    Step("LinesPerPage", [&] { h = LineHeight(); });
    Step("LinesPerPage", [&] { m = MaxPageHeight(); });
    Step("LinesPerPage", [&] {
        if (h == 0)
            rt::Raise(kDivisionByZero, "Division by zero");
        // 14570 over 300 is 48.57, and less 1 that rounds to 48; an exact 49.5 gives 48.5, which
        // rounds to the even 48.
        const double q = std::nearbyint(m / h - 1);
        // A NaN quotient fails this test too and raises overflow.
        if (!(q >= -2147483648.0 && q <= 2147483647.0))
            rt::Raise(rt::errOverflow);
        r = static_cast<int32_t>(q);
    });
    return r;
}

Point FooterNumberPosition(double paperHeightTwips, double footerCm, double columnCm, double textLeft,
                           double textWidth, double textHeight, bool frontSide, double backShiftTwips)
{
    Point p;
    // y is narrowed to float before a back page's shift is added: height 16838, footer 567 and
    // text 240 give 16031.
    p.y = static_cast<float>(paperHeightTwips - PrintGeometry::CmToTwips(footerCm) - textHeight);
    // A 17 cm column (9639 twips) with text 300 wide puts x 4669.5 past textLeft.
    p.x = (PrintGeometry::CmToTwips(columnCm) - textWidth) / 2 + textLeft;
    if (!frontSide)
        p.y += backShiftTwips;
    return p;
}

Point PicturePosition(double leftBorder, double columnCm, double pictureWidth, int32_t lineNumber,
                      double lineHeight, double topY)
{
    Point p;
    p.x = static_cast<float>(leftBorder + (PrintGeometry::CmToTwips(columnCm) - pictureWidth) / 2);
    p.y = static_cast<float>(lineNumber * lineHeight + topY);
    return p;
}

} // namespace printing
