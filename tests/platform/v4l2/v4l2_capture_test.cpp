// The real V4L2 start sequence and capture loop on a fake device: frames and their time
// stamps, a camera that vanishes, a camera that stalls, signals that interrupt the wait, how
// each start failure reaches the window as a status text, and how the controller lets go of a
// camera whose stream ended and says so.

#include "capture_test_support.h"
#include "fake_v4l2_device.h"

#include "app/camera/camera_controller.h"
#include "platform/simulated/simulated_camera_system.h"
#include "platform/v4l2/v4l2_capture_backend.h"

#include <QElapsedTimer>
#include <condition_variable>
#include <gtest/gtest.h>
#include <thread>

namespace tarnel
{
namespace
{

using testing::FakeNode;
using testing::FakePushedFrame;
using testing::FakeV4l2Device;

// Frames the sink received and how the stream ended, waited for without sleeping blindly.
class FrameCollector
{
  public:
    FrameSink sink()
    {
        return [this](CameraFramePtr frame) {
            std::lock_guard lock(mutex_);
            frames_.push_back(std::move(frame));
            arrived_.notify_all();
        };
    }
    StreamEndHandler ended()
    {
        return [this](const StreamEnd &end) {
            std::lock_guard lock(mutex_);
            ends_.push_back(end.cause);
        };
    }
    std::vector<StreamEndCause> ends() const
    {
        std::lock_guard lock(mutex_);
        return ends_;
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return frames_.size() >= count; });
    }
    std::vector<CameraFramePtr> frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<CameraFramePtr> frames_;
    std::vector<StreamEndCause> ends_;
};

FakeNode microscopeNode()
{
    FakeNode node;
    node.formats = {{V4L2_PIX_FMT_MJPEG, {{1280, 720, {{1, 30}}}, {640, 480, {{1, 30}}}}},
                    {V4L2_PIX_FMT_YUYV, {{640, 480, {{1, 30}}}}}};
    return node;
}

CameraDevice microscopeDevice()
{
    CameraDevice device;
    device.uniqueID = "0x012000001b3f2002";
    device.localizedName = "GENERAL - UVC";
    device.devicePath = "/dev/video0";
    device.formats = {{PixelFormat::MJPEG, 1280, 720, {{30, 30}}},
                      {PixelFormat::MJPEG, 640, 480, {{30, 30}}}};
    return device;
}

