#include "platform/ProgramLook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <map>

namespace rt {
namespace {

// An open book on a blue tile, drawn at size x size pixels: two cream pages
// with lines of text, the right one half turned.
QPixmap BookPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x5d, 0x8a));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

    const QColor page(0xfb, 0xf4, 0xe0);
    const QColor edge(0x6b, 0x4f, 0x2a);
    p.setPen(QPen(edge, 1.5));
    p.setBrush(page);
    // The open book's two pages, mirror images about the spine at x = 32.
    for (const double side : {-1.0, 1.0}) {
        auto x = [side](double fromSpine) { return 32 + side * fromSpine; };
        QPainterPath half;
        half.moveTo(32, 18);
        half.cubicTo(x(8), 13, x(17), 13, x(23), 15);
        half.lineTo(x(23), 50);
        half.cubicTo(x(17), 48, x(8), 48, 32, 53);
        half.closeSubpath();
        p.drawPath(half);
    }

    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.2));
    for (int line = 0; line < 5; ++line) {
        const double y = 22 + line * 5.5;
        p.drawLine(QPointF(13, y), QPointF(28, y + 1));
        p.drawLine(QPointF(36, y + 1), QPointF(51, y));
    }
    return picture;
}

// The program's icon, drawn at whatever size is asked for when it is first
// asked for. A window system takes the few sizes it shows from a drawn icon
// (not every size a fixed set of pictures would hand it for each window).
class BookIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::max(1, std::min(size.width(), size.height()));
        auto it = drawn_.find(side);
        if (it == drawn_.end())
            it = drawn_.emplace(side, BookPicture(side)).first;
        return it->second;
    }
    QIconEngine* clone() const override { return new BookIconEngine(*this); }

private:
    std::map<int, QPixmap> drawn_;
};

} // namespace

QIcon ProgramIcon() { return QIcon(new BookIconEngine); }

void ApplyProgramLook()
{
    if (!qApp)
        return;
    QApplication::setWindowIcon(ProgramIcon());
    const QStringList families = QFontDatabase::families();
    QFont font;
    if (families.contains(QStringLiteral("Liberation Sans")))
        font = QFont(QStringLiteral("Liberation Sans"), 8);
    else
        font = QFont(QStringLiteral("DejaVu Sans"), 7);
    QApplication::setFont(font);
}

} // namespace rt
