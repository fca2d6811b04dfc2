/*
 * Builds the status window as a frameless, always-on-top tool dialog that shows without taking
 * activation, with its size and its two children placed from twip measures turned into whole
 * pixels. Its event handler gives every event to stepAside_ before the dialog's own handling.
 */
#include "core/fSHAREDStatus.h"

#include <QEvent>
#include <QLabel>

#include <cmath>

#include "core/PictureBox.h"
#include "core/cSharedGraphicsAPI.h"

namespace {
int Px(int twips, bool horizontal)
{
    // Rounds to the nearest pixel: with 15 twips per pixel, 4308 twips gives 287.2, which becomes
    // 287.
    return static_cast<int>(std::nearbyint(twips / cSharedGraphicsAPI::TwipsPerPixel(horizontal)));
}
QRect Place(int left, int top, int width, int height)
{
    return QRect(Px(left, true), Px(top, false), Px(width, true), Px(height, false));
}
} // namespace

fSHAREDStatus::fSHAREDStatus() : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fSHAREDStatus"));
    setModal(false);
    // It only reports a load's steps: the keyboard stays with the window the
    // user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(Px(4308, true), Px(2400, false));

    pb = new PictureBox(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(Place(240, 60, 3795, 1980));

    lblDesc = new QLabel(this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setGeometry(Place(225, 2115, 3810, 255));
    lblDesc->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette grey = lblDesc->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lblDesc->setPalette(grey);
}

bool fSHAREDStatus::event(QEvent* event)
{
    // Watch sees each event first; the dialog's usual handling and its result follow unchanged.
    stepAside_.Watch(*this, *event);
    return QDialog::event(event);
}
