/*
 * Names the settings group a camera's control values live in, reads and writes those values
 * through openSettings(), and plans the control sets that bring a camera back to them.
 */
#include "app/camera/camera_control_store.h"

#include "app/camera/camera_control_catalog.h"
#include "app/camera/microscope_identification.h"
#include "app/core/settings_store.h"

#include <QString>
#include <algorithm>
#include <cstdio>

namespace tarnel
{

namespace
{

constexpr const char *storeRoot = "CameraControls/";

// Keeps ASCII letters, digits, '-' and '.', turning every other byte into '_': "Cam/One 2" becomes
// "Cam_One_2", and each byte of a non-ASCII character becomes its own '_'.
std::string groupSafe(const std::string &text)
{
    std::string safe = text;
    for (char &c : safe) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.';
        if (!plain)
            c = '_';
    }
    return safe;
}

QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

std::string cameraControlStoreGroup(const CameraDevice &device, const std::string &usbSerial)
{
    // Only a USB camera's unique id carries its identity; other names may merely look like one.
    const bool isUsb = device.uniqueID.rfind("0x", 0) == 0;
    // A unique id counts as a USB one only when it starts with "0x".
    const std::optional<USBCameraIdentity> usb = isUsb ? usbCameraIdentity(&device) : std::nullopt;
    if (!usb)
        return storeRoot + groupSafe(device.uniqueID.empty() ? device.localizedName : device.uniqueID);
    char prefix[32];
    // Four zero-padded hex digits each: vid 0x1a and pid 0x2b3 give "usb-001a-02b3".
    std::snprintf(prefix, sizeof prefix, "usb-%04x-%04x", unsigned(usb->vid), unsigned(usb->pid));
    if (!usbSerial.empty())
        return storeRoot + std::string(prefix) + "-serial-" + groupSafe(usbSerial);
    char location[16];
    // Without a location the group ends in "-at-00000000".
    std::snprintf(location, sizeof location, "%08x", unsigned(usb->locationID.value_or(0)));
    return storeRoot + std::string(prefix) + "-at-" + location;
}

std::map<std::string, std::int64_t> storedCameraControls(const std::string &group)
{
    std::map<std::string, std::int64_t> values;
    auto settings = openSettings();
    settings->beginGroup(qt(group));
    for (const QString &key : settings->childKeys()) {
        bool ok = false;
        // Values are read as text and trimmed, so " 42 " gives 42; an entry that does not parse as
        // a whole number is left out.
        const qlonglong value = settings->value(key).toString().trimmed().toLongLong(&ok);
        if (ok)
            values[key.toStdString()] = value;
    }
    return values;
}

void rememberCameraControl(const std::string &group, const CameraControlInfo &control, std::int64_t value)
{
    // A control without a key has no name to store its value under.
    if (control.key.empty())
        return;
    auto settings = openSettings();
    settings->beginGroup(qt(group));
    if (value == control.defaultValue)
        settings->remove(qt(control.key));
    else
        settings->setValue(qt(control.key), qlonglong(value));
}

void forgetCameraControls(const std::string &group, const std::vector<CameraControlInfo> &controls)
{
    auto settings = openSettings();
    settings->beginGroup(qt(group));
    for (const auto &control : controls) {
        if (!control.key.empty())
            settings->remove(qt(control.key));
    }
}

std::vector<CameraControlAssignment>
planCameraControlRestore(const std::vector<CameraControlInfo> &controls,
                         const std::map<std::string, std::int64_t> &stored)
{
    std::vector<CameraControlAssignment> plan;
    for (const auto &control : controls) {
        const auto found = stored.find(control.key);
        // Inactive controls stay in: setting their automatic-mode control first may make them
        // adjustable.
        if (found == stored.end() || control.disabled || control.readOnly)
            continue;
        if (presentCameraControl(control).widget == CameraControlWidget::Hidden)
            continue;
        const std::int64_t value = fitCameraControlValue(control, found->second);
        if (value != control.value)
            plan.push_back({control.id, control.key, value});
    }
    // Keeps each half in the device's order: [gain, A, contrast], with A an automatic-mode
    // control, becomes [A, gain, contrast].
    std::stable_partition(plan.begin(), plan.end(),
                          [](const auto &assignment) { return isAutomaticModeControl(assignment.key); });
    return plan;
}

} // namespace tarnel
