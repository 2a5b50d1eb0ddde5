#pragma once
// The camera description of one video node: QUERYCAP for the name and capabilities, the
// format enumeration, and the sysfs identity. Only video capture nodes that can stream are
// cameras; UVC metadata nodes and output devices give none. Safe on any thread.

#include "app/camera/camera_device.h"
#include "platform/v4l2/v4l2_device_io.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnel
{

struct VideoNode {
    std::string devicePath;        // /dev/video0
    std::filesystem::path sysPath; // /sys/devices/.../video4linux/video0
};

std::optional<CameraDevice> describeVideoNode(V4l2DeviceIo &io, const VideoNode &node);

// The same, with the errno of a node that could not be opened (0 when it opened).
struct VideoNodeDescription {
    std::optional<CameraDevice> device;
    int openError = 0;
};
VideoNodeDescription describeVideoNodeWithError(V4l2DeviceIo &io, const VideoNode &node);

// What sysfs alone says about a node that cannot be opened: its name and identity, no
// formats. None unless it is a device's first node (uvcvideo's metadata nodes come after it).
std::optional<CameraDevice> describeUnopenedVideoNode(const VideoNode &node);

// The camera's display name from QUERYCAP's card: uvcvideo's "<product>: <product>" becomes
// "<product>"; other names stay as they are.
std::string cameraNameFromCard(const std::string &card);

// The capture capabilities of a QUERYCAP answer: the node's own when the driver reports them.
bool isStreamingCaptureNode(std::uint32_t capabilities, std::uint32_t deviceCaps);

// Every video4linux node udev knows, in udev's order.
std::vector<VideoNode> listVideoNodes();

} // namespace tarnel
