#pragma once
// The simulated microscope's image controls: brightness, contrast, saturation, white balance
// (automatic or a colour temperature), exposure (automatic or a time) and the power line
// frequency, with the same keys, types and inactive rules as a UVC camera's. Their state is
// shared by the camera's control devices, which report each change to their handlers, and by
// its stream, which applies them to the test pattern's pixels, so their effect shows.
//
// Threads: any; one mutex guards the values. A device calls its change handler on the thread
// that made the change, never with a lock held, and not after setChangeHandler() returned
// with an empty handler or the device is destroyed.

#include "app/camera/camera_control_device.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnel
{

// What the stream does to the pattern's pixels. Neutral: nothing.
struct SimulatedImageAdjustment {
    int brightness = 0;   // added to every channel, -64 to 64
    int contrast = 32;    // 32 keeps the contrast, 0 flattens it, 64 doubles it
    int saturation = 64;  // 64 keeps the colour, 0 is grey, 128 doubles it
    double redGain = 1.0; // white balance and exposure, per channel
    double greenGain = 1.0;
    double blueGain = 1.0;
    bool isNeutral() const;
};

// Applies an adjustment to 32-bit B, G, R, X pixels in place.
void applySimulatedImageAdjustment(std::vector<std::uint8_t> &bgrx,
                                   const SimulatedImageAdjustment &adjustment);

class SimulatedControlState
{
  public:
    SimulatedControlState();

    std::vector<CameraControlInfo> controls() const;
    // As the driver would: refused when inactive or out of range (or when told to refuse).
    CameraControlSetResult set(std::uint32_t id, std::int64_t value);
    // Another program changes a control (the devices report it like any change); by key.
    bool setElsewhere(const std::string &key, std::int64_t value);
    // The next set() of any control fails with this errno (tests).
    void refuseNextSet(int error);

    SimulatedImageAdjustment adjustment() const;
    // Counts changes, so a stream knows when its pre-encoded frames are stale.
    std::uint64_t generation() const;

    class Listener;
    void addListener(const std::shared_ptr<Listener> &listener);

  private:
    CameraControlSetResult setLocked(std::size_t index, std::int64_t value);
    void updateInactive();
    void notify(const std::vector<CameraControlInfo> &before);

    mutable std::mutex mutex_; // guards controls_, refuseNext_, generation_, listeners_
    std::vector<CameraControlInfo> controls_;
    int refuseNext_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<std::weak_ptr<Listener>> listeners_;
};

// The control device of one simulated camera.
std::unique_ptr<CameraControlDevice> makeSimulatedControlDevice(std::shared_ptr<SimulatedControlState> state);

} // namespace tarnel
