// Slider drags on a manual clock: at most one set per control per interval, the newest value
// each time, the last one always.

#include "app/camera/camera_control_coalescer.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace tarnel
{
namespace
{

using Sent = std::vector<std::pair<std::uint32_t, std::int64_t>>;

struct Drag {
    ManualUiScheduler clock;
    Sent sent;
    CameraControlCoalescer coalescer{
        clock, nullptr, [this](std::uint32_t id, std::int64_t value) { sent.emplace_back(id, value); }};
};

TEST(CameraControlCoalescer, ADragSendsTheNewestValueAtMostOncePerIntervalAndAlwaysTheLast)
{
    Drag drag;
    drag.coalescer.request(1, 10); // quiet control: at once
    EXPECT_EQ(drag.sent, (Sent{{1, 10}}));
    for (int value = 11; value <= 15; ++value) { // five moves within 10 ms
        drag.clock.advance(0.002);
        drag.coalescer.request(1, value);
    }
    EXPECT_EQ(drag.sent.size(), 1u) << "nothing more before the interval is over";
    drag.clock.advance(0.020); // 30 ms after the first set
    EXPECT_EQ(drag.sent, (Sent{{1, 10}, {1, 15}})) << "only the newest of the waiting values";
    drag.clock.advance(1.0);
    EXPECT_EQ(drag.sent.size(), 2u) << "nothing is repeated";
    EXPECT_EQ(drag.clock.activeTimerCount(), 0);

    drag.coalescer.request(1, 16); // quiet for longer than the interval: at once again
    EXPECT_EQ(drag.sent.back(), (std::pair<std::uint32_t, std::int64_t>{1, 16}));
}

TEST(CameraControlCoalescer, ALongDragIsSentAtTheIntervalEachControlOnItsOwn)
{
    Drag drag;
    // 300 ms of moves every 5 ms on control 1, every 10 ms on control 2.
    for (int tick = 0; tick < 60; ++tick) {
        drag.coalescer.request(1, tick);
        if (tick % 2 == 0)
            drag.coalescer.request(2, 1000 + tick);
        drag.clock.advance(0.005);
    }
    drag.clock.advance(0.1);
    int forOne = 0, forTwo = 0;
    std::int64_t lastOne = -1, lastTwo = -1;
    for (const auto &[id, value] : drag.sent) {
        (id == 1 ? forOne : forTwo) += 1;
        (id == 1 ? lastOne : lastTwo) = value;
    }
    EXPECT_GE(forOne, 9);
    EXPECT_LE(forOne, 11) << "about one per 30 ms over 300 ms";
    EXPECT_GE(forTwo, 9);
    EXPECT_LE(forTwo, 11);
    EXPECT_EQ(lastOne, 59) << "the last value of a drag always goes out";
    EXPECT_EQ(lastTwo, 1058);
}

TEST(CameraControlCoalescer, FlushSendsWhatWaitsAndDiscardDropsIt)
{
    Drag drag;
    drag.coalescer.request(3, 1);
    drag.coalescer.request(3, 2);
    drag.coalescer.flush(); // the slider was released
    EXPECT_EQ(drag.sent, (Sent{{3, 1}, {3, 2}}));
    drag.clock.advance(0.01);
    drag.coalescer.request(3, 3);
    drag.coalescer.discard(); // the camera went away
    drag.clock.advance(1.0);
    EXPECT_EQ(drag.sent, (Sent{{3, 1}, {3, 2}}));
}

} // namespace
} // namespace tarnel
