// The pure rules of the image controls: keys, widgets, order, fitting a value, the restore
// plan; and the per-camera store in a throw-away settings file.

#include "app/camera/camera_control_catalog.h"
#include "app/camera/camera_control_store.h"
#include "user_home_fixture.h"

#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

// Builds a control description holding only the fields the rules read, with the key also used as
// the display name. The value is 0 unless given, so tests that depend on the current value pass it
// explicitly.
CameraControlInfo control(std::string key, CameraControlType type, std::int64_t minimum, std::int64_t maximum,
                          std::int64_t step, std::int64_t defaultValue, std::int64_t value = 0)
{
    // Static, so every call in this test binary gets a fresh id. No test in this file compares
    // ids; each looks controls up by key.
    static std::uint32_t nextId = 1;
    CameraControlInfo info;
    info.id = nextId++;
    info.key = std::move(key);
    info.name = info.key;
    info.type = type;
    info.minimum = minimum;
    info.maximum = maximum;
    info.step = step;
    info.defaultValue = defaultValue;
    info.value = value;
    return info;
}

// Builds a Menu control whose range runs from the first to the last item in steps of 1, with its
// value set to the default. Each item is labelled "item N". The items must not be empty, since
// front() and back() are read. For example, menu("auto_exposure", {1, 3}, 3) gives the range 1 to
// 3 with only 1 and 3 as items, so 2 lies in range without being an item.
CameraControlInfo menu(std::string key, std::vector<std::int64_t> items, std::int64_t defaultValue)
{
    CameraControlInfo info = control(std::move(key), CameraControlType::Menu, items.front(), items.back(), 1,
                                     defaultValue, defaultValue);
    for (const auto item : items)
        info.menuItems.push_back({item, "item " + std::to_string(item)});
    return info;
}

// Each case gives the key the driver's name must turn into. As the cases show, letters are
// lowered, every run of spaces, punctuation or brackets becomes a single underscore, and any such
// run at either end is dropped: "  Gain (dB)  " gives "gain_db". A name with no letter or digit,
// "---", gives the same empty key as an empty name.
TEST(CameraControlRules, KeysAreNamedAsV4l2CtlNamesThem)
{
    const struct {
        const char *driverName;
        const char *key;
    } cases[] = {
        {"Brightness", "brightness"},
        {"White Balance Temperature", "white_balance_temperature"},
        {"Exposure Time, Absolute", "exposure_time_absolute"},
        {"White Balance, Automatic", "white_balance_automatic"},
        {"Exposure, Dynamic Framerate", "exposure_dynamic_framerate"},
        {"  Gain (dB)  ", "gain_db"},
        {"LED1 Mode", "led1_mode"},
        {"", ""},
        {"---", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cameraControlKey(c.driverName), c.key) << c.driverName;
}

// Sliders, switches and pop-ups each go with a control type. The flags decide the rest: inactive
// and read-only controls keep their slider but are disabled, while a disabled control is hidden. A
// control is also hidden if it is a menu with no items, an Integer whose minimum equals its
// maximum (the "fixed" case, 5 to 5), or one of the IntegerMenu, Button and Other types. A hidden
// control is never enabled.
TEST(CameraControlRules, EachKindOfControlGetsItsWidgetAndState)
{
    using W = CameraControlWidget;
    auto inactive = control("exposure_time_absolute", CameraControlType::Integer, 3, 2047, 1, 156);
    inactive.inactive = true;
    auto readOnly = control("gain", CameraControlType::Integer, 0, 10, 1, 0);
    readOnly.readOnly = true;
    auto disabled = control("hue", CameraControlType::Integer, -10, 10, 1, 0);
    disabled.disabled = true;
    // The menu is built with one item so that front() and back() have something to read, then
    // emptied to test a menu without items.
    auto emptyMenu = menu("power_line_frequency", {0}, 0);
    emptyMenu.menuItems.clear();
    const struct {
        CameraControlInfo control;
        W widget;
        bool enabled;
    } cases[] = {
        {control("brightness", CameraControlType::Integer, -64, 64, 1, 0), W::Slider, true},
        {control("white_balance_automatic", CameraControlType::Boolean, 0, 1, 1, 1), W::Switch, true},
        {menu("auto_exposure", {1, 3}, 3), W::PopUp, true},
        {control("zoom", CameraControlType::IntegerMenu, 0, 0, 1, 0), W::Hidden, false},
        {inactive, W::Slider, false},
        {readOnly, W::Slider, false},
        {disabled, W::Hidden, false},
        {emptyMenu, W::Hidden, false},
        {control("fixed", CameraControlType::Integer, 5, 5, 1, 5), W::Hidden, false},
        {control("restore_factory", CameraControlType::Button, 0, 0, 0, 0), W::Hidden, false},
        {control("region", CameraControlType::Other, 0, 0, 0, 0), W::Hidden, false},
    };
    for (const auto &c : cases) {
        const auto presentation = presentCameraControl(c.control);
        EXPECT_EQ(presentation.widget, c.widget) << c.control.key;
        EXPECT_EQ(presentation.enabled, c.enabled) << c.control.key;
    }
}

// Expected order: the known keys brightness, contrast and exposure_time_absolute come first, in
// that fixed order, even though the device lists them later. The unknown vendor_b and vendor_a
// follow in the device's own order. The Button control is absent because a Button is hidden.
TEST(CameraControlRules, KnownControlsComeFirstInTheirOrderUnknownOnesKeepTheDevicesOrder)
{
    std::vector<CameraControlInfo> device{
        control("vendor_b", CameraControlType::Integer, 0, 3, 1, 0),
        control("exposure_time_absolute", CameraControlType::Integer, 3, 2047, 1, 156),
        control("contrast", CameraControlType::Integer, 0, 64, 1, 32),
        control("vendor_a", CameraControlType::Integer, 0, 3, 1, 0),
        control("restore_factory", CameraControlType::Button, 0, 0, 0, 0),
        control("brightness", CameraControlType::Integer, -64, 64, 1, 0),
    };
    std::vector<std::string> keys;
    for (const auto &c : visibleCameraControls(device))
        keys.push_back(c.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"brightness", "contrast", "exposure_time_absolute", "vendor_b",
                                              "vendor_a"}));
}

