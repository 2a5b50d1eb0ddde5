#pragma once
// A test picture whose every pixel differs from its neighbours, so any misplaced, mirrored or
// turned pixel shows.

#include <QImage>

namespace tarnel::test
{

inline QImage numberedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x * 7 + y * 13) & 0xff));
    return image;
}

} // namespace tarnel::test
