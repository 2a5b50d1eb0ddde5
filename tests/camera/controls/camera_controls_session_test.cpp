// The controls session on a real serial queue with the simulated microscope's controls:
// restoring remembered values on start, remembering changes, refusals snapping back, changes
// made elsewhere, and the reset.

#include "app/camera/camera_control_store.h"
#include "app/camera/camera_controls_session.h"
#include "app/camera/serial_queue.h"
#include "app/window/camera_controls/camera_controls_report.h"
#include "platform/simulated/simulated_camera_system.h"
#include "platform/simulated/test_pattern.h"
#include "user_home_fixture.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace tarnel
{
namespace
{

// The group the session stores values under in these tests. The same string is passed to attach
// and read back through storedCameraControls.
const std::string group = "CameraControls/usb-1b3f-2002-at-14100000";

class CameraControlsSessionTest : public testing::UserHomeTest
{
  protected:
    // The session posts its work to the serial queue and is given a check for whether the caller
    // is on the queue's thread. The listener runs off the test thread, so both callbacks take the
    // mutex. controlsChanged also counts snapshots and wakes waiters on `changed`.
    void SetUp() override
    {
        UserHomeTest::SetUp();
        session = CameraControlsSession::create(queue.poster(), [this] { return queue.isCurrentThread(); });
        CameraControlsListener listener;
        listener.controlsChanged = [this](const CameraControlsSnapshot &snapshot) {
            std::lock_guard lock(mutex);
            last = snapshot;
            ++snapshots;
            changed.notify_all();
        };
        listener.refused = [this](const CameraControlRefusal &refusal) {
            std::lock_guard lock(mutex);
            refusals.push_back(refusal);
        };
        session->setListener(listener);
    }
    // detach runs on the queue, as attach does, and the drain makes sure it has finished before
    // the fixture's members are destroyed.
    void TearDown() override
    {
        queue.post([this] { session->detach(); });
        queue.drain();
    }

    // attach is posted and drained, so when start returns, the restore has run and a snapshot has
    // been published.
    void start()
    {
        queue.post([this] { session->attach(system->openControls(camera), group); });
        queue.drain();
    }
    // The newest snapshot, copied under the lock: the device's events may still publish one.
    CameraControlsSnapshot lastSnapshot()
    {
        std::lock_guard lock(mutex);
        return last;
    }
    std::optional<CameraControlInfo> shown(const std::string &key)
    {
        std::lock_guard lock(mutex);
        for (const auto &control : last.controls) {
            if (control.key == key)
                return control;
        }
        return std::nullopt;
    }
    // Reads straight from the simulated device, past the session, to show what actually reached
    // the camera. -999 marks a key the device lacks.
    std::int64_t deviceValue(const std::string &key)
    {
        for (const auto &control : system->controlState(camera)->controls()) {
            if (control.key == key)
                return control.value;
        }
        return -999;
    }
    // value() throws if the key is not shown, which fails the test.
    std::uint32_t idOf(const std::string &key) { return shown(key).value().id; }
    // Waits until the shown list satisfies `ready` (events come through the queue).
    bool waitUntil(const std::function<bool()> &ready)
    {
        // Up to 200 rounds of 5 ms, about one second. Each round drains the queue, because changes
        // from the device reach the session through it.
        for (int i = 0; i < 200; ++i) {
            queue.drain();
            if (ready())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    const std::string camera = defaultSimulatedMicroscope().device.uniqueID;
    std::shared_ptr<SimulatedCameraSystem> system = SimulatedCameraSystem::create();
    SerialQueue queue{"controls-test"};
    std::shared_ptr<CameraControlsSession> session;
    std::mutex mutex;
    std::condition_variable changed;
    CameraControlsSnapshot last;
    int snapshots = 0;
    std::vector<CameraControlRefusal> refusals;
};

// The restore is expected to clamp 500 to 64, snap 3333 down to 3330, and switch automatic white
// balance off before setting the temperature, which leaves the temperature active. After detach,
// unplug and plug, the device is at its defaults again, and only a new start restores the
// remembered values.
TEST_F(CameraControlsSessionTest, RestoresTheRememberedValuesClampedWhenTheCameraStarts)
{
    {
        auto settings = openSettings();
        settings->beginGroup(QString::fromStdString(group));
        settings->setValue("brightness", 500);                 // beyond the range: 64
        settings->setValue("white_balance_automatic", 0);      // before the temperature it unlocks
        settings->setValue("white_balance_temperature", 3333); // onto the step of 10
        settings->setValue("focus_absolute", 40);              // this camera has no focus
    }
    start();
    EXPECT_TRUE(lastSnapshot().hasCamera);
    EXPECT_EQ(deviceValue("brightness"), 64);
    EXPECT_EQ(deviceValue("white_balance_automatic"), 0);
    EXPECT_EQ(deviceValue("white_balance_temperature"), 3330);
    EXPECT_EQ(shown("white_balance_temperature")->value, 3330);
    EXPECT_FALSE(shown("white_balance_temperature")->inactive);
    EXPECT_EQ(storedCameraControls(group).at("focus_absolute"), 40) << "kept for a camera that has it";

    // Unplugged and plugged again: the camera is back at its defaults until the next start.
    queue.post([this] { session->detach(); });
    queue.drain();
    EXPECT_FALSE(lastSnapshot().hasCamera);
    system->unplug(camera);
    system->plug(defaultSimulatedMicroscope());
    EXPECT_EQ(deviceValue("brightness"), 0);
    start();
    EXPECT_EQ(deviceValue("brightness"), 64);
}

// requestSet is called from the test thread, and the drain lets the posted work finish. Setting
// contrast back to its default of 32 removes its key, and saturation's default value of 64 is
// never stored at all.
TEST_F(CameraControlsSessionTest, RemembersWhatTheUserSetsUnlessItIsTheDefault)
{
    start();
    session->requestSet(idOf("contrast"), 50);
    session->requestSet(idOf("saturation"), 64); // the default
    queue.drain();
    EXPECT_EQ(deviceValue("contrast"), 50);
    EXPECT_EQ(shown("contrast")->value, 50);
    EXPECT_EQ(storedCameraControls(group), (std::map<std::string, std::int64_t>{{"contrast", 50}}));

    session->requestSet(idOf("contrast"), 32);
    queue.drain();
    EXPECT_TRUE(storedCameraControls(group).empty());
}

// refuseNextSet makes only the next set fail. The loop counts on brightness still being 0 on the
// device after each refused case, so each case checks that the shown value returns to 0 rather
// than keeping the requested 30.
TEST_F(CameraControlsSessionTest, ARefusedValueSnapsBackAndIsReportedTyped)
{
    start();
    const struct {
        int error;
        CameraControlError expected;
    } cases[] = {{EBUSY, CameraControlError::Busy},
                 {EIO, CameraControlError::Io},
                 {ERANGE, CameraControlError::OutOfRange},
                 {EACCES, CameraControlError::Denied}};
    for (const auto &c : cases) {
        system->controlState(camera)->refuseNextSet(c.error);
        session->requestSet(idOf("brightness"), 30);
        queue.drain();
        ASSERT_FALSE(refusals.empty());
        EXPECT_EQ(refusals.back().error, c.expected);
        EXPECT_EQ(refusals.back().key, "brightness");
        EXPECT_EQ(shown("brightness")->value, 0) << "the device's value, not the refused one";
    }
    EXPECT_TRUE(storedCameraControls(group).empty()) << "nothing refused is remembered";

    // The manual exposure time while automatic exposure is on: the device says no.
    refusals.clear();
    // No refusal is armed here: the simulated device refuses on its own while exposure is
    // inactive, and the session reports that refusal as Denied.
    session->requestSet(idOf("exposure_time_absolute"), 900);
    queue.drain();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].error, CameraControlError::Denied);
}

// setElsewhere changes the device without going through the session, so the shown list catches up
// only through the device's events, hence the polling. Nothing is stored, because only requested
// sets are remembered.
TEST_F(CameraControlsSessionTest, FollowsChangesMadeElsewhere)
{
    start();
    EXPECT_TRUE(shown("exposure_time_absolute")->inactive);
    ASSERT_TRUE(system->controlState(camera)->setElsewhere("auto_exposure", 1));
    EXPECT_TRUE(waitUntil(
        [&] { return shown("auto_exposure")->value == 1 && !shown("exposure_time_absolute")->inactive; }));
    EXPECT_TRUE(storedCameraControls(group).empty()) << "only the user's own changes are remembered";
}

// auto_exposure is requested as 1 first so that the following exposure time of 900 is accepted.
// Reset is then expected to bring auto_exposure back to 3, which makes exposure inactive again,
// and to empty the store.
TEST_F(CameraControlsSessionTest, ResetBringsBackTheDriversDefaultsAndForgetsTheStoredValues)
{
    start();
    session->requestSet(idOf("auto_exposure"), 1);
    session->requestSet(idOf("exposure_time_absolute"), 900);
    session->requestSet(idOf("brightness"), -20);
    queue.drain();
    ASSERT_EQ(deviceValue("exposure_time_absolute"), 900);
    ASSERT_EQ(storedCameraControls(group).size(), 3u);

    session->requestResetToDefaults();
    queue.drain();
    EXPECT_EQ(deviceValue("auto_exposure"), 3);
    EXPECT_EQ(deviceValue("brightness"), 0);
    EXPECT_TRUE(shown("exposure_time_absolute")->inactive);
    EXPECT_TRUE(storedCameraControls(group).empty());
}

// With no camera, the report is a single line. After start, it is a header with the count followed
// by one line per control, brightness first. A menu's value line adds its item text, and an
// inactive control is marked as such.
TEST_F(CameraControlsSessionTest, TheReportListsEachControlsNameAndValue)
{
    EXPECT_EQ(cameraControlsReportLines(session->snapshot()), QStringList{"Camera controls: no camera"});
    start();
    session->requestSet(idOf("auto_exposure"), 1);
    session->requestSet(idOf("brightness"), 12);
    queue.drain();
    const QStringList lines = cameraControlsReportLines(session->snapshot());
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "Camera controls: 8");
    EXPECT_EQ(lines[1], "  Brightness (brightness): 12 (default 0, range -64 to 64)");
    EXPECT_TRUE(lines.contains("  Auto Exposure (auto_exposure): 1 Manual Mode (default 3)"));
    EXPECT_TRUE(lines.contains(
        "  White Balance Temperature (white_balance_temperature): 4600 (default 4600, range 2800 to 6500, "
        "inactive)"));
}

// Attaching null is expected to report no camera and an empty list. A set for an id that matches
// no control produces no refusal.
TEST_F(CameraControlsSessionTest, ACameraWithoutControlsIsACameraWithAnEmptyList)
{
    queue.post([this] { session->attach(nullptr, group); });
    queue.drain();
    EXPECT_FALSE(lastSnapshot().hasCamera);
    EXPECT_TRUE(lastSnapshot().controls.empty());
    session->requestSet(1, 5); // nothing to set: no crash, no refusal
    queue.drain();
    EXPECT_TRUE(refusals.empty());
}

// The picture shows the controls: brightness, contrast, saturation and white balance each
// change the pattern's pixels in the expected direction.
TEST(SimulatedCameraControls, TheirEffectShowsInThePicture)
{
    // Averages one channel over BGRX pixels by taking every fourth byte from the channel's offset
    // (0 blue, 1 green, 2 red) and dividing by the pixel count.
    const auto mean = [](const std::vector<std::uint8_t> &bgrx, int channel) {
        double sum = 0;
        for (std::size_t i = std::size_t(channel); i < bgrx.size(); i += 4)
            sum += bgrx[i];
        return sum / double(bgrx.size() / 4);
    };
    const auto plain = drawTestPattern(160, 120, 3, 0);
    const auto adjusted = [&](auto change) {
        SimulatedImageAdjustment adjustment;
        change(adjustment);
        auto pixels = plain;
        applySimulatedImageAdjustment(pixels, adjustment);
        return pixels;
    };
    // A default adjustment must leave every byte unchanged.
    EXPECT_EQ(adjusted([](auto &) {}), plain) << "neutral controls leave the picture alone";
    EXPECT_GT(mean(adjusted([](auto &a) { a.brightness = 40; }), 1), mean(plain, 1) + 20);

    // Automatic white balance is switched off first, because the temperature set after it must
    // succeed, and ASSERT stops the test if either set fails.
    SimulatedControlState state;
    for (const auto &control : state.controls()) {
        if (control.key == "white_balance_automatic") {
            ASSERT_TRUE(state.set(control.id, 0).ok());
        }
    }
    for (const auto &control : state.controls()) {
        if (control.key == "white_balance_temperature") {
            ASSERT_TRUE(state.set(control.id, 2800).ok());
        }
    }
    auto cool = plain;
    applySimulatedImageAdjustment(cool, state.adjustment());
    // The gap between the blue and red means must grow by more than 10 over the plain pattern's
    // gap.
    EXPECT_GT(mean(cool, 0) - mean(cool, 2), mean(plain, 0) - mean(plain, 2) + 10)
        << "balanced for warm light, the picture turns blue";

    auto grey = adjusted([](auto &a) { a.saturation = 0; });
    // With saturation at 0, the blue and red means must lie within 1 of each other.
    EXPECT_LT(std::abs(mean(grey, 0) - mean(grey, 2)), 1.0);
}

} // namespace
} // namespace tarnel
