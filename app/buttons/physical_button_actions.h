#pragma once
// What the physical buttons need from the main window: the selected camera, the zoom buttons'
// steps, a snapshot, and the status line. The window implements it; tests record the calls.
//
// UI thread only.

#include "app/camera/camera_device.h"

#include <QString>

namespace tarnel
{

class PhysicalButtonActions
{
  public:
    virtual ~PhysicalButtonActions() = default;

    // The camera chosen in the device list, or null.
    virtual const CameraDevice *selectedCameraDevice() const = 0;
    // The steps of the window's own zoom buttons: one slider step, clamped to the slider's
    // range, then the animation to the resulting factor.
    virtual void increaseZoom() = 0;
    virtual void decreaseZoom() = 0;
    virtual void takeSnapshot() = 0;
    // A message in Simplified Chinese and English, shown for a while or until replaced.
    virtual void showTransientStatus(const QString &zh, const QString &en, double seconds) = 0;
    virtual void setSteadyStatus(const QString &zh, const QString &en) = 0;
};

} // namespace tarnel
