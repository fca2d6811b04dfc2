#pragma once
// A shape control: a filled circle or square drawn in its fill colour, used
// for the busy lamp on the control bar.
#include <QWidget>

#include <cstdint>

class ShapeControl : public QWidget {
public:
    enum class Form { Circle, Square };

    ShapeControl(Form form, QWidget* parent);

    // 0x00BBGGRR
    uint32_t FillColor() const { return fill_; }
    void SetFillColor(uint32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Form form_;
    uint32_t fill_ = 0x0000C000;
};
