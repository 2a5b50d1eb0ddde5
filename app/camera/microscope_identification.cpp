/*
 * Scores cameras by the words in their lowercased name and unique id, orders the list and picks
 * one by that score, and reads a USB vendor, product and optional bus location from the text a
 * camera reports. The identity is tried in a fixed order: a hex run after "0x" in the unique id,
 * then the first two decimal runs of the model id, then a name match that assumes the Generalplus
 * pair. Nothing is kept between calls; each function works only on its arguments.
 */
#include "app/camera/microscope_identification.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace tarnel
{

namespace
{

// Lowers ASCII A to Z only, byte by byte; every other byte, UTF-8 included, passes through
// unchanged, so the word matches below are case-blind for ASCII only.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

bool contains(const std::string &text, const char *word)
{
    return text.find(word) != std::string::npos;
}

// Only lowercase hex digits count, so the text must be lowered first.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Expects lowercase hex digits only and has no overflow check; callers pass at most 8 digits,
// which fit 32 bits.
std::uint32_t hexValue(const std::string &digits)
{
    std::uint32_t value = 0;
    for (char c : digits)
        value = value * 16 + std::uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
    return value;
}

// "0x" + 8 hex digits of location, 4 of vendor, 4 of product; longer runs keep the last 16.
std::optional<USBCameraIdentity> identityFromUniqueID(const std::string &uniqueID)
{
    const std::string text = lowered(uniqueID);
    // Only the first "0x" is looked at: if fewer than 16 hex digits follow it, a later "0x" is
    // never tried.
    const auto prefix = text.find("0x");
    if (prefix == std::string::npos)
        return std::nullopt;
    const auto start = prefix + 2;
    auto end = start;
    while (end < text.size() && isHexDigit(text[end]))
        ++end;
    // Example: "0x141000001b3f2002" gives location 0x14100000, vendor 0x1B3F and product 0x2002;
    // an 18-digit run drops its two leading digits.
    if (end - start < 16)
        return std::nullopt;
    const std::string digits = text.substr(end - 16, 16);
    return USBCameraIdentity{std::uint16_t(hexValue(digits.substr(8, 4))),
                             std::uint16_t(hexValue(digits.substr(12, 4))), hexValue(digits.substr(0, 8))};
}

// The first two runs of decimal digits, as vendor and product, when both fit 16 bits.
std::optional<USBCameraIdentity> identityFromModelID(const std::string &modelID)
{
    std::vector<std::string> runs;
    std::string current;
    // The appended space ends a run that reaches the end of the string, so it is still counted.
    for (char c : modelID + ' ') {
        if (c >= '0' && c <= '9') {
            current += c;
        } else if (!current.empty()) {
            runs.push_back(current);
            current.clear();
            // Digits after the second run are never read.
            if (runs.size() == 2)
                break;
        }
    }
    if (runs.size() < 2)
        return std::nullopt;
    // Leading zeros are skipped, so "01133" reads as 1133. More than five significant digits fails
    // before stoul, so stoul cannot overflow; "65536" passes that test but fails the 16-bit check;
    // a run of all zeros gives 0.
    auto readID = [](const std::string &run) -> std::optional<std::uint16_t> {
        const auto significant = run.find_first_not_of('0');
        if (significant == std::string::npos)
            return std::uint16_t(0);
        if (run.size() - significant > 5)
            return std::nullopt;
        const unsigned long value = std::stoul(run.substr(significant));
        if (value > 0xFFFF)
            return std::nullopt;
        return std::uint16_t(value);
    };
    const auto vid = readID(runs[0]);
    const auto pid = readID(runs[1]);
    if (!vid || !pid)
        return std::nullopt;
    return USBCameraIdentity{*vid, *pid, std::nullopt};
}

std::optional<USBCameraIdentity> identityFromNames(const CameraDevice &device)
{
    const std::string text = lowered(device.localizedName + ' ' + device.uniqueID + ' ' + device.modelID);
    // "1b3f" is the Generalplus vendor id in hex, so it matches a unique id too short to parse but
    // still holding that id.
    if (contains(text, "general") || contains(text, "mobrey") || contains(text, "1b3f"))
        return USBCameraIdentity{generalplusVendorID, generalplusProductID, std::nullopt};
    return std::nullopt;
}

// Zero-padded to width and upper-cased; a value wider than width is not cut.
QString hex(std::uint32_t value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The first rule that matches wins, most specific first, and the model id is not read. Example:
// "USB Camera" scores 760 whatever its device type; an unnamed external camera gets 700.
int microscopePriorityScore(const CameraDevice &device)
{
    const std::string text = lowered(device.localizedName + ' ' + device.uniqueID);
    if (contains(text, "general - uvc"))
        return 1000;
    if (contains(text, "general") && contains(text, "uvc"))
        return 950;
    if (contains(text, "mobrey"))
        return 900;
    if (contains(text, "microscope"))
        return 850;
    if (contains(text, "tarnel"))
        return 820;
    if (contains(text, "usb") && contains(text, "camera"))
        return 760;
    if (contains(text, "uvc") && contains(text, "camera"))
        return 740;
    if (device.deviceType == CameraDeviceType::External)
        return 700;
    return 0;
}

bool shouldEnablePhysicalButtons(const CameraDevice *device)
{
    // A null device never enables the buttons.
    return device && microscopePriorityScore(*device) >= microscopeScoreThreshold;
}

void sortDevicesForDiscovery(std::vector<CameraDevice> &devices)
{
    // Each score is computed once, not inside the comparator; the devices are moved out into the
    // pairs and moved back in sorted order.
    std::vector<std::pair<int, CameraDevice>> scored;
    scored.reserve(devices.size());
    for (CameraDevice &device : devices)
        scored.emplace_back(microscopePriorityScore(device), std::move(device));
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        if (a.second.localizedName != b.second.localizedName)
            return a.second.localizedName < b.second.localizedName;
        return a.second.uniqueID < b.second.uniqueID;
    });
    for (std::size_t i = 0; i < devices.size(); ++i)
        devices[i] = std::move(scored[i].second);
}

std::optional<std::size_t> preferredDeviceIndex(const std::vector<CameraDevice> &devices)
{
    if (devices.empty())
        return std::nullopt;
    std::vector<int> scores;
    scores.reserve(devices.size());
    for (const CameraDevice &device : devices)
        scores.push_back(microscopePriorityScore(device));
    std::vector<std::size_t> order(devices.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorting indices leaves the caller's list untouched, so the answer indexes it as given. The
    // unique id is no tie key here: for equal score and name the stable sort keeps the earliest
    // first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (scores[a] != scores[b])
            return scores[a] > scores[b];
        return devices[a].localizedName < devices[b].localizedName;
    });
    return order.front();
}

QString USBCameraIdentity::vidArgument() const
{
    return QStringLiteral("0x") + hex(vid, 4);
}

QString USBCameraIdentity::pidArgument() const
{
    return QStringLiteral("0x") + hex(pid, 4);
}

std::optional<QString> USBCameraIdentity::locationArgument() const
{
    if (!locationID)
        return std::nullopt;
    return QStringLiteral("0x") + hex(*locationID, 8);
}

QString USBCameraIdentity::displayName() const
{
    QString text = QStringLiteral("VID_") + hex(vid, 4) + QStringLiteral(" PID_") + hex(pid, 4);
    // The location already carries "0x", so the text reads "LOC_0x…" while VID_ and PID_ have
    // none.
    if (const auto location = locationArgument())
        text += QStringLiteral(" LOC_") + *location;
    return text;
}

std::optional<USBCameraIdentity> usbCameraIdentity(const CameraDevice *device)
{
    if (!device)
        return std::nullopt;
    // A unique id that parses wins even when the model id would give other numbers.
    if (auto identity = identityFromUniqueID(device->uniqueID))
        return identity;
    if (auto identity = identityFromModelID(device->modelID))
        return identity;
    return identityFromNames(*device);
}

} // namespace tarnel
