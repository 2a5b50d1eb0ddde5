#include "app/camera/recording/recording_decode_stage.h"

#include "app/core/thread_checks.h"

#include <algorithm>
#include <sched.h>

namespace tarnel
{
namespace
{

// Pictures alive at once: one per lane, the recorder's input, and the one a preview is being
// rendered from.
constexpr std::size_t keptPictures = 6;

} // namespace

struct RecordingDecodeStage::Lane {
    Lane(const std::string &name, std::shared_ptr<I420ImagePool> pool, SerialQueue::Priority priority)
        : decoder(std::move(pool)), queue(name, priority)
    {
    }
    RecordingFrameDecoder decoder; // the lane's thread only
    std::atomic<bool> busy{false};
    SerialQueue queue; // declared last: stopped first
};

int RecordingDecodeStage::laneCountForThisMachine()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    return std::clamp(usable, 1, 2);
}

RecordingDecodeStage::RecordingDecodeStage(int laneCount, const std::string &queueName, Delivery deliver)
    : deliver_(std::move(deliver)), pictures_(I420ImagePool::create(keptPictures))
{
    // A single lane (one core) decodes at the frame queue's priority, as the frame queue did
    // itself: the preview of each recorded frame waits on it, and must not wait behind the
    // encoder. With more, they yield to the live picture.
    const auto priority = laneCount > 1 ? SerialQueue::Priority::Background : SerialQueue::Priority::Normal;
    for (int i = 0; i < std::max(1, laneCount); ++i)
        lanes_.push_back(std::make_unique<Lane>(queueName + std::to_string(i), pictures_, priority));
}

RecordingDecodeStage::~RecordingDecodeStage() = default;

bool RecordingDecodeStage::hasIdleLane() const
{
    return busyLanes() < int(lanes_.size());
}

int RecordingDecodeStage::busyLanes() const
{
    return int(
        std::count_if(lanes_.begin(), lanes_.end(), [](const auto &lane) { return lane->busy.load(); }));
}

void RecordingDecodeStage::decode(CameraFramePtr frame)
{
    auto idle =
        std::find_if(lanes_.begin(), lanes_.end(), [](const auto &lane) { return !lane->busy.load(); });
    if (idle == lanes_.end())
        return; // the caller asks hasIdleLane() first; a frame without a lane is left out
    Lane &lane = **idle;
    lane.busy.store(true);
    const std::uint64_t sequence = nextSequence_++;
    lane.queue.post([this, &lane, sequence, frame = std::move(frame)] {
        RecordedFrame decoded{nullptr, frame->timestampNs, hasFullRangeColor(frame->pixelFormat)};
        try {
            decoded.image = lane.decoder.decode(*frame);
        } catch (...) {
            // Out of memory for a picture: the frame is left out; the sequence must go on.
        }
        finished(sequence, std::move(decoded));
        lane.busy.store(false); // after the delivery: the frame is counted until it is handed on
    });
}

// Leaves the frame in order; the lane that finds the next frames ready hands them all on,
// outside the lock, while the others only leave theirs.
void RecordingDecodeStage::finished(std::uint64_t sequence, RecordedFrame frame)
{
    std::vector<RecordedFrame> ready;
    std::unique_lock lock(orderLock_);
    done_.emplace(sequence, std::move(frame));
    if (delivering_)
        return;
    delivering_ = true;
    for (;;) {
        for (auto next = done_.find(nextToDeliver_); next != done_.end(); next = done_.find(nextToDeliver_)) {
            if (next->second.image)
                ready.push_back(std::move(next->second));
            done_.erase(next);
            ++nextToDeliver_;
        }
        if (ready.empty()) {
            delivering_ = false;
            return;
        }
        lock.unlock();
        for (RecordedFrame &decoded : ready)
            deliver_(std::move(decoded));
        ready.clear();
        lock.lock();
    }
}

void RecordingDecodeStage::drain()
{
    for (const auto &lane : lanes_) {
        TARNEL_ASSERT_THREAD(!lane->queue.isCurrentThread());
        lane->queue.drain();
    }
}

} // namespace tarnel
