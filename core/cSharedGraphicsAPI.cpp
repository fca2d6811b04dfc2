/*
 * Emulates handle-based drawing contexts and window calls on top of Qt widgets, images and
 * painters. Contexts and bitmaps share one handle counter and are kept in two maps, so Picture can
 * turn either kind of handle into the image it draws into; a context from CreateCompatibleDC must
 * exist before SelectObject can swap a bitmap into it. The blits map raster-operation codes onto
 * painter composition modes after forcing the target into a 32-bit format. Frame metrics come from
 * the widget's style, or from an installed metric source, and are converted from pixels to twips
 * through the primary screen's logical DPI.
 */
#include "core/cSharedGraphicsAPI.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/Cp1252.h"

namespace {

// A QPointer becomes null when its widget is destroyed, so a deleted frozen window no longer
// blocks freezing another.
QPointer<QWidget> g_frozen;

QPainter::CompositionMode ModeFor(std::uint32_t rop)
{
    switch (rop) {
    case cSharedGraphicsAPI::SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case cSharedGraphicsAPI::SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case cSharedGraphicsAPI::SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case cSharedGraphicsAPI::NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    // SRCCOPY and any code not listed copy the source over the target.
    default: return QPainter::CompositionMode_Source;
    }
}

// Raster operations need an opaque 32-bit target.
void PrepareTarget(QImage& target)
{
    // The conversion replaces the caller's image, so the caller sees the new format.
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32_Premultiplied)
        target = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

cSharedGraphicsAPI& cSharedGraphicsAPI::Instance()
{
    static cSharedGraphicsAPI instance;
    return instance;
}

bool cSharedGraphicsAPI::LockWindowUpdate(QWidget* hWnd)
{
    if (!hWnd) {
        // Unfreezing when nothing is frozen still answers true.
        if (g_frozen)
            g_frozen->setUpdatesEnabled(true);
        g_frozen = nullptr;
        return true;
    }
    // Freezing the window that is already frozen succeeds again.
    if (g_frozen && g_frozen != hWnd)
        return false;
    hWnd->setUpdatesEnabled(false);
    g_frozen = hWnd;
    return true;
}

std::int32_t cSharedGraphicsAPI::CreateCompatibleDC(std::int32_t)
{
    // Handles start at 1 and share one counter with bitmaps, so 0 never names anything and a
    // handle names a context or a bitmap, not both.
    const std::int32_t dc = nextHandle_++;
    // Each context gets its own 1 x 1 bitmap, selected until SelectObject replaces it.
    const std::int32_t stock = CreateBitmap(QImage(1, 1, QImage::Format_RGB32));
    contexts_[dc].selected = stock;
    return dc;
}

std::int32_t cSharedGraphicsAPI::CreateBitmap(const QImage& picture)
{
    const std::int32_t h = nextHandle_++;
    bitmaps_[h] = picture;
    return h;
}

std::int32_t cSharedGraphicsAPI::SelectObject(std::int32_t hDC, std::int32_t hObject)
{
    auto dc = contexts_.find(hDC);
    // Answers 0 when the context is unknown or hObject names no bitmap.
    if (dc == contexts_.end() || !bitmaps_.count(hObject))
        return 0;
    const std::int32_t before = dc->second.selected;
    dc->second.selected = hObject;
    return before;
}

std::int32_t cSharedGraphicsAPI::DeleteDC(std::int32_t hDC)
{
    // Removes only the context entry; bitmaps it held remain in bitmaps_.
    return contexts_.erase(hDC) ? 1 : 0;
}

std::int32_t cSharedGraphicsAPI::Escape(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return 0;
}

QImage* cSharedGraphicsAPI::Picture(std::int32_t handle)
{
    // A context handle resolves to its selected bitmap; a bitmap handle is used directly.
    if (auto dc = contexts_.find(handle); dc != contexts_.end())
        handle = dc->second.selected;
    auto bmp = bitmaps_.find(handle);
    // The pointer refers into the map and stays valid until that bitmap's entry is removed.
    return bmp == bitmaps_.end() ? nullptr : &bmp->second;
}

QPoint cSharedGraphicsAPI::RotatePoint(int cx, int cy, QPoint p, double angle) const
{
    const double dx = p.x() - cx;
    const double dy = p.y() - cy;
    // Rotation about (cx, cy): with angle pi/2 and centre (0, 0), point (1, 0) goes to (0, 1),
    // which on a downward y axis turns clockwise.
    return QPoint(static_cast<int>(std::nearbyint(std::cos(angle) * dx - std::sin(angle) * dy)) + cx,
                  static_cast<int>(std::nearbyint(std::cos(angle) * dy + std::sin(angle) * dx)) + cy);
}

void cSharedGraphicsAPI::RotatePictureBox(const QImage& picSrc, QImage& picDest, double angle)
{
    const int w = picSrc.width();
    const int h = picSrc.height();
    // Nothing is drawn for an empty source or a null destination.
    if (w <= 0 || h <= 0 || picDest.isNull())
        return;
    const int cx = w / 2;
    const int cy = h / 2;
    const QPoint ul = RotatePoint(cx, cy, QPoint(0, 0), angle);
    const QPoint ur = RotatePoint(cx, cy, QPoint(w, 0), angle);
    const QPoint ll = RotatePoint(cx, cy, QPoint(0, h), angle);
    // The parallelogram blit: the source rectangle's corners go to ul, ur, ll.
    const QTransform map(double(ur.x() - ul.x()) / w, double(ur.y() - ul.y()) / w,
                         double(ll.x() - ul.x()) / h, double(ll.y() - ul.y()) / h, ul.x(), ul.y());
    // With angle 0 the corners land on (0, 0), (w, 0) and (0, h), so the transform is the
    // identity.
    PrepareTarget(picDest);
    QPainter painter(&picDest);
    painter.setTransform(map);
    painter.drawImage(0, 0, picSrc);
}

double cSharedGraphicsAPI::TwipsPerPixel(bool horizontal)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    // 1440 twips to an inch: 96 dpi gives 15, 120 dpi gives 12; with no screen or no usable DPI
    // the answer is 15.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

void cSharedGraphicsAPI::SetMetricSource(std::function<int(Metric)> source) { metrics_ = std::move(source); }

int cSharedGraphicsAPI::MetricPixels(Metric m, QWidget* frm) const
{
    // An installed source replaces every style lookup, for all metrics.
    if (metrics_)
        return metrics_(m);
    const QStyle* style = frm ? frm->style() : QApplication::style();
    switch (m) {
    case Metric::HScrollHeight:
    // Both scroll bar metrics read the same style extent.
    case Metric::VScrollWidth: return style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, frm);
    case Metric::FrameWidth: return style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frm);
    case Metric::CaptionHeight: return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frm);
    case Metric::MenuHeight: {
        // A throwaway menu bar with one menu is measured to get the menu height.
        QMenuBar bar;
        bar.addMenu(QStringLiteral("M"));
        return bar.sizeHint().height();
    }
    }
    // Reached only for a value outside the listed metrics.
    return 0;
}

