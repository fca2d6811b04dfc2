#include "view/PageViewBox.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <array>
#include <cmath>
#include <utility>

#include "core/cSharedGraphicsAPI.h"
#include "platform/RtError.h"
#include "platform/SurfaceRecording.h"
#include "platform/SurfaceScreen.h"

namespace {

int ToPixels(double twips, double tpp) { return static_cast<int>(std::nearbyint(twips / tpp)); }

void CopySettings(const Surface& from, Surface& to)
{
    to.SetFontName(from.FontName());
    to.SetFontSize(from.FontSize());
    to.SetFontBold(from.FontBold());
    to.SetFontItalic(from.FontItalic());
    to.SetFontUnderline(from.FontUnderline());
    to.SetForeColor(from.ForeColor());
    to.SetBackColor(from.BackColor());
    to.SetCurrentX(from.CurrentX());
    to.SetCurrentY(from.CurrentY());
}

// Boxes laid out at one size share one blank image until something is drawn
// on them (an image copies itself at its first change), so the boxes that
// stay blank, the turning boxes of a book just opened among them, cost neither
// memory nor the time to fill it. The blank is made when the first box that
// shows it is looked at, not when the boxes are laid out: boxes erased again
// before anything looks at them (the shown ones get their paper at once) never
// need it.
class BlankImages {
public:
    static QImage Get(QSize pixels, uint32_t colour, int dotsPerMeterX, int dotsPerMeterY)
    {
        for (const Blank& b : Instance().blanks_)
            if (b.colour == colour && b.image.size() == pixels && b.image.dotsPerMeterX() == dotsPerMeterX &&
                b.image.dotsPerMeterY() == dotsPerMeterY)
                return b.image;
        QImage image = SurfaceScreen::MakePageImage(pixels.width(), pixels.height(), colour);
        image.setDotsPerMeterX(dotsPerMeterX);
        image.setDotsPerMeterY(dotsPerMeterY);
        Instance().Keep({image, colour});
        return image;
    }

    // The image is one of the kept blanks, untouched, in this colour.
    static bool IsBlank(const QImage& image, uint32_t colour)
    {
        for (const Blank& b : Instance().blanks_)
            if (b.colour == colour && !b.image.isNull() && b.image.constBits() == image.constBits())
                return true;
        return false;
    }

    // Forgets the blank that image is, if it is one: the boxes that still
    // share it keep it among themselves.
    static void Forget(const QImage& image)
    {
        for (Blank& b : Instance().blanks_)
            if (!b.image.isNull() && b.image.constBits() == image.constBits())
                b = Blank();
    }

    // Forgets the blanks no box shares any more: at rest the boxes hold no
    // more than their own images.
    static void ForgetUnshared()
    {
        for (Blank& b : Instance().blanks_)
            if (b.image.isDetached())
                b = Blank();
    }

private:
    struct Blank {
        QImage image;
        uint32_t colour = 0;
    };
    static BlankImages& Instance()
    {
        static BlankImages blanks;
        return blanks;
    }
    static void Clear() { Instance().blanks_ = {}; }
    void Keep(Blank blank)
    {
        if (!cleanupSet_ && QCoreApplication::instance()) {
            qAddPostRoutine(&BlankImages::Clear);
            cleanupSet_ = true;
        }
        blanks_[1] = std::move(blanks_[0]);
        blanks_[0] = std::move(blank);
    }

    std::array<Blank, 2> blanks_;
    bool cleanupSet_ = false;
};

} // namespace

// The box's screen surface: whatever is drawn through it asks the box for a
// repaint, so it reaches the screen also when the caller let a repaint run
// between taking the surface and drawing (a page's layout does).
class PageBox::ScreenSurface final : public SurfaceScreen {
public:
    ScreenSurface(QImage& image, PageBox& box) : SurfaceScreen(image), box_(box) {}
    void Print(const std::string& text, bool endLine) override
    {
        box_.Drawn();
        SurfaceScreen::Print(text, endLine);
    }
    void Line(double x1, double y1, double x2, double y2, uint32_t colour) override
    {
        box_.Drawn();
        SurfaceScreen::Line(x1, y1, x2, y2, colour);
    }
    void FillRect(double x, double y, double width, double height, uint32_t colour) override
    {
        box_.Drawn();
        SurfaceScreen::FillRect(x, y, width, height, colour);
    }
    void Cls() override
    {
        box_.Drawn();
        SurfaceScreen::Cls();
    }
    void PaintPicture(const QImage& picture, double x, double y, double width, double height) override
    {
        box_.Drawn();
        SurfaceScreen::PaintPicture(picture, x, y, width, height);
    }

private:
    PageBox& box_;
};

