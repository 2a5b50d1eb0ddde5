/*
 * Cuts or widens a region preview image to the part of the frame that the current zoom shows.
 * regionImageForZoom asks zoomCropRect for the zoom's frame rectangle. When that rectangle lies
 * inside the image's region, it takes that part out of the image, sharing the pixels where it can.
 * When the rectangle reaches past the region, it paints the image into a black canvas of the wider
 * rectangle.
 */
#include "app/window/view/region_display.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarnel
{
namespace
{

// True when inner lies wholly within outer, edges included, so a rectangle equal to outer counts
// as contained.
bool contains(const PixelRect &outer, const PixelRect &inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// A view into the image's pixels; the copy of `image` handed to the clean-up keeps them alive.
QImage sharedPart(const QImage &image, const PixelRect &part)
{
    // The whole image is wanted, so it is handed back as it is.
    if (part.x == 0 && part.y == 0 && part.width == image.width() && part.height == image.height())
        return image;
    // Only 32-bit rows can be addressed at 4 bytes per pixel; images of any other depth get a copy
    // of the part instead.
    if (image.depth() != 32)
        return image.copy(part.x, part.y, part.width, part.height);
    // This heap copy shares the pixel data and is deleted by the clean-up when the returned image
    // goes away.
    auto *owner = new QImage(image);
    const uchar *first = owner->constBits() + part.y * owner->bytesPerLine() + part.x * 4;
    return QImage(
        first, part.width, part.height, owner->bytesPerLine(), owner->format(),
        [](void *info) { delete static_cast<QImage *>(info); }, owner);
}

// The wanted region drawn at the image's scale (shrunk to fit within the image's size, so a
// far zoom-out does not build a frame-sized canvas), with the image in its region's place.
QImage placeInWiderView(const RegionPreviewImage &preview, const PixelRect &wanted)
{
    const RegionPreview &shows = preview.shows;
    // Example: a 1920×1080 frame, and a 960×540 image showing the zoom-2 region 960×540 at
    // (480,270), with the whole frame wanted. The scale starts at 1, and the minimum with 960/1920
    // and 540/1080 gives 0.5. The canvas is 960×540 and the image is drawn into 480×270 at
    // (240,135).
    double scale = double(shows.imageSize.width) / shows.region.width;
    scale = std::min({scale, double(shows.imageSize.width) / wanted.width,
                      double(shows.imageSize.height) / wanted.height});
    const int width = std::max(1, int(std::lround(wanted.width * scale)));
    const int height = std::max(1, int(std::lround(wanted.height * scale)));
    QImage canvas(width, height, QImage::Format_RGB32);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::black);
    const double sx = double(width) / wanted.width;
    const double sy = double(height) / wanted.height;
    const QRectF target((shows.region.x - wanted.x) * sx, (shows.region.y - wanted.y) * sy,
                        shows.region.width * sx, shows.region.height * sy);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, preview.image);
    return canvas;
}

} // namespace

QImage regionImageForZoom(const RegionPreviewImage &preview, double zoomFactor)
{
    const RegionPreview &shows = preview.shows;
    if (preview.image.isNull() || shows.region.width <= 0 || shows.region.height <= 0)
        return {};
    // The zoom's rectangle is in frame pixels, while the image's region may come from an older
    // zoom.
    const PixelRect wanted = zoomCropRect(shows.frameSize.width, shows.frameSize.height, zoomFactor);
    if (wanted.width <= 0 || wanted.height <= 0)
        return {};
    if (!contains(shows.region, wanted))
        return placeInWiderView(preview, wanted);
    // Maps the wanted frame rectangle to the image's own pixels.
    const PixelRect part = imageRectFor(shows, wanted);
    if (part.width <= 0 || part.height <= 0)
        return {};
    return sharedPart(preview.image, part);
}

RegionPreviewImage wholeFramePreview(const QImage &image)
{
    const PixelSize size{image.width(), image.height()};
    // The region is the whole frame, and the frame and image sizes are both the image's size, so
    // any zoom crops straight from it.
    return RegionPreviewImage{image, RegionPreview{PixelRect{0, 0, size.width, size.height}, size, size}};
}

} // namespace tarnel
