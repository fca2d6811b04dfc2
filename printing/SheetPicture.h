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
    void SetBlockLeft(double v) { blockLeft = v; update(); }
    void SetBlockTop(double v) { blockTop = v; update(); }
    void SetBlockWidth(double v) { blockWidth = v; update(); }
    void SetBlockHeight(double v) { blockHeight = v; update(); }
    // The height of a text in the picture's font, in the user scale.
    double TextHeight(const std::string& text) const;
    void PrintMark(double x, double y, const std::string& fontName, const std::string& text);

    double scaleWidth = 1, scaleHeight = 1;
    double blockLeft = 0, blockTop = 0, blockWidth = 0, blockHeight = 0;
    std::string mark;
    std::string markFont;
    double markX = 0, markY = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