PageBox::PageBox(int index, bool recording, QWidget* parent) : QWidget(parent), index_(index), recording_(recording)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    if (recording_)
        record_ = std::make_unique<SurfaceRecording>();
    Rebuild(1, 1);
}

void PageBox::HoldSize(bool hold)
{
    held_ = hold;
    if (!held_) {
        Ready();
        if (std::exchange(erasedHeld_, false) && eraseDue_)
            eraseSize_ = size_;
    }
}

QSize PageBox::ImagePixels(QSize screenPixels) const
{
    return QSize(static_cast<int>(std::ceil(screenPixels.width() * ratio_)),
                 static_cast<int>(std::ceil(screenPixels.height() * ratio_)));
}

void PageBox::Ready()
{
    if (!rebuildDue_)
        return;
    rebuildDue_ = false;
    // A box laid out again at the size it has, with nothing cut off on the
    // way, keeps its picture as it is (or the erase it is yet to be made with).
    if (kept_ == size_ && ratio_ == std::max(devicePixelRatioF(), 1.0) &&
        (unfilled_ ? eraseSize_ == size_ : image_.size() == ImagePixels(size_)))
        return;
    Rebuild(size_.width(), size_.height());
}

void PageBox::Resize(int widthPx, int heightPx)
{
    size_ = QSize(std::max(widthPx, 1), std::max(heightPx, 1));
    // What a smaller size in between cut off stays cut off.
    kept_ = kept_.boundedTo(size_);
    rebuildDue_ = true;
    if (record_) {
        record_->scaleWidth = width_;
        record_->scaleHeight = height_;
    }
}

PageBox::~PageBox() { EndPainting(); }

double PageBox::TwipsPerPixel() { return cSharedGraphicsAPI::TwipsPerPixel(true); }

Surface& PageBox::surface()
{
    if (recording_) {
        ++changes_;
        return *record_;
    }
    // What is drawn through the surface asks for its repaint (ScreenSurface):
    // taking the surface to set a font or a colour repaints nothing.
    return *screen_;
}

Surface& PageBox::MeasuringSurface()
{
    if (recording_)
        return *record_;
    if (ratio_ == 1)
        return *screen_;
    if (!measure_) {
        measureImage_ = SurfaceScreen::MakePageImage(1, 1);
        measure_ = std::make_unique<SurfaceScreen>(measureImage_);
    }
    if (measure_->FontName() != screen_->FontName())
        measure_->SetFontName(screen_->FontName());
    if (measure_->FontSize() != screen_->FontSize())
        measure_->SetFontSize(screen_->FontSize());
    if (measure_->FontBold() != screen_->FontBold())
        measure_->SetFontBold(screen_->FontBold());
    if (measure_->FontItalic() != screen_->FontItalic())
        measure_->SetFontItalic(screen_->FontItalic());
    if (measure_->FontUnderline() != screen_->FontUnderline())
        measure_->SetFontUnderline(screen_->FontUnderline());
    return *measure_;
}

SurfaceRecording* PageBox::Recording() { return record_.get(); }

void PageBox::EndPainting()
{
    if (screen_)
        screen_->End();
}

