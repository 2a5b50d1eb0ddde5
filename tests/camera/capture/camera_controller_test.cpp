// The camera controller end to end on simulated cameras that deliver frames on demand, with a
// clock the test moves: device choice, resolution correction, preview throttling and
// coalescing, the newest-frame slot, the reported events, the camera list, hotplug and teardown in any order.

#include "capture_test_support.h"

#include "app/camera/camera_controller.h"
#include "app/camera/preview_renderer.h"
#include "app/core/thread_checks.h"
#include "platform/simulated/simulated_camera_system.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

using testing::RecordingDelegate;
using testing::runUiThreadCalls;

// Builds an unpaced simulated camera, so it produces a frame only when the test calls
// deliverFrame. Each size becomes one MJPEG format with the single frame-rate range 30 to 30, in
// the order given. That order matters, because an unsupported resolution is corrected to the first
// listed format.
SimulatedCameraConfig manualCamera(std::string name, std::string uniqueID, CameraDeviceType type,
                                   std::vector<std::pair<int, int>> sizes)
{
    SimulatedCameraConfig config;
    config.device.localizedName = std::move(name);
    config.device.uniqueID = std::move(uniqueID);
    config.device.deviceType = type;
    for (auto [w, h] : sizes)
        config.device.formats.push_back({PixelFormat::MJPEG, w, h, {{30, 30}}});
    config.paced = false;
    return config;
}

// Keeps the default microscope's identity, which the listing, hotplug and control tests look up by
// id and name, but swaps its formats for the given sizes. The default lists 1280 × 720 before 640
// × 480.
SimulatedCameraConfig manualMicroscope(std::vector<std::pair<int, int>> sizes = {{1280, 720}, {640, 480}})
{
    SimulatedCameraConfig config = defaultSimulatedMicroscope();
    // Clears the default formats so that only the given sizes exist. The preview and full-image
    // sizes then tell exactly which format streams.
    config.device.formats.clear();
    for (auto [w, h] : sizes)
        config.device.formats.push_back({PixelFormat::MJPEG, w, h, {{30, 30}}});
    config.paced = false;
    return config;
}

// The webcam offers only 320 × 240, so a 320 × 240 preview can only come from it.
SimulatedCameraConfig manualWebcam()
{
    return manualCamera("Integrated Webcam", "platform:webcam", CameraDeviceType::BuiltIn, {{320, 240}});
}

class CameraControllerTest : public ::testing::Test
{
  protected:
    // Makes sure the single QCoreApplication exists before any test creates Qt objects or posts
    // UI-thread calls.
    void SetUp() override { testing::testApplication(); }

    // Replaces the system, clock, controller and delegate together, so a loop that calls this once
    // per case starts each case fresh. The controller reads time only from the ManualClock, so
    // throttling moves only when a test calls clock->advance.
    void makeController(std::vector<SimulatedCameraConfig> cameras)
    {
        system = SimulatedCameraSystem::create(std::move(cameras));
        clock = std::make_shared<ManualClock>(5000);
        CameraController::Options options;
        options.clock = clock;
        controller = CameraController::create(system->createBackend(), options);
        delegate = std::make_unique<RecordingDelegate>();
        controller->setDelegate(delegate.get());
    }

    // Waits for the controller's background work and then runs the posted UI-thread calls.
    // Assertions made right after this call therefore already see the connection or start failure.
    void start(std::optional<std::string> uniqueID, CameraResolution resolution)
    {
        controller->start(std::move(uniqueID), resolution);
        controller->finishPendingWork();
        runUiThreadCalls();
    }

    // One frame from every streaming camera, stamped now, carried through the frame queue.
    // The UI thread's share (the delegate calls) waits for runUiThreadCalls().
    int deliverFrame()
    {
        // Frame timestamps are in nanoseconds. For example, the clock's start of 5000 ms becomes
        // 5e9. The count returned is 0 when no camera is streaming, whether it was stopped or
        // unplugged.
        const int delivered = system->deliverFrame(std::int64_t(clock->nowMilliseconds() * 1e6));
        controller->finishPendingWork();
        return delivered;
    }

    std::shared_ptr<SimulatedCameraSystem> system;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<CameraController> controller;
    // Held by unique_ptr so that a test can destroy the delegate while calls to it are still
    // queued.
    std::unique_ptr<RecordingDelegate> delegate;
};

