/*
 * Builds the splash window: a paper-gradient picture with a framed title, with the status and
 * version labels laid over it. The window is fitted to the picture and centred on the primary
 * screen. SetStatus paints new status text at once and pumps events, so it shows during start-up
 * work. event hands every event to the step-aside watcher before normal handling.
 */
#include "reader/frmSplash.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include "core/cSHAREDSubs.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "reader/Twips.h"

using reader::Px;

namespace {

// The splash picture: a sheet of warm paper with the program's name.
QPixmap SplashPicture()
{
    QPixmap picture(Px(4260), Px(2088));
    QPainter p(&picture);
    QLinearGradient paper(0, 0, 0, picture.height());
    paper.setColorAt(0, QColor(250, 244, 228));
    paper.setColorAt(1, QColor(226, 212, 182));
    p.fillRect(picture.rect(), paper);
    p.setPen(QPen(QColor(120, 96, 60), 2));
    p.drawRect(picture.rect().adjusted(1, 1, -2, -2));
    QFont title("Liberation Serif");
    // The title is a quarter of the picture height, centred in a rect inset by a fifth at top and
    // bottom; for a 200 px high picture that is 50 px type centred between 40 and 160.
    title.setPixelSize(picture.height() / 4);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(70, 50, 30));
    p.drawText(picture.rect().adjusted(0, picture.height() / 5, 0, -picture.height() / 5), Qt::AlignCenter,
               "Quirelle");
    return picture;
}

} // namespace

frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("frmSplash");
    resize(Px(4260), Px(2088));
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setPixmap(SplashPicture());
    Picture1->adjustSize();
    Picture1->move(0, 0);

    lblTitle = new QLabel(Picture1);
    lblTitle->setObjectName("lblTitle");
    lblTitle->setGeometry(Px(96), Px(48), Px(3780), Px(264));
    lblinfo = new QLabel(Picture1);
    lblinfo->setObjectName("lblinfo");
    lblinfo->setGeometry(Px(240), Px(1440), Px(3516), Px(312));
    for (QLabel* label : {lblTitle, lblinfo}) {
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setStyleSheet("color: black; background: transparent;");
    }
    // Form_Load resizes first, so the centring below uses the final size.
    Form_Load();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void frmSplash::Form_Load()
{
    rt::Guard("Form_Load", "frmSplash", [&] { resize(Picture1->width(), height()); });
    rt::Guard("Form_Load", "frmSplash", [&] { resize(width(), Picture1->height()); });
    rt::Guard("Form_Load", "frmSplash", [&] {
        // Centres the status line and puts its bottom edge Px(50) above the window bottom,
        // replacing the position set in the constructor.
        lblTitle->move((width() - lblTitle->width()) / 2, height() - lblTitle->height() - Px(50));
    });
    rt::Guard("Form_Load", "frmSplash", [&] {
        lblinfo->setText(cp1252::ToQString("Version " + cSHAREDSubs::Instance().AppVersion()));
        // Centres the version line with its top at Px(240), near the top instead of its
        // constructor position at Px(1440).
        lblinfo->move((width() - lblinfo->width()) / 2, Px(240));
    });
}

void frmSplash::SetStatus(const std::string& text)
{
    lblTitle->setText(cp1252::ToQString(text));
    // repaint paints the label immediately rather than waiting for a later paint event.
    lblTitle->repaint();
    rt::Pump().ProcessEvents();
}

bool frmSplash::event(QEvent* event)
{
    // The watcher only observes; Qt's own handling still decides the result.
    stepAside_.Watch(*this, *event);
    return QWidget::event(event);
}
