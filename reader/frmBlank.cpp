/*
 * Builds a frameless tool window with a grey styled background and a child label; a mouse release
 * on either hides it, the label's release being caught by this event filter.
 */
#include "reader/frmBlank.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "reader/Twips.h"

using reader::Px;

frmBlank::frmBlank() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName("frmBlank");
    // At 96 dpi, 3744 by 2472 twips rounds to 250 by 165 pixels.
    resize(Px(3744), Px(2472));
    // Plain backdrop: a quiet dark grey.
    setStyleSheet("frmBlank { background: #3c3c3c; }");
    setAttribute(Qt::WA_StyledBackground);
    // It lies behind the reader: showing it leaves the keyboard where it is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setToolTip("Click this backdrop to hide it. To get it back, press H.");
    setToolTip(Picture1->toolTip());
    Picture1->installEventFilter(this);
}

void frmBlank::Form_Click() { hide(); }

void frmBlank::Picture1_Click() { hide(); }

void frmBlank::mouseReleaseEvent(QMouseEvent*) { Form_Click(); }

bool frmBlank::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Picture1 && event->type() == QEvent::MouseButtonRelease) {
        Picture1_Click();
        // Returning true consumes the release, so the label does not handle it further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
