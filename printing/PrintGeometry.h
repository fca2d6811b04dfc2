#pragma once
// The printed page measured on the current printer: paper size, text column,
// usable height, line height and lines per page, and the conversions between
// twips, centimetres and printer pixels. Nothing is cached except the two
// printer ratios: every measure reads the dialog's fields and the printer as
// they stand, so an edited margin counts at the next call.
//
// Two readings of a field: the leading-number reading (the number at the
// start of the text, 0 when there is none) and the plain reading (the whole
// text as a number; a text that is no number fails with error 13). Both take
// "." as the decimal mark whatever the locale, and the dialog shows its
// numbers the same way, so a value the dialog shows is the value it prints.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class PrintDevice;

namespace printing {

// Twips in a centimetre, exactly.
constexpr double kTwipsPerCm = 567;

// Half-to-even rounding to a number of decimal places.
double RoundTo(double value, int places);
// The two readings of a field.
double LeadingNumber(std::string_view text);
double PlainNumber(std::string_view text);
// A number as the dialog shows it: up to 15 significant digits, no trailing
// zeros, "." as the decimal mark.
std::string NumberText(double value);

// The dialog fields the measures read.
enum class Field { LeftMargin, RightMargin, Top, Bottom, Footer, LineSpacing, BackOffset };

class PrintGeometry {
public:
    using FieldReader = std::function<std::string(Field)>;
    using FlagReader = std::function<bool()>;
    using Failure = std::function<void(const char* procedure)>;

    // fields and fullPage read the dialog; device is the current printer.
    PrintGeometry(PrintDevice& device, FieldReader fields, FlagReader fullPage);

    // The printer ratios, each held with four decimals.
    void ReadPrinterValues();
    double PixelsPerTwip() const { return static_cast<double>(pixelsPerTwip_) / 10000; }
    double CmPerPixel() const { return static_cast<double>(cmPerPixel_) / 10000; }
    // Test seam: ratios as a given printer would give them.
    void SetRatios(double pixelsPerTwip, double cmPerPixel);

    // Conversions (the centimetre-to-pixel one fails before the ratios are read).
    static double CmToTwips(double cm) { return RoundTo(cm * kTwipsPerCm, 4); }
    static double TwipsToCm(double twips) { return RoundTo(twips / kTwipsPerCm, 3); }
    double CmToPixels(double cm) const;
    double TwipsToPixels(double twips) const { return RoundTo(PixelsPerTwip() * twips, 3); }

    // The paper of the current orientation in centimetres and whole twips.
    double PaperWidth() const;
    double PaperHeight() const;
    double PaperHeightTwips() const;
    double PaperWidthTwips() const;
    // Width of the text column in centimetres: the sheet (Full Page) or half
    // the sheet (two pages a side) less both margins; not clamped.
    double MaxSentenceLengthInCM() const;
    // The paper height less top and bottom margins, twips.
    double MaxPageHeight() const;
    // Extra space per line from "Line Spacing (mm):", twips; 0 when unreadable.
    double SentenceSpacing() const;
    // The height of the sample text in the printer's current font plus the
    // line spacing, twips.
    double LineHeight() const;
    // Usable height over line height, less one, rounded half to even; 0 when
    // the line height is 0 (and the failure is recorded).
    int32_t LinesPerPage() const;

    // The text whose height makes a printed line.
    static constexpr const char* kSample = "hg^,!";

private:
    // A failing step is recorded under the measure's name and skipped.
    template <class F>
    void Step(const char* procedure, F&& body) const;
    std::string FieldText(Field f) const { return fields_(f); }

    PrintDevice& device_;
    FieldReader fields_;
    FlagReader fullPage_;
    int64_t pixelsPerTwip_ = 0; // ten-thousandths
    int64_t cmPerPixel_ = 0;
};

// The footer number and the picture of a printed page.
struct Point {
    double x = 0;
    double y = 0;
};
// Where a footer number of the given measured size stands: centred on the
// column that starts at textLeft, footerCm above the paper's bottom edge,
// backShiftTwips lower on a back page.
Point FooterNumberPosition(double paperHeightTwips, double footerCm, double columnCm, double textLeft,
                           double textWidth, double textHeight, bool frontSide, double backShiftTwips);
// Where a picture stands: centred on the column, its top at its line.
Point PicturePosition(double leftBorder, double columnCm, double pictureWidth, int32_t lineNumber,
                      double lineHeight, double topY);

} // namespace printing
