/*
 * Keeps a widget's drawing in an off-screen image that a SurfaceScreen draws into, and paints that
 * image on every repaint. Whenever the widget's size differs from the image's, a new image and
 * surface are built, keeping the old pixels and the old surface's settings. Both surface() and
 * resizeEvent check the size, so a box resized while hidden gets its new image on first use.
 */
#include "core/PictureBox.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "platform/SurfaceScreen.h"

namespace {
// Red goes into the low byte and blue into bits 16 to 23: red 255, green 128, blue 0 give
// 0x000080FF.
std::uint32_t ToBgr(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}
} // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Starting at 1x1 means surface_ exists from construction on, which paintEvent relies on.
    Rebuild(QSize(1, 1));
}

PictureBox::~PictureBox() = default;

std::uint32_t PictureBox::WindowColour() { return ToBgr(QApplication::palette().color(QPalette::Base)); }
std::uint32_t PictureBox::ButtonTextColour() { return ToBgr(QApplication::palette().color(QPalette::ButtonText)); }

void PictureBox::Rebuild(const QSize& size)
{
    // Keep what was drawn and the surface's settings across a new size.
    std::unique_ptr<SurfaceScreen> old = std::move(surface_);
    // The old surface ends its painting first, so its image holds everything before it is copied.
    if (old)
        old->End();
    // The new image is filled with the old background colour; drawing the old image at 0,0 crops
    // it when the box shrinks and leaves background in the new area when it grows.
    QImage image = SurfaceScreen::MakePageImage(size.width(), size.height(), old ? old->BackColor() : WindowColour());
    if (!image_.isNull()) {
        QPainter p(&image);
        p.drawImage(0, 0, image_);
    }
    image_ = image;
    surface_ = std::make_unique<SurfaceScreen>(image_);
    if (old) {
        surface_->SetFontName(old->FontName());
        surface_->SetFontSize(old->FontSize());
        surface_->SetFontBold(old->FontBold());
        surface_->SetFontItalic(old->FontItalic());
        surface_->SetFontUnderline(old->FontUnderline());
        surface_->SetForeColor(old->ForeColor());
        surface_->SetBackColor(old->BackColor());
        surface_->SetCurrentX(old->CurrentX());
        surface_->SetCurrentY(old->CurrentY());
    } else {
        const QFont font = QApplication::font();
        surface_->SetFontName(font.family().toStdString());
        // A font sized in pixels reports no positive point size, so 8.25 points is used instead.
        surface_->SetFontSize(font.pointSizeF() > 0 ? font.pointSizeF() : 8.25);
        surface_->SetBackColor(WindowColour());
        surface_->SetForeColor(ButtonTextColour());
    }
}

// A hidden widget hears of a new size only when it is shown: follow it here.
Surface& PictureBox::surface()
{
    if (size() != image_.size())
        Rebuild(size());
    return *surface_;
}

const QImage& PictureBox::picture()
{
    // Called only for its size check.
    surface();
    surface_->End();
    return image_;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    surface_->End();
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (size() != image_.size())
        Rebuild(size());
}
