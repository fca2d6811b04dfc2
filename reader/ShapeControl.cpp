/*
 * Paints a click-through widget as a circle with a one-pixel black outline or as an outline-free
 * square, filled with a 0x00BBGGRR colour.
 */
#include "reader/ShapeControl.h"

#include <QPainter>

namespace {

// Red comes from the low byte: the default 0x0000C000 gives green 192.
QColor FromBgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

ShapeControl::ShapeControl(Form form, QWidget* parent) : QWidget(parent), form_(form)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeControl::SetFillColor(uint32_t colour)
{
    fill_ = colour;
    update();
}

void ShapeControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(FromBgr(fill_));
    if (form_ == Form::Circle) {
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        p.setPen(Qt::NoPen);
        p.drawRect(rect());
    }
}