// Cases, by control. Temperature: values outside the range clamp to 2800 or 6500, and values
// inside snap to the nearest multiple of 10 above the minimum, so 4604 goes to 4600 and 4605 to
// 4610. Odd, whose steps start at 1: 20 falls to 17, the highest step within range, while 6 goes
// to 5 and 8 to 9, the nearer step each time. Boolean: 7 clamps to 1. Menu: 2 is not an item and
// becomes 1, and 8 becomes the last item, 3.
TEST(CameraControlRules, AWantedValueIsFittedIntoRangeAndStep)
{
    const auto temperature =
        control("white_balance_temperature", CameraControlType::Integer, 2800, 6500, 10, 4600);
    const auto odd = control("odd", CameraControlType::Integer, 1, 20, 4, 1); // 1, 5, 9, 13, 17
    const auto toggle = control("white_balance_automatic", CameraControlType::Boolean, 0, 1, 1, 1);
    const auto modes = menu("auto_exposure", {1, 3}, 3);
    // A reference is enough here, because the controls above outlive the array.
    const struct {
        const CameraControlInfo &control;
        std::int64_t wanted, fitted;
    } cases[] = {
        {temperature, 4600, 4600},
        {temperature, 9000, 6500},
        {temperature, -5, 2800},
        {temperature, 4604, 4600},
        {temperature, 4605, 4610},
        {odd, 20, 17},
        {odd, 6, 5},
        {odd, 8, 9},
        {toggle, 7, 1},
        {toggle, 0, 0},
        {modes, 2, 1},
        {modes, 8, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fitCameraControlValue(c.control, c.wanted), c.fitted) << c.control.key << " " << c.wanted;
}

// The plan is expected to put auto_exposure first even though the control list has it fourth. The
// other entries follow in the list's order: brightness, clamped from 500 to 64, and
// exposure_time_absolute. Exposure is planned even though it is inactive now, because the earlier
// auto_exposure entry comes before it. Left out are contrast, already 40; gain, which is
// read-only; and focus_absolute, which the camera lacks.
TEST(CameraControlRules, TheRestorePlanSetsAutomaticModesFirstAndSkipsWhatCannotOrNeedNotChange)
{
    auto exposure = control("exposure_time_absolute", CameraControlType::Integer, 3, 2047, 1, 156, 156);
    exposure.inactive = true; // until automatic exposure is off
    auto readOnly = control("gain", CameraControlType::Integer, 0, 10, 1, 0, 0);
    readOnly.readOnly = true;
    const std::vector<CameraControlInfo> controls{
        control("brightness", CameraControlType::Integer, -64, 64, 1, 0, 0),
        control("contrast", CameraControlType::Integer, 0, 64, 1, 32, 40),
        exposure,
        menu("auto_exposure", {1, 3}, 3),
        readOnly,
    };
    const std::map<std::string, std::int64_t> stored{
        {"brightness", 500}, // clamped to 64
        {"contrast", 40},    // already so
        {"exposure_time_absolute", 300},
        {"auto_exposure", 1},
        {"gain", 5},            // read-only
        {"focus_absolute", 30}, // the camera has no focus
    };
    const auto plan = planCameraControlRestore(controls, stored);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].key, "auto_exposure");
    EXPECT_EQ(plan[0].value, 1);
    EXPECT_EQ(plan[1].key, "brightness");
    EXPECT_EQ(plan[1].value, 64);
    EXPECT_EQ(plan[2].key, "exposure_time_absolute");
    EXPECT_EQ(plan[2].value, 300);
}

