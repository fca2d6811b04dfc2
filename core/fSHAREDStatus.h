#pragma once
// The small title-less window that lists the steps of a book load, one line
// each, in its picture box pb; lblDesc names the load.
#include <QDialog>

class PictureBox;
class QLabel;

class fSHAREDStatus : public QDialog {
public:
    fSHAREDStatus();

    PictureBox* pb;
    QLabel* lblDesc;
};
