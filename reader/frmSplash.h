#pragma once
// The splash window shown while the reader starts: the splash picture with
// the version line near its top and the start-up status line at its bottom.
#include <QWidget>

#include <string>

#include "core/ModalStepAside.h"

class QLabel;

class frmSplash : public QWidget {
public:
    frmSplash();

    QLabel* Picture1;
    QLabel* lblTitle; // the status line
    QLabel* lblinfo;  // the version line

    // Shows a status text and lets the splash repaint.
    void SetStatus(const std::string& text);

protected:
    // The splash stays on top of the other windows; while a modal window (a
    // message, a question, a chooser) is up it steps aside, so that nothing of
    // it is covered, and comes back when that window closes.
    bool event(QEvent* event) override;

private:
    void Form_Load();
    ModalStepAside stepAside_;
};
