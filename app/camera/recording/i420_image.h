#pragma once
// Planar 4:2:0 pictures: the one pixel layout of the recording path, from the JPEG decoder to
// the encoder. I420Image owns its pixels; I420View borrows them (a crop is only a view with
// moved plane pointers). An image is immutable once shared, so any thread may read it. A new
// image's pixels are not cleared: whoever makes one writes every pixel (a 4K frame is 12 MB,
// and clearing it first would cost a pass over memory per frame for nothing).

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnel
{

struct I420View {
    const std::uint8_t *y = nullptr;
    const std::uint8_t *u = nullptr;
    const std::uint8_t *v = nullptr;
    int strideY = 0;
    int strideU = 0;
    int strideV = 0;
    int width = 0;
    int height = 0;

    // The rectangle (x, y, w, h) of this picture; chroma offsets round down to whole samples.
    I420View cropped(int x, int y, int w, int h) const;
};

class I420Image
{
  public:
    I420Image() = default;
    I420Image(int width, int height);
    I420Image(I420Image &&) = default;
    I420Image &operator=(I420Image &&) = default;

    int width() const { return width_; }
    int height() const { return height_; }
    int strideY() const { return width_; }
    int strideUV() const { return (width_ + 1) / 2; }
    std::uint8_t *y() { return pixels_.get(); }
    std::uint8_t *u() { return y() + planeSizeY(); }
    std::uint8_t *v() { return u() + planeSizeUV(); }
    const std::uint8_t *y() const { return pixels_.get(); }
    const std::uint8_t *u() const { return y() + planeSizeY(); }
    const std::uint8_t *v() const { return u() + planeSizeUV(); }
    I420View view() const;
    bool empty() const { return !pixels_; }

    // Paints the whole picture black. Pictures decoded from JPEG are full range, so black is 0.
    void fillBlack();

  private:
    std::size_t planeSizeY() const { return std::size_t(width_) * height_; }
    std::size_t planeSizeUV() const { return std::size_t(strideUV()) * ((height_ + 1) / 2); }

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

using I420ImagePtr = std::shared_ptr<const I420Image>;

// One frame handed to the recorder: the decoded picture and the camera's own time stamp.
struct RecordedFrame {
    I420ImagePtr image;
    std::int64_t timestampNs = 0; // CLOCK_MONOTONIC, as the camera stamped it
    bool fullRangeColor = true;   // decoded from JPEG (full range) or a raw format (limited)
};

} // namespace tarnel