void PageBox::EraseNow(bool toDrawOn)
{
    if (!eraseDue_)
        return;
    eraseDue_ = false;
    EndPainting();
    const uint32_t back = eraseBack_;
    const QImage picture = std::exchange(erasePicture_, QImage());
    const bool unfilled = std::exchange(unfilled_, false);
    // An image not filled yet may be one of an earlier size: the erase is
    // made at the size the box had when it was erased or laid out.
    const QSize pixels = unfilled ? ImagePixels(eraseSize_) : image_.size();
    if (picture.isNull()) {
        if (unfilled && !toDrawOn) {
            image_ = BlankImages::Get(pixels, back, image_.dotsPerMeterX(), image_.dotsPerMeterY());
            return;
        }
        if (!unfilled && BlankImages::IsBlank(image_, back))
            return;
    }
    // A shared image, or one of another size, is refilled whole: a new one of
    // its kind, not a copy.
    if (!image_.isDetached() || image_.size() != pixels) {
        QImage fresh(pixels, image_.format());
        fresh.setDotsPerMeterX(image_.dotsPerMeterX());
        fresh.setDotsPerMeterY(image_.dotsPerMeterY());
        image_ = fresh;
    }
    // The background lies at its own size in screen pixels; the back colour
    // fills what it leaves. At one image pixel to the screen pixel an opaque
    // background is copied pixel for pixel over the part it covers, and only
    // the rest is filled first.
    const bool copied = !picture.isNull() && ratio_ == 1 && !picture.hasAlphaChannel() &&
                        picture.devicePixelRatio() == 1;
    SurfaceScreen::FillBeyond(image_, copied ? picture.size() : QSize(), back);
    if (picture.isNull())
        return;
    QPainter p(&image_);
    if (ratio_ == 1) {
        p.drawImage(0, 0, picture);
    } else {
        const QRectF part(0, 0, std::min(picture.width(), eraseSize_.width()),
                          std::min(picture.height(), eraseSize_.height()));
        p.drawImage(QRectF(0, 0, part.width() * ratio_, part.height() * ratio_), picture, part);
    }
}

void PageBox::MakeImageOwn()
{
    // An image not filled yet is the box's own already: the erase due fills
    // it now, not in the middle of a turn.
    if (unfilled_)
        EraseNow(true);
    if (image_.isDetached())
        return;
    // Boxes are given their own images together: the last that shares a
    // blank keeps the blank itself instead of a copy of it.
    BlankImages::Forget(image_);
    image_.detach();
    BlankImages::ForgetUnshared();
}

const QImage& PageBox::Image()
{
    EraseNow();
    EndPainting();
    return image_;
}

void PageBox::Rebuild(int widthPx, int heightPx)
{
    widthPx = std::max(widthPx, 1);
    heightPx = std::max(heightPx, 1);
    const uint32_t back = screen_ ? screen_->BackColor() : 0xFFFFFF;
    // What the old image showed stays, unless it was as blank as the new one,
    // the box was never laid out (its one pixel shows nothing) or it was
    // erased for the new size (its erase stays due, at that size).
    const bool laidOut = kept_.width() > 1 || kept_.height() > 1;
    const bool blankDue = unfilled_ && erasePicture_.isNull() && eraseBack_ == back;
    const bool erasedForSize = eraseDue_ && erasedHeld_;
    bool keepOld = !image_.isNull() && laidOut && !blankDue && !erasedForSize;
    if (keepOld) {
        EraseNow();
        keepOld = !BlankImages::IsBlank(image_, back);
    }
    const double oldRatio = ratio_;
    ratio_ = std::max(devicePixelRatioF(), 1.0);
    // At the same resolution the surface stays and draws into the new image:
    // a page that is being drawn through it while messages run (a resize
    // among them) goes on into the new image instead of through a surface
    // that is gone. Another resolution needs a surface of its own.
    std::unique_ptr<ScreenSurface> old;
    if (screen_) {
        screen_->End();
        if (oldRatio != ratio_)
            old = std::move(screen_);
    }
    size_ = QSize(widthPx, heightPx);
    ++changes_;
    if (record_) {
        record_->scaleWidth = width_;
        record_->scaleHeight = height_;
    }
    if (!keepOld) {
        // Nothing to keep: the box shows the back colour (or the erase made
        // for it) and its pixels wait for whatever needs them, which makes
        // the image at the box's size then; an erase before that replaces
        // them. A box laid out again and again before anything looks at it
        // (a hidden box while the window is resized) makes no image.
        unfilled_ = true;
        eraseDue_ = true;
        if (!erasedForSize) {
            eraseBack_ = back;
            erasePicture_ = QImage();
        }
        eraseSize_ = size_;
        kept_ = size_;
        // The image waiting stays the one the surface measures with, at the
        // same resolution; another resolution has a surface of its own.
        if (old || !screen_ || image_.isNull()) {
            image_ = NewImage(ImagePixels(size_));
            if (!screen_)
                screen_ = std::make_unique<ScreenSurface>(image_, *this);
            if (old)
                CopySettings(*old, *screen_);
        }
        return;
    }
    QImage image = NewImage(ImagePixels(size_));
    {
        const QSize keptPixels(static_cast<int>(std::ceil(kept_.width() * ratio_)),
                               static_cast<int>(std::ceil(kept_.height() * ratio_)));
        // At the same resolution the old pixels are copied over the kept part
        // and the back colour fills the rest.
        SurfaceScreen::FillBeyond(image, oldRatio == ratio_ ? keptPixels.boundedTo(image_.size()) : QSize(), back);
        QPainter p(&image);
        p.setClipRect(QRect(QPoint(0, 0), keptPixels));
        if (oldRatio == ratio_)
            p.drawImage(0, 0, image_);
        else
            p.drawImage(QRectF(0, 0, image_.width() * ratio_ / oldRatio, image_.height() * ratio_ / oldRatio), image_);
    }
    image_ = image;
    kept_ = size_;
    if (!screen_)
        screen_ = std::make_unique<ScreenSurface>(image_, *this);
    if (old)
        CopySettings(*old, *screen_);
}

