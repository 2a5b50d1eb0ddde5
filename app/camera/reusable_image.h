#pragma once
// The image a renderer draws its next picture into: the last one it handed out when the
// receiver has let go of it (no allocation, no fresh pages to fault in), else a new one.
// Used on the renderer's thread only.

#include <QImage>
#include <atomic>
#include <utility>

namespace tarnel
{

class ReusableImage
{
  public:
    // A Format_RGB32 image of width × height that nobody else holds; null if it cannot be made.
    QImage take(int width, int height)
    {
        // Detached means the receiver dropped its copy: the pixels are ours alone again.
        if (last_.isDetached() && last_.width() == width && last_.height() == height) {
            // Qt reads the count relaxed; the receiver's last use of the pixels must come first.
            std::atomic_thread_fence(std::memory_order_acquire);
            return std::exchange(last_, QImage());
        }
        last_ = QImage();
        return QImage(width, height, QImage::Format_RGB32);
    }

    // Keeps a reference to the image handed out, to draw into again once it comes free.
    void handedOut(const QImage &image) { last_ = image; }

  private:
    QImage last_;
};

} // namespace tarnel
