// A node udev announces before it can be opened: tried again for a few seconds, reported once
// it opens, reported with what sysfs says when it never does, forgotten when it goes away.

#include "platform/udev/arriving_node_retry.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

struct Reported {
    double atMs;
    std::string name;
    bool operator==(const Reported &) const = default;
};

TEST(ArrivingNodeRetry, ANodeThatCannotBeOpenedYetIsTriedAgainForAFewSeconds)
{
    constexpr double never = 1e9;
    struct Case {
        const char *name;
        int openError;      // until opensAtMs
        double opensAtMs;   // from then on the node describes itself as a camera
        double removedAtMs; // a remove event, if any
        std::vector<Reported> reported;
    };
    const Case cases[] = {
        {"opens at once", 0, 0, never, {{0, "full"}}},
        {"access granted after a second", EACCES, 1000, never, {{1000, "full"}}},
        {"busy for a moment", EBUSY, 300, never, {{500, "full"}}},
        {"never opens: reported from sysfs when the window closes",
         EACCES,
         never,
         never,
         {{ArrivingNodeRetry::retryWindowMs, "sysfs"}}},
        {"unplugged while waiting", EACCES, never, 1200, {}},
        {"missing node is not waited for", ENOENT, never, never, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double now = 0;
        int attempts = 0;
        std::vector<Reported> reported;
        ArrivingNodeRetry retry(
            [&](const VideoNode &) -> VideoNodeDescription {
                ++attempts;
                if (now < c.opensAtMs)
                    return {std::nullopt, c.openError};
                CameraDevice device;
                device.localizedName = "full";
                return {device, 0};
            },
            [](const VideoNode &) {
                CameraDevice device;
                device.localizedName = "sysfs";
                return std::optional(device);
            },
            [&](const VideoNode &, const CameraDevice &device) {
                reported.push_back({now, device.localizedName});
            });

        retry.arrived({"/dev/video0", "/sys/fake/video0"}, now);
        bool removed = false;
        while (std::optional<double> next = retry.nextRetryMs()) {
            ASSERT_GE(*next, now);
            if (!removed && *next >= c.removedAtMs) {
                now = c.removedAtMs;
                retry.removed("/dev/video0");
                removed = true;
                continue;
            }
            now = *next;
            retry.retryDue(now);
            ASSERT_LE(now, ArrivingNodeRetry::retryWindowMs + ArrivingNodeRetry::retryIntervalMs);
        }
        EXPECT_EQ(reported, c.reported);
        // Tried about every quarter second while it waited, not in a busy loop.
        EXPECT_LE(attempts, int(ArrivingNodeRetry::retryWindowMs / ArrivingNodeRetry::retryIntervalMs) + 2);
    }
}

TEST(ArrivingNodeRetry, ANodeThatOpensButIsNoCameraIsNeitherReportedNorRetried)
{
    int attempts = 0;
    int reports = 0;
    ArrivingNodeRetry retry(
        [&](const VideoNode &) {
            ++attempts;
            return VideoNodeDescription{std::nullopt, 0}; // a metadata node
        },
        [](const VideoNode &) { return std::optional<CameraDevice>(); },
        [&](const VideoNode &, const CameraDevice &) { ++reports; });
    retry.arrived({"/dev/video1", "/sys/fake/video1"}, 0);
    EXPECT_FALSE(retry.nextRetryMs());
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace tarnel
