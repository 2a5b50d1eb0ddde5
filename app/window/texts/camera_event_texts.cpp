/*
 * Turns the camera engine's typed failures and stream ends into UserMessage values: a Chinese
 * text, an English text and a third part for the engine's own detail. Known causes get a fixed
 * sentence with that detail empty. The remaining causes fall through to a generic prefix ending in
 * a colon, followed by the engine's description.
 */
#include "app/window/texts/camera_event_texts.h"

namespace tarnel
{

UserMessage cameraStartFailureMessage(const CameraStartError &error)
{
    // OpenFailed, FormatRejected and StreamFailed leave the switch and get the generic "Camera
    // start failed: " text with the error description appended.
    switch (error.failure) {
    case CameraStartFailure::NoCameraFound:
        return {QStringLiteral("未找到摄像头。请插入显微镜后点击刷新。"),
                QStringLiteral("No camera found. Connect the microscope and click Refresh."),
                {}};
    case CameraStartFailure::InputRefused:
        return {QStringLiteral("无法添加摄像头输入。"), QStringLiteral("Cannot add camera input."), {}};
    case CameraStartFailure::OutputRefused:
        return {QStringLiteral("无法添加视频输出。"), QStringLiteral("Cannot add video output."), {}};
    case CameraStartFailure::OpenFailed:
    case CameraStartFailure::FormatRejected:
    case CameraStartFailure::StreamFailed:
        break;
    }
    return {QStringLiteral("摄像头启动失败："), QStringLiteral("Camera start failed: "),
            QString::fromStdString(error.error.description)};
}

bool cameraStartFailureShowsUnavailable(CameraStartFailure failure)
{
    // Only a refused input or output keeps the preview from showing the camera as unavailable;
    // every other failure, including no camera found, shows it.
    return failure != CameraStartFailure::InputRefused && failure != CameraStartFailure::OutputRefused;
}

UserMessage cameraLostMessage(const StreamEnd &end)
{
    // DeviceError, and any cause the switch does not list, ends with the generic "Camera error: "
    // prefix and the error description.
    switch (end.cause) {
    case StreamEndCause::Stalled:
        return {QStringLiteral("摄像头已停止发送画面。"),
                QStringLiteral("The camera stopped sending pictures."),
                {}};
    case StreamEndCause::DeviceLost:
        return {QStringLiteral("摄像头已断开。"), QStringLiteral("The camera was disconnected."), {}};
    case StreamEndCause::DeviceError:
        break;
    }
    return {QStringLiteral("摄像头出错："), QStringLiteral("Camera error: "),
            QString::fromStdString(end.error.description)};
}

UserMessage recordingFailureMessage(const MovieWriteError &error)
{
    // Every failure other than EncoderUnavailable shows the writer's own detail after "Recording
    // failed: ".
    if (error.failure == MovieWriteFailure::EncoderUnavailable)
        return {QStringLiteral("当前摄像头不支持录像。"),
                QStringLiteral("Video recording is not available for this camera."),
                {}};
    return {QStringLiteral("录像失败："), QStringLiteral("Recording failed: "),
            QString::fromStdString(error.detail)};
}

UserMessage recordingEndedEmptyMessage()
{
    return {
        QStringLiteral("录像已结束：未收到画面"), QStringLiteral("Recording ended: no frame arrived"), {}};
}

} // namespace tarnel