TEST_F(CameraControllerTest, StartsCameraAndDeliversPreviewAndFullFrameUntilStopped)
{
    makeController({manualMicroscope()});
    start(std::nullopt, {1280, 720, 30});
    ASSERT_EQ(delegate->connections, 1);
    ASSERT_TRUE(delegate->startFailures.empty());

    ASSERT_EQ(deliverFrame(), 1);
    runUiThreadCalls();
    ASSERT_EQ(delegate->previews.size(), 1u);
    // The 1280 × 720 frame is scaled down to fit inside 960 × 540, while the full image below
    // keeps its 1280 × 720 size.
    EXPECT_EQ(delegate->previews[0].size(), QSize(960, 540));
    EXPECT_EQ(delegate->previews[0].format(), QImage::Format_RGB32);

    const QImage full = controller->latestFullImage();
    EXPECT_EQ(full.size(), QSize(1280, 720));
    EXPECT_EQ(full.format(), QImage::Format_RGB32);

    // Stopping and waiting for the pending work empties the newest-frame slot.
    controller->stop();
    controller->finishPendingWork();
    EXPECT_TRUE(controller->latestFullImage().isNull());
    EXPECT_EQ(deliverFrame(), 0); // the stream is off
    runUiThreadCalls();
    EXPECT_EQ(delegate->connections, 1);        // stop posts nothing
    EXPECT_TRUE(delegate->lostStreams.empty()); // and a stopped stream is not a lost one

    // A new start fills the slot again.
    start(std::nullopt, {1280, 720, 30});
    deliverFrame();
    EXPECT_FALSE(controller->latestFullImage().isNull());
}

// The device list is gathered off the UI thread. The callback runs only when the posted UI-thread
// calls are run.
TEST_F(CameraControllerTest, ListsCamerasOffTheUiThreadAndAnswersOnIt)
{
    makeController({manualWebcam(), manualMicroscope()});
    std::vector<std::vector<std::string>> answers;
    controller->listDevices([&](std::vector<CameraDevice> devices) {
        EXPECT_TRUE(thread_checks::onUiThread());
        std::vector<std::string> ids;
        for (const CameraDevice &device : devices)
            ids.push_back(device.uniqueID);
        answers.push_back(ids);
    });
    EXPECT_TRUE(answers.empty()); // asked, not waited for
    controller->finishPendingWork();
    runUiThreadCalls();
    ASSERT_EQ(answers.size(), 1u);
    // The microscope comes first here even though the webcam was configured first.
    EXPECT_EQ(answers[0], (std::vector<std::string>{"0x141000001b3f2002", "platform:webcam"}));

    // A controller gone before the answer leaves it unanswered.
    controller->listDevices([&](std::vector<CameraDevice>) { answers.push_back({}); });
    // The controller is destroyed before its work finishes or the UI thread runs, so the second
    // callback must never run.
    controller.reset();
    runUiThreadCalls();
    EXPECT_EQ(answers.size(), 1u);
}

// Each round hands a frame to the controller without waiting for it, then stops at once. The frame
// may still be queued when the stop arrives, and it must not land in the slot afterwards. Twenty
// rounds give that ordering many chances to show up.
TEST_F(CameraControllerTest, AFrameStillQueuedWhenStopArrivesDoesNotRefillTheSlot)
{
    makeController({manualMicroscope({{640, 480}})});
    start(std::nullopt, {640, 480, 30});
    for (int i = 0; i < 20; ++i) {
        clock->advance(20);
        system->deliverFrame(std::int64_t(clock->nowMilliseconds() * 1e6)); // not waited for
        controller->stop();
        controller->finishPendingWork();
        ASSERT_TRUE(controller->latestFullImage().isNull()) << "round " << i;
        start(std::nullopt, {640, 480, 30});
    }
}

