#pragma once
// The picture a snapshot saves: the user's view (zoom crop, mirror, rotation) at the camera's
// full resolution. A camera frame is decoded whole to I420 and goes through the recorder's
// own transform, so a photo and a movie frame of the same view are cut and turned alike. When
// only the preview image is left it is transformed in 32-bit pixels instead.
//
// Threads: pure functions on immutable inputs; run on the photo worker, any thread.

#include "app/camera/camera_frame.h"
#include "app/camera/recording/i420_image.h"
#include "app/camera/recording/movie_view_transform.h"

#include <QImage>
#include <memory>

namespace tarnel
{

// Either planar 4:2:0 (from a camera frame) or 32-bit RGB (from the preview); null when both
// are empty.
struct SnapshotPicture {
    I420ImagePtr i420;
    bool fullRangeColor = true; // I420 only: decoded from JPEG (full) or a raw format (limited)
    QImage rgb;                 // Format_RGB32 or ARGB32

    bool isNull() const { return !i420 && rgb.isNull(); }
    int width() const { return i420 ? i420->width() : rgb.width(); }
    int height() const { return i420 ? i420->height() : rgb.height(); }
};

// A camera frame decoded at its own size, then zoom-cropped and scaled back to that size,
// mirrored and rotated. Null when the frame does not decode.
SnapshotPicture renderCameraFrameSnapshot(const CameraFrame &frame, const MovieViewOptions &view);

// The same view for a preview image: the zoom crop scaled back to the image's size (the crop
// itself when that scaling fails), then mirrored and rotated. Null when the transform fails.
SnapshotPicture renderPreviewFrameSnapshot(const QImage &frame, const MovieViewOptions &view);

// What a snapshot has to work with, gathered on the UI thread; the images are shared, never
// written again, so the worker may read them.
struct SnapshotSources {
    bool holdingLastFrameDuringReconnect = false; // the frozen picture of a reconnect is not live
    CameraFramePtr cameraFrame;                   // the newest full-size camera frame
    QImage lastRawFrame;                          // the last preview image as delivered
    QImage lastProcessedFrame;                    // the last preview image as shown
};

// Whether there is anything to save at all, decided without decoding (UI thread).
bool hasSnapshotSource(const SnapshotSources &sources);

// The picture to save: the camera frame, else the preview image as delivered (each with the
// view applied), else the preview image as shown. Null when there is none, while a reconnect
// holds the last frame, or when the view cannot be applied to the chosen picture.
SnapshotPicture renderSnapshot(const SnapshotSources &sources, const MovieViewOptions &view);

} // namespace tarnel
