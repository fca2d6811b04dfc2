#pragma once
// Thin wrappers over window and drawing facilities: freezing a window's
// drawing while it is rebuilt, copying pictures between drawing targets,
// window frame metrics in the window's own units (twips), stacking order, and
// a few self-contained drawing routines. Keeps no state beyond the one frozen
// window and the memory drawing contexts it hands out.
#include <QImage>
#include <QPixmap>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QComboBox;
class QPaintDevice;
class QWidget;

class cSharedGraphicsAPI {
public:
    // The system metrics the frame members read, in pixels.
    enum class Metric { HScrollHeight, VScrollWidth, FrameWidth, CaptionHeight, MenuHeight };
    // Raster operations of the blits (the classic codes).
    static constexpr std::uint32_t SRCCOPY = 0x00CC0020;
    static constexpr std::uint32_t SRCPAINT = 0x00EE0086;
    static constexpr std::uint32_t SRCAND = 0x008800C6;
    static constexpr std::uint32_t SRCINVERT = 0x00660046;
    static constexpr std::uint32_t NOTSRCCOPY = 0x00330008;

    static cSharedGraphicsAPI& Instance();

    // Freezes drawing in one window; nullptr unfreezes whichever is frozen.
    // Only one window is frozen at a time: freezing another fails (false).
    bool LockWindowUpdate(QWidget* hWnd);

    // Memory drawing contexts: a handle names an image (the selected bitmap).
    // CreateCompatibleDC gives a context holding a 1 x 1 picture; SelectObject
    // puts a bitmap made by CreateBitmap into it and answers the one before.
    std::int32_t CreateCompatibleDC(std::int32_t hDC);
    std::int32_t CreateBitmap(const QImage& picture);
    std::int32_t SelectObject(std::int32_t hDC, std::int32_t hObject);
    std::int32_t DeleteDC(std::int32_t hDC);
    // Printer escapes do not exist here; every escape answers 0 (not supported).
    std::int32_t Escape(std::int32_t hDC, std::int32_t nEscape, std::int32_t nCount, std::int32_t lpInData,
                        std::int32_t lpOutData);
    // The picture a context or bitmap handle draws into; nullptr for an unknown handle.
    QImage* Picture(std::int32_t handle);

    // Copies picSrc turned by angle (radians) about its centre into picDest.
    void RotatePictureBox(const QImage& picSrc, QImage& picDest, double angle);
    // Makes the window taller by the part of its title bar above 276 twips.
    void AdjustWindowHeight(QWidget* aForm);
    // A picture of the active window (true) or the whole screen.
    QPixmap GetScreenBitmap(bool ActiveWindow);
    // Shows as many items of the combo's open list as fit above max_extent (twips).
    void SetDropdownHeight(QWidget* fForm, QComboBox* cbo, int max_extent);

    std::int32_t hScrollBarHeight(QWidget* frm);
    std::int32_t vScrollBarWidth(QWidget* frm);
    std::int32_t hWindowFrameWidth(QWidget* frm);
    std::int32_t FrameThickness(QWidget* frm);
    std::int32_t BorderThickness(QWidget* frm);
    std::int32_t WindowFrameWidth(QWidget* frm);
    std::int32_t WindowTitleHeight(QWidget* frm);
    std::int32_t WindowMenuHeight(QWidget* frm);

    void MakeNormal(QWidget* hWnd);
    void MakeTopMost(QWidget* hWnd);

    // Prints txt in bold, turned by angle degrees, centred on (x, y) pixels.
    void DrawCenteredRotatedText(QPaintDevice* pic, const std::string& txt, const std::string& Fontname, float x,
                                 float y, float angle, int font_points);
    void GetCursorPos(QPoint& point);
    // Maps points from one window's coordinates to another's (nullptr: the screen).
    void MapWindowPoints(QWidget* from, QWidget* to, QPoint* points, int count);
    std::int32_t StretchBlt(QImage& target, int x, int y, int width, int height, const QImage& source, int sx,
                            int sy, int sWidth, int sHeight, std::uint32_t rop);
    void BitBlt(QImage& target, int x, int y, int width, int height, const QImage& source, int sx, int sy,
                std::uint32_t rop);

    // Test seam: answers the system metrics in pixels; empty puts the style's back.
    void SetMetricSource(std::function<int(Metric)> source);
    // Twips per pixel of the screen across (true) or down.
    static double TwipsPerPixel(bool horizontal);

private:
    cSharedGraphicsAPI() = default;
    QPoint RotatePoint(int cx, int cy, QPoint p, double angle) const;
    int MetricPixels(Metric m, QWidget* frm) const;
    std::int32_t MetricUnits(Metric m, QWidget* frm, bool horizontal) const;

    struct Context {
        std::int32_t selected = 0;
    };
    std::function<int(Metric)> metrics_;
    std::int32_t nextHandle_ = 1;
    std::map<std::int32_t, Context> contexts_;
    std::map<std::int32_t, QImage> bitmaps_;
};