// With no id, or an unknown one, the microscope is chosen even though the webcam is listed first.
// So the fallback does not follow list order.
TEST_F(CameraControllerTest, ChoosesTheCameraAskedForElseThePreferredOne)
{
    struct Case {
        const char *name;
        std::optional<std::string> uniqueID;
        QSize previewSize; // tells which camera streams: the webcam is 320 × 240
    };
    const Case cases[] = {
        {"exact id", std::string("platform:webcam"), {320, 240}},
        {"unknown id falls back to the microscope", std::string("0xdeadbeef"), {640, 480}},
        {"no id takes the microscope", std::nullopt, {640, 480}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeController({manualWebcam(), manualMicroscope({{640, 480}})});
        start(c.uniqueID, {640, 480, 30});
        ASSERT_EQ(deliverFrame(), 1);
        runUiThreadCalls();
        ASSERT_EQ(delegate->previews.size(), 1u);
        EXPECT_EQ(delegate->previews[0].size(), c.previewSize);
    }
}

TEST_F(CameraControllerTest, UnsupportedResolutionIsCorrectedToTheFirstSupported)
{
    makeController({manualMicroscope({{1280, 720}, {640, 480}})});
    // 1920 × 1080 is not offered, so the controller falls back to 1280 × 720, the first listed
    // format, and keeps the 30 fps.
    start(std::nullopt, {1920, 1080, 30});
    EXPECT_EQ(controller->selectedResolutionForTesting(), (CameraResolution{1280, 720, 30}));
    deliverFrame();
    EXPECT_EQ(controller->latestFullImage().size(), QSize(1280, 720));
}

TEST_F(CameraControllerTest, NoCameraReportsThatOnly)
{
    // With no cameras there is exactly one start failure and no connection event.
    makeController({});
    start(std::nullopt, {1920, 1080, 30});
    EXPECT_EQ(delegate->startFailures, std::vector{CameraStartFailure::NoCameraFound});
    EXPECT_EQ(delegate->connections, 0);
}

TEST_F(CameraControllerTest, FramesCloserThan16msGetNoPreviewButBecomeTheNewestFrame)
{
    makeController({manualMicroscope({{640, 480}})});
    start(std::nullopt, {640, 480, 30});

    // Traced: the frame at 5000 ms is previewed. The frame at 5010 ms is only 10 ms later, so it
    // gets no preview.
    deliverFrame();
    runUiThreadCalls();
    clock->advance(10);
    deliverFrame();
    runUiThreadCalls();
    EXPECT_EQ(delegate->previews.size(), 1u);

    // The second frame (pattern index 1) is the newest one even though it was not previewed.
    const QImage expected = PreviewRenderer().renderFullSize(
        *SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 640, 480, 0, 1));
    EXPECT_EQ(controller->latestFullImage(), expected);

    // The third frame is only 6 ms after the second but 16 ms after the last previewed one, so the
    // interval counts from the last preview, not from the last frame.
    clock->advance(6); // 16 ms after the previewed frame
    deliverFrame();
    runUiThreadCalls();
    EXPECT_EQ(delegate->previews.size(), 2u);
}

TEST_F(CameraControllerTest, NoNewPreviewWhileTheUiHasNotTakenTheLastOne)
{
    makeController({manualMicroscope({{640, 480}})});
    start(std::nullopt, {640, 480, 30});

    // The first preview stays queued because the UI thread is not run. The next two frames are 20
    // ms apart, which is past the 16 ms limit, yet they still get no preview because one is
    // already waiting.
    deliverFrame(); // its preview waits for the UI thread
    clock->advance(20);
    deliverFrame();
    clock->advance(20);
    deliverFrame();
    runUiThreadCalls();
    EXPECT_EQ(delegate->previews.size(), 1u);

    clock->advance(20);
    // Once the UI has taken the first preview, a later frame gets the second one.
    deliverFrame();
    runUiThreadCalls();
    EXPECT_EQ(delegate->previews.size(), 2u);
}

TEST_F(CameraControllerTest, QueuedDelegateCallsAreSkippedOnceEitherSideIsGone)
{
    makeController({manualMicroscope({{640, 480}})});
    controller->start(std::nullopt, {640, 480, 30});
    controller->finishPendingWork();
    deliverFrame();
    // The delegate is destroyed while its connection and preview calls are still queued. Running
    // them afterwards must not reach it.
    delegate.reset(); // status and preview are still queued for the UI thread
    runUiThreadCalls();

    delegate = std::make_unique<RecordingDelegate>();
    controller->setDelegate(delegate.get());
    clock->advance(20);
    deliverFrame();
    // A new preview and a new connection event are now queued for the fresh delegate, but the
    // controller is destroyed before they run. So neither may arrive.
    controller->start(std::nullopt, {640, 480, 30});
    controller->finishPendingWork();
    controller.reset();
    runUiThreadCalls();
    EXPECT_TRUE(delegate->previews.empty());
    EXPECT_EQ(delegate->connections, 0);
}

