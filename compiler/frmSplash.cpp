/*
 * Builds the splash window: the program's name painted onto a gradient plate in a pixmap, shown in
 * a frameless, always-on-top label, with a title line and a version line laid over its lower part.
 * Every size is given in twips and turned into pixels by Px, so the window scales with the
 * display. The window is centred on the primary screen.
 */
#include "compiler/frmSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cmath>

#include "core/cSHAREDSubs.h"
#include "core/cSharedGraphicsAPI.h"
#include "platform/Cp1252.h"

namespace pressling {

namespace {

// Rounds to the nearest whole pixel. At 15 twips per pixel, Px(5400) is 360 and Px(2400) is 160.
int Px(double twips) { return static_cast<int>(std::nearbyint(twips / cSharedGraphicsAPI::TwipsPerPixel(true))); }

// The splash picture: a printer's plate with the program's name.
QPixmap SplashPicture()
{
    QPixmap picture(Px(5400), Px(2400));
    QPainter p(&picture);
    QLinearGradient plate(0, 0, picture.width(), picture.height());
    plate.setColorAt(0, QColor(236, 240, 246));
    plate.setColorAt(1, QColor(190, 204, 224));
    p.fillRect(picture.rect(), plate);
    p.setPen(QPen(QColor(60, 80, 120), 2));
    p.drawRect(picture.rect().adjusted(1, 1, -2, -2));
    QFont title("Liberation Serif");
    title.setPixelSize(picture.height() / 4);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(30, 40, 70));
    // The name is centred in the picture less its bottom sixth, which lifts it above the two
    // labels placed there.
    p.drawText(picture.rect().adjusted(0, 0, 0, -picture.height() / 6), Qt::AlignCenter, "Pressling");
    return picture;
}

} // namespace

frmSplash::frmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName("frmSplash");
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setPixmap(SplashPicture());
    Picture1->adjustSize();
    Picture1->move(0, 0);
    // The labels below are placed from height(), so the window must take the picture's size first.
    resize(Picture1->size());

    lblTitle = new QLabel(Picture1);
    lblTitle->setObjectName("lblTitle");
    // At 160 pixels high and 15 twips per pixel, the title spans rows 100 to 120 and the version
    // line spans rows 124 to 144.
    lblTitle->setGeometry(0, height() - Px(900), width(), Px(300));
    lblTitle->setText("Book compiler for Quirelle");
    lblinfo = new QLabel(Picture1);
    lblinfo->setObjectName("lblinfo");
    lblinfo->setGeometry(0, height() - Px(540), width(), Px(300));
    lblinfo->setText(cp1252::ToQString("Version " + cSHAREDSubs::Instance().AppVersion()));
    for (QLabel* label : {lblTitle, lblinfo}) {
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setStyleSheet("color: black; background: transparent;");
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace pressling
