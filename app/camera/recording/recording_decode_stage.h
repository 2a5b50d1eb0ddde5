#pragma once
// Decodes the frames the recorder takes, on lanes of their own, ahead of the recorder's
// encoder: frame N+1 decodes while frame N is encoded, and with two lanes two frames decode
// at once, so a camera whose frames take longer to decode than a frame interval (sensor noise
// at 3840 × 2160 costs about 50 ms a frame) keeps both cores at work instead of one. A lane
// holds one frame at most: frames are handed only to an idle lane, never queued, so nothing
// piles up here. Decoded frames leave in the order they came in, whichever lane finished
// first; a frame that does not decode is left out.
//
// Threads: decode(), hasIdleLane() and framesOnTheWay() from the one feeding thread (the frame
// queue); `deliver` runs on a lane's thread, for one frame at a time, in order; drain() from
// any other thread. The lanes run at the recorder's lower priority, so that the live picture
// (the frame queue) comes first. With one lane asked for (one core) there is none: frames
// decode on the feeding thread as they come, and `deliver` runs there. A lane of its own
// would only take turns with the frame queue on the one core, and every preview of a frame
// left out would make the recorder's next picture late (measured: a fifth to a third fewer
// previews at 3840 x 2160).

#include "app/camera/camera_frame.h"
#include "app/camera/recording/i420_image.h"
#include "app/camera/recording/i420_image_pool.h"
#include "app/camera/recording/recording_frame_decoder.h"
#include "app/camera/serial_queue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnel
{

class RecordingDecodeStage
{
  public:
    using Delivery = std::function<void(RecordedFrame frame)>;

    RecordingDecodeStage(int laneCount, const std::string &queueName, Delivery deliver);
    ~RecordingDecodeStage();
    RecordingDecodeStage(const RecordingDecodeStage &) = delete;
    RecordingDecodeStage &operator=(const RecordingDecodeStage &) = delete;

    // True when frames decode on the feeding thread (one core): no lane is ever busy.
    bool decodesOnFeedingThread() const { return lanes_.empty(); }
    bool hasIdleLane() const;
    // Frames handed over and not yet delivered or dropped: being decoded, or decoded and
    // waiting for an earlier frame to leave first.
    int framesOnTheWay() const { return framesOnTheWay_.load(); }
    // Hands the frame to an idle lane; call only when hasIdleLane().
    void decode(CameraFramePtr frame);

    // Blocks until the frames handed over so far have been delivered. Never on a lane.
    void drain();

    // One lane per core the process may run on, two at most: the encoder and the live
    // picture need the rest.
    static int laneCountForThisMachine();

  private:
    struct Lane;
    void finished(std::uint64_t sequence, RecordedFrame frame);

    const Delivery deliver_;
    const std::shared_ptr<I420ImagePool> pictures_;
    std::unique_ptr<RecordingFrameDecoder> feedingThreadDecoder_; // when there are no lanes
    std::uint64_t nextSequence_ = 0;                              // feeding thread only
    std::atomic<int> framesOnTheWay_{0};

    std::mutex orderLock_;
    std::map<std::uint64_t, RecordedFrame> done_; // decoded, waiting for earlier frames
    std::uint64_t nextToDeliver_ = 0;
    bool delivering_ = false; // a lane is handing frames on; the others only leave theirs

    std::vector<std::unique_ptr<Lane>> lanes_; // declared last: their queues stop first
};

} // namespace tarnel
