#pragma once
// The small title-less window that lists the steps of a book load, one line
// each, in its picture box pb; lblDesc names the load.
#include <QDialog>

#include "core/ModalStepAside.h"

class PictureBox;
class QLabel;

class fSHAREDStatus : public QDialog {
public:
    fSHAREDStatus();

    PictureBox* pb;
    QLabel* lblDesc;

protected:
    // The window stays on top of the others; while a modal window (a message,
    // a question) is up it steps aside, so that nothing of it is covered, and
    // comes back when that window closes.
    bool event(QEvent* event) override;

private:
    ModalStepAside stepAside_;
};