std::int32_t cSharedGraphicsAPI::MetricUnits(Metric m, QWidget* frm, bool horizontal) const
{
    // 17 pixels at 15 twips per pixel give 255.
    return static_cast<std::int32_t>(std::nearbyint(MetricPixels(m, frm) * TwipsPerPixel(horizontal)));
}

std::int32_t cSharedGraphicsAPI::hScrollBarHeight(QWidget* frm) { return MetricUnits(Metric::HScrollHeight, frm, false); }
std::int32_t cSharedGraphicsAPI::vScrollBarWidth(QWidget* frm) { return MetricUnits(Metric::VScrollWidth, frm, true); }
std::int32_t cSharedGraphicsAPI::hWindowFrameWidth(QWidget* frm) { return MetricUnits(Metric::FrameWidth, frm, true); }
std::int32_t cSharedGraphicsAPI::FrameThickness(QWidget* frm) { return hWindowFrameWidth(frm); }
std::int32_t cSharedGraphicsAPI::BorderThickness(QWidget* frm) { return hWindowFrameWidth(frm); }
std::int32_t cSharedGraphicsAPI::WindowFrameWidth(QWidget* frm) { return hWindowFrameWidth(frm); }
std::int32_t cSharedGraphicsAPI::WindowTitleHeight(QWidget* frm) { return MetricUnits(Metric::CaptionHeight, frm, false); }
std::int32_t cSharedGraphicsAPI::WindowMenuHeight(QWidget* frm) { return MetricUnits(Metric::MenuHeight, frm, false); }

void cSharedGraphicsAPI::AdjustWindowHeight(QWidget* aForm)
{
    const std::int32_t title = WindowTitleHeight(aForm);
    // At 15 twips per pixel, a 330-twip title is 54 over, so the window grows by 3.6, rounded to 4
    // pixels.
    if (title > 276) {
        const int grow = static_cast<int>(std::nearbyint((title - 276) / TwipsPerPixel(false)));
        aForm->resize(aForm->width(), aForm->height() + grow);
    }
}

QPixmap cSharedGraphicsAPI::GetScreenBitmap(bool ActiveWindow)
{
    // No key press reaches the clipboard here: the window or screen is grabbed directly.
    QCoreApplication::processEvents();
    // Stays an empty pixmap when there is no active window or no primary screen.
    QPixmap result;
    if (ActiveWindow) {
        if (QWidget* w = QApplication::activeWindow())
            result = w->grab();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Window id 0 grabs the whole primary screen.
        result = screen->grabWindow(0);
    }
    QCoreApplication::processEvents();
    return result;
}

