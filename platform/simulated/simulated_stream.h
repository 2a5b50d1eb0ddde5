#pragma once
// One simulated camera stream: a ring of pre-encoded frames of the test pattern (encoding a
// 4K JPEG per frame would cost more than the pipeline it feeds), handed to the sink with a
// fresh sequence number and time stamp. Paced streams run a thread at the frame rate; manual
// streams deliver when told.
//
// Threads: start/stop/vanish from any thread; the sink runs on the stream's thread (paced)
// or the caller of deliverOne (manual), the end handler on the caller of vanish(). stop()
// returns once neither will run again. The paced thread is named "tarnel-simcam", so that
// whether a simulated camera streams can be seen from outside the process.

#include "app/camera/capture_backend.h"
#include "platform/simulated/simulated_camera_controls.h"
#include "platform/simulated/test_pattern.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarnel
{

class SimulatedStream
{
  public:
    SimulatedStream(std::string uniqueID, CameraFormat format, double frameRate, int noise,
                    TestPicture picture, bool paced, FrameSink sink, StreamEndHandler ended = {},
                    std::shared_ptr<const SimulatedControlState> controls = nullptr);
    ~SimulatedStream();

    void start();
    void stop();
    // The camera was unplugged: no frame goes out any more; a running stream reports its end.
    void vanish();

    bool isRunning() const;
    bool isPaced() const { return paced_; }
    const std::string &uniqueID() const { return uniqueID_; }

    // Sends the next frame now, on this thread; false when the stream is not running.
    bool deliverOne(std::int64_t timestampNs);

  private:
    void runPaced();
    CameraFramePtr nextFrame(std::int64_t timestampNs);

    // A second of motion; the counter and the drift repeat after it.
    static constexpr std::size_t ringLength = 30;

    const std::string uniqueID_;
    const CameraFormat format_;
    const double frameRate_;
    const int noise_;
    const TestPicture picture_;
    const bool paced_;
    const FrameSink sink_;
    const StreamEndHandler ended_;
    // The camera's image controls, applied to the pattern; none for a camera without them.
    const std::shared_ptr<const SimulatedControlState> controls_;

    mutable std::mutex mutex_; // guards active_, stopping_, delivering_, thread_
    std::condition_variable changed_;
    bool active_ = false;
    bool stopping_ = false;
    int delivering_ = 0; // sink and end handler calls under way
    std::thread thread_;

    std::mutex ringMutex_; // guards ring_, sequence_, ringGeneration_
    std::vector<CameraFramePtr> ring_;
    std::uint64_t sequence_ = 0;
    std::uint64_t ringGeneration_ = 0; // the controls' generation the ring was encoded with
};

} // namespace tarnel
