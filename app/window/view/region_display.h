#pragma once
// The part of a region preview image that the view's zoom shows, before mirror and rotation.
// A preview image covers the region of the frame its view asked for; by the time it arrives
// the zoom may have moved on. Zooming in cuts the wanted part out of it; zooming out, before
// a frame for the wider region arrives, draws the image where its region lies in the wider
// view, on black. Pure image work; any thread.

#include "app/camera/region_preview_renderer.h"

#include <QImage>

namespace tarnel
{

// The preview image when it shows the whole frame at this zoom's region exactly, a view into
// its pixels when the zoom's region lies inside it, else a new image of the zoom's region (at
// the image's pixel scale, no larger than the image itself) with the image drawn in place.
// Null for a null or empty preview.
QImage regionImageForZoom(const RegionPreviewImage &preview, double zoomFactor);

// A preview image that shows a whole frame of its own size.
RegionPreviewImage wholeFramePreview(const QImage &image);

} // namespace tarnel
