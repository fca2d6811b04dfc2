#include "platform/SurfacePainter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QRawFont>

#include <array>
#include <compare>
#include <map>

#include "platform/Cp1252.h"

QColor ColourFromBgr(uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

struct SurfacePainterFace {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    std::array<double, 256> advance; // pixels; negative = not measured yet
    // Glyphs of single characters (0 = none of its own: drawn as text).
    QRawFont raw;
    std::array<quint32, 256> glyph{};
    std::array<bool, 256> glyphKnown{};
    SurfacePainterFace() { advance.fill(-1); }
};

namespace {

struct FaceKey {
    std::string name;
    double size;
    bool bold, italic, underline;
    int dpiX, dpiY;
    auto operator<=>(const FaceKey&) const = default;
};

// The faces in use; emptied with the application, whose font machinery they
// hold on to, and when a program has gone through very many fonts.
class FaceCache {
public:
    template <class Make>
    std::shared_ptr<SurfacePainterFace> Get(const FaceKey& key, Make&& make)
    {
        const auto it = faces_.find(key);
        if (it != faces_.end())
            return it->second;
        if (faces_.size() >= 64)
            faces_.clear();
        if (!cleanupSet_ && QCoreApplication::instance()) {
            qAddPostRoutine(&FaceCache::Clear);
            cleanupSet_ = true;
        }
        return faces_.emplace(key, make()).first->second;
    }
    static FaceCache& Instance()
    {
        static FaceCache cache;
        return cache;
    }
    static void Clear()
    {
        Instance().faces_.clear();
        Instance().cleanupSet_ = false;
    }

private:
    std::map<FaceKey, std::shared_ptr<SurfacePainterFace>> faces_;
    bool cleanupSet_ = false;
};

} // namespace

std::shared_ptr<SurfacePainterFace> SurfacePainter::FaceFor(const std::string& name, double size, bool bold,
                                                              bool italic, bool underline, const QPaintDevice* device)
{
    const FaceKey key{name, size, bold, italic, underline, device->logicalDpiX(), device->logicalDpiY()};
    return FaceCache::Instance().Get(key, [&] {
        auto face = std::make_shared<Face>();
        QFont font(cp1252::ToQString(name));
        font.setPointSizeF(size > 0 ? size : 1);
        font.setBold(bold);
        font.setItalic(italic);
        font.setUnderline(underline);
        font.setKerning(false);
        face->font = QFont(font, device);
        face->metrics = std::make_unique<QFontMetricsF>(face->font, device);
        return face;
    });
}

SurfacePainter::SurfacePainter(QPaintDevice* device)
    : batchGlyphs_(device->devType() == QInternal::Image), device_(device)
{
    const int dpi = device_->logicalDpiX();
    twipsPerPixel_ = dpi > 0 ? 1440.0 / dpi : 15.0;
    FontChanged();
}

SurfacePainter::~SurfacePainter() { End(); }

void SurfacePainter::End()
{
    if (painter_) {
        FlushGlyphs();
        painter_->end();
        painter_.reset();
    }
}

QPainter& SurfacePainter::Painter()
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(device_);
        painter_->setFont(face_->font);
        colourKnown_ = false;
    }
    return *painter_;
}

void SurfacePainter::FontChanged()
{
    std::shared_ptr<Face> face = FaceFor(fontName_, fontSize_, bold_, italic_, underline_, device_);
    if (face == face_)
        return;
    FlushGlyphs();
    face_ = std::move(face);
    if (painter_)
        painter_->setFont(face_->font);
}

const QFontMetricsF& SurfacePainter::Metrics() { return *face_->metrics; }

