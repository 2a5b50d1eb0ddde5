/*
 * Runs one simulated camera stream. start() marks it active and, for a paced stream, spawns a
 * thread whose runPaced() loop calls deliverOne() once per frame period; a manual stream gets
 * deliverOne() from its caller. deliverOne() takes its frame from nextFrame(), which encodes each
 * of the 30 ring slots on first use and then hands out copies with a new sequence number and time
 * stamp. mutex_ guards the running flags and the count of sink or end-handler calls under way,
 * which lets stop() wait for them, while ringMutex_ guards the ring on its own.
 */
#include "platform/simulated/simulated_stream.h"

#include "app/camera/monotonic_clock.h"
#include "platform/simulated/test_pattern.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <pthread.h>

namespace tarnel
{

// A frame rate that is NaN, infinite or below 1 becomes 30, and one above 240 is capped (500 gives
// 240). The ring starts with ringLength empty slots.
SimulatedStream::SimulatedStream(std::string uniqueID, CameraFormat format, double frameRate, int noise,
                                 TestPicture picture, bool paced, FrameSink sink, StreamEndHandler ended,
                                 std::shared_ptr<const SimulatedControlState> controls)
    : uniqueID_(std::move(uniqueID)), format_(std::move(format)),
      frameRate_(std::isfinite(frameRate) && frameRate >= 1 ? std::min(frameRate, 240.0) : 30.0),
      noise_(noise), picture_(picture), paced_(paced), sink_(std::move(sink)), ended_(std::move(ended)),
      controls_(std::move(controls)), ring_(ringLength)
{
}

SimulatedStream::~SimulatedStream()
{
    // The paced thread is joined through stop(), or detached when the last owner lets go on that
    // thread itself.
    stop();
}

// A second start() while active does nothing. Clearing stopping_ lets a stopped stream start
// again, and stop() moves thread_ out, so a new thread is made each time.
void SimulatedStream::start()
{
    std::lock_guard lock(mutex_);
    if (active_)
        return;
    active_ = true;
    stopping_ = false;
    if (paced_ && !thread_.joinable()) {
        thread_ = std::thread([this] { runPaced(); });
        pthread_setname_np(thread_.native_handle(), "tarnel-simcam");
    }
}

void SimulatedStream::stop()
{
    // The thread is moved out under the lock but joined after releasing it, because runPaced() and
    // deliverOne() take mutex_ and would block the join forever.
    std::thread finished;
    {
        std::unique_lock lock(mutex_);
        active_ = false;
        stopping_ = true;
        changed_.notify_all();
        // Waiting for delivering_ to reach zero means no sink or end-handler call is in progress
        // once stop() returns. On the stream's own thread that delivery is on the current stack,
        // so waiting would never end.
        const bool onOwnThread = thread_.joinable() && thread_.get_id() == std::this_thread::get_id();
        if (!onOwnThread)
            changed_.wait(lock, [this] { return delivering_ == 0; });
        finished = std::move(thread_);
    }
    if (!finished.joinable())
        return;
    if (finished.get_id() == std::this_thread::get_id())
        finished.detach(); // the sink's owner let go on this thread; the loop ends by itself
    else
        finished.join();
}

// Unlike stop(), vanish() leaves stopping_ alone: the paced loop finds active_ false at its next
// wake and returns. The end is reported only for a running stream that has a handler and is not
// being stopped, so a second vanish(), or one after stop(), reports nothing.
void SimulatedStream::vanish()
{
    {
        std::lock_guard lock(mutex_);
        const bool wasRunning = active_;
        active_ = false;
        changed_.notify_all();
        if (!wasRunning || stopping_ || !ended_)
            return;
        ++delivering_; // stop() waits for the report
    }
    // Runs without mutex_ held. The raised delivering_ makes a concurrent stop() wait until the
    // report has returned.
    ended_(StreamEnd{StreamEndCause::DeviceLost, {ENODEV, "No such device"}});
    std::lock_guard lock(mutex_);
    --delivering_;
    changed_.notify_all();
}

bool SimulatedStream::isRunning() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

// active_ is checked and delivering_ raised under the lock, then the frame is built and handed
// over outside it, so a slow sink does not hold up start(), stop() or vanish(). Returns true even
// when encoding failed and no frame went out.
bool SimulatedStream::deliverOne(std::int64_t timestampNs)
{
    {
        std::lock_guard lock(mutex_);
        if (!active_)
            return false;
        ++delivering_;
    }
    CameraFramePtr frame = nextFrame(timestampNs);
    if (frame && sink_)
        sink_(std::move(frame));
    std::lock_guard lock(mutex_);
    --delivering_;
    changed_.notify_all();
    return true;
}

// Holding ringMutex_ for the whole call keeps sequence numbers unique and in order, and stops two
// deliveries from encoding the same slot at once.
CameraFramePtr SimulatedStream::nextFrame(std::int64_t timestampNs)
{
    std::lock_guard lock(ringMutex_);
    // Sequence n uses slot n % 30, so the picture repeats every 30 frames while the sequence keeps
    // counting: sequence 31 reuses the picture drawn for index 1.
    const std::uint64_t sequence = sequence_++;
    if (controls_) {
        // A control changed: the pre-encoded frames show the old picture.
        const std::uint64_t generation = controls_->generation();
        if (generation != ringGeneration_) {
            ringGeneration_ = generation;
            // With every slot empty, the next 30 deliveries re-encode using the new adjustment.
            std::fill(ring_.begin(), ring_.end(), nullptr);
        }
    }
    CameraFramePtr &slot = ring_[sequence % ringLength];
    if (!slot)
        slot = encodeTestPattern(format_.pixelFormat, format_.width, format_.height, sequence % ringLength,
                                 noise_, picture_,
                                 controls_ ? controls_->adjustment() : SimulatedImageAdjustment{});
    if (!slot)
        return nullptr;
    // A fresh frame per delivery, as a driver buffer is copied out once per frame.
    auto frame = std::make_shared<CameraFrame>(*slot);
    // Only the copy is stamped; the cached slot keeps the values it was encoded with.
    frame->sequence = sequence;
    frame->timestampNs = timestampNs;
    return frame;
}

void SimulatedStream::runPaced()
{
    using clock = std::chrono::steady_clock;
    // At 30 fps the period is 1/30 s, about 33.3 ms, in the steady clock's own ticks.
    const auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / frameRate_));
    auto next = clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // wait_until returns true only once stopping_ is set; a timeout with active_ false
            // means vanish() ran.
            if (changed_.wait_until(lock, next, [this] { return stopping_; }))
                return;
            if (!active_)
                return; // unplugged
        }
        // deliverOne() checks active_ again under the lock, so an unplug between the check and the
        // call sends nothing.
        deliverOne(monotonicNowNs());
        // Each deadline comes from the previous deadline, not from now, so the average rate holds
        // despite delivery time.
        next += period;
        if (clock::now() - next > period)
            next = clock::now(); // fell behind (a slow first pass over the ring): do not burst
    }
}

} // namespace tarnel
