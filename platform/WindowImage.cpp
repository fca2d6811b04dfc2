#include "platform/WindowImage.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include "platform/LargeBuffers.h"
#include "platform/WorkAhead.h"

namespace rt {

namespace {

// Lives as the window's child while the helper may run; every event that
// could remake or free the image first waits for the helper.
class ImageMaker : public QObject {
public:
    ImageMaker(QWidget& window, const char* data, size_t size) : QObject(&window)
    {
        setObjectName(kName);
        window.installEventFilter(this);
        helper_ = HelperTask([data, size] { MakePresent(data, size); });
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::ScreenChangeInternal:
        case QEvent::PlatformSurface:
        case QEvent::WinIdChange:
        case QEvent::ParentChange:
            Finish();
            break;
        default:
            break;
        }
        return false;
    }

    static constexpr const char* kName = "WindowImageMaker";

private:
    // Once: no event reaches the filter after it is removed.
    void Finish()
    {
        helper_.Wait();
        parent()->removeEventFilter(this);
    }

    // Its end waits for the helper: the window's children end before its image.
    HelperTask helper_;
};

} // namespace

void PrepareWindowImage(QWidget& window)
{
    if (!window.isWindow() || !window.isVisible() || window.findChild<QObject*>(ImageMaker::kName, Qt::FindDirectChildrenOnly))
        return;
    QBackingStore* store = window.backingStore();
    if (!store)
        return;
    if (store->size() != window.size())
        store->resize(window.size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    if (image->isNull())
        return;
    // Without a helper the pages come as the first drawing touches them.
    new ImageMaker(window, reinterpret_cast<const char*>(image->constBits()), static_cast<size_t>(image->sizeInBytes()));
}

} // namespace rt
