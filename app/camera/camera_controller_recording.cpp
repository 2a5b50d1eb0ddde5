// Recording inside the camera controller: start, stop, the view options and the per-frame job
// on the recording queue. Minimal version: recording is refused with a status text.

#include "app/camera/camera_controller.h"

namespace tarnel {

struct CameraController::RecordingState {
};

void CameraController::RecordingStateDeleter::operator()(RecordingState *state) const
{
    delete state;
}

std::unique_ptr<CameraController::RecordingState, CameraController::RecordingStateDeleter>
CameraController::makeRecordingState()
{
    return std::unique_ptr<RecordingState, RecordingStateDeleter>(new RecordingState);
}

bool CameraController::isRecording() const
{
    return recordingActive_.load();
}

void CameraController::startRecording(const QString &path)
{
    {
        std::lock_guard lock(recordingControlLock_);
        stopRecordingRequested_ = false;
    }
    postStatus(QStringLiteral("当前摄像头不支持录像。"),
               QStringLiteral("Video recording is not available for this camera."));
    postRecordingState(false, path);
}

void CameraController::stopRecording()
{
    std::lock_guard lock(recordingControlLock_);
    stopRecordingRequested_ = true;
}

void CameraController::updateMovieOutputViewOptions(bool horizontalMirror, int rotationDegrees,
                                                    std::optional<double> zoomFactor)
{
    std::lock_guard lock(movieViewOptionsLock_);
    movieHorizontalMirror_ = horizontalMirror;
    movieRotationDegrees_ = rotationDegrees;
    if (zoomFactor)
        movieZoomFactor_ = (*zoomFactor >= 1.0) ? *zoomFactor : 1.0;  // NaN compares false: 1.0
}

void CameraController::recordFrame(const CameraFramePtr &)
{
    std::lock_guard lock(recordingFramePendingLock_);
    recordingFramePending_ = false;
}

}  // namespace tarnel