bool eventually(const std::function<bool()> &condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 5000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class V4l2CaptureTest : public ::testing::Test
{
  protected:
    void SetUp() override { io->addNode("/dev/video0", microscopeNode()); }

    // Opens, sets 640 × 480 MJPEG at 30 fps and streams into the collector.
    void startStreaming(V4l2StreamOptions options = {})
    {
        backend = std::make_unique<V4l2CaptureBackend>(
            io, [] { return std::vector<VideoNode>{}; }, options);
        ASSERT_EQ(backend->openDevice(microscopeDevice()).outcome, OpenOutcome::Opened);
        ASSERT_TRUE(backend->setFormat({PixelFormat::MJPEG, 640, 480, {{30, 30}}}, 30.0).ok());
        ASSERT_TRUE(backend->prepareOutput(collector.sink(), collector.ended()));
        ASSERT_TRUE(backend->startStreaming().ok());
    }

    std::shared_ptr<FakeV4l2Device> io = std::make_shared<FakeV4l2Device>();
    FrameCollector collector;
    std::unique_ptr<V4l2CaptureBackend> backend;
};

TEST_F(V4l2CaptureTest, FramesAreCopiedOutWithTheDriversMonotonicTimeStamp)
{
    startStreaming();
    EXPECT_EQ(io->lastFormat().pixelformat, V4L2_PIX_FMT_MJPEG);
    EXPECT_EQ(io->lastFormat().width, 640u);
    EXPECT_EQ(io->lastTimePerFrame().numerator, 1u);
    EXPECT_EQ(io->lastTimePerFrame().denominator, 30u);

    ASSERT_TRUE(
        io->pushFrame({{0xFF, 0xD8, 1, 2, 0xFF, 0xD9}, V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC, {12, 500}}));
    // A buffer the driver flags as broken is dropped; one with an unknown clock is stamped now.
    ASSERT_TRUE(io->pushFrame({{9, 9, 9}, V4L2_BUF_FLAG_ERROR | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC, {13, 0}}));
    ASSERT_TRUE(io->pushFrame({{7, 7}, V4L2_BUF_FLAG_TIMESTAMP_UNKNOWN, {1, 0}}));
    ASSERT_TRUE(collector.waitFor(2));

    const auto frames = collector.frames();
    EXPECT_EQ(frames[0]->data, (std::vector<std::uint8_t>{0xFF, 0xD8, 1, 2, 0xFF, 0xD9}));
    EXPECT_EQ(frames[0]->timestampNs, 12'000'500'000);
    EXPECT_EQ((std::pair{frames[0]->width, frames[0]->height}), (std::pair{640, 480}));
    EXPECT_EQ(frames[1]->data, (std::vector<std::uint8_t>{7, 7}));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    EXPECT_GT(frames[1]->timestampNs, (std::int64_t(now.tv_sec) - 60) * 1'000'000'000);

    // Buffers go back to the driver, so the stream keeps going past the buffer count.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(io->waitForQueuedBuffer());
        ASSERT_TRUE(io->pushFrame({{std::uint8_t(i)}}));
    }
    EXPECT_TRUE(collector.waitFor(8));

    backend->stopStreaming();
    EXPECT_FALSE(backend->isStreaming());
    EXPECT_FALSE(io->pushFrame({{1}}));
    backend->closeDevice();
    EXPECT_EQ(io->openDescriptors(), 0);
    EXPECT_TRUE(collector.ends().empty()); // a stream stopped on purpose reports no end
}

TEST_F(V4l2CaptureTest, AVanishedCameraEndsTheStreamAndSaysSo)
{
    startStreaming();
    io->vanish();
    ASSERT_TRUE(eventually([&] { return !backend->isStreaming(); }));
    EXPECT_LE(io->dequeueCallsAfterVanish(), 1); // no busy loop on a dead descriptor
    EXPECT_EQ(collector.ends(), std::vector{StreamEndCause::DeviceLost});
    backend->closeDevice();
    EXPECT_EQ(io->openDescriptors(), 0);
}

TEST_F(V4l2CaptureTest, AStalledCameraIsRestartedOnceThenGivenUp)
{
    // A short stall timeout; the wait for a first frame after each STREAMON stays long enough
    // for the test to answer the restart with a frame even on a loaded machine.
    startStreaming({4, 30, 1000});
    ASSERT_TRUE(eventually([&] { return io->streamOnCount() == 2; })); // restarted after the silence
    ASSERT_TRUE(io->waitForQueuedBuffer());
    ASSERT_TRUE(io->pushFrame({{1}})); // it came back: the allowance is renewed
    ASSERT_TRUE(collector.waitFor(1));
    ASSERT_TRUE(eventually([&] { return io->streamOnCount() == 3; }));
    ASSERT_TRUE(eventually([&] { return !backend->isStreaming(); })); // silent again after the restart
    EXPECT_EQ(io->streamOnCount(), 3);
    EXPECT_EQ(collector.ends(), std::vector{StreamEndCause::Stalled});
}

TEST_F(V4l2CaptureTest, InterruptedWaitsAreNoSilence)
{
    // Signals land on the capture thread every few milliseconds, far more often than the stall
    // timeout. An interrupted poll is no stall: frames that come keep the stream as it is.
    startStreaming({4, 600, 600});
    io->interruptPollsEvery(5);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(io->waitForQueuedBuffer());
        ASSERT_TRUE(io->pushFrame({{std::uint8_t(i)}}));
        ASSERT_TRUE(collector.waitFor(std::size_t(i) + 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(io->interruptedPolls(), 6);
    EXPECT_EQ(io->streamOnCount(), 1);
    EXPECT_TRUE(backend->isStreaming());

    // Nor do the interruptions hide real silence: the wait still ends with the timeout it began
    // with, so the camera is restarted and then given up as usual.
    ASSERT_TRUE(eventually([&] { return !backend->isStreaming(); }));
    EXPECT_EQ(io->streamOnCount(), 2);
    EXPECT_EQ(collector.ends(), std::vector{StreamEndCause::Stalled});
}

// The real V4L2 backend, except that the camera list is the recorded description: a node
// that refuses to open could not describe itself, but the window may still ask for it.
class RecordedListBackend final : public CaptureBackend
{
  public:
    explicit RecordedListBackend(std::shared_ptr<FakeV4l2Device> io, V4l2StreamOptions options = {})
        : inner_(
              std::move(io), [] { return std::vector<VideoNode>{}; }, options)
    {
    }
    std::vector<CameraDevice> discoverDevices() override { return {microscopeDevice()}; }
    void closeDevice() override { inner_.closeDevice(); }
    OpenResult openDevice(const CameraDevice &device) override { return inner_.openDevice(device); }
    CaptureResult setFormat(const CameraFormat &format, std::optional<double> rate) override
    {
        return inner_.setFormat(format, rate);
    }
    bool prepareOutput(FrameSink sink, StreamEndHandler ended = {}) override
    {
        return inner_.prepareOutput(std::move(sink), std::move(ended));
    }
    CaptureResult startStreaming() override { return inner_.startStreaming(); }
    void stopStreaming() override { inner_.stopStreaming(); }
    bool isStreaming() const override { return inner_.isStreaming(); }

  private:
    V4l2CaptureBackend inner_;
};

TEST(V4l2StartStatus, EachStartFailureIsReportedWithItsCause)
{
    tarnel::testing::testApplication();
    struct Case {
        const char *name;
        std::function<void(FakeNode &)> breakNode;
        std::optional<CameraStartFailure> failure; // none: connected
        int code = 0;
    };
    const Case cases[] = {
        {"works", [](FakeNode &) {}, std::nullopt},
        {"open refused", [](FakeNode &n) { n.openErrno = EACCES; }, CameraStartFailure::OpenFailed, EACCES},
        {"no capture", [](FakeNode &n) { n.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING; },
         CameraStartFailure::InputRefused},
        {"format busy", [](FakeNode &n) { n.setFormatErrno = EBUSY; }, CameraStartFailure::FormatRejected,
         EBUSY},
        {"no buffers", [](FakeNode &n) { n.requestBuffersErrno = ENOMEM; },
         CameraStartFailure::OutputRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto io = std::make_shared<FakeV4l2Device>();
        FakeNode node = microscopeNode();
        c.breakNode(node);
        io->addNode("/dev/video0", node);
        auto controller = CameraController::create(std::make_unique<RecordedListBackend>(io));
        tarnel::testing::RecordingDelegate delegate;
        controller->setDelegate(&delegate);
        controller->start(std::nullopt, {640, 480, 30});
        controller->finishPendingWork();
        tarnel::testing::runUiThreadCalls();
        EXPECT_EQ(delegate.connections, c.failure ? 0 : 1);
        if (!c.failure) {
            EXPECT_TRUE(delegate.startFailures.empty());
            continue;
        }
        ASSERT_EQ(delegate.startFailures, std::vector{*c.failure});
        EXPECT_EQ(delegate.startErrors[0].code, c.code);
    }
}

TEST(V4l2FrameCheck, AFrameOfAnotherSizeThanTheStreamNeverReachesTheWindow)
{
    tarnel::testing::testApplication();
    auto io = std::make_shared<FakeV4l2Device>();
    io->addNode("/dev/video0", microscopeNode());
    auto controller = CameraController::create(std::make_unique<RecordedListBackend>(io));
    tarnel::testing::RecordingDelegate delegate;
    controller->setDelegate(&delegate);
    controller->start(std::nullopt, {640, 480, 30});
    controller->finishPendingWork();
    const int buffers = io->queuedBuffers();

    // Carried through the capture loop and the frame queue before anything is looked at.
    auto deliver = [&](std::vector<std::uint8_t> jpeg) {
        ASSERT_LE(jpeg.size(), FakeV4l2Device::bufferLength);
        ASSERT_TRUE(io->pushFrame({std::move(jpeg)}));
        ASSERT_TRUE(eventually([&] { return io->queuedBuffers() == buffers; }));
        controller->finishPendingWork();
        tarnel::testing::runUiThreadCalls();
    };
    deliver(SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 320, 240, 0, 1)->data);
    EXPECT_TRUE(delegate.previews.empty());
    EXPECT_TRUE(controller->latestFullImage().isNull());

    deliver(SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 640, 480, 0, 1)->data);
    EXPECT_EQ(delegate.previews.size(), 1u);
    EXPECT_EQ(controller->latestFullImage().size(), QSize(640, 480));
}

TEST(V4l2LostStream, TheControllerLetsGoOfALostCameraAndSaysSoUnlessStopped)
{
    tarnel::testing::testApplication();
    struct Case {
        const char *name;
        std::function<void(FakeV4l2Device &, CameraController &)> act;
        std::vector<StreamEndCause> lost;
        V4l2StreamOptions options = {};
    };
    const Case cases[] = {
        {"unplugged",
         [](FakeV4l2Device &io, CameraController &) { io.vanish(); },
         {StreamEndCause::DeviceLost}},
        {"silent after a restart",
         [](FakeV4l2Device &, CameraController &) {},
         {StreamEndCause::Stalled},
         {4, 50, 50}},
        {"stopped while streaming", [](FakeV4l2Device &, CameraController &c) { c.stop(); }, {}},
        {"stopped after its stream ended, before the window heard of it",
         [](FakeV4l2Device &io, CameraController &c) {
             io.vanish();
             ASSERT_TRUE(eventually([&] { return io.openDescriptors() == 0; }));
             c.stop();
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto io = std::make_shared<FakeV4l2Device>();
        io->addNode("/dev/video0", microscopeNode());
        auto controller = CameraController::create(std::make_unique<RecordedListBackend>(io, c.options));
        tarnel::testing::RecordingDelegate delegate;
        controller->setDelegate(&delegate);
        controller->start(std::nullopt, {640, 480, 30});
        controller->finishPendingWork();
        ASSERT_EQ(io->openDescriptors(), 1);
        c.act(*io, *controller);
        // Whatever ended the stream, the device is let go at once; no stop is needed for that.
        EXPECT_TRUE(eventually([&] { return io->openDescriptors() == 0; }));
        controller->finishPendingWork();
        tarnel::testing::runUiThreadCalls();
        EXPECT_EQ(delegate.lostStreams, c.lost);
        EXPECT_EQ(delegate.connections, 1);
    }
}

} // namespace
} // namespace tarnel
