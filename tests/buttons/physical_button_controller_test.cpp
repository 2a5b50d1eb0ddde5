// The window's side of the physical buttons, with a fake client, recorded window actions and the
// manual clock.

#include "app/buttons/physical_button_controller.h"
#include "app/core/localization.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include "tests/core/l10n/qstring_print.h"
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

namespace tarnel
{
namespace
{

// Stands in for the helper process: each start records the manual clock's time and the arguments
// buttonHelperArguments builds, and each stop bumps a counter. Tests can then check when and with
// what the controller launches, without a child process.
struct FakeClient : ButtonHelperClient {
    struct Start {
        double at;
        QStringList arguments;
    };
    explicit FakeClient(UiScheduler &clock) : clock(clock) {}
    void start(const QString &vid, const QString &pid, const std::optional<QString> &location, bool photo,
               bool debug) override
    {
        starts.push_back({clock.now(), buttonHelperArguments(vid, pid, location, photo, debug)});
    }
    void stop() override { ++stops; }

    UiScheduler &clock;
    std::vector<Start> starts;
    int stops = 0;
};

// Records each window action as a readable string. For statuses, only the English text is kept,
// and transient ones also record their duration, so a list comparison checks order, kind and
// wording.
struct RecordedActions : PhysicalButtonActions {
    // Returns null when nothing is selected, which is how the "no camera" case is reached.
    const CameraDevice *selectedCameraDevice() const override { return selected ? &*selected : nullptr; }
    void increaseZoom() override { calls << "zoom in"; }
    void decreaseZoom() override { calls << "zoom out"; }
    void takeSnapshot() override { calls << "snapshot"; }
    void showTransientStatus(const QString &, const QString &en, double seconds) override
    {
        calls << QStringLiteral("transient %1 s: %2").arg(seconds).arg(en);
    }
    void setSteadyStatus(const QString &, const QString &en) override { calls << "steady: " + en; }

    std::optional<CameraDevice> selected;
    QStringList calls;
};

CameraDevice camera(const char *name, const char *uniqueID,
                    CameraDeviceType type = CameraDeviceType::External)
{
    CameraDevice device;
    device.localizedName = name;
    device.uniqueID = uniqueID;
    device.deviceType = type;
    return device;
}

// As the expected arguments below show, the controller reads this ID as location 0x14100000, VID
// 0x1B3F and PID 0x2002.
const CameraDevice generalplusMicroscope = camera("GENERAL - UVC", "0x141000001b3f2002");
const CameraDevice otherMicroscope = camera("USB Microscope", "0x001200000c456366");
// Its ID is not in the hex form, so the expected arguments fall back to --vid 0x1b3f --pid 0x2002
// with no --location.
const CameraDevice unidentifiedMicroscope = camera("USB Microscope", "usb-0000:00:14.0-1");
// A built-in camera, for which no helper start is expected.
const CameraDevice laptopCamera =
    camera("Integrated Camera", "0x010000005986211b", CameraDeviceType::BuiltIn);

class PhysicalButtonControllerTest : public ::testing::Test
{
  protected:
    // Points XDG_CONFIG_HOME at a temporary folder before the application object exists, so
    // language settings written by tests go there. The statics keep the folder and the application
    // alive for the whole suite.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "tarnel_buttons_controller_tests";
        static char *argv[] = {name, nullptr};
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        static QCoreApplication app(argc, argv);
    }
    // Also called from inside the test loops to get a fresh controller, FakeClient and action log
    // for each case. The manual clock is kept, which is why cases measure times from t0.
    void SetUp() override
    {
        setLanguage("en");
        actions.selected.reset();
        actions.calls.clear();
        auto fake = std::make_unique<FakeClient>(clock);
        // Borrowed pointer: the controller owns the fake, so client is valid only as long as the
        // current controller.
        client = fake.get();
        controller = std::make_unique<PhysicalButtonController>(actions, clock, std::move(fake));
    }
    static void setLanguage(const char *code)
    {
        openSettings()->setValue(QLatin1String(languageDefaultsKey), QLatin1String(code));
    }
    void select(const CameraDevice &device) { actions.selected = device; }
    // Calls the client's onStatus callback with the text, as the helper would report it.
    void status(const QString &text) { client->onStatus(text); }