double SurfacePainter::TextWidth(const std::string& text)
{
    if (text.size() == 1) {
        double& advance = face_->advance[static_cast<unsigned char>(text[0])];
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
    Face& f = *face_;
    if (!f.glyphKnown[code]) {
        f.glyphKnown[code] = true;
        f.glyph[code] = 0;
        if (!f.raw.isValid())
            f.raw = QRawFont::fromFont(f.font);
        const QString s = cp1252::ToQString(std::string(1, static_cast<char>(code)));
        if (f.raw.isValid() && s.size() == 1 && f.raw.supportsCharacter(s[0])) {
            const QList<quint32> glyphs = f.raw.glyphIndexesForString(s);
            if (glyphs.size() == 1)
                f.glyph[code] = glyphs[0];
        }
    }
    if (f.glyph[code] == 0)
        return false;
    const double baseline = y_ / twipsPerPixel_ + Metrics().ascent();
    if (!batchGlyphs_) {
        QGlyphRun run;
        run.setRawFont(f.raw);
        run.setGlyphIndexes({f.glyph[code]});
        run.setPositions({QPointF(0, 0)});
        p.drawGlyphRun(QPointF(x_ / twipsPerPixel_, baseline), run);
        return true;
    }
    // Each glyph lands at the point its own run would put it: the run's
    // origin (0 across) plus the glyph's place, with nothing lost in the sum.
    if (!pendingGlyphs_.isEmpty() && baseline != pendingBaseline_)
        FlushGlyphs();
    pendingBaseline_ = baseline;
    pendingGlyphs_.append(f.glyph[code]);
    pendingPositions_.append(QPointF(x_ / twipsPerPixel_, 0));
    return true;
}

void SurfacePainter::FlushGlyphs()
{
    if (pendingGlyphs_.isEmpty() || !painter_)
        return;
    QGlyphRun run;
    run.setRawFont(face_->raw);
    run.setGlyphIndexes(pendingGlyphs_);
    run.setPositions(pendingPositions_);
    painter_->drawGlyphRun(QPointF(0, pendingBaseline_), run);
    pendingGlyphs_.clear();
    pendingPositions_.clear();
}

void SurfacePainter::UseColours(QPainter& p)
{
    if (colourKnown_ && penColour_ == foreColour_ && backgroundColour_ == backColour_
        && backgroundTransparent_ == transparent_)
        return;
    FlushGlyphs();
    p.setPen(ColourFromBgr(foreColour_));
    p.setBackgroundMode(transparent_ ? Qt::TransparentMode : Qt::OpaqueMode);
    p.setBackground(ColourFromBgr(backColour_));
    colourKnown_ = true;
    penColour_ = foreColour_;
    backgroundColour_ = backColour_;
    backgroundTransparent_ = transparent_;
}

void SurfacePainter::Print(const std::string& text, bool endLine)
{
    if (!text.empty()) {
        QPainter& p = Painter();
        const QFontMetricsF& metrics = Metrics();
        UseColours(p);
        if (text.size() == 1 && transparent_ && !underline_ && DrawGlyph(p, static_cast<unsigned char>(text[0]))) {
            x_ += TextWidth(text);
            if (endLine) {
                y_ += TextHeight(text);
                x_ = 0;
            }
            return;
        }
        FlushGlyphs();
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
    FlushGlyphs();
    p.setPen(ColourFromBgr(colour));
    colourKnown_ = false;
    p.drawLine(QPointF(x1 / twipsPerPixel_, y1 / twipsPerPixel_),
               QPointF(x2 / twipsPerPixel_, y2 / twipsPerPixel_));
    x_ = x2;
    y_ = y2;
}

void SurfacePainter::FillRect(double x, double y, double width, double height, uint32_t colour)
{
    FlushGlyphs();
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
    FlushGlyphs();
    Painter().drawImage(QRectF(x / twipsPerPixel_, y / twipsPerPixel_, width / twipsPerPixel_,
                               height / twipsPerPixel_),
                        picture);
}

double SurfacePainter::ScaleWidth() const { return device_->width() * twipsPerPixel_; }
double SurfacePainter::ScaleHeight() const { return device_->height() * twipsPerPixel_; }
