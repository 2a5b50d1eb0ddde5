// The decode stage in front of the recorder: frames leave in the order they came whichever lane
// finishes first, a frame that does not decode is left out without holding up the rest, and a
// frame counts as busy until it has been handed on. The picture pool behind it hands pictures
// out again only once nobody holds them.

#include "app/camera/recording/i420_image_pool.h"
#include "app/camera/recording/recording_decode_stage.h"
#include "platform/simulated/simulated_camera_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnel
{
namespace
{

CameraFramePtr stamped(CameraFramePtr frame, std::int64_t timestampNs)
{
    auto copy = std::make_shared<CameraFrame>(*frame);
    copy->timestampNs = timestampNs;
    return copy;
}

TEST(RecordingDecodeStage, FramesLeaveInTheirOrderAndBrokenOnesAreLeftOut)
{
    // A heavy frame ahead of light ones: the second lane finishes first, and must wait.
    CameraFramePtr heavy = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 1280, 720, 60, 1);
    CameraFramePtr light = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 64, 48, 0, 2);
    auto broken = std::make_shared<CameraFrame>(*light);
    std::fill(broken->data.begin(), broken->data.end(), 0x5a);
    ASSERT_TRUE(heavy && light);

    std::mutex lock;
    std::vector<std::int64_t> delivered;
    RecordingDecodeStage stage(2, "decode-test", [&](RecordedFrame frame) {
        ASSERT_TRUE(frame.image);
        std::lock_guard guard(lock);
        delivered.push_back(frame.timestampNs);
    });
    std::vector<std::int64_t> expected;
    for (std::int64_t i = 0; i < 24; ++i) {
        while (!stage.hasIdleLane())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const int kind = int(i % 3);
        stage.decode(stamped(kind == 0 ? heavy : kind == 1 ? light : broken, i));
        if (kind != 2)
            expected.push_back(i);
    }
    stage.drain();
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(stage.framesOnTheWay(), 0);
}

// The recorder counts frames on their way against its capacity: a frame decoded while an
// earlier one is still being handed on stays counted, though its lane is free again.
TEST(RecordingDecodeStage, AFrameCountsUntilItIsHandedOn)
{
    CameraFramePtr frame = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 64, 48, 0, 1);
    std::mutex holdLock;
    holdLock.lock(); // held: the first delivery waits inside
    RecordingDecodeStage stage(2, "decode-test", [&](RecordedFrame) { std::lock_guard wait(holdLock); });
    stage.decode(stamped(frame, 1));
    stage.decode(stamped(frame, 2));
    EXPECT_EQ(stage.framesOnTheWay(), 2);
    EXPECT_FALSE(stage.hasIdleLane());
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // both decoded by now
    EXPECT_EQ(stage.framesOnTheWay(), 2);
    EXPECT_TRUE(stage.hasIdleLane()); // the second lane left its frame and is free
    holdLock.unlock();
    stage.drain();
    EXPECT_EQ(stage.framesOnTheWay(), 0);
}

// One lane asked for (one core): no thread of its own; the frame is decoded and delivered on
// the caller's thread before decode() returns.
TEST(RecordingDecodeStage, OneLaneDecodesOnTheFeedingThread)
{
    CameraFramePtr frame = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 64, 48, 0, 1);
    std::vector<std::thread::id> deliveredOn;
    RecordingDecodeStage stage(1, "decode-test", [&](RecordedFrame decoded) {
        EXPECT_TRUE(decoded.image);
        deliveredOn.push_back(std::this_thread::get_id());
    });
    EXPECT_TRUE(stage.decodesOnFeedingThread());
    stage.decode(stamped(frame, 1));
    EXPECT_EQ(deliveredOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(stage.hasIdleLane());
    EXPECT_EQ(stage.framesOnTheWay(), 0);
}

TEST(I420ImagePool, PicturesComeBackOnlyWhenReleasedAndOnlyForTheirSize)
{
    auto pool = I420ImagePool::create(2);
    std::shared_ptr<I420Image> first = pool->take(64, 32);
    ASSERT_TRUE(first);
    const I420Image *firstAddress = first.get();
    std::shared_ptr<I420Image> second = pool->take(64, 32);
    EXPECT_NE(second.get(), firstAddress); // still held: never handed out twice
    first.reset();
    EXPECT_EQ(pool->take(64, 32).get(), firstAddress); // released: reused
    std::shared_ptr<I420Image> other = pool->take(32, 64);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width(), 32);
    EXPECT_EQ(other->height(), 64);

    // A picture may outlive its pool.
    pool.reset();
    second.reset();
}

} // namespace
} // namespace tarnel
