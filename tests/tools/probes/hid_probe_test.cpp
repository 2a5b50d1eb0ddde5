/*
 * Runs runHidProbe against FakeInputSubsystem and compares the exact lines it writes to output and
 * error. The tests cover a missing subsystem (status 2), a monitor that fails to start (status 3),
 * no matching device, and matched devices with their key presses and hot-plug events. They also
 * cover --all and open failures of device nodes. A parameterised suite checks which device strings
 * printableDeviceString passes through unchanged and which it replaces with "(unprintable)".
 */
#include "tools/probes/hid/hid_probe.h"

#include "fake_input_subsystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <linux/input-event-codes.h>

namespace tarnel::probes
{
namespace
{

using ::testing::ElementsAre;
using testing::FakeInputSubsystem;
using ::testing::IsEmpty;

// The emulated microscope's button device: uvcvideo, no HID core, strings of the USB device.
InputDeviceDescription microscopeButton(std::string syspath = "/sys/devices/usb1/1-1/input/input7/event7")
{
    // The fields are positional. Manufacturer and product are the sixth and seventh; a
    // std::nullopt there prints as "(null)", as the tests below show.
    return {syspath, "/dev/input/event7", true, 0x1B3F, 0x2002, "GENERAL", "GENERAL - UVC", false};
}
InputDeviceDescription usbKeyboard()
{
    return {"/sys/devices/usb1/1-2/input/input3/event3",
            "/dev/input/event3",
            true,
            0x046D,
            0xC31C,
            "Logitech",
            "USB Keyboard",
            true};
}
InputDeviceDescription builtInKeyboard()
{
    return {"/sys/devices/platform/i8042/input/input0/event0",
            "/dev/input/event0",
            false,
            0x0001,
            0x0001,
            std::nullopt,
            "AT Translated Set 2 keyboard",
            false};
}

class HidProbeTest : public ::testing::Test
{
  protected:
    // Arguments go through the real option parser, and the fake subsystem is passed by pointer, so
    // a null pointer can be tested separately.
    int run(std::vector<const char *> arguments = {})
    {
        return runHidProbe(parseHidProbeOptions(arguments), &subsystem, out, errors);
    }

