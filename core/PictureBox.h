#pragma once
// A picture box on screen: a widget that keeps its drawing in an image (so it
// survives repaints) and offers it as a drawing surface in twips.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

class Surface;
class SurfaceScreen;

class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // The surface that draws into the box; valid until the box is resized.
    Surface& surface();
    // The drawing as it stands (ends any painting in progress).
    const QImage& picture();

    // The system's window background and button text colours, as 0x00BBGGRR.
    static std::uint32_t WindowColour();
    static std::uint32_t ButtonTextColour();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Rebuild(const QSize& size);

    QImage image_;
    std::unique_ptr<SurfaceScreen> surface_;
};
