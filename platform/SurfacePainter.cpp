#include "platform/SurfacePainter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>

#include "platform/Cp1252.h"

QColor ColourFromBgr(uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

SurfacePainter::SurfacePainter(QPaintDevice* device) : device_(device)
{
    const int dpi = device_->logicalDpiX();
    twipsPerPixel_ = dpi > 0 ? 1440.0 / dpi : 15.0;
    FontChanged();
}

SurfacePainter::~SurfacePainter() { End(); }

void SurfacePainter::End()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

QPainter& SurfacePainter::Painter()
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(device_);
        painter_->setFont(font_);
    }
    return *painter_;
}

void SurfacePainter::FontChanged()
{
    QFont font(cp1252::ToQString(fontName_));
    font.setPointSizeF(fontSize_ > 0 ? fontSize_ : 1);
    font.setBold(bold_);
    font.setItalic(italic_);
    font.setUnderline(underline_);
    font.setKerning(false);
    font_ = QFont(font, device_);
    metrics_.reset();
    charAdvance_.fill(-1);
    rawFont_ = QRawFont();
    glyphKnown_.fill(false);
    if (painter_)
        painter_->setFont(font_);
}

const QFontMetricsF& SurfacePainter::Metrics()
{
    if (!metrics_)
        metrics_ = std::make_unique<QFontMetricsF>(font_, device_);
    return *metrics_;
}

double SurfacePainter::TextWidth(const std::string& text)
{
    if (text.size() == 1) {
        double& advance = charAdvance_[static_cast<unsigned char>(text[0])];
        if (advance < 0)
            advance = Metrics().horizontalAdvance(cp1252::ToQString(text));
        return advance * twipsPerPixel_;
    }
    return Metrics().horizontalAdvance(cp1252::ToQString(text)) * twipsPerPixel_;
}

double SurfacePainter::TextHeight(const std::string&) { return Metrics().height() * twipsPerPixel_; }

// One character through its cached glyph: the same picture as drawing the
// one-character text, without shaping it again for every character of a page.
bool SurfacePainter::DrawGlyph(QPainter& p, unsigned char code)
{
    if (!glyphKnown_[code]) {
        glyphKnown_[code] = true;
        glyph_[code] = 0;
        if (!rawFont_.isValid())
            rawFont_ = QRawFont::fromFont(font_);
        const QString s = cp1252::ToQString(std::string(1, static_cast<char>(code)));
        if (rawFont_.isValid() && s.size() == 1 && rawFont_.supportsCharacter(s[0])) {
            const QList<quint32> glyphs = rawFont_.glyphIndexesForString(s);
            if (glyphs.size() == 1)
                glyph_[code] = glyphs[0];
        }
    }
    if (glyph_[code] == 0)
        return false;
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes({glyph_[code]});
    run.setPositions({QPointF(0, 0)});
    p.drawGlyphRun(QPointF(x_ / twipsPerPixel_, y_ / twipsPerPixel_ + Metrics().ascent()), run);
    return true;
}

void SurfacePainter::Print(const std::string& text, bool endLine)
{
    if (!text.empty()) {
        QPainter& p = Painter();
        const QFontMetricsF& metrics = Metrics();
        p.setPen(ColourFromBgr(foreColour_));
        p.setBackgroundMode(transparent_ ? Qt::TransparentMode : Qt::OpaqueMode);
        p.setBackground(ColourFromBgr(backColour_));
        if (text.size() == 1 && transparent_ && !underline_ && DrawGlyph(p, static_cast<unsigned char>(text[0]))) {
            x_ += TextWidth(text);
            if (endLine) {
                y_ += TextHeight(text);
                x_ = 0;
            }
            return;
        }
        p.drawText(QPointF(x_ / twipsPerPixel_, y_ / twipsPerPixel_ + metrics.ascent()),
                   cp1252::ToQString(text));
    }
    if (endLine) {
        y_ += TextHeight(text);
        x_ = 0;
    } else {
        x_ += TextWidth(text);
    }
}

void SurfacePainter::Line(double x1, double y1, double x2, double y2, uint32_t colour)
{
    QPainter& p = Painter();
    p.setPen(ColourFromBgr(colour));
    p.drawLine(QPointF(x1 / twipsPerPixel_, y1 / twipsPerPixel_),
               QPointF(x2 / twipsPerPixel_, y2 / twipsPerPixel_));
    x_ = x2;
    y_ = y2;
}

void SurfacePainter::FillRect(double x, double y, double width, double height, uint32_t colour)
{
    Painter().fillRect(QRectF(x / twipsPerPixel_, y / twipsPerPixel_, width / twipsPerPixel_,
                              height / twipsPerPixel_),
                       ColourFromBgr(colour));
}

void SurfacePainter::Cls()
{
    FillRect(0, 0, ScaleWidth(), ScaleHeight(), backColour_);
    x_ = 0;
    y_ = 0;
}

void SurfacePainter::PaintPicture(const QImage& picture, double x, double y, double width, double height)
{
    if (picture.isNull())
        return;
    const int dpi = picture.logicalDpiX() > 0 ? picture.logicalDpiX() : 96;
    if (width <= 0)
        width = picture.width() * 1440.0 / dpi;
    if (height <= 0)
        height = picture.height() * 1440.0 / dpi;
    Painter().drawImage(QRectF(x / twipsPerPixel_, y / twipsPerPixel_, width / twipsPerPixel_,
                               height / twipsPerPixel_),
                        picture);
}

double SurfacePainter::ScaleWidth() const { return device_->width() * twipsPerPixel_; }
double SurfacePainter::ScaleHeight() const { return device_->height() * twipsPerPixel_; }
