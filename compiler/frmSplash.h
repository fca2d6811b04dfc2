#pragma once
// The splash window shown while the compiler starts: the splash picture with
// two centred lines of black text on it.
#include <QWidget>

class QLabel;

namespace pressling {

class frmSplash : public QWidget {
public:
    frmSplash();

    QLabel* Picture1;
    QLabel* lblTitle;
    QLabel* lblinfo;
};

} // namespace pressling
