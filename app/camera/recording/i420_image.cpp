/*
 * Planar 4:2:0 pictures in one block, Y then U then V; a crop only moves the plane pointers.
 */
#include "app/camera/recording/i420_image.h"

#include <cstring>

namespace tarnel
{

I420View I420View::cropped(int x, int y0, int w, int h) const
{
    I420View out = *this;
    out.y = y + std::ptrdiff_t(y0) * strideY + x;
    // Chroma offsets halve and round down: x = 5 starts the chroma at column 2.
    out.u = u + std::ptrdiff_t(y0 / 2) * strideU + x / 2;
    out.v = v + std::ptrdiff_t(y0 / 2) * strideV + x / 2;
    out.width = w;
    out.height = h;
    return out;
}

I420Image::I420Image(int width, int height) : width_(width), height_(height)
{
    const std::size_t size = planeSizeY() + 2 * planeSizeUV();
    if (size > 0)
        pixels_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
}

I420View I420Image::view() const
{
    return I420View{y(), u(), v(), strideY(), strideUV(), strideUV(), width_, height_};
}

void I420Image::fillBlack()
{
    std::memset(y(), 0, planeSizeY());
    // U and V lie back to back, so one fill with neutral 128 covers both.
    std::memset(u(), 128, 2 * planeSizeUV());
}

} // namespace tarnel
