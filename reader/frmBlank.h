#pragma once
// The desktop backdrop: a borderless full-screen window behind the reader,
// plain or covered with the chosen paper texture. A click hides it.
#include <QWidget>

class QLabel;

class frmBlank : public QWidget {
public:
    frmBlank();

    QLabel* Picture1;

    void Form_Click();
    void Picture1_Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
