// The serial queue the controller's three queues are made of: order, and teardown from any
// thread including its own (the controller's last owner can be one of its own jobs).

#include "app/camera/serial_queue.h"

#include <future>
#include <gtest/gtest.h>
#include <vector>

namespace tarnel
{
namespace
{

TEST(SerialQueue, RunsJobsOneAfterAnotherInPostingOrder)
{
    SerialQueue queue("test.order");
    std::vector<int> ran; // touched only by jobs, which never overlap
    for (int i = 0; i < 100; ++i)
        queue.post([&ran, i] { ran.push_back(i); });
    queue.drain();
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = i;
    EXPECT_EQ(ran, expected);
}

TEST(SerialQueue, CanBeDestroyedByItsOwnJobWhichDropsThePendingOnes)
{
    auto queue = std::make_unique<SerialQueue>("test.self");
    SerialQueue *raw = queue.get();
    std::promise<void> go, destroyed;
    auto goSignal = go.get_future();
    auto destroyedSignal = destroyed.get_future();
    std::atomic<bool> laterJobRan{false};
    raw->post([&] {
        goSignal.wait();
        EXPECT_TRUE(raw->isCurrentThread());
        queue.reset(); // would join itself if the queue did not notice
        destroyed.set_value();
    });
    raw->post([&] { laterJobRan = true; });
    go.set_value();
    ASSERT_EQ(destroyedSignal.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(laterJobRan.load());
}

TEST(SerialQueue, APosterOutlivingItsQueueDropsJobs)
{
    std::function<void(SerialQueue::Job)> post;
    bool ran = false;
    {
        SerialQueue queue("test.poster");
        post = queue.poster();
    }
    post([&ran] { ran = true; });
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace tarnel
