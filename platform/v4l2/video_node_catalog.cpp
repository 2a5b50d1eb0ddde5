/*
 * Finds video4linux nodes through udev and turns each into a camera description.
 * describeVideoNodeWithError opens the node and keeps it only when QUERYCAP says it captures and
 * streams. It then fills in the sysfs identity, the cleaned-up card name and the enumerated
 * formats before closing the fd. describeUnopenedVideoNode builds a description without formats
 * from sysfs files alone.
 */
#include "platform/v4l2/video_node_catalog.h"

#include "platform/v4l2/v4l2_formats.h"
#include "platform/v4l2/video_node_identity.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <libudev.h>
#include <linux/videodev2.h>

namespace tarnel
{

std::string cameraNameFromCard(const std::string &card)
{
    // uvcvideo names a node "<product>: <entity>", which for a single-sensor camera repeats the
    // product ("GENERAL - UVC: GENERAL - UVC"); the camera's name is the product.
    const std::size_t separator = card.find(": ");
    // Compares the text after ": " with the text before it: "Cam: Cam" gives "Cam", while "Cam:
    // Depth" and names without the separator come back unchanged.
    if (separator != std::string::npos &&
        card.compare(separator + 2, std::string::npos, card, 0, separator) == 0)
        return card.substr(0, separator);
    return card;
}

bool isStreamingCaptureNode(std::uint32_t capabilities, std::uint32_t deviceCaps)
{
    // V4L2_CAP_DEVICE_CAPS marks device_caps as filled in; without it only the whole device's
    // capabilities are known.
    const std::uint32_t caps = (capabilities & V4L2_CAP_DEVICE_CAPS) ? deviceCaps : capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::optional<CameraDevice> describeVideoNode(V4l2DeviceIo &io, const VideoNode &node)
{
    return describeVideoNodeWithError(io, node).device;
}

std::optional<CameraDevice> describeUnopenedVideoNode(const VideoNode &node)
{
    const auto attribute = [&](const char *name) -> std::optional<std::string> {
        std::ifstream file(node.sysPath / name);
        std::string value;
        if (!file || !std::getline(file, value))
            return std::nullopt;
        return value;
    };
    const std::optional<std::string> name = attribute("name");
    // A missing index file counts as index 0, so the node is still described.
    if (!name || attribute("index").value_or("0") != "0")
        return std::nullopt;
    std::error_code error;
    // On failure read_symlink with an error code yields an empty path, so the driver name is then
    // empty.
    const std::string driver =
        std::filesystem::read_symlink(node.sysPath / "device" / "driver", error).filename().string();
    const VideoNodeIdentity identity = readVideoNodeIdentity(node.sysPath, driver);
    CameraDevice device;
    device.uniqueID = identity.uniqueID;
    device.localizedName = cameraNameFromCard(*name);
    device.modelID = identity.modelID;
    device.deviceType = identity.deviceType;
    device.devicePath = node.devicePath;
    return device;
}

VideoNodeDescription describeVideoNodeWithError(V4l2DeviceIo &io, const VideoNode &node)
{
    const int fd = io.open(node.devicePath.c_str(), O_RDWR | O_NONBLOCK);
    // errno is read right after open, before any other call can change it.
    if (fd < 0)
        return {std::nullopt, errno};
    v4l2_capability capability{};
    std::optional<CameraDevice> device;
    if (io.ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0 &&
        isStreamingCaptureNode(capability.capabilities, capability.device_caps)) {
        // QUERYCAP's driver and card are fixed-size byte arrays that need not end in a NUL, so
        // strnlen stops at the array's size.
        const auto text = [](const std::uint8_t *bytes, std::size_t size) {
            return std::string(reinterpret_cast<const char *>(bytes),
                               strnlen(reinterpret_cast<const char *>(bytes), size));
        };
        const VideoNodeIdentity identity =
            readVideoNodeIdentity(node.sysPath, text(capability.driver, sizeof capability.driver));
        device.emplace();
        device->uniqueID = identity.uniqueID;
        device->localizedName = cameraNameFromCard(text(capability.card, sizeof capability.card));
        device->modelID = identity.modelID;
        device->deviceType = identity.deviceType;
        device->formats = enumerateFormats(io, fd);
        device->devicePath = node.devicePath;
    }
    // The fd is closed on every path after a successful open, whether or not the node was a
    // camera, and openError stays 0 even when QUERYCAP fails.
    io.close(fd);
    return {std::move(device), 0};
}

std::vector<VideoNode> listVideoNodes()
{
    std::vector<VideoNode> nodes;
    udev *context = udev_new();
    if (!context)
        return nodes;
    udev_enumerate *enumerate = udev_enumerate_new(context);
    if (enumerate && udev_enumerate_add_match_subsystem(enumerate, "video4linux") == 0 &&
        udev_enumerate_scan_devices(enumerate) == 0) {
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            const char *sysPath = udev_list_entry_get_name(entry);
            udev_device *device = udev_device_new_from_syspath(context, sysPath);
            if (!device)
                continue;
            // Entries without a device node are skipped, and each udev_device is unreferenced
            // whether or not it was used.
            if (const char *devnode = udev_device_get_devnode(device))
                nodes.push_back({devnode, sysPath});
            udev_device_unref(device);
        }
    }
    if (enumerate)
        udev_enumerate_unref(enumerate);
    udev_unref(context);
    return nodes;
}

} // namespace tarnel