    ManualUiScheduler clock;
    RecordedActions actions;
    FakeClient *client = nullptr;
    std::unique_ptr<PhysicalButtonController> controller;
};

// Expected start times follow one pattern. A microscope with the default VID/PID starts at its
// first frame if that comes before 1.2 s, otherwise at 1.2 s; for example, a frame at 1.5 s still
// gives a start at 1.2 s. The other identity is expected to start at 0.0, together with
// cameraWillStart. The built-in camera, and no camera at all, never start.
TEST_F(PhysicalButtonControllerTest, StartsAtOnceOnTheFirstFrameOrAfterTheDelay)
{
    const QStringList generalplusArguments{"--vid", "0x1B3F",  "--pid", "0x2002",     "--poll-ms",
                                           "50",    "--photo", "1",     "--location", "0x14100000"};
    const struct {
        const char *name;
        const CameraDevice &device;
        std::optional<double> frameAt; // seconds after the camera start
        std::optional<double> startAt;
        QStringList arguments;
        const char *statusText;
    } cases[] = {
        {"first frame at 0.3 s", generalplusMicroscope, 0.3, 0.3, generalplusArguments,
         "Starting USB buttons for VID_1B3F PID_2002 LOC_0x14100000"},
        {"no frame", generalplusMicroscope, std::nullopt, 1.2, generalplusArguments,
         "Starting USB buttons for VID_1B3F PID_2002 LOC_0x14100000"},
        {"frame after the delay", generalplusMicroscope, 1.5, 1.2, generalplusArguments,
         "Starting USB buttons for VID_1B3F PID_2002 LOC_0x14100000"},
        {"another USB identity", otherMicroscope, 0.3, 0.0,
         QStringList{"--vid", "0x0C45", "--pid", "0x6366", "--poll-ms", "50", "--photo", "1", "--location",
                     "0x00120000"},
         "Starting USB buttons for VID_0C45 PID_6366 LOC_0x00120000"},
        {"microscope without an identity", unidentifiedMicroscope, 0.5, 0.5,
         QStringList{"--vid", "0x1b3f", "--pid", "0x2002", "--poll-ms", "50", "--photo", "1"},
         "Starting USB buttons for default microscope"},
        {"camera below the threshold", laptopCamera, 0.3, std::nullopt, {}, "Unknown"},
        {"no camera", laptopCamera, 0.3, std::nullopt, {}, "Unknown"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // "no camera" leaves the selection empty, so cameraWillStart gets null.
        if (std::string(c.name) != "no camera")
            select(c.device);
        const double t0 = clock.now();
        controller->cameraWillStart(actions.selectedCameraDevice());
        EXPECT_EQ(client->stops, 1); // a camera start always stops the helper first
        // Thirty 0.1 s ticks cover 3 s, well past the 1.2 s delay. The frame is reported on the
        // tick matching frameAt, compared with a tolerance because tick * 0.1 is inexact.
        for (int tick = 1; tick <= 30; ++tick) {
            clock.advance(0.1);
            if (c.frameAt && std::abs(tick * 0.1 - *c.frameAt) < 1e-6)
                controller->startPhysicalButtonHelperAfterFirstFrameIfNeeded();
        }
        controller->startPhysicalButtonHelperAfterFirstFrameIfNeeded(); // a later frame starts nothing
        if (!c.startAt) {
            EXPECT_TRUE(client->starts.empty());
        } else {
            ASSERT_EQ(client->starts.size(), 1u);
            EXPECT_NEAR(client->starts[0].at - t0, *c.startAt, 1e-6);
            EXPECT_EQ(client->starts[0].arguments, c.arguments);
        }
        EXPECT_EQ(controller->physicalButtonStatusText(), QLatin1String(c.statusText));
        // Whichever way the start was decided, no timer may still be pending.
        EXPECT_EQ(clock.activeTimerCount(), 0);
    }
}

// Stopping 0.5 s into the 1.2 s wait must cancel the delayed start, and a later frame must not
// revive it. The two stops are the one from cameraWillStart and the explicit one.
TEST_F(PhysicalButtonControllerTest, StoppingCancelsAPendingStart)
{
    select(generalplusMicroscope);
    controller->cameraWillStart(&generalplusMicroscope);
    clock.advance(0.5);
    controller->stopPhysicalButtonHelper(); // unplugged
    controller->startPhysicalButtonHelperAfterFirstFrameIfNeeded();
    clock.advance(2.0);
    EXPECT_TRUE(client->starts.empty());
    EXPECT_EQ(client->stops, 2);
}

TEST_F(PhysicalButtonControllerTest, EventsBecomeZoomStepsAndSnapshots)
{
    // Only the exact names ZOOM_IN, ZOOM_OUT and PHOTO act. Lowercase, unknown, empty and
    // space-led names are ignored, so eight events give four actions.
    for (const char *name : {"ZOOM_IN", "ZOOM_OUT", "PHOTO", "photo", "ZOOM", "", " PHOTO", "ZOOM_IN"})
        client->onEvent(QString::fromUtf8(name));
    EXPECT_EQ(actions.calls, QStringList({"zoom in", "zoom out", "snapshot", "zoom in"}));
}

TEST_F(PhysicalButtonControllerTest, StatusTextsBecomeMessagesAndTheReportedState)
{
    const struct {
        const char *text;
        // nullptr means no window action is expected. state is what physicalButtonStatusText
        // reports afterwards, which for unrecognised lines is the raw text.
        const char *shown; // nullptr: nothing shown
        const char *state;
    } cases[] = {
        {"USB physical button listener started.", "transient 2 s: USB buttons ready", "USB buttons ready"},
        {"STATUS USB device opened. Polling physical Zoom+/Zoom- UVC control.", nullptr,
         "STATUS USB device opened. Polling physical Zoom+/Zoom- UVC control."},
        {"USB button helper exited with code: 0", "transient 2 s: USB buttons disconnected",
         "USB buttons disconnected"},
        {"ERROR Cannot open USB device VID_1B3F PID_2002 location=0x00000000: 0xe00002bc",
         "steady: USB buttons disconnected", "USB buttons disconnected"},
        {"ERROR something else", "steady: USB buttons disconnected", "USB buttons disconnected"},
        {"USB button helper not found or not executable: ./TarnelUSBButtons", nullptr,
         "USB button helper not found or not executable: ./TarnelUSBButtons"},
        {"RAW ZOOM 33 00", nullptr, "RAW ZOOM 33 00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        actions.calls.clear();
        status(QString::fromUtf8(c.text));
        EXPECT_EQ(actions.calls, c.shown ? QStringList{QString::fromUtf8(c.shown)} : QStringList{});
        EXPECT_EQ(controller->physicalButtonStatusText(), QString::fromUtf8(c.state));
    }
    // Unlike the busy or missing device codes in the next test, none of these error lines
    // schedules a retry.
    EXPECT_EQ(clock.activeTimerCount(), 0); // none of these retries
}

TEST_F(PhysicalButtonControllerTest, BusyOrMissingDeviceIsRetriedEveryInterval)
{
    // For each of these codes, the expected behaviour is: no window message, the raw line kept as
    // the status text, and a new start exactly 1.8 s later (none at 1.79 s). A second failure
    // schedules another 1.8 s retry.
    for (const char *code : {"0xe00002c5", "0xe00002c7", "0xe00002f0"}) {
        SCOPED_TRACE(code);
        SetUp();
        select(otherMicroscope);
        const QString line =
            QStringLiteral("ERROR Cannot open USB device VID_0C45 PID_6366 location=0x00120000: ") + code;
        status(line);
        EXPECT_TRUE(actions.calls.isEmpty());
        EXPECT_EQ(controller->physicalButtonStatusText(), line);
        clock.advance(1.79);
        EXPECT_TRUE(client->starts.empty());
        clock.advance(0.01);
        ASSERT_EQ(client->starts.size(), 1u);
        status(line); // fails the same way again
        clock.advance(1.8);
        EXPECT_EQ(client->starts.size(), 2u);
    }
    // No retry once the selected camera no longer counts as a microscope.
    select(laptopCamera);
    status(QStringLiteral("ERROR Cannot open USB device VID_1B3F PID_2002 location=0x00000000: 0xe00002c5"));
    clock.advance(2.0);
    EXPECT_EQ(client->starts.size(), 2u);
}

// Exit and start reports count whichever language's text the helper used. The German setting picks
// what localized returns, and English exit text still counts, as with the code 143 case.
TEST_F(PhysicalButtonControllerTest, ExitReportCountsInAnyLanguage)
{
    setLanguage("de");
    const QString localizedExit = localized(QStringLiteral("USB 按键 helper 已退出，代码："),
                                            QStringLiteral("USB button helper exited with code: "));
    const QString localizedStart = localized(QStringLiteral("USB 实体按键监听已启动。"),
                                             QStringLiteral("USB physical button listener started."));
    for (const QString &text :
         {localizedExit + "0", QStringLiteral("USB button helper exited with code: 143")}) {
        actions.calls.clear();
        status(text);
        EXPECT_EQ(actions.calls, QStringList{"transient 2 s: USB buttons disconnected"})
            << text.toStdString();
        EXPECT_EQ(controller->physicalButtonStatusText(), QLatin1String("USB buttons disconnected"));
    }
    actions.calls.clear();
    status(localizedStart);
    EXPECT_EQ(actions.calls, QStringList{"transient 2 s: USB buttons ready"});
    setLanguage("zh-Hans");
    actions.calls.clear();
    status(QStringLiteral("USB 按键 helper 已退出，代码：0"));
    EXPECT_EQ(actions.calls, QStringList{"transient 2 s: USB buttons disconnected"});
}

TEST_F(PhysicalButtonControllerTest, WithoutAClientNothingStartsAndTheReportSaysWhy)
{
    // A null client stands for having no helper at all. The status text must then explain this
    // instead of reporting a start.
    PhysicalButtonController demo(actions, clock, nullptr);
    select(otherMicroscope);
    demo.cameraWillStart(&otherMicroscope);
    demo.startPhysicalButtonHelperNow(&otherMicroscope, QStringLiteral("test"));
    clock.advance(2.0);
    EXPECT_TRUE(client->starts.empty());
    EXPECT_TRUE(demo.physicalButtonStatusText().contains(QLatin1String("simulated microscope")));
}

} // namespace
} // namespace tarnel
