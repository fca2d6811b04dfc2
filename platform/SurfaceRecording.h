#pragma once
// A surface for tests: it draws nothing and records every call, in order, as
// one line of text; printed text is also kept as structured entries. Widths
// come from a character-width function (by default 100 twips for a character,
// 50 for a blank, 0 for a line feed, plus 20 in bold and 10 in italic), and
// one line is LineHeightTwips high.
#include <functional>
#include <string>
#include <vector>

#include "platform/SurfaceBase.h"

class SurfaceRecording : public SurfaceBase {
public:
    using CharWidthFn = std::function<double(unsigned char code, bool bold, bool italic)>;

    struct PrintCall {
        std::string text;
        double x = 0;
        double y = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        uint32_t colour = 0;
        bool transparent = false;
        bool endLine = false;
    };

    struct PictureCall {
        int width = 0; // pixels of the picture
        int height = 0;
        double x = 0;
        double y = 0;
    };

    SurfaceRecording();
    explicit SurfaceRecording(CharWidthFn widths);

    static double DefaultCharWidth(unsigned char code, bool bold, bool italic);

    void SetFontName(const std::string& name) override;
    void SetFontSize(double points) override;
    void SetFontBold(bool on) override;
    void SetFontItalic(bool on) override;
    void SetFontUnderline(bool on) override;
    void SetForeColor(uint32_t colour) override;
    void SetBackColor(uint32_t colour) override;
    void SetFontTransparent(bool on) override;
    void SetBkMode(int mode) override;

    double TextWidth(const std::string& text) override;
    double TextHeight(const std::string& text) override;
    void Print(const std::string& text, bool endLine) override;
    void Line(double x1, double y1, double x2, double y2, uint32_t colour) override;
    void FillRect(double x, double y, double width, double height, uint32_t colour) override;
    void Cls() override;
    void PaintPicture(const QImage& picture, double x, double y, double width, double height) override;
    double ScaleWidth() const override { return scaleWidth; }
    double ScaleHeight() const override { return scaleHeight; }
    bool IsPictureBox() const override { return pictureBox; }

    // Settings of the fake device.
    bool pictureBox = true;
    double lineHeightTwips = 240;
    double scaleWidth = 6000;
    double scaleHeight = 9000;
    // Makes every width measurement fail (error 5) from now on.
    bool failMeasuring = false;

    // What was asked of it.
    std::vector<std::string> calls;
    std::vector<PrintCall> prints;
    std::vector<PictureCall> pictures;
    int widthMeasurements = 0;

    // The text printed, joined, with "\n" for every line end.
    std::string PrintedText() const;
    void ClearRecord();

private:
    double Measure(const std::string& text) const;

    CharWidthFn widths_;
};
