#include "platform/SurfacePainter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <compare>
#include <cstring>
#include <map>
#include <optional>

#include "platform/Cp1252.h"

QColor ColourFromBgr(uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

struct SurfacePainterFace {
    // What a face is made for: a font at a device's resolution.
    struct Key {
        std::string name;
        double size;
        bool bold, italic, underline;
        int dpiX, dpiY;
        auto operator<=>(const Key&) const = default;
    };
    Key key;
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    std::array<double, 256> advance; // pixels; negative = not measured yet
    // Glyphs of single characters (0 = none of its own: drawn as text).
    QRawFont raw;
    std::array<quint32, 256> glyph{};
    std::array<bool, 256> glyphKnown{};
    // The last text of several characters measured, and its width in
    // pixels; once a tail of it is asked for, the text laid out on one line
    // (a justified line asks for the width of what follows each of its
    // blanks in turn).
    std::string lastText;
    double lastWidth = 0;
    std::unique_ptr<QTextLayout> lastLayout;
    SurfacePainterFace() { advance.fill(-1); }
};

namespace {

using FaceKey = SurfacePainterFace::Key;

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
        face->key = key;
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
    // A surface keeps its device, and so the resolution its face was made for.
    if (face_ && face_->key.bold == bold_ && face_->key.italic == italic_ && face_->key.underline == underline_
        && face_->key.size == fontSize_ && face_->key.name == fontName_)
        return;
    std::shared_ptr<Face> face = FaceFor(fontName_, fontSize_, bold_, italic_, underline_, device_);
    if (face == face_)
        return;
    FlushGlyphs();
    face_ = std::move(face);
    if (painter_)
        painter_->setFont(face_->font);
}

const QFontMetricsF& SurfacePainter::Metrics() { return *face_->metrics; }

namespace {

// Bytes that stay on one line and measure as they do in any text: none of
// the controls below the blank (line and paragraph ends, tabs) and no soft
// hyphen (which a measure leaves out and a line's end would show).
constexpr std::array<bool, 256> kOnLine = [] {
    std::array<bool, 256> on{};
    for (size_t c = 0x20; c < 256; ++c)
        on[c] = c != 0xAD;
    return on;
}();

// The start of text within whole when text is whole itself or the part of
// it that follows one of its blanks.
std::optional<size_t> TailAfterBlank(const std::string& whole, const std::string& text)
{
    const size_t n = text.size();
    const size_t m = whole.size();
    if (n > m || (n < m && whole[m - n - 1] != ' ') || std::memcmp(whole.data() + (m - n), text.data(), n) != 0)
        return std::nullopt;
    return m - n;
}

} // namespace

double SurfacePainter::TextWidth(const std::string& text)
{
    if (text.size() == 1) {
        double& advance = face_->advance[static_cast<unsigned char>(text[0])];
        if (advance < 0)
            advance = Metrics().horizontalAdvance(cp1252::ToQString(text));
        return advance * twipsPerPixel_;
    }
    return text.empty() ? 0 : TailWidth(text) * twipsPerPixel_;
}

// A tail's width read from its whole text's one shaping is what the tail
// measures by itself: faces are made without kerning, and the usual fonts'
// substitutions (ligatures) stay within a word. A font whose rules reached
// across a blank could move a justified line's gaps by a fraction of a
// pixel; the surface tests hold the widths to the font's own measure.
double SurfacePainter::TailWidth(const std::string& text)
{
    Face& f = *face_;
    if (const std::optional<size_t> from = TailAfterBlank(f.lastText, text)) {
        if (*from == 0)
            return f.lastWidth;
        if (!f.lastLayout) {
            f.lastLayout = std::make_unique<QTextLayout>(cp1252::ToQString(f.lastText), f.font, device_);
            f.lastLayout->setCacheEnabled(true);
            f.lastLayout->beginLayout();
            f.lastLayout->createLine();
            f.lastLayout->endLayout();
        }
        const QTextLine line = f.lastLayout->lineAt(0);
        return line.cursorToX(static_cast<int>(f.lastText.size())) - line.cursorToX(static_cast<int>(*from));
    }
    const double width = Metrics().horizontalAdvance(cp1252::ToQString(text));
    f.lastLayout.reset();
    f.lastText.clear();
    if (std::all_of(text.begin(), text.end(), [](char c) { return kOnLine[static_cast<unsigned char>(c)]; })) {
        f.lastText = text;
        f.lastWidth = width;
    }
    return width;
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
