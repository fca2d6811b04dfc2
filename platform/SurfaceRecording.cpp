/*
 * Records each drawing and font call as one line of text in calls, in order, and draws nothing.
 * Printed text and pictures are also kept as structured entries. Each font setter logs first and
 * then passes the value on to SurfaceBase. Measure reads the inherited bold_ and italic_ flags.
 * Print, Line and Cls move the print position that later calls log. ClearRecord empties the record
 * but keeps the device settings.
 */
#include "platform/SurfaceRecording.h"

#include <QImage>

#include <cstdio>

#include "platform/RtError.h"

namespace {

std::string Num(double v)
{
    char buf[64];
    // %g gives the shortest form, so 240 logs as "240" and 0.5 as "0.5".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Hex(uint32_t v)
{
    char buf[16];
    // Pads to six hex digits, so 0xFF logs as "0000FF".
    std::snprintf(buf, sizeof buf, "%06X", v);
    return buf;
}

} // namespace

SurfaceRecording::SurfaceRecording() : widths_(&SurfaceRecording::DefaultCharWidth) {}

SurfaceRecording::SurfaceRecording(CharWidthFn widths) : widths_(std::move(widths)) {}

double SurfaceRecording::DefaultCharWidth(unsigned char code, bool bold, bool italic)
{
    if (code == '\n')
        return 0;
    // For example, plain "Hi " measures 100 + 100 + 50 = 250, and a bold italic "A" measures 100 +
    // 20 + 10 = 130.
    double w = code == ' ' ? 50 : 100;
    if (bold)
        w += 20;
    if (italic)
        w += 10;
    return w;
}

void SurfaceRecording::SetFontName(const std::string& name)
{
    calls.push_back("FontName=" + name);
    SurfaceBase::SetFontName(name);
}

void SurfaceRecording::SetFontSize(double points)
{
    calls.push_back("FontSize=" + Num(points));
    SurfaceBase::SetFontSize(points);
}

void SurfaceRecording::SetFontBold(bool on)
{
    calls.push_back(std::string("FontBold=") + (on ? "1" : "0"));
    SurfaceBase::SetFontBold(on);
}

void SurfaceRecording::SetFontItalic(bool on)
{
    calls.push_back(std::string("FontItalic=") + (on ? "1" : "0"));
    SurfaceBase::SetFontItalic(on);
}

void SurfaceRecording::SetFontUnderline(bool on)
{
    calls.push_back(std::string("FontUnderline=") + (on ? "1" : "0"));
    SurfaceBase::SetFontUnderline(on);
}

void SurfaceRecording::SetForeColor(uint32_t colour)
{
    calls.push_back("ForeColor=" + Hex(colour));
    SurfaceBase::SetForeColor(colour);
}

void SurfaceRecording::SetBackColor(uint32_t colour)
{
    calls.push_back("BackColor=" + Hex(colour));
    SurfaceBase::SetBackColor(colour);
}

void SurfaceRecording::SetFontTransparent(bool on)
{
    calls.push_back(std::string("FontTransparent=") + (on ? "1" : "0"));
    SurfaceBase::SetFontTransparent(on);
}

void SurfaceRecording::SetBkMode(int mode)
{
    calls.push_back("SetBkMode=" + std::to_string(mode));
    SurfaceBase::SetBkMode(mode);
}

double SurfaceRecording::TextWidth(const std::string& text)
{
    // The count goes up before the failure check, so measurements made to fail are counted too.
    ++widthMeasurements;
    if (failMeasuring)
        rt::Raise(rt::errInvalidCall);
    return Measure(text);
}

double SurfaceRecording::Measure(const std::string& text) const
{
    double w = 0;
    for (char c : text)
        w += widths_(static_cast<unsigned char>(c), bold_, italic_);
    return w;
}

double SurfaceRecording::TextHeight(const std::string&) { return lineHeightTwips; }

void SurfaceRecording::Print(const std::string& text, bool endLine)
{
    // The call is logged before the position moves, so the logged position is where the text
    // starts.
    calls.push_back("Print \"" + text + "\" at " + Num(x_) + "," + Num(y_) + (endLine ? " ;end" : ""));
    prints.push_back({text, x_, y_, bold_, italic_, underline_, foreColour_, transparent_, endLine});
    if (endLine) {
        y_ += lineHeightTwips;
        x_ = 0;
    } else {
        // The position moves right by the measured width: plain "ab" printed at x 0 leaves x at
        // 200, and a line end instead returns x to 0 and adds lineHeightTwips to y.
        x_ += Measure(text);
    }
}

void SurfaceRecording::Line(double x1, double y1, double x2, double y2, uint32_t colour)
{
    calls.push_back("Line " + Num(x1) + "," + Num(y1) + "-" + Num(x2) + "," + Num(y2) + " " + Hex(colour));
    // Line leaves the print position at its end point, while FillRect and PaintPicture leave it
    // where it was.
    x_ = x2;
    y_ = y2;
}

void SurfaceRecording::FillRect(double x, double y, double width, double height, uint32_t colour)
{
    calls.push_back("FillRect " + Num(x) + "," + Num(y) + " " + Num(width) + "x" + Num(height) + " "
                    + Hex(colour));
}

void SurfaceRecording::Cls()
{
    calls.push_back("Cls");
    x_ = 0;
    y_ = 0;
}

void SurfaceRecording::PaintPicture(const QImage& picture, double x, double y, double width, double height)
{
    calls.push_back("PaintPicture " + std::to_string(picture.width()) + "x" + std::to_string(picture.height())
                    + " at " + Num(x) + "," + Num(y));
    pictures.push_back({picture.width(), picture.height(), x, y});
}

std::string SurfaceRecording::PrintedText() const
{
    std::string out;
    for (const PrintCall& p : prints) {
        out += p.text;
        if (p.endLine)
            out += '\n';
    }
    return out;
}

void SurfaceRecording::ClearRecord()
{
    calls.clear();
    prints.clear();
    pictures.clear();
    // Settings such as failMeasuring, lineHeightTwips and the scale stay as they are.
    widthMeasurements = 0;
}
