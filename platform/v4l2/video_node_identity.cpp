/*
 * Reads a video node's identity out of sysfs. readVideoNodeIdentity climbs from the node to its
 * USB device folder and reads the vendor, product, bus number and port path there. It builds the
 * unique id from usbLocationID and the two ids, adding a suffix from nodeOrdinal when the node is
 * not the device's first capture node. A node with no USB ancestor or unreadable ids falls back to
 * its sysfs path and the driver name.
 */
#include "platform/v4l2/video_node_identity.h"

#include "platform/usb/usb_location_id.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

namespace tarnel
{

namespace fs = std::filesystem;

namespace
{

std::optional<std::string> readAttribute(const fs::path &folder, const char *name)
{
    std::ifstream file(folder / name);
    std::string value;
    if (!file || !std::getline(file, value))
        return std::nullopt;
    // getline already drops the line feed; trailing spaces and carriage returns are stripped as
    // well.
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ' || value.back() == '\r'))
        value.pop_back();
    return value;
}

std::optional<unsigned> parseNumber(const std::string &text, int base)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be a number: "046d" in base 16 gives 1133, while "", "12x" or a value
    // too large for unsigned give none.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The USB device folder above the node: the first ancestor that has busnum and idVendor.
std::optional<fs::path> usbDeviceFolder(const fs::path &node)
{
    // has_relative_path turns false at the root, and the equality check stops the climb on any
    // path that is its own parent.
    for (fs::path folder = node.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
        std::error_code error;
        if (fs::exists(folder / "idVendor", error) && fs::exists(folder / "busnum", error))
            return folder;
        if (folder == folder.parent_path())
            break;
    }
    return std::nullopt;
}

// True when an interface folder carries a primary video node (index 0: the capture node; a
// UVC metadata node has index 1).
bool hasPrimaryVideoNode(const fs::path &interfaceFolder)
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(interfaceFolder / "video4linux", error)) {
        if (readAttribute(entry.path(), "index").value_or("0") == "0")
            return true;
    }
    return false;
}

// How many capture nodes of the same USB device come before this one: interfaces with a
// primary node sorted by name before ours, plus the node's own index within its interface.
unsigned nodeOrdinal(const fs::path &usbDevice, const fs::path &node)
{
    const fs::path relative = node.lexically_relative(usbDevice);
    // The first component below the USB device folder is the interface folder, such as "1-2:1.0".
    const std::string ownInterface = relative.empty() ? std::string() : relative.begin()->string();
    std::vector<std::string> interfaces;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(usbDevice, error)) {
        const std::string name = entry.path().filename().string();
        // Only names with a colon count as interface folders, and an interface counts only if it
        // holds a primary node.
        if (name.find(':') != std::string::npos && entry.is_directory(error) &&
            hasPrimaryVideoNode(entry.path()))
            interfaces.push_back(name);
    }
    std::sort(interfaces.begin(), interfaces.end());
    // Interface names are compared as strings. Example: interfaces 1-2:1.0 and 1-2:1.2 both carry
    // capture nodes, so a node with index 0 in 1-2:1.2 has one interface before it and its ordinal
    // is 1.
    const auto before =
        unsigned(std::lower_bound(interfaces.begin(), interfaces.end(), ownInterface) - interfaces.begin());
    const unsigned index = parseNumber(readAttribute(node, "index").value_or("0"), 10).value_or(0);
    return before + index;
}

// "2.3" → {2, 3}; bad pieces end the list.
std::vector<std::uint8_t> portPath(const std::string &devpath)
{
    std::vector<std::uint8_t> ports;
    std::size_t start = 0;
    // Using <= lets the last piece, which ends at the string's end, be parsed. An empty devpath
    // yields no ports because its only piece is empty.
    while (start <= devpath.size()) {
        const std::size_t dot = std::min(devpath.find('.', start), devpath.size());
        const auto port = parseNumber(devpath.substr(start, dot - start), 10);
        if (!port || *port > 255)
            break;
        ports.push_back(std::uint8_t(*port));
        start = dot + 1;
    }
    return ports;
}

} // namespace

VideoNodeIdentity readVideoNodeIdentity(const fs::path &videoNodeSysPath, const std::string &driver)
{
    VideoNodeIdentity identity;
    const std::optional<fs::path> usbDevice = usbDeviceFolder(videoNodeSysPath);
    const auto vid =
        usbDevice ? parseNumber(readAttribute(*usbDevice, "idVendor").value_or(""), 16) : std::nullopt;
    const auto pid =
        usbDevice ? parseNumber(readAttribute(*usbDevice, "idProduct").value_or(""), 16) : std::nullopt;
    const auto bus =
        usbDevice ? parseNumber(readAttribute(*usbDevice, "busnum").value_or(""), 10) : std::nullopt;

    // Ids above 0xFFFF are refused so that each fits the four hex digits of the unique id.
    if (!usbDevice || !vid || !pid || !bus || *vid > 0xFFFF || *pid > 0xFFFF) {
        // Not a USB camera (vivid, a platform camera): the sysfs path is what stays stable.
        std::string path = videoNodeSysPath.lexically_relative("/sys/devices").generic_string();
        // A path outside /sys/devices comes out starting with "..", and the node's folder name is
        // used instead.
        if (path.empty() || path.starts_with(".."))
            path = videoNodeSysPath.filename().string();
        identity.uniqueID = "v4l2:" + path;
        identity.modelID = "V4L2 " + driver;
        identity.deviceType = CameraDeviceType::BuiltIn;
        return identity;
    }

    const std::vector<std::uint8_t> ports = portPath(readAttribute(*usbDevice, "devpath").value_or(""));
    const std::uint32_t location = usbLocationID(std::uint8_t(*bus), ports.data(), ports.size());
    char text[64];
    // Vendor 0x046d and product 0x0825 at location L give "0x", then L in eight hex digits, then
    // "046d0825".
    std::snprintf(text, sizeof text, "0x%08x%04x%04x", location, *vid, *pid);
    identity.uniqueID = text;
    // Ordinal 0 adds nothing, so a camera with a single capture node keeps the bare location and
    // ids.
    if (const unsigned ordinal = nodeOrdinal(*usbDevice, videoNodeSysPath); ordinal > 0)
        identity.uniqueID += "-" + std::to_string(ordinal + 1);
    identity.modelID = "UVC Camera VendorID_" + std::to_string(*vid) + " ProductID_" + std::to_string(*pid);
    // Only the exact text "fixed" makes a built-in camera; a missing attribute counts as external.
    identity.deviceType = readAttribute(*usbDevice, "removable").value_or("") == "fixed"
                              ? CameraDeviceType::BuiltIn
                              : CameraDeviceType::External;
    return identity;
}

} // namespace tarnel
