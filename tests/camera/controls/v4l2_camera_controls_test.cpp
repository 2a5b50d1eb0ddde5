// The V4L2 control device against a fake uvcvideo node: what it lists, how it sets, and that
// the driver's control events reach the change handler.

#include "fake_v4l2_controls.h"
#include "platform/v4l2/v4l2_camera_controls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace tarnel
{
namespace
{

using testing::FakeV4l2ControlDevice;

// Returns a pointer into the given vector, or null when no control has the key; it is valid only
// while that vector lives.
const CameraControlInfo *byKey(const std::vector<CameraControlInfo> &controls, const std::string &key)
{
    for (const auto &control : controls) {
        if (control.key == key)
            return &control;
    }
    return nullptr;
}

TEST(V4l2CameraControls, ListsTheControlsWithKeysRangesMenusAndFlags)
{
    auto fake = std::make_shared<FakeV4l2ControlDevice>();
    auto device = V4l2CameraControls::open(fake, "/dev/video0");
    ASSERT_TRUE(device);
    // The listing comes from the fake's NEXT_CTRL walk, so the order below is the order of ids,
    // not of the list in the fake.
    const auto controls = device->queryControls();

    std::vector<std::string> keys;
    for (const auto &control : controls)
        keys.push_back(control.key);
    // The fake has ten entries: the two class headings are dropped, which leaves eight.
    EXPECT_EQ(keys, (std::vector<std::string>{"brightness", "contrast", "white_balance_automatic",
                                              "power_line_frequency", "white_balance_temperature",
                                              "auto_exposure", "exposure_time_absolute", "vendor_led_ring"}))
        << "class headings are left out, keys are v4l2-ctl's";

    const CameraControlInfo *brightness = byKey(controls, "brightness");
    ASSERT_TRUE(brightness);
    EXPECT_EQ(brightness->type, CameraControlType::Integer);
    EXPECT_EQ(brightness->minimum, -64);
    EXPECT_EQ(brightness->maximum, 64);
    EXPECT_EQ(brightness->name, "Brightness");

    const CameraControlInfo *autoExposure = byKey(controls, "auto_exposure");
    ASSERT_TRUE(autoExposure);
    EXPECT_EQ(autoExposure->type, CameraControlType::Menu);
    // The value comes from G_CTRL and not from the query, which has only the default; both are 3
    // here.
    EXPECT_EQ(autoExposure->value, 3);
    // Auto exposure's range 0 to 3 is asked about one index at a time, and indexes 0 and 2 give
    // EINVAL.
    EXPECT_EQ(autoExposure->menuItems,
              (std::vector<CameraControlMenuItem>{{1, "Manual Mode"}, {3, "Aperture Priority Mode"}}))
        << "the menu's gaps (0, 2) are skipped";

    EXPECT_TRUE(byKey(controls, "exposure_time_absolute")->inactive);
    EXPECT_TRUE(byKey(controls, "white_balance_temperature")->inactive);
    EXPECT_FALSE(byKey(controls, "contrast")->inactive);
    EXPECT_EQ(byKey(controls, "white_balance_automatic")->type, CameraControlType::Boolean);

    // The fake's set has one entry per subscribed id; the class headings are not subscribed, so
    // eight match eight.
    EXPECT_EQ(fake->subscriptions().size(), controls.size()) << "every control's events are subscribed";
}

TEST(V4l2CameraControls, SetsAValueAndTypesTheRefusals)
{
    auto fake = std::make_shared<FakeV4l2ControlDevice>();
    auto device = V4l2CameraControls::open(fake, "/dev/video0");
    ASSERT_TRUE(device);
    device->queryControls();

    // 20 lies inside -64 to 64, and no errno is injected yet, so the set reaches assign.
    EXPECT_TRUE(device->setControl(V4L2_CID_BRIGHTNESS, 20).ok());
    EXPECT_EQ(fake->value(V4L2_CID_BRIGHTNESS), 20);

    const struct {
        std::uint32_t id;
        std::int64_t value;
        int injected;
        CameraControlError expected;
    } cases[] = {
        {V4L2_CID_EXPOSURE_ABSOLUTE, 300, 0, CameraControlError::Denied}, // inactive while automatic
        {V4L2_CID_BRIGHTNESS, 500, 0, CameraControlError::OutOfRange},
        {V4L2_CID_BRIGHTNESS, 5, EBUSY, CameraControlError::Busy},
        {V4L2_CID_BRIGHTNESS, 5, EIO, CameraControlError::Io},
        {V4L2_CID_BRIGHTNESS, 5, ENODEV, CameraControlError::Gone},
    };
    for (const auto &c : cases) {
        // Each case sets the injection again, so the first two cases run with none; EBUSY from
        // case three does not carry over.
        fake->refuseSetsWith(c.injected);
        const CameraControlSetResult result = device->setControl(c.id, c.value);
        EXPECT_EQ(result.error, c.expected) << "errno " << c.injected << " value " << c.value;
        EXPECT_NE(result.code, 0);
    }
    // Every case failed before assign, so brightness still holds the 20 set above.
    EXPECT_EQ(fake->value(V4L2_CID_BRIGHTNESS), 20) << "a refused value changes nothing";
}

// A change made by another program, and the flag change it causes on a second control, both
// arrive through the event thread.
TEST(V4l2CameraControls, ReportsChangesMadeElsewhere)
{
    auto fake = std::make_shared<FakeV4l2ControlDevice>();
    auto device = V4l2CameraControls::open(fake, "/dev/video0");
    ASSERT_TRUE(device);
    device->queryControls();

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<CameraControlChange> changes;
    device->setChangeHandler([&](const CameraControlChange &change) {
        std::lock_guard lock(mutex);
        changes.push_back(change);
        arrived.notify_all();
    });

    // Origin -1 means the device's own handle is not skipped. assign queues the auto exposure
    // value event before the exposure time flags event, which fixes the order checked below.
    fake->changeElsewhere(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL);
    std::unique_lock lock(mutex);
    // Waits at most 2 s for both events, so a lost event fails the test instead of hanging it.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(2), [&] { return changes.size() >= 2; }));
    EXPECT_EQ(changes[0].id, std::uint32_t(V4L2_CID_EXPOSURE_AUTO));
    EXPECT_EQ(changes[0].value, V4L2_EXPOSURE_MANUAL);
    EXPECT_EQ(changes[1].id, std::uint32_t(V4L2_CID_EXPOSURE_ABSOLUTE));
    EXPECT_FALSE(changes[1].inactive) << "manual exposure makes the exposure time adjustable";
    // Released before reset, so a late handler call on the event thread is not left waiting for
    // this mutex.
    lock.unlock();

    device.reset(); // stops the event thread and closes the handle
    // The fake's close() removes the handle from open_, so zero shows the device closed what it
    // opened.
    EXPECT_EQ(fake->openDescriptors(), 0);
}

TEST(V4l2CameraControls, OpeningAMissingNodeGivesNoDevice)
{
    auto fake = std::make_shared<FakeV4l2ControlDevice>();
    // The fake opens only /dev/video0; both paths give ENOENT, and open returns an empty pointer.
    EXPECT_FALSE(V4l2CameraControls::open(fake, "/dev/video9"));
    EXPECT_FALSE(V4l2CameraControls::open(fake, ""));
}

// sysfs: /sys/class/video4linux/videoN/device leads to the USB interface; the serial number
// sits beside the interface, in the USB device's folder.
TEST(V4l2CameraControls, ReadsTheUsbSerialOfAVideoNode)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The USB device folder 1-2 holds the interface folder 1-2:1.0, so the serial file lies one
    // level above where the device link points.
    const QString usbDevice = root.filePath("devices/pci0000:00/usb1/1-2");
    ASSERT_TRUE(QDir().mkpath(usbDevice + "/1-2:1.0"));
    ASSERT_TRUE(QDir().mkpath(root.filePath("class/video4linux/video0")));
    // video2 has a folder but no device link, and video7 has no folder at all; each should give an
    // empty serial.
    ASSERT_TRUE(QDir().mkpath(root.filePath("class/video4linux/video2")));
    ASSERT_TRUE(QFile::link(usbDevice + "/1-2:1.0", root.filePath("class/video4linux/video0/device")));
    QFile serial(usbDevice + "/serial");
    ASSERT_TRUE(serial.open(QIODevice::WriteOnly));
    // The file ends in a newline, and the serial expected below has none, so the trailing newline
    // must be stripped.
    serial.write("SN-0042\n");
    serial.close();

    const std::filesystem::path sys = root.path().toStdString();
    EXPECT_EQ(usbSerialOfVideoNode("/dev/video0", sys), "SN-0042");
    EXPECT_EQ(usbSerialOfVideoNode("/dev/video2", sys), "") << "no device link";
    EXPECT_EQ(usbSerialOfVideoNode("/dev/video7", sys), "");
    // The link and folders stay in place, so only the missing serial file can cause the empty
    // answer.
    QFile::remove(usbDevice + "/serial");
    EXPECT_EQ(usbSerialOfVideoNode("/dev/video0", sys), "") << "a camera without a serial number";
}

} // namespace
} // namespace tarnel
