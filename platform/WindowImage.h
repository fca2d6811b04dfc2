#pragma once
// A window's image: the memory its contents are drawn into before they go to
// the screen, which the window system makes at the window's first drawing. Its
// pages are fresh memory, and the first drawing, which fills them all, paid a
// fault for each (in a virtual machine a second one on the host).

class QWidget;

namespace rt {

// Makes a shown top-level window's image now, at the window's size, as its
// first drawing would, and has a helper thread make its pages present while
// the program goes on. The window waits for the helper before anything that
// could remake or free the image (a resize, a drawing, hiding, closing, its
// end). A window without an image of its own, or a second call, changes nothing.
void PrepareWindowImage(QWidget& window);

} // namespace rt
