/*
 * Retries video nodes that show up before they can be opened. arrived() tries a node once through
 * describe_; a node failing with EACCES, EPERM or EBUSY is kept in waiting_, keyed by its device
 * path. retryDue(), called at the times nextRetryMs() gives, tries it again each interval until it
 * works or its window ends, when describeUnopened_ may still report it. Nodes that open but are no
 * camera, or that fail with other errors, are dropped at once.
 */
#include "platform/udev/arriving_node_retry.h"

#include <algorithm>
#include <cerrno>

namespace tarnel
{

bool isTransientOpenError(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY;
}

ArrivingNodeRetry::ArrivingNodeRetry(Describe describe, DescribeUnopened describeUnopened, Report report)
    : describe_(std::move(describe)), describeUnopened_(std::move(describeUnopened)),
      report_(std::move(report))
{
}

bool ArrivingNodeRetry::tryNode(const VideoNode &node)
{
    const VideoNodeDescription described = describe_(node);
    if (described.device) {
        report_(node, *described.device);
        return true;
    }
    // A node that opened but is no camera, or that failed for good, is not waited for.
    return !isTransientOpenError(described.openError);
}

void ArrivingNodeRetry::arrived(const VideoNode &node, double nowMs)
{
    // Erasing first makes a repeated arrival start a fresh window instead of keeping the old
    // deadline.
    waiting_.erase(node.devicePath);
    if (!tryNode(node))
        waiting_[node.devicePath] = {node, nowMs + retryWindowMs, nowMs + retryIntervalMs};
}

void ArrivingNodeRetry::removed(const std::string &devicePath)
{
    waiting_.erase(devicePath);
}

void ArrivingNodeRetry::retryDue(double nowMs)
{
    // Due nodes are copied out before any try, because report_ may add or remove entries and would
    // invalidate the loop's iterators.
    std::vector<Waiting> due;
    for (const auto &[path, waiting] : waiting_) {
        if (waiting.nextTryMs <= nowMs)
            due.push_back(waiting);
    }
    for (const Waiting &waiting : due) {
        // A report may call back into this object (a removal, a new arrival): look again.
        auto found = waiting_.find(waiting.node.devicePath);
        if (found == waiting_.end())
            continue;
        if (tryNode(waiting.node)) {
            waiting_.erase(waiting.node.devicePath);
            continue;
        }
        // The give-up time is checked only after a last try, so a node that opens on its final due
        // retry is still reported as usual.
        if (nowMs >= waiting.givesUpAtMs) {
            waiting_.erase(waiting.node.devicePath);
            if (std::optional<CameraDevice> device = describeUnopened_(waiting.node))
                report_(waiting.node, *device);
            continue;
        }
        found = waiting_.find(waiting.node.devicePath);
        if (found != waiting_.end())
            found->second.nextTryMs = nowMs + retryIntervalMs;
    }
}

std::optional<double> ArrivingNodeRetry::nextRetryMs() const
{
    std::optional<double> next;
    for (const auto &[path, waiting] : waiting_)
        next = next ? std::min(*next, waiting.nextTryMs) : waiting.nextTryMs;
    return next;
}

void ArrivingNodeRetry::clear()
{
    waiting_.clear();
}

} // namespace tarnel
