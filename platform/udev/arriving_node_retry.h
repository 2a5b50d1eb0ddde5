#pragma once
// A camera node udev has just announced may not open yet: on a desktop the seat's access
// rights are often applied just after the add event (EACCES), and another program may hold the
// node for a moment (EBUSY). Such a node is tried again every retryInterval until the
// retryWindow has passed since its add event. Once it opens it is reported with its full
// description; if it never does, it is reported anyway with what sysfs tells about it, so that
// the window can say the camera is there but unusable instead of saying nothing at all.
//
// Time is given by the caller (milliseconds of a monotonic clock), so tests drive it by hand.
// Thread: the one of its owner (the udev monitor's, the UI thread).

#include "app/camera/camera_device.h"
#include "platform/v4l2/video_node_catalog.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tarnel
{

class ArrivingNodeRetry
{
  public:
    static constexpr double retryIntervalMs = 250;
    static constexpr double retryWindowMs = 4000;

    // describe: the full description, or the errno of a node that does not open.
    using Describe = std::function<VideoNodeDescription(const VideoNode &node)>;
    // describeUnopened: what can be said without opening the node; none when nothing (a node
    // that is no camera's primary node, for instance).
    using DescribeUnopened = std::function<std::optional<CameraDevice>(const VideoNode &node)>;
    using Report = std::function<void(const VideoNode &node, const CameraDevice &device)>;

    ArrivingNodeRetry(Describe describe, DescribeUnopened describeUnopened, Report report);

    // An add event: described now, or kept for retries when it cannot be opened yet.
    void arrived(const VideoNode &node, double nowMs);
    // A remove event: a node still waiting is forgotten.
    void removed(const std::string &devicePath);
    // Tries every node whose retry is due.
    void retryDue(double nowMs);
    // When retryDue() should run next; none while no node waits.
    std::optional<double> nextRetryMs() const;
    void clear();

  private:
    struct Waiting {
        VideoNode node;
        double givesUpAtMs = 0;
        double nextTryMs = 0;
    };
    // True when the node is done with (reported, or not worth waiting for).
    bool tryNode(const VideoNode &node);

    const Describe describe_;
    const DescribeUnopened describeUnopened_;
    const Report report_;
    std::map<std::string, Waiting> waiting_; // by device path
};

// Open errors worth waiting out right after an add event.
bool isTransientOpenError(int error);

} // namespace tarnel
