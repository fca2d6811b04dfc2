#pragma once
// A surface that paints with QPainter on a paint device whose pixels are
// converted to twips at the device's own resolution (15 twips to the pixel at
// 96 dots per inch).
#include <QFont>
#include <QPainter>

#include <QFontMetricsF>
#include <QList>
#include <QPointF>

#include <memory>
#include <string>

#include "platform/SurfaceBase.h"

class QPaintDevice;
struct SurfacePainterFace;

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
    // Draws the characters still waiting (before the device turns a page).
    void FlushGlyphs();

private:
    // What a surface derives from one font: the font resolved for the
    // device, its measures and its glyphs. Building them costs far more than
    // drawing a page's worth of characters, and a page switches between a few
    // fonts (styles, the page number) many times, so every surface of the
    // program shares one record per font and device resolution.
    using Face = SurfacePainterFace;
    static std::shared_ptr<Face> FaceFor(const std::string& name, double size, bool bold, bool italic,
                                         bool underline, const QPaintDevice* device);
    // Measures of the current font: a page is printed one character at a
    // time, so single characters are looked up.
    const QFontMetricsF& Metrics();
    bool DrawGlyph(QPainter& p, unsigned char code);
    // The width in pixels of a text of several characters.
    double TailWidth(const std::string& text);
    // Pen and text background for the next characters, set on the painter
    // only when they change.
    void UseColours(QPainter& p);
    // Characters drawn through their glyphs wait here, on one base line in
    // one font and colour, and go to the painter as one glyph run before
    // anything else is painted or the painting ends: the same glyphs at the
    // same positions as one run per character, without a run's cost for
    // each. Only pictures wait; other devices get one run per character.
    bool batchGlyphs_;
    QList<quint32> pendingGlyphs_;
    QList<QPointF> pendingPositions_;
    double pendingBaseline_ = 0;

    QPaintDevice* device_;
    std::unique_ptr<QPainter> painter_;
    std::shared_ptr<Face> face_;
    // What the painter was given last (valid while it lives).
    bool colourKnown_ = false;
    uint32_t penColour_ = 0;
    uint32_t backgroundColour_ = 0;
    bool backgroundTransparent_ = true;
    double twipsPerPixel_ = 15;
};

// Converts 0x00BBGGRR to a QColor.
QColor ColourFromBgr(uint32_t colour);
