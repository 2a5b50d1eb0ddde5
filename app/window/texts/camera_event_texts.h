#pragma once
// The texts the user sees for the camera engine's typed events, in one place. The engine says
// what happened and why; the window words it here, in the language of the moment.

#include "app/camera/camera_controller_delegate.h"
#include "app/core/user_message.h"

namespace tarnel
{

// A start that gave no running camera.
UserMessage cameraStartFailureMessage(const CameraStartError &error);
// Whether the preview shows the camera as unavailable for this failure (no camera at all, or
// one that would not start), rather than only the status line saying it.
bool cameraStartFailureShowsUnavailable(CameraStartFailure failure);

// A stream that ended by itself.
UserMessage cameraLostMessage(const StreamEnd &end);

// A recording that could not be made or written.
UserMessage recordingFailureMessage(const MovieWriteError &error);
// A recording stopped before any frame arrived.
UserMessage recordingEndedEmptyMessage();

} // namespace tarnel
