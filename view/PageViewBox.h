#pragma once
// One page box of the page view: a widget that keeps its drawing in an image
// (hidden and covered boxes keep their pages), offers it as a drawing surface
// in twips, and has an optional background picture (the paper texture) that
// comes back whenever the box is erased. Geometry is held in twips inside the
// box's frame. A recording box draws into a recording surface instead and
// copies its record along with its pixels, so tests can see which page a box
// holds.
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class Surface;
class SurfaceScreen;
class SurfaceRecording;

class PageBox : public QWidget {
public:
    enum class MouseKind { Down, Move, Up };
    using MouseHandler = std::function<void(int box, MouseKind kind, Qt::MouseButton button,
                                            Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, double x, double y,
                                            const QPoint& globalPos)>;

    PageBox(int index, bool recording, QWidget* parent);
    ~PageBox() override;

    int Index() const { return index_; }
    Surface& surface();
    // A surface that measures as the box's own does at one image pixel to the
    // screen pixel: widths and heights taken from it do not depend on the
    // screen's pixel ratio (the font, size and styles are the box's).
    Surface& MeasuringSurface();
    // The recording surface of a recording box, else nullptr.
    SurfaceRecording* Recording();
    // The drawing as it stands (ends any painting in progress), PixelRatio()
    // image pixels to each screen pixel of the box.
    const QImage& Image();

    // Geometry inside the frame, in twips. A negative width or height raises
    // error 380 and keeps the old size.
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetLeft(double twips);
    void SetTop(double twips);
    void SetWidth(double twips);
    void SetHeight(double twips);
    // While held, a new width or height changes the box's place and size at
    // once but its image only when the hold ends: a layout that sets both
    // makes one image, once, with the same pixels as two in turn. Nothing
    // may draw into or copy from a held box. An erase while held erases the
    // box at the size the hold ends with: nothing of the old drawing is
    // painted or copied into the new image.
    void HoldSize(bool hold);
    // Size of the box in the screen's (logical) pixels.
    int PixelWidth() const { return size_.width(); }
    int PixelHeight() const { return size_.height(); }
    // Image pixels per screen pixel: the page is drawn at the screen's own
    // resolution, so its text stays sharp on a high-density screen.
    double PixelRatio() const { return ratio_; }
    static double TwipsPerPixel();

    // Clears the drawing to the back colour and lays the background picture
    // back under it; the print position returns to 0, 0.
    void Erase();
    // The box stops sharing its blank image with boxes of its size.
    void MakeImageOwn();
    // A new background picture (or none) replaces the drawing, as erasing does.
    void SetPicture(const QImage& picture);
    void ClearPicture();
    // A background picture that agrees with the present one wherever that one
    // reaches (a larger cut of the same canvas): the drawing stays as it is.
    void WidenPicture(const QImage& picture);
    bool HasPicture() const { return !picture_.isNull(); }
    const QImage& Picture() const { return picture_; }

    // While held, the box's paints show its drawing as it stood when the
    // hold began (a page being drawn again, erased and then written, reaches
    // the screen only whole); the box is painted again as the last hold
    // ends. Holds nest. A box whose image changes size meanwhile paints as
    // it is.
    void HoldShownDrawing(bool hold);

    // Copies the top left of source, as much as fits this box, pixel for pixel.
    void CopyFrom(PageBox& source);
    // Copies the whole of source scaled into the whole of this box.
    void StretchFrom(PageBox& source);
    // Inverts the pixels of a rectangle given in twips.
    void InvertRect(double x, double y, double width, double height);
    // Counts what may have changed the drawing: drawing through the screen
    // surface, erases, copies, inversions and new images. A recording box
    // counts every use of its surface, whose record it cannot follow.
    uint64_t Changes() const { return changes_; }

    void SetMouseHandler(MouseHandler handler) { mouse_ = std::move(handler); }
    // Calls shown once, after the next paint of the box that puts its drawing
    // on a window the screen shows; a later call replaces an unanswered one.
    void WhenShown(std::function<void()> shown) { shown_ = std::move(shown); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class ScreenSurface;
    // Drawing reached the image: the box asks for a repaint unless one is
    // already on its way.
    void Drawn();
    // Paints an erase that is due. A box whose image is not filled yet
    // shares the blank of its size when it only shows the back colour, unless
    // toDrawOn: then the image is filled as the box's own, to be drawn on.
    void EraseNow(bool toDrawOn = false);
    void Rebuild(int widthPx, int heightPx);
    // Image pixels for a size in screen pixels, at the box's resolution.
    QSize ImagePixels(QSize screenPixels) const;
    // A new image of that many pixels at the box's resolution, not filled.
    QImage NewImage(QSize pixels) const;
    void Resize(int widthPx, int heightPx);
    void Ready();
    void EndPainting();
    void Place();
    void Mouse(MouseKind kind, QMouseEvent* event);

    int index_;
    bool recording_;
    QSize size_;        // screen pixels
    double ratio_ = 1;  // image pixels per screen pixel
    QImage image_;
    QImage picture_;
    std::unique_ptr<ScreenSurface> screen_;
    bool repaintAsked_ = false; // since the last paint
    int shownHolds_ = 0;
    QImage heldDrawing_;        // what the box shows while held
    uint64_t changes_ = 0;
    bool held_ = false;
    bool erasedHeld_ = false;   // the erase due was made while the size was held
    bool rebuildDue_ = false;   // size_ changed since the image was made
    QSize kept_{1, 1};          // the part of the image that the sizes since have left
    bool unfilled_ = false;     // image_ has no pixels yet, nor perhaps its size (an erase is due)
    bool eraseDue_ = false;     // the image is yet to be erased with these:
    uint32_t eraseBack_ = 0;
    QImage erasePicture_;
    QSize eraseSize_;
    QImage measureImage_;
    std::unique_ptr<SurfaceScreen> measure_;
    std::unique_ptr<SurfaceRecording> record_;
    double left_ = 0;
    double top_ = 0;
    double width_ = 15;
    double height_ = 15;
    MouseHandler mouse_;
    std::function<void()> shown_;
};

// The cover picture: a borderless box inside page box 0 sized to its picture.
class CoverPicture : public QWidget {
public:
    explicit CoverPicture(QWidget* parent) : QWidget(parent) {}
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // Position inside the page box in twips (also while hidden).
    double Left() const { return left_; }
    double Top() const { return top_; }
    void Move(double left, double top);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    double left_ = 0;
    double top_ = 0;
};