TEST_F(CameraControllerTest, UnpluggingEndsTheStreamAsALostOneAndTheMonitorReportsIt)
{
    makeController({manualMicroscope({{640, 480}})});
    std::vector<std::string> connected, disconnected;
    auto monitor = system->createMonitor();
    ASSERT_TRUE(monitor->start({[&](const CameraDevice &d) { connected.push_back(d.uniqueID); },
                                [&](const CameraDevice &d) { disconnected.push_back(d.localizedName); }}));
    start(std::nullopt, {640, 480, 30});

    // The unplug reaches both sides: the monitor reports the device by name, and the stream ends
    // as DeviceLost without a new connection event.
    system->unplug("0x141000001b3f2002");
    EXPECT_EQ(deliverFrame(), 0);
    runUiThreadCalls();
    EXPECT_EQ(disconnected, std::vector<std::string>{"GENERAL - UVC"});
    EXPECT_EQ(delegate->connections, 1);
    EXPECT_EQ(delegate->lostStreams, std::vector{StreamEndCause::DeviceLost});

    // Replugging is reported by id, and a new start streams from the replugged camera.
    system->plug(manualMicroscope({{640, 480}}));
    runUiThreadCalls();
    EXPECT_EQ(connected, std::vector<std::string>{"0x141000001b3f2002"});
    start(std::nullopt, {640, 480, 30});
    EXPECT_EQ(deliverFrame(), 1);
}

// The controls hold a handle of their own on the camera: taken with every start, let go with
// every stop and with a stream that ended by itself (an unplugged camera's node is not held).
TEST_F(CameraControllerTest, TheCamerasControlsAreHeldOnlyWhileItStreams)
{
    SimulatedCameraConfig plain = manualWebcam();
    plain.imageControls = false;
    makeController({manualMicroscope({{640, 480}}), plain});
    // Waits for pending work so the snapshot reflects the latest start or stop. It also checks
    // that hasCamera and a non-empty control list always agree.
    const auto held = [&] {
        controller->finishPendingWork();
        const CameraControlsSnapshot snapshot = controller->controlsSession()->snapshot();
        EXPECT_EQ(snapshot.hasCamera, !snapshot.controls.empty());
        return snapshot.hasCamera;
    };
    EXPECT_FALSE(held());
    start(std::nullopt, {640, 480, 30});
    EXPECT_TRUE(held());
    controller->stop();
    EXPECT_FALSE(held());
    start(std::nullopt, {640, 480, 30});
    EXPECT_TRUE(held());
    // Switching to the webcam lets go of the microscope's controls, and the webcam has none of its
    // own to hold.
    start("platform:webcam", {320, 240, 30}); // a camera without controls replaces it
    EXPECT_FALSE(held());
    start(std::nullopt, {640, 480, 30});
    EXPECT_TRUE(held());
    // The unplugged camera's stream ends on its own, and its controls are released without any
    // call to stop.
    system->unplug("0x141000001b3f2002");
    EXPECT_FALSE(held());
}

// Uses a paced camera and the default clock, so frames come in real time. The loop pumps the event
// loop in 50 ms slices until three previews arrive, giving up after 20 s.
TEST_F(CameraControllerTest, PacedMicroscopeStreamsOnItsOwn)
{
    SimulatedCameraConfig paced = defaultSimulatedMicroscope();
    system = SimulatedCameraSystem::create({paced});
    controller = CameraController::create(system->createBackend());
    delegate = std::make_unique<RecordingDelegate>();
    controller->setDelegate(delegate.get());
    controller->start(std::nullopt, {640, 480, 30});

    QElapsedTimer waited;
    waited.start();
    while (delegate->previews.size() < 3 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GE(delegate->previews.size(), 3u);
    EXPECT_EQ(delegate->previews.back().size(), QSize(640, 480));
    controller.reset(); // stops the stream from the UI thread
}

} // namespace
} // namespace tarnel
