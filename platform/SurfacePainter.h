#pragma once
// A surface that paints with QPainter on a paint device whose pixels are
// converted to twips at the device's own resolution (15 twips to the pixel at
// 96 dots per inch).
#include <QFont>
#include <QPainter>

#include <QFontMetricsF>
#include <QRawFont>

#include <array>
#include <memory>

#include "platform/SurfaceBase.h"

class QPaintDevice;

class SurfacePainter : public SurfaceBase {
public:
    ~SurfacePainter() override;

    double TextWidth(const std::string& text) override;
    double TextHeight(const std::string& text) override;
    void Print(const std::string& text, bool endLine) override;
    void Line(double x1, double y1, double x2, double y2, uint32_t colour) override;
    void FillRect(double x, double y, double width, double height, uint32_t colour) override;
    void Cls() override;
    void PaintPicture(const QImage& picture, double x, double y, double width, double height) override;
    double ScaleWidth() const override;
    double ScaleHeight() const override;

    double TwipsPerPixel() const { return twipsPerPixel_; }
    // Ends painting (the device can then be read or the printer finishes).
    void End();

protected:
    // device must outlive the surface.
    explicit SurfacePainter(QPaintDevice* device);
    void FontChanged() override;
    QPainter& Painter();

private:
    QPaintDevice* device_;
    std::unique_ptr<QPainter> painter_;
    // Measures of the current font, kept until the font changes: a page is
    // printed one character at a time, so single characters are looked up.
    const QFontMetricsF& Metrics();
    bool DrawGlyph(QPainter& p, unsigned char code);
    QFont font_;
    std::unique_ptr<QFontMetricsF> metrics_;
    std::array<double, 256> charAdvance_{}; // pixels; negative = not measured yet
    // Glyphs of single characters in the current font (0 = not looked up;
    // a character without its own glyph is drawn as text).
    QRawFont rawFont_;
    std::array<quint32, 256> glyph_{};
    std::array<bool, 256> glyphKnown_{};
    double twipsPerPixel_ = 15;
};

// Converts 0x00BBGGRR to a QColor.
QColor ColourFromBgr(uint32_t colour);