// Both ERANGE and EINVAL are expected to map to OutOfRange. An errno not listed, such as ENOMEM,
// falls to Other, and 0 means no error.
TEST(CameraControlRules, TypesTheErrnosADeviceRefusesWith)
{
    const struct {
        int error;
        CameraControlError expected;
    } cases[] = {
        {EBUSY, CameraControlError::Busy},        {EIO, CameraControlError::Io},
        {ERANGE, CameraControlError::OutOfRange}, {EINVAL, CameraControlError::OutOfRange},
        {EACCES, CameraControlError::Denied},     {ENODEV, CameraControlError::Gone},
        {ENOMEM, CameraControlError::Other},      {0, CameraControlError::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cameraControlErrorFromErrno(c.error), c.expected) << c.error;
}

// With a serial number, the group is the shared part of the id plus the serial, with the space and
// slash made into underscores, so another port gives the same group. Without a serial, the group
// also carries a location part, so another port, or another id on the same port, gives a different
// group. A non-USB id keeps its letters, digits and dot, with ":" and "/" turned into underscores.
TEST(CameraControlStore, GroupsAreOnePerCameraIdentity)
{
    CameraDevice microscope;
    microscope.uniqueID = "0x141000001b3f2002";
    microscope.modelID = "UVC Camera VendorID_6975 ProductID_8194";
    CameraDevice samePortOther = microscope;
    samePortOther.uniqueID = "0x141000001b3f2003";
    CameraDevice otherPort = microscope;
    otherPort.uniqueID = "0x142000001b3f2002";
    CameraDevice builtIn;
    builtIn.uniqueID = "v4l2:platform/vivid.0";
    builtIn.modelID = "V4L2 vivid";

    EXPECT_EQ(cameraControlStoreGroup(microscope, "SN 42/7"), "CameraControls/usb-1b3f-2002-serial-SN_42_7");
    EXPECT_EQ(cameraControlStoreGroup(otherPort, "SN 42/7"), cameraControlStoreGroup(microscope, "SN 42/7"))
        << "with a serial number the camera is the same in any port";
    EXPECT_EQ(cameraControlStoreGroup(microscope, ""), "CameraControls/usb-1b3f-2002-at-14100000");
    EXPECT_NE(cameraControlStoreGroup(otherPort, ""), cameraControlStoreGroup(microscope, ""));
    EXPECT_NE(cameraControlStoreGroup(samePortOther, ""), cameraControlStoreGroup(microscope, ""));
    EXPECT_EQ(cameraControlStoreGroup(builtIn, ""), "CameraControls/v4l2_platform_vivid.0");
}

// Empty subclass, so that TEST_F can name a fixture of its own while reusing UserHomeTest's
// throw-away home.
class CameraControlStoreFile : public testing::UserHomeTest
{
};

// rememberCameraControl writes a value only when it differs from the control's default, and
// removes the key when it equals the default. Groups do not share keys. storedCameraControls
// returns only integer values, so "bright" is dropped, while a key for a control the camera lacks
// is kept. forgetCameraControls removes only the keys of the controls it is given.
TEST_F(CameraControlStoreFile, KeepsOnlyValuesThatDifferFromTheDefaultAndForgetsOnReset)
{
    const std::string group = "CameraControls/usb-1b3f-2002-at-14100000";
    const std::string other = "CameraControls/usb-1b3f-2002-serial-B";
    const auto brightness = control("brightness", CameraControlType::Integer, -64, 64, 1, 0);
    const auto contrast = control("contrast", CameraControlType::Integer, 0, 64, 1, 32);

    rememberCameraControl(group, brightness, 12);
    rememberCameraControl(group, contrast, 32); // the default: nothing to keep
    rememberCameraControl(other, brightness, -5);
    EXPECT_EQ(storedCameraControls(group), (std::map<std::string, std::int64_t>{{"brightness", 12}}));
    EXPECT_EQ(storedCameraControls(other), (std::map<std::string, std::int64_t>{{"brightness", -5}}));

    rememberCameraControl(group, brightness, 0); // back to the default: the key goes
    EXPECT_TRUE(storedCameraControls(group).empty());

    rememberCameraControl(group, brightness, 7);
    {
        // The settings object is scoped so that it is released before storedCameraControls reads
        // the same group.
        auto settings = openSettings();
        settings->setValue(QString::fromStdString(group + "/focus_absolute"),
                           40);                                                 // a control not present now
        settings->setValue(QString::fromStdString(group + "/gamma"), "bright"); // garbage
    }
    EXPECT_EQ(storedCameraControls(group),
              (std::map<std::string, std::int64_t>{{"brightness", 7}, {"focus_absolute", 40}}));
    forgetCameraControls(group, {brightness, contrast});
    EXPECT_EQ(storedCameraControls(group), (std::map<std::string, std::int64_t>{{"focus_absolute", 40}}))
        << "values of controls the camera does not have now stay";
}

} // namespace
} // namespace tarnel
