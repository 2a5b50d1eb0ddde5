#pragma once
// Preview images for what the user sees: the zoom region of a camera frame, rendered to the
// device pixels the preview surface has for it (planPreviewRegion). MJPEG frames decode only
// the region's rows and iMCU columns, at the smallest DCT scale that gives those pixels; raw
// frames convert only the region. A final libyuv bilinear scale runs only when the decode
// does not land on the size. Keeps its decoder and buffers between frames; one renderer per
// thread (the frame queue's).

#include "app/camera/camera_frame.h"
#include "app/camera/jpeg_region_decoder.h"
#include "app/camera/preview_region.h"
#include "app/camera/recording/i420_image.h"
#include "app/camera/reusable_image.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace tarnel
{

// A preview image (Format_RGB32, in the frame's orientation: mirror and rotation are the
// view's) with the part of the frame it shows.
struct RegionPreviewImage {
    QImage image;
    RegionPreview shows;
};

class RegionPreviewRenderer
{
  public:
    // The frame as the view asks for it; a null image when the frame does not decode (short,
    // corrupt, or with another size in its JPEG header than the frame's own).
    RegionPreviewImage render(const CameraFrame &frame, const PreviewView &view);

    // The plan's region at exactly the plan's output size; null as above, or when the plan
    // was not made for this frame's size.
    QImage render(const CameraFrame &frame, const PreviewRegionPlan &plan);

    // The same from a frame already decoded to I420 (while recording, the recorder's picture):
    // the region is taken from it and scaled in Y'CbCr before the one conversion.
    RegionPreviewImage render(const I420Image &picture, bool fullRangeColor, const PreviewView &view);

  private:
    bool renderJpeg(const CameraFrame &frame, const PreviewRegionPlan &plan, QImage &image);
    bool renderRaw(const CameraFrame &frame, const PreviewRegionPlan &plan, QImage &image);

    JpegRegionDecoder jpeg_;
    std::vector<std::uint8_t> scratch_; // a raw region converted before its scale
    I420Image scaledPicture_;           // a decoded picture's region scaled to the output
    ReusableImage images_;
};

} // namespace tarnel
