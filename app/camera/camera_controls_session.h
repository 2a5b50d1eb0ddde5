#pragma once
// The image controls of the camera that streams now, on the camera's session queue: when a
// camera starts, the session takes its control device, brings the controls to the values
// remembered for that camera and reports them; it sets the values the window asks for,
// remembers those that succeed and reports those the device refuses; and it follows the
// device's change events, so a change made elsewhere is reported at once. After every change
// the listener gets the whole list again, with the device's own values (a refused value thus
// snaps back).
//
// Threads: created on any thread with the session queue's poster. attach() and detach() run
// on the session queue (the controller calls them beside starting and stopping the stream);
// the request*() operations may be called from any thread and post to the session queue. The
// listener is called on the session queue; it must hand the news to its own thread. Queued
// work holds the session weakly and does nothing once it is gone.

#include "app/camera/camera_control_device.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnel
{

struct CameraControlsSnapshot {
    bool hasCamera = false;
    std::vector<CameraControlInfo> controls; // every control, in the device's order
};

struct CameraControlRefusal {
    std::uint32_t id = 0;
    std::string key;
    CameraControlError error = CameraControlError::Other;
    int code = 0;
};

struct CameraControlsListener {
    std::function<void(const CameraControlsSnapshot &snapshot)> controlsChanged;
    std::function<void(const CameraControlRefusal &refusal)> refused;
};

class CameraControlsSession : public std::enable_shared_from_this<CameraControlsSession>
{
    struct Token {
    };

  public:
    using Job = std::function<void()>;

    // post: runs a job on the session queue; onSessionQueue: whether the caller is on it.
    static std::shared_ptr<CameraControlsSession> create(std::function<void(Job)> post,
                                                         std::function<bool()> onSessionQueue);
    CameraControlsSession(Token, std::function<void(Job)> post, std::function<bool()> onSessionQueue);
    ~CameraControlsSession();

    // Any thread. Replaces the listener; the current state is reported to it on the queue.
    void setListener(CameraControlsListener listener);

    // Session queue. Takes the controls of the camera that just started (null when it has
    // none), restores its remembered values and reports the result.
    void attach(std::unique_ptr<CameraControlDevice> device, std::string storeGroup);
    // Session queue. The camera stopped: its control device is released, "no camera" reported.
    void detach();

    // Any thread: what was last reported (for the diagnostic report).
    CameraControlsSnapshot snapshot() const;

    // Any thread: queued on the session queue.
    void requestSet(std::uint32_t id, std::int64_t value);
    void requestResetToDefaults();
    void requestRefresh();

  private:
    void applyStoredValues();
    void setOnQueue(std::uint32_t id, std::int64_t value);
    void resetOnQueue();
    void applyChange(const CameraControlChange &change);
    void reread();
    void publish();
    void post(void (CameraControlsSession::*job)());
    CameraControlsListener listener() const;

    const std::function<void(Job)> post_;
    const std::function<bool()> onSessionQueue_;

    mutable std::mutex listenerMutex_; // guards listener_, lastReported_
    CameraControlsListener listener_;
    CameraControlsSnapshot lastReported_;

    // Session queue only.
    std::unique_ptr<CameraControlDevice> device_;
    std::string storeGroup_;
    std::vector<CameraControlInfo> controls_;
};

} // namespace tarnel
