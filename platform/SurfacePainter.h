#pragma once
// A surface that paints with QPainter on a paint device whose pixels are
// converted to twips at the device's own resolution (15 twips to the pixel at
// 96 dots per inch).
#include <QFont>
#include <QPainter>

#include <memory>

#include "platform/SurfaceBase.h"

class QPaintDevice;

class SurfacePainter : public SurfaceBase {
public:
    ~SurfacePainter() override;

    double TextWidth(const std::string& text) override;
    double TextHeight(const std::string& text) override;
    void Print(const std::string& text, bool endLine) override;
    void Line(double x1, double y1, double x2, double y2, uint32_t colour) override;
    void FillRect(double x, double y, double width, double height, uint32_t colour) override;
    void Cls() override;
    void PaintPicture(const QImage& picture, double x, double y, double width, double height) override;
    double ScaleWidth() const override;
    double ScaleHeight() const override;

    double TwipsPerPixel() const { return twipsPerPixel_; }
    // Ends painting (the device can then be read or the printer finishes).
    void End();

protected:
    // device must outlive the surface.
    explicit SurfacePainter(QPaintDevice* device);
    void FontChanged() override;
    QPainter& Painter();

private:
    QPaintDevice* device_;
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    double twipsPerPixel_ = 15;
};

// Converts 0x00BBGGRR to a QColor.
QColor ColourFromBgr(uint32_t colour);
