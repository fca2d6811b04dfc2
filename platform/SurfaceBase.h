#pragma once
// The state every surface keeps (font, print position, colours, text
// background); backends add measuring and drawing.
#include "platform/Surface.h"

class SurfaceBase : public Surface {
public:
    void SetFontName(const std::string& name) override { fontName_ = name; FontChanged(); }
    std::string FontName() const override { return fontName_; }
    void SetFontSize(double points) override { fontSize_ = points; FontChanged(); }
    double FontSize() const override { return fontSize_; }
    void SetFontBold(bool on) override { bold_ = on; FontChanged(); }
    bool FontBold() const override { return bold_; }
    void SetFontItalic(bool on) override { italic_ = on; FontChanged(); }
    bool FontItalic() const override { return italic_; }
    void SetFontUnderline(bool on) override { underline_ = on; FontChanged(); }
    bool FontUnderline() const override { return underline_; }

    double CurrentX() const override { return x_; }
    void SetCurrentX(double x) override { x_ = x; }
    double CurrentY() const override { return y_; }
    void SetCurrentY(double y) override { y_ = y; }

    uint32_t ForeColor() const override { return foreColour_; }
    void SetForeColor(uint32_t colour) override { foreColour_ = colour; }
    uint32_t BackColor() const override { return backColour_; }
    void SetBackColor(uint32_t colour) override { backColour_ = colour; }

    void SetFontTransparent(bool on) override { transparent_ = on; }
    bool FontTransparent() const override { return transparent_; }
    void SetBkMode(int mode) override { transparent_ = mode == 1; }

protected:
    // Called after any font attribute changed.
    virtual void FontChanged() {}

    std::string fontName_ = "Times New Roman";
    double fontSize_ = 10;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    double x_ = 0;
    double y_ = 0;
    uint32_t foreColour_ = 0x000000;
    uint32_t backColour_ = 0xFFFFFF;
    bool transparent_ = true;
};
