#pragma once
// Synthetic I420 pictures whose pixels say where they came from.

#include "app/camera/recording/i420_image.h"

#include <cstdint>
#include <memory>

namespace tarnel::test
{

// Four quadrants of distinct luma: top-left, top-right, bottom-left, bottom-right.
inline constexpr std::uint8_t quadrantLuma[4] = {40, 90, 140, 190};

inline std::shared_ptr<I420Image> makeQuadrantPicture(int width, int height)
{
    auto image = std::make_shared<I420Image>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->y()[y * image->strideY() + x] = quadrantLuma[(y >= height / 2) * 2 + (x >= width / 2)];
    std::fill(image->u(), image->u() + 2 * image->strideUV() * ((height + 1) / 2), 128);
    return image;
}

// Luma = column index (clamped to 255); chroma U = 4 x chroma row, so crops show in x and y.
inline std::shared_ptr<I420Image> makeRampPicture(int width, int height)
{
    auto image = std::make_shared<I420Image>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->y()[y * image->strideY() + x] = std::uint8_t(std::min(x, 255));
    for (int y = 0; y < (height + 1) / 2; ++y)
        for (int x = 0; x < image->strideUV(); ++x) {
            image->u()[y * image->strideUV() + x] = std::uint8_t(std::min(4 * y, 255));
            image->v()[y * image->strideUV() + x] = 128;
        }
    return image;
}

// A moving gradient: something for the encoder to do, different in every frame.
inline std::shared_ptr<I420Image> makeMovingPicture(int width, int height, int index)
{
    auto image = std::make_shared<I420Image>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->y()[y * image->strideY() + x] = std::uint8_t((x + y + 4 * index) & 0xff);
    std::fill(image->u(), image->u() + 2 * image->strideUV() * ((height + 1) / 2), 128);
    return image;
}

} // namespace tarnel::test
