#pragma once
// A command button whose caption breaks into lines where it is too wide for
// one, as the suite's tall buttons show "Download Catalogue" or "Submit Error
// Report" on two. The caption itself stays one line of text: translation,
// templates and tests see it as it was set.
#include <QPushButton>

class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
