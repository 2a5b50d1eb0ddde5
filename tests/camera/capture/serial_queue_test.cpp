// The serial queue the controller's three queues are made of: order, teardown from any thread
// including its own (the controller's last owner can be one of its own jobs), the background
// rank, and the thread check that guards queue-only code.

#include "app/camera/serial_queue.h"
#include "app/core/thread_checks.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <new>
#include <sys/resource.h>
#include <unistd.h>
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

TEST(SerialQueue, BackgroundQueuesRankBelowTheRest)
{
    SerialQueue normal("test.normal");
    SerialQueue background("test.background", SerialQueue::Priority::Background);
    auto niceOf = [](SerialQueue &queue) {
        std::promise<int> nice;
        queue.post([&nice] { nice.set_value(getpriority(PRIO_PROCESS, id_t(gettid()))); });
        return nice.get_future().get();
    };
    const int normalNice = niceOf(normal);
    if (normalNice >= 19)
        GTEST_SKIP() << "the test runs at the lowest priority already; nothing ranks below it";
    EXPECT_GT(niceOf(background), normalNice);
}

std::atomic<int> failureWarnings{0};

void countFailureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("test.throwing")))
        ++failureWarnings;
}

// A throwing job would otherwise end the whole program (std::terminate on the queue's thread).
TEST(SerialQueue, DropsAJobThatThrowsAndRunsTheLaterOnes)
{
    const QtMessageHandler previous = qInstallMessageHandler(countFailureWarnings);
    SerialQueue queue("test.throwing");
    std::vector<int> ran; // touched only by jobs, which never overlap
    queue.post([&ran] {
        ran.push_back(1);
        throw std::bad_alloc();
    });
    queue.post([&ran] { ran.push_back(2); });
    queue.post([] { throw 42; }); // not a standard exception
    queue.post([&ran] { ran.push_back(3); });
    queue.drain();
    qInstallMessageHandler(previous);

    EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(queue.failedJobCount(), 2u);
    EXPECT_EQ(failureWarnings.load(), 1); // reported once, with the queue's name
}

#if TARNEL_THREAD_CHECKS_ACTIVE
TEST(ThreadChecks, DrainingAQueueFromItsOwnJobStopsTheProgramInsteadOfHanging)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SerialQueue queue("test.selfdrain");
            std::promise<void> ran;
            queue.post([&] {
                queue.drain();
                ran.set_value();
            });
            ran.get_future().wait();
        },
        "thread check failed");
}

TEST(ThreadChecks, QueueOnlyCodeCalledOffItsQueueStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SerialQueue queue("test.checks");
    auto queueOnly = [&queue] { TARNEL_ASSERT_THREAD(queue.isCurrentThread()); };
    std::promise<void> ran;
    queue.post([&] {
        queueOnly(); // on its queue: fine
        ran.set_value();
    });
    ran.get_future().wait();
    EXPECT_DEATH(queueOnly(), "thread check failed");
}
#endif

} // namespace
} // namespace tarnel
