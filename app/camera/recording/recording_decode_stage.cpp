#include "app/camera/recording/recording_decode_stage.h"

#include "app/camera/recording/recorder.h"
#include "app/core/thread_checks.h"

#include <algorithm>
#include <sched.h>

namespace tarnel
{
namespace
{

// Pictures alive at once: the frames admitted to the recording (decoding, or queued on the
// recorder), the one a preview is being rendered from and the one held for the UI.
constexpr std::size_t keptPictures = Recorder::inputCapacity + 2;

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
    if (laneCount <= 1) {
        feedingThreadDecoder_ = std::make_unique<RecordingFrameDecoder>(pictures_);
        return;
    }
    for (int i = 0; i < laneCount; ++i)
        lanes_.push_back(std::make_unique<Lane>(queueName + std::to_string(i), pictures_,
                                                SerialQueue::Priority::Background));
}

namespace
{
RecordedFrame decodeForRecording(RecordingFrameDecoder &decoder, const CameraFrame &frame)
{
    RecordedFrame decoded{nullptr, frame.timestampNs, hasFullRangeColor(frame.pixelFormat)};
    try {
        decoded.image = decoder.decode(frame);
    } catch (...) {
        // Out of memory for a picture: the frame is left out.
    }
    return decoded;
}
} // namespace

RecordingDecodeStage::~RecordingDecodeStage() = default;

bool RecordingDecodeStage::hasIdleLane() const
{
    return lanes_.empty() ||
           std::any_of(lanes_.begin(), lanes_.end(), [](const auto &lane) { return !lane->busy.load(); });
}

void RecordingDecodeStage::decode(CameraFramePtr frame)
{
    if (feedingThreadDecoder_) {
        RecordedFrame decoded = decodeForRecording(*feedingThreadDecoder_, *frame);
        if (decoded.image)
            deliver_(std::move(decoded));
        return;
    }
    auto idle =
        std::find_if(lanes_.begin(), lanes_.end(), [](const auto &lane) { return !lane->busy.load(); });
    if (idle == lanes_.end())
        return; // the caller asks hasIdleLane() first; a frame without a lane is left out
    Lane &lane = **idle;
    lane.busy.store(true);
    framesOnTheWay_.fetch_add(1);
    const std::uint64_t sequence = nextSequence_++;
    lane.queue.post([this, &lane, sequence, frame = std::move(frame)] {
        // A frame that does not decode still takes its turn: the sequence must go on.
        finished(sequence, decodeForRecording(lane.decoder, *frame));
        lane.busy.store(false); // free for the next frame, whether this one left or waits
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
            else
                framesOnTheWay_.fetch_sub(1); // did not decode: left out
            done_.erase(next);
            ++nextToDeliver_;
        }
        if (ready.empty()) {
            delivering_ = false;
            return;
        }
        lock.unlock();
        for (RecordedFrame &decoded : ready) {
            deliver_(std::move(decoded));
            framesOnTheWay_.fetch_sub(1);
        }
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