QImage PageBox::NewImage(QSize pixels) const
{
    // The surface measures in twips at the image's resolution: ratio_ times
    // the screen's, so a twip covers as much of the screen as before.
    const int dotsPerMeter = static_cast<int>(std::nearbyint(SurfaceScreen::ScreenDotsPerMeter() * ratio_));
    QImage image(pixels, QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

void PageBox::Place()
{
    const double tpp = TwipsPerPixel();
    setGeometry(ToPixels(left_, tpp), ToPixels(top_, tpp), size_.width(), size_.height());
}

void PageBox::SetLeft(double twips)
{
    left_ = twips;
    Place();
}

void PageBox::SetTop(double twips)
{
    top_ = twips;
    Place();
}

void PageBox::SetWidth(double twips)
{
    if (twips < 0)
        rt::Raise(380, "Invalid property value");
    width_ = twips;
    Resize(ToPixels(width_, TwipsPerPixel()), size_.height());
    if (!held_)
        Ready();
    Place();
}

void PageBox::SetHeight(double twips)
{
    if (twips < 0)
        rt::Raise(380, "Invalid property value");
    height_ = twips;
    Resize(size_.width(), ToPixels(height_, TwipsPerPixel()));
    if (!held_)
        Ready();
    Place();
}

void PageBox::Erase()
{
    EndPainting();
    ++changes_;
    // The pixels follow when something needs them: a box erased again before
    // it is drawn on, shown or copied (a hidden turning box, a page box laid
    // out once more) is not painted for nothing.
    eraseDue_ = true;
    erasedHeld_ = held_;
    eraseBack_ = surface().BackColor();
    erasePicture_ = picture_;
    eraseSize_ = size_;
    screen_->SetCurrentX(0);
    screen_->SetCurrentY(0);
    if (record_) {
        record_->ClearRecord();
        record_->calls.push_back("Cls");
        record_->SetCurrentX(0);
        record_->SetCurrentY(0);
    }
    update();
}

void PageBox::SetPicture(const QImage& picture)
{
    picture_ = picture;
    Erase();
    if (record_)
        record_->calls.push_back("Picture");
}

void PageBox::WidenPicture(const QImage& picture) { picture_ = picture; }

void PageBox::ClearPicture()
{
    picture_ = QImage();
    Erase();
    if (record_)
        record_->calls.push_back("Picture=none");
}

void PageBox::CopyFrom(PageBox& source)
{
    EraseNow(true);
    source.EraseNow();
    EndPainting();
    source.EndPainting();
    ++changes_;
    cSharedGraphicsAPI::Instance().BitBlt(image_, 0, 0, image_.width(), image_.height(), source.image_, 0, 0,
                                          cSharedGraphicsAPI::SRCCOPY);
    if (record_ && source.record_) {
        record_->prints = source.record_->prints;
        record_->pictures = source.record_->pictures;
        record_->calls.push_back("CopyFrom " + std::to_string(source.index_));
    }
    update();
}

void PageBox::StretchFrom(PageBox& source)
{
    EraseNow(true);
    source.EraseNow();
    EndPainting();
    source.EndPainting();
    ++changes_;
    cSharedGraphicsAPI::Instance().StretchBlt(image_, 0, 0, image_.width(), image_.height(), source.image_, 0, 0,
                                              source.image_.width(), source.image_.height(),
                                              cSharedGraphicsAPI::SRCCOPY);
    if (record_ && source.record_) {
        record_->prints = source.record_->prints;
        record_->calls.push_back("StretchFrom " + std::to_string(source.index_));
    }
    update();
}

void PageBox::InvertRect(double x, double y, double width, double height)
{
    EraseNow(true);
    EndPainting();
    ++changes_;
    const double tpp = TwipsPerPixel();
    const double dtpp = tpp / ratio_; // twips per image pixel
    QRect r(ToPixels(x, dtpp), ToPixels(y, dtpp), ToPixels(width, dtpp), ToPixels(height, dtpp));
    r = r.normalized().intersected(image_.rect());
    if (!r.isEmpty()) {
        QImage band = image_.copy(r);
        band.invertPixels();
        QPainter p(&image_);
        p.drawImage(r.topLeft(), band);
    }
    if (record_) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Invert %g %g %g %g", x, y, width, height);
        record_->calls.push_back(buf);
    }
    update();
}

void PageBox::Drawn()
{
    ++changes_;
    EraseNow(true);
    if (repaintAsked_)
        return;
    repaintAsked_ = true;
    update();
}

void PageBox::HoldShownDrawing(bool hold)
{
    if (hold) {
        if (shownHolds_++ > 0)
            return;
        EndPainting();
        // An erase still due has left the pixels the screen shows in place.
        if (!unfilled_ && !held_ && !rebuildDue_)
            heldDrawing_ = image_;
        return;
    }
    if (shownHolds_ == 0 || --shownHolds_ > 0)
        return;
    heldDrawing_ = QImage();
    update();
}

void PageBox::paintEvent(QPaintEvent*)
{
    repaintAsked_ = false;
    if (!heldDrawing_.isNull() && heldDrawing_.size() == image_.size()) {
        QPainter p(this);
        p.drawImage(QRectF(0, 0, size_.width(), size_.height()), heldDrawing_);
        return;
    }
    EraseNow();
    EndPainting();
    {
        QPainter p(this);
        p.drawImage(QRectF(0, 0, size_.width(), size_.height()), image_);
    }
    // A paint into a window that is not on the screen yet shows nothing: the
    // paint that follows its exposure is the one that counts.
    const QWindow* window = this->window()->windowHandle();
    if (shown_ && window && window->isExposed())
        std::exchange(shown_, nullptr)();
}

void PageBox::Mouse(MouseKind kind, QMouseEvent* event)
{
    if (!mouse_)
        return;
    const double tpp = TwipsPerPixel();
    const QPointF at = event->position();
    mouse_(index_, kind, event->button(), event->buttons(), event->modifiers(), at.x() * tpp, at.y() * tpp,
           event->globalPosition().toPoint());
}

void PageBox::mousePressEvent(QMouseEvent* event) { Mouse(MouseKind::Down, event); }
void PageBox::mouseMoveEvent(QMouseEvent* event) { Mouse(MouseKind::Move, event); }
void PageBox::mouseReleaseEvent(QMouseEvent* event) { Mouse(MouseKind::Up, event); }

void CoverPicture::SetPicture(const QImage& picture)
{
    picture_ = picture;
    resize(picture_.size());
}

void CoverPicture::Move(double left, double top)
{
    left_ = left;
    top_ = top;
    const double tpp = PageBox::TwipsPerPixel();
    move(ToPixels(left, tpp), ToPixels(top, tpp));
}

void CoverPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}
