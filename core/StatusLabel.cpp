/*
 * Only a text wider than the contents rectangle is painted here; any other text, and an empty one,
 * goes through the ordinary QLabel painting. The shrink search works on a copy of the font, so the
 * widget's own font is never changed.
 */
#include "core/StatusLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace {

constexpr double kSmallestPoints = 6;

} // namespace

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void StatusLabel::paintEvent(QPaintEvent* event)
{
    const QRect space = contentsRect();
    if (text().isEmpty() || QFontMetricsF(font()).horizontalAdvance(text()) <= space.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QFont smaller = font();
    // A font set in pixels reports a point size of -1, so the search then starts from 8 points.
    const double designed = smaller.pointSizeF() > 0 ? smaller.pointSizeF() : 8;
    int flags = static_cast<int>(alignment());
    // Half-point steps: from 10 points it tries 9.5, 9 and so on down to 6, and stops at the first
    // size that fits.
    for (double points = designed - 0.5; points >= kSmallestPoints; points -= 0.5) {
        smaller.setPointSizeF(points);
        if (QFontMetricsF(smaller).horizontalAdvance(text()) <= space.width())
            break;
    }
    // Wrapping is added only when even the last size tried is too wide, and the vertical alignment
    // is replaced by centring.
    if (QFontMetricsF(smaller).horizontalAdvance(text()) > space.width())
        flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter | Qt::TextWordWrap;
    // QLabel's own painting is skipped on this path, so the frame has to be drawn here.
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(smaller);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(space, flags, text());
}
