/*
 * Checks the rules that rank cameras as likely microscopes and derive their USB identity. It
 * covers the score each device earns from its name and ids, when the physical buttons are enabled,
 * the discovery order and the preferred device, and the text forms of a vendor, product and
 * location triple. The identity cases try their sources in turn: a hex run in the unique id, then
 * numbers in the model id, then keywords in the names.
 */
#include "app/camera/microscope_identification.h"

#include <gtest/gtest.h>

namespace tarnel
{

// Lets gtest print a USBCameraIdentity, also inside an optional, as its display name when an
// identity comparison fails.
void PrintTo(const USBCameraIdentity &identity, std::ostream *out)
{
    *out << identity.displayName().toStdString();
}

namespace
{

// Builds a test device whose type defaults to External; ids left empty give the rules nothing to
// match there.
CameraDevice camera(std::string name, std::string uniqueID = "", std::string modelID = "",
                    CameraDeviceType type = CameraDeviceType::External)
{
    CameraDevice device;
    device.localizedName = std::move(name);
    device.uniqueID = std::move(uniqueID);
    device.modelID = std::move(modelID);
    device.deviceType = type;
    return device;
}

TEST(MicroscopeScore, FirstMatchingRuleGivesTheScore)
{
    const auto builtIn = CameraDeviceType::BuiltIn;
    // Each case is a device, its expected score and whether physical buttons are enabled; in these
    // cases the buttons are enabled exactly when the score is non-zero.
    const std::vector<std::tuple<CameraDevice, int, bool>> cases = {
        {camera("GENERAL - UVC", "anything", "", builtIn), 1000, true},
        {camera("General Webcam", "usb-uvc-1", "", builtIn), 950, true},
        {camera("Mobrey Scope", "", "", builtIn), 900, true},
        {camera("Digital Microscope", "", "", builtIn), 850, true},
        {camera("TARNEL lens", "", "", builtIn), 820, true},
        {camera("USB Camera", "", "", builtIn), 760, true},
        {camera("UVC Camera", "", "", builtIn), 740, true},
        {camera("Camera", "0xusb", "", builtIn), 760, true}, // keywords split over name and id
        {camera("Webcam", "", "UVC Camera VendorID_1 ProductID_2"), 700, true},
        {camera("Webcam", "", "", builtIn), 0, false},
        {camera("General", "", "", builtIn), 0, false}, // one keyword of a pair is not enough
    };
    for (const auto &[device, score, buttons] : cases) {
        EXPECT_EQ(microscopePriorityScore(device), score) << device.localizedName;
        EXPECT_EQ(shouldEnablePhysicalButtons(&device), buttons) << device.localizedName;
    }
    // A null device never enables the buttons.
    EXPECT_FALSE(shouldEnablePhysicalButtons(nullptr));
}

TEST(DeviceOrder, ScoreThenNameThenUniqueIDKeepingTiesStable)
{
    CameraDevice twinA = camera("Webcam", "b");
    CameraDevice twinB = camera("Webcam", "b");
    twinA.devicePath = "/dev/video4";
    twinB.devicePath = "/dev/video2";
    // The twins are equal in name and unique id and given A before B, though B's device path sorts
    // first, so only a stable sort keeps them as given.
    std::vector<CameraDevice> devices = {
        camera("FaceTime", "", "", CameraDeviceType::BuiltIn),
        twinA,
        camera("Webcam", "a"),
        camera("Alpha cam"),
        twinB,
        camera("GENERAL - UVC", "0x1"),
    };
    sortDevicesForDiscovery(devices);
    std::vector<std::string> order;
    for (const CameraDevice &device : devices)
        order.push_back(device.localizedName + "/" + device.uniqueID + device.devicePath);
    // Worked order: GENERAL - UVC scores highest, then the external devices without keywords by
    // name (Alpha before Webcam, Webcam/a before Webcam/b by unique id), then the built-in
    // FaceTime, which name order alone would have placed between Alpha and Webcam.
    const std::vector<std::string> expected = {"GENERAL - UVC/0x1",   "Alpha cam/",          "Webcam/a",
                                               "Webcam/b/dev/video4", "Webcam/b/dev/video2", "FaceTime/"};
    EXPECT_EQ(order, expected);
}

TEST(DeviceOrder, PreferredIndexPointsIntoTheListAsGiven)
{
    // The index points into the caller's unsorted list: GENERAL - UVC given third yields 2, a lone
    // built-in device is still chosen, an empty list gives no index, and of the two Alpha entries
    // the first one given wins.
    const std::vector<std::pair<std::vector<CameraDevice>, std::optional<std::size_t>>> cases = {
        {{}, std::nullopt},
        {{camera("Webcam", "", "", CameraDeviceType::BuiltIn)}, 0},
        {{camera("Webcam"), camera("USB Camera"), camera("GENERAL - UVC")}, 2},
        {{camera("Webcam", "z"), camera("Alpha"), camera("Alpha", "a")}, 1}, // equal names: given order
    };
    for (const auto &[devices, expected] : cases)
        EXPECT_EQ(preferredDeviceIndex(devices), expected) << devices.size();
}

TEST(USBIdentity, TextFormsForTheToolAndTheStatusLine)
{
    // The location appears as eight hex digits after LOC_ in the display name; this vendor and
    // product pair is the one isOriginalGeneralplus accepts.
    const USBCameraIdentity located{0x1B3F, 0x2002, 0x14100000};
    EXPECT_EQ(located.vidArgument(), "0x1B3F");
    EXPECT_EQ(located.pidArgument(), "0x2002");
    EXPECT_EQ(located.locationArgument(), QString("0x14100000"));
    EXPECT_EQ(located.displayName(), "VID_1B3F PID_2002 LOC_0x14100000");
    EXPECT_TRUE(located.isOriginalGeneralplus());

    // Without a location there is no location argument and the display name ends after PID; values
    // are padded to four upper-case digits, 0xAB to 00AB and 0x0c45 to 0C45.
    const USBCameraIdentity other{0x00AB, 0x0c45, std::nullopt};
    EXPECT_EQ(other.vidArgument(), "0x00AB");
    EXPECT_EQ(other.pidArgument(), "0x0C45");
    EXPECT_EQ(other.locationArgument(), std::nullopt);
    EXPECT_EQ(other.displayName(), "VID_00AB PID_0C45");
    EXPECT_FALSE(other.isOriginalGeneralplus());
}

TEST(USBIdentity, SourcesTriedInOrder)
{
    using I = USBCameraIdentity;
    const I generalplus{0x1B3F, 0x2002, std::nullopt};
    struct Case {
        const char *what;
        CameraDevice device;
        std::optional<I> expected;
    };
    // Trace: after 0x, 141000001b3f2002 splits into location 14100000, vendor 1B3F and product
    // 2002, in either letter case. A longer run keeps its last 16 digits; a 15-digit run falls to
    // the model id, whose decimal 6975 and 8194 are 0x1B3F and 0x2002. Only the first 0x counts,
    // so a too-short first run gives no identity.
    const std::vector<Case> cases = {
        {"unique id", camera("cam", "0x141000001b3f2002"), I{0x1B3F, 0x2002, 0x14100000}},
        {"unique id upper case", camera("cam", "0X141000001B3F2002"), I{0x1B3F, 0x2002, 0x14100000}},
        {"longer run keeps last 16", camera("cam", "id-0xff141000001b3f2002-2"),
         I{0x1B3F, 0x2002, 0x14100000}},
        {"linux camera", camera("cam", "0x012300000c45636b", "UVC Camera VendorID_1 ProductID_2"),
         I{0x0C45, 0x636B, 0x01230000}},
        {"15 digits fall to model id",
         camera("cam", "0x41000001b3f2002", "UVC Camera VendorID_6975 ProductID_8194"),
         I{0x1B3F, 0x2002, std::nullopt}},
        {"only the first 0x counts", camera("cam", "0x1 0x141000001c3f2002"), std::nullopt},
        {"model id", camera("cam", "", "VendorID_1133 ProductID_2085 Rev 3"), I{1133, 2085, std::nullopt}},
        {"model id zero", camera("cam", "", "0 - 00000"), I{0, 0, std::nullopt}},
        {"model id too large, names", camera("General cam", "", "VendorID_70000 ProductID_8194"),
         generalplus},
        {"one digit run, names", camera("cam", "mobrey", "Model 7"), generalplus},
        {"1b3f in the unique id", camera("cam", "usb-1B3F"), generalplus},
        {"unrelated camera", camera("FaceTime HD", "builtin", "Apple"), std::nullopt},
    };
    // When the model id yields no pair (70000 exceeds 16 bits, or only one number appears), a
    // General or Mobrey keyword, or 1B3F in the unique id, gives the generalplus identity without
    // a location.
    for (const Case &c : cases)
        EXPECT_EQ(usbCameraIdentity(&c.device), c.expected) << c.what;
    EXPECT_EQ(usbCameraIdentity(nullptr), std::nullopt);
}

} // namespace
} // namespace tarnel
