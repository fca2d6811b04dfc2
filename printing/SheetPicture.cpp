/*
 * Draws the sheet preview widget from its public fields and scales user-scale coordinates to
 * widget pixels at paint time; each setter only stores its value and asks for a repaint.
 */
#include "printing/SheetPicture.h"

#include <QFontMetricsF>
#include <QPainter>

#include "platform/Cp1252.h"

SheetPicture::SheetPicture(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void SheetPicture::Cls()
{
    mark.clear();
    update();
}

void SheetPicture::SetScale(double w, double h)
{
    // Non-positive sizes fall back to 1, so paintEvent never divides by zero.
    scaleWidth = w > 0 ? w : 1;
    scaleHeight = h > 0 ? h : 1;
    update();
}

double SheetPicture::TextHeight(const std::string& text) const
{
    const double pixels = QFontMetricsF(font()).height();
    // E.g. a 14-pixel font in a 212-pixel widget with scale height 2120 gives 140; a widget with
    // no height gives 0.
    return height() > 0 ? pixels * scaleHeight / height() : 0;
}

void SheetPicture::PrintMark(double x, double y, const std::string& fontName, const std::string& text)
{
    markX = x;
    markY = y;
    markFont = fontName;
    mark = text;
    update();
}

void SheetPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const double sx = width() / scaleWidth;
    const double sy = height() / scaleHeight;
    const QRectF block(blockLeft * sx, blockTop * sy, blockWidth * sx, blockHeight * sy);
    p.fillRect(block, QColor(224, 224, 224));
    QPen dotted(Qt::black);
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    p.drawRect(block);
    if (!mark.empty()) {
        QFont f(cp1252::ToQString(markFont));
        f.setPointSizeF(4);
        p.setFont(f);
        p.setPen(Qt::black);
        // The ascent is added so that markY is the top of the text rather than its baseline.
        p.drawText(QPointF(markX * sx, markY * sy + QFontMetricsF(f).ascent()), cp1252::ToQString(mark));
    }
}