void cSharedGraphicsAPI::SetDropdownHeight(QWidget* fForm, QComboBox* cbo, int max_extent)
{
    const int count = cbo->count();
    // Lists of 8 items or fewer keep their default height.
    if (count <= 8)
        return;
    const double tpp = TwipsPerPixel(false);
    // The combo's height less 8 pixels is taken as one row's height.
    const auto itemPixels = static_cast<std::int16_t>(cbo->height() - 8);
    const int itemUnits = static_cast<int>(std::nearbyint(itemPixels * tpp));
    const QPoint top = cbo->mapTo(fForm, QPoint(0, 0));
    // Room below the combo in twips: with 15 twips per pixel, top at 100 and height 24, a
    // max_extent of 6000 leaves 4140.
    const int spaceBelow = static_cast<int>(std::nearbyint(max_extent - top.y() * tpp - cbo->height() * tpp));
    if (itemUnits <= 0)
        return;
    // With 4140 twips of room and 16-pixel rows (240 twips), 17 rows fit; a 30-item list then
    // shows 17.
    const int fit = spaceBelow / itemUnits;
    const int shown = fit < count ? fit : count;
    // At least one row stays visible even when nothing fits.
    cbo->setMaxVisibleItems(shown > 0 ? shown : 1);
}

namespace {
void SetTopMost(QWidget* w, bool on)
{
    const QRect place = w->geometry();
    const bool visible = w->isVisible();
    // Changing window flags hides a visible widget, so its place is restored and it is shown
    // again.
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    w->setGeometry(place);
    if (visible)
        w->show();
}
} // namespace

void cSharedGraphicsAPI::MakeNormal(QWidget* hWnd) { SetTopMost(hWnd, false); }
void cSharedGraphicsAPI::MakeTopMost(QWidget* hWnd) { SetTopMost(hWnd, true); }

void cSharedGraphicsAPI::DrawCenteredRotatedText(QPaintDevice* pic, const std::string& txt,
                                                 const std::string& Fontname, float x, float y, float angle,
                                                 int font_points)
{
    QPainter painter(pic);
    QFont font(cp1252::ToQString(Fontname));
    // Points become pixels at the device's DPI: 12 points at 96 dpi give 16 pixels, with a floor
    // of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(font_points * pic->logicalDpiY() / 72.0))));
    font.setBold(true);
    painter.setFont(font);
    const QString text = cp1252::ToQString(txt);
    const QFontMetricsF fm(font, pic);
    // A box of the text's size centred on the origin, so the text is centred on the translated
    // point.
    const QRectF box(-fm.horizontalAdvance(text) / 2, -fm.height() / 2, fm.horizontalAdvance(text), fm.height());
    painter.translate(x, y);
    painter.rotate(-angle); // counter-clockwise for a positive angle, as the escapement turns
    // The baseline sits one ascent below the box top.
    painter.drawText(QPointF(box.left(), box.top() + fm.ascent()), text);
}

void cSharedGraphicsAPI::GetCursorPos(QPoint& point) { point = QCursor::pos(); }

void cSharedGraphicsAPI::MapWindowPoints(QWidget* from, QWidget* to, QPoint* points, int count)
{
    for (int i = 0; i < count; ++i) {
        // A null source means the points are already in screen coordinates, and a null target
        // leaves them there.
        const QPoint global = from ? from->mapToGlobal(points[i]) : points[i];
        points[i] = to ? to->mapFromGlobal(global) : global;
    }
}

std::int32_t cSharedGraphicsAPI::StretchBlt(QImage& target, int x, int y, int width, int height,
                                            const QImage& source, int sx, int sy, int sWidth, int sHeight,
                                            std::uint32_t rop)
{
    if (target.isNull() || source.isNull())
        return 0;
    PrepareTarget(target);
    QPainter painter(&target);
    painter.setCompositionMode(ModeFor(rop));
    // The source rectangle is scaled to fill the target rectangle.
    painter.drawImage(QRect(x, y, width, height), source, QRect(sx, sy, sWidth, sHeight));
    // Answers 1 once drawn and 0 when either image is null.
    return 1;
}

void cSharedGraphicsAPI::BitBlt(QImage& target, int x, int y, int width, int height, const QImage& source, int sx,
                                int sy, std::uint32_t rop)
{
    if (target.isNull() || source.isNull())
        return;
    PrepareTarget(target);
    QPainter painter(&target);
    painter.setCompositionMode(ModeFor(rop));
    // Copies unscaled: width and height size the source region drawn at (x, y).
    painter.drawImage(QPoint(x, y), source, QRect(sx, sy, width, height));
}