    FakeInputSubsystem subsystem;
    tool::RecordingLineOutput out;
    tool::RecordingLineOutput errors;
};

TEST_F(HidProbeTest, WithoutTheInputSubsystemItFailsOnStandardErrorWithStatus2)
{
    // With no subsystem, nothing is written to standard output.
    EXPECT_EQ(runHidProbe({}, nullptr, out, errors), 2);
    EXPECT_THAT(out.lines(), IsEmpty());
    EXPECT_THAT(errors.lines(), ElementsAre("ERROR Could not create IOHIDManager"));
}

TEST_F(HidProbeTest, AMonitorThatCannotStartEndsWithStatus3)
{
    // kCodeNotPrivileged appears in the output as 0xe00002c1. The monitoring status line is still
    // printed first, before the start fails.
    subsystem.monitorFailure = tool::kCodeNotPrivileged;
    EXPECT_EQ(run(), 3);
    EXPECT_THAT(out.lines(), ElementsAre("STATUS Monitoring HID devices matching VID_1B3F PID_2002. Press "
                                         "microscope Snap. Press Control+C to stop.",
                                         "ERROR IOHIDManagerOpen failed: 0xe00002c1"));
}

TEST_F(HidProbeTest, NoMatchingDeviceSaysSoAndStopsCleanly)
{
    subsystem.present = {usbKeyboard(), builtInKeyboard()};
    // The keyboard is not a match, so its event produces no line; the script then runs out and the
    // run ends with status 0.
    subsystem.script.push_back(testing::events(usbKeyboard().syspath, {{1, EV_KEY, KEY_A, 1}}));
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(
        out.lines(),
        ElementsAre("STATUS Monitoring HID devices matching VID_1B3F PID_2002. Press microscope Snap. "
                    "Press Control+C to stop.",
                    "STATUS HID matching device count: 0",
                    "STATUS No standard HID interface found for VID_1B3F PID_2002. If Snap is pressed and "
                    "nothing appears, it is not HID on macOS.",
                    "STATUS HID probe stopped."));
    EXPECT_THAT(subsystem.openedNodes, IsEmpty());
    // Checks that devices were listed only after the monitor had started.
    EXPECT_FALSE(subsystem.listedBeforeMonitor);
}

TEST_F(HidProbeTest, ReportsTheMicroscopeItsPressesAndADevicePluggedInLater)
{
    InputDeviceDescription unnamed = microscopeButton("/sys/devices/usb1/1-3/input/input9/event9");
    unnamed.node = "/dev/input/event9";
    unnamed.manufacturer = "GENERAL";
    unnamed.product = std::nullopt;
    subsystem.present = {usbKeyboard(), microscopeButton()};
    // Of the two present devices, only the microscope matches, so the count is 1. Its camera key
    // press and release print on the consumer page as usage 0x0065, with the event's own times
    // 1000 and 2000; the SYN_REPORT between them prints nothing. The keyboard's event and its
    // added happening print nothing. The node reached through event9 prints product=(null).
    // Removing the microscope and adding it again reopens /dev/input/event7, which is why that
    // node appears twice below.
    subsystem.script = {
        testing::events(
            microscopeButton().syspath,
            {{1000, EV_KEY, KEY_CAMERA, 1}, {1000, EV_SYN, SYN_REPORT, 0}, {2000, EV_KEY, KEY_CAMERA, 0}}),
        testing::events(usbKeyboard().syspath, {{3000, EV_KEY, KEY_A, 1}}), // not matched: never reported
        testing::added(usbKeyboard()),
        testing::added(microscopeButton()), // already known: reported once
        testing::added(unnamed),
        testing::removed(microscopeButton().syspath),
        testing::added(microscopeButton()), // back again: reported again
    };
    EXPECT_EQ(run({"--vid", "0x1B3F", "--pid", "0x2002"}), 0);
    EXPECT_THAT(
        out.lines(),
        ElementsAre("STATUS Monitoring HID devices matching VID_1B3F PID_2002. Press microscope Snap. "
                    "Press Control+C to stop.",
                    "STATUS HID matching device count: 1",
                    "HID DEVICE matched VID_1B3F PID_2002 manufacturer=GENERAL product=GENERAL - UVC",
                    "HID EVENT usagePage=0x000C usage=0x0065 type=2 value=1 time=1000",
                    "HID EVENT usagePage=0x000C usage=0x0065 type=2 value=0 time=2000",
                    "HID DEVICE matched VID_1B3F PID_2002 manufacturer=GENERAL product=(null)",
                    "HID DEVICE matched VID_1B3F PID_2002 manufacturer=GENERAL product=GENERAL - UVC",
                    "STATUS HID probe stopped."));
    EXPECT_THAT(subsystem.openedNodes,
                ElementsAre("/dev/input/event7", "/dev/input/event9", "/dev/input/event7"));
    EXPECT_THAT(subsystem.openNow, IsEmpty()); // every device is closed at the stop
}

TEST_F(HidProbeTest, AllMatchesEveryDeviceIncludingOnesWithoutUsb)
{
    subsystem.present = {usbKeyboard(), builtInKeyboard()};
    subsystem.script = {
        testing::events(builtInKeyboard().syspath,
                        {{5, EV_MSC, MSC_SCAN, 0x1E}, {5, EV_KEY, KEY_A, 1}, {5, EV_SYN, SYN_REPORT, 0}}),
        testing::events(usbKeyboard().syspath,
                        {{6, EV_MSC, MSC_SCAN, 0x700E1}, {6, EV_KEY, KEY_LEFTSHIFT, 1}})};
    // With --all, the vendor and product ids given are ignored and both devices match, including
    // the built-in keyboard. Its scan code 0x1E is not used as a usage, so KEY_A is found in the
    // table as 0x0007/0x0004. The USB keyboard's scan value 0x700E1 gives page 0x0007, usage
    // 0x00E1.
    EXPECT_EQ(run({"--all", "--vid", "1", "--pid", "2"}), 0);
    EXPECT_THAT(
        out.lines(),
        ElementsAre("STATUS Monitoring ALL HID devices. Press Snap, keyboard keys, or mouse buttons. Press "
                    "Control+C to stop.",
                    "STATUS HID matching device count: 2",
                    "HID DEVICE matched VID_046D PID_C31C manufacturer=Logitech product=USB Keyboard",
                    "HID DEVICE matched VID_0001 PID_0001 manufacturer=(null) product=AT Translated Set 2 "
                    "keyboard",
                    "HID EVENT usagePage=0x0007 usage=0x0004 type=2 value=1 time=5",
                    "HID EVENT usagePage=0x0007 usage=0x00E1 type=2 value=1 time=6",
                    "STATUS HID probe stopped."));
}

TEST_F(HidProbeTest, AnUnreadableNodeNamesTheNodeAndTheFix)
{
    // The packaged udev rule opens the microscope; any other device needs the input group.
    subsystem.present = {microscopeButton(), usbKeyboard()};
    subsystem.openFailures["/dev/input/event7"] = tool::kCodeNotPrivileged;
    subsystem.openFailures["/dev/input/event3"] = tool::kCodeNotPrivileged;
    EXPECT_EQ(run({"--all"}), 0);
    const std::vector<std::string> lines = out.lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "HID DEVICE matched VID_1B3F PID_2002 manufacturer=GENERAL product=GENERAL - UVC");
    EXPECT_EQ(lines[3],
              "STATUS Cannot read /dev/input/event7: permission denied. Install "
              "packaging/udev/70-tarnel.rules into /etc/udev/rules.d, run \"udevadm control --reload && "
              "udevadm trigger\" as root, then replug the microscope.");
    EXPECT_EQ(lines[5],
              "STATUS Cannot read /dev/input/event3: permission denied. Add your user to the input group "
              "(\"sudo usermod -aG input $USER\") and log in again, or run the probe as root.");
    EXPECT_EQ(lines[6], "STATUS HID probe stopped.");
}

TEST_F(HidProbeTest, AnotherOpenFailureIsReportedWithItsCode)
{
    subsystem.present = {microscopeButton()};
    // A failure other than missing privilege prints its code in hex; kCodeNoDevice appears as
    // 0xe00002c0.
    subsystem.openFailures["/dev/input/event7"] = tool::kCodeNoDevice;
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(out.lines(), ::testing::Contains("STATUS Cannot read /dev/input/event7: 0xe00002c0"));
}

struct DeviceStringCase {
    std::optional<std::string> text;
    std::string shown;
};

// Prints the length and at most the first 12 bytes in hex, so a case with invalid bytes can be
// named without writing them raw; std::dec resets the stream afterwards.
void PrintTo(const DeviceStringCase &c, std::ostream *os)
{
    if (!c.text) {
        *os << "missing";
        return;
    }
    *os << c.text->size() << " bytes";
    for (std::size_t i = 0; i < std::min<std::size_t>(c.text->size(), 12); ++i)
        *os << ' ' << std::hex << unsigned(static_cast<unsigned char>((*c.text)[i])) << std::dec;
}

class PrintableDeviceStringTest : public ::testing::TestWithParam<DeviceStringCase>
{
};

TEST_P(PrintableDeviceStringTest, ShowsWhatFitsTheLine)
{
    EXPECT_EQ(printableDeviceString(GetParam().text), GetParam().shown);
}

// A missing string shows as "(null)", an empty string stays empty, and valid multi-byte UTF-8
// passes through unchanged. 511 bytes still pass but 512 do not, so the length limit falls between
// those two. Each of the cases labelled bad, cut, overlong, surrogate, two lines and c1 gives
// "(unprintable)".
INSTANTIATE_TEST_SUITE_P(Strings, PrintableDeviceStringTest,
                         ::testing::Values(DeviceStringCase{std::nullopt, "(null)"},
                                           DeviceStringCase{"GENERAL - UVC", "GENERAL - UVC"},
                                           DeviceStringCase{"", ""},
                                           DeviceStringCase{"显微镜 Ünï ✓ 🔬", "显微镜 Ünï ✓ 🔬"},
                                           DeviceStringCase{std::string(511, 'x'), std::string(511, 'x')},
                                           DeviceStringCase{std::string(512, 'x'), "(unprintable)"},
                                           DeviceStringCase{"bad \xff byte", "(unprintable)"},
                                           DeviceStringCase{"cut \xe6\x98", "(unprintable)"},
                                           DeviceStringCase{"overlong \xc0\xaf", "(unprintable)"},
                                           DeviceStringCase{"surrogate \xed\xa0\x80", "(unprintable)"},
                                           DeviceStringCase{"two\nlines", "(unprintable)"},
                                           DeviceStringCase{"c1 \xc2\x85", "(unprintable)"}));

} // namespace
} // namespace tarnel::probes
