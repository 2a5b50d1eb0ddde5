/*
 * Builds the picture a snapshot saves from the sources gathered on the UI thread. renderSnapshot
 * tries the full camera frame first, through renderCameraFrameSnapshot, which decodes it to I420
 * and reuses the recording transform. If that gives nothing it falls back to the raw preview
 * image, transformed by the QImage pipeline, and last to the processed preview image as it is.
 * hasSnapshotSource answers the same question without decoding, so it can say yes while
 * renderSnapshot still returns an empty picture.
 */
#include "app/window/snapshot/snapshot_picture.h"

#include "app/camera/recording/recording_frame_decoder.h"
#include "app/window/view/view_transform.h"

namespace tarnel
{

SnapshotPicture renderCameraFrameSnapshot(const CameraFrame &frame, const MovieViewOptions &view)
{
    RecordingFrameDecoder decoder;
    std::shared_ptr<I420Image> decoded = decoder.decode(frame);
    if (!decoded)
        return {};
    // The colour range comes from the frame's pixel format and travels with the picture, since the
    // I420 planes alone do not carry it.
    const bool fullRange = hasFullRangeColor(frame.pixelFormat);
    // With no zoom, mirror or rotation the decoded image is returned directly, without a transform
    // pass.
    if (isUntransformed(view))
        return SnapshotPicture{std::move(decoded), fullRange, {}};
    // The target size is worked out from the decoded size and the rotation, because a turn can
    // swap width and height.
    const MovieSize size = movieSizeForFrame(decoded->width(), decoded->height(), view.rotationDegrees);
    auto transformed = std::make_shared<I420Image>(transformForRecording(decoded->view(), view, size));
    if (transformed->empty())
        return {};
    return SnapshotPicture{std::move(transformed), fullRange, {}};
}

SnapshotPicture renderPreviewFrameSnapshot(const QImage &frame, const MovieViewOptions &view)
{
    if (frame.isNull())
        return {};
    PreviewImagePipeline pipeline;
    QImage picture = frame;
    // Only zooms above the threshold crop. The crop is scaled back to the frame's own size so the
    // photo keeps the preview's resolution, and a failed scale falls back to a detached copy of
    // the crop.
    if (view.zoomFactor > zoomCropThreshold) {
        const QImage crop = pipeline.cropForZoom(frame, view.zoomFactor);
        const QImage scaled = pipeline.scaleImage(crop, frame.width(), frame.height(), true);
        picture = scaled.isNull() ? crop.copy() : scaled;
    }
    picture = pipeline.applyViewTransform(picture, view.horizontalMirror, view.rotationDegrees);
    if (picture.isNull())
        return {};
    // Preview pictures carry RGB only, so the colour-range flag is left at its default and is not
    // used.
    return SnapshotPicture{nullptr, true, std::move(picture)};
}

bool hasSnapshotSource(const SnapshotSources &sources)
{
    // A frame frozen during a reconnect counts as nothing, even when images are still held.
    return !sources.holdingLastFrameDuringReconnect &&
           (sources.cameraFrame || !sources.lastRawFrame.isNull() || !sources.lastProcessedFrame.isNull());
}

SnapshotPicture renderSnapshot(const SnapshotSources &sources, const MovieViewOptions &view)
{
    if (sources.holdingLastFrameDuringReconnect)
        return {};
    // A camera frame that fails to decode or transform is not the end: the preview images are
    // tried next.
    if (sources.cameraFrame) {
        SnapshotPicture picture = renderCameraFrameSnapshot(*sources.cameraFrame, view);
        if (!picture.isNull())
            return picture;
    }
    if (!sources.lastRawFrame.isNull())
        return renderPreviewFrameSnapshot(sources.lastRawFrame, view);
    // The processed image is already the shown view, so it is returned without applying the view
    // again.
    if (!sources.lastProcessedFrame.isNull())
        return SnapshotPicture{nullptr, true, sources.lastProcessedFrame};
    return {};
}

} // namespace tarnel
