#pragma once
// A drawing surface: what a picture box or the printer offers to the code that
// measures and draws book pages. Positions and widths are in twips (1440 to
// the inch); colours are 0x00BBGGRR. Backends: a QImage for the screen
// (SurfaceScreen), a QPrinter for paper (SurfacePrinter) and a recorder for
// tests (SurfaceRecording).
#include <cstdint>
#include <string>

class QImage;

class Surface {
public:
    virtual ~Surface() = default;

    // Font. A change applies to what is measured and printed next.
    virtual void SetFontName(const std::string& name) = 0;
    virtual std::string FontName() const = 0;
    virtual void SetFontSize(double points) = 0;
    virtual double FontSize() const = 0;
    virtual void SetFontBold(bool on) = 0;
    virtual bool FontBold() const = 0;
    virtual void SetFontItalic(bool on) = 0;
    virtual bool FontItalic() const = 0;
    virtual void SetFontUnderline(bool on) = 0;
    virtual bool FontUnderline() const = 0;

    // Width of the text in the current font; height of one line of it.
    virtual double TextWidth(const std::string& text) = 0;
    virtual double TextHeight(const std::string& text) = 0;

    // The print position.
    virtual double CurrentX() const = 0;
    virtual void SetCurrentX(double x) = 0;
    virtual double CurrentY() const = 0;
    virtual void SetCurrentY(double y) = 0;

    // Colours: ink for text and lines, back colour for clearing and for an
    // opaque text background.
    virtual uint32_t ForeColor() const = 0;
    virtual void SetForeColor(uint32_t colour) = 0;
    virtual uint32_t BackColor() const = 0;
    virtual void SetBackColor(uint32_t colour) = 0;

    // Text background: transparent draws the glyphs only, opaque fills each
    // character cell with the back colour first. SetBkMode takes the device
    // context's modes: 1 transparent, 2 opaque.
    virtual void SetFontTransparent(bool on) = 0;
    virtual bool FontTransparent() const = 0;
    virtual void SetBkMode(int mode) = 0;

    // Prints the text at the current position in the current font. Without a
    // line end the current x advances by its width; with one the current y
    // moves down one line of the current font and the current x returns to 0.
    virtual void Print(const std::string& text, bool endLine) = 0;
    // A line in the given colour.
    virtual void Line(double x1, double y1, double x2, double y2, uint32_t colour) = 0;
    // Fills a rectangle with a colour.
    virtual void FillRect(double x, double y, double width, double height, uint32_t colour) = 0;
    // Clears everything to the back colour; the print position returns to 0, 0.
    virtual void Cls() = 0;
    // Draws a picture with its top left corner at x, y and the given size in
    // twips (a size of 0 takes the picture's own size at 96 dots per inch).
    virtual void PaintPicture(const QImage& picture, double x, double y, double width = 0,
                              double height = 0) = 0;

    // The drawable size in twips.
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    // True for a page box on screen, false for the printer.
    virtual bool IsPictureBox() const = 0;
};
