#pragma once
// One picture of the schematic sheet view: a white page in a user scale,
// a light grey text block with a dotted border and a tiny page mark.
#include <QWidget>

#include <string>

class SheetPicture : public QWidget {
public:
    explicit SheetPicture(QWidget* parent = nullptr);

    // Clears the picture (the mark goes, the block stays where it was).
    void Cls();
    void SetScale(double width, double height);
    // The text block, in the user scale.
    void SetBlockLeft(double v) { left = v; update(); }
    void SetBlockTop(double v) { top = v; update(); }
    void SetBlockWidth(double v) { width = v; update(); }
    void SetBlockHeight(double v) { height = v; update(); }
    // The height of a text in the picture's font, in the user scale.
    double TextHeight(const std::string& text) const;
    void PrintMark(double x, double y, const std::string& fontName, const std::string& text);

    double scaleWidth = 1, scaleHeight = 1;
    double left = 0, top = 0, width = 0, height = 0;
    std::string mark;
    std::string markFont;
    double markX = 0, markY = 0;

protected:
    double width_px() const { return QWidget::width(); }
    double height_px() const { return QWidget::height(); }
    void paintEvent(QPaintEvent* event) override;
};
