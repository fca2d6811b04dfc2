#pragma once
// A status line: a label whose text is never cut at its edges. A text wider
// than the label is set smaller, down to a readable least size, and one that
// even that size does not hold is wrapped over the lines the label can hold.
#include <QLabel>

class StatusLabel : public QLabel {
public:
    explicit StatusLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
