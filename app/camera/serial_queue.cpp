#include "app/camera/serial_queue.h"

#include "app/core/thread_checks.h"

#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cxxabi.h>
#include <deque>
#include <future>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tarnel
{

struct SerialQueue::State {
    std::mutex mutex; // guards jobs and stopping
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread thread;
    std::thread::id threadId;
    const std::string name;
    std::atomic<std::size_t> failedJobs{0};

    explicit State(std::string name) : name(std::move(name)) {}
};

namespace
{

// How much nicer than the rest of the process background queues are. Linux keeps a nice value
// per thread; raising it needs no privilege (lowering it back would, which is never done). At
// +5 such a thread gets about a quarter of a core that a normal thread also wants: the encoder
// yields to the live picture without starving when other programs keep the machine busy.
constexpr int backgroundNiceIncrease = 5;

} // namespace

SerialQueue::SerialQueue(std::string name, Priority priority) : state_(std::make_shared<State>(name))
{
    state_->thread = std::thread([state = state_, priority] {
        if (priority == Priority::Background) {
            const auto self = id_t(gettid());
            errno = 0;
            const int nice = getpriority(PRIO_PROCESS, self);
            if (errno == 0)
                setpriority(PRIO_PROCESS, self, nice + backgroundNiceIncrease); // best effort
        }
        runJobs(*state);
    });
    state_->threadId = state_->thread.get_id();
    // Thread names are limited to 15 characters; the tail is the informative part.
    if (name.size() > 15)
        name = name.substr(name.size() - 15);
    pthread_setname_np(state_->thread.native_handle(), name.c_str());
}

SerialQueue::~SerialQueue()
{
    std::deque<Job> dropped; // destroyed outside the lock: a job may own the queue's owner
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->jobs);
    }
    state_->wake.notify_all();
    if (isCurrentThread())
        state_->thread.detach();
    else
        state_->thread.join();
}

namespace
{

template <typename State, typename Job> void enqueue(State &queue, Job job)
{
    {
        std::lock_guard lock(queue.mutex);
        if (queue.stopping)
            return;
        queue.jobs.push_back(std::move(job));
    }
    queue.wake.notify_one();
}

} // namespace

void SerialQueue::post(Job job)
{
    enqueue(*state_, std::move(job));
}

std::function<void(SerialQueue::Job)> SerialQueue::poster() const
{
    return [weak = std::weak_ptr<State>(state_)](Job job) {
        if (auto state = weak.lock())
            enqueue(*state, std::move(job));
    };
}

void SerialQueue::drain()
{
    TARNEL_ASSERT_THREAD(!isCurrentThread());
    std::promise<void> done;
    auto finished = done.get_future();
    post([&done] { done.set_value(); });
    finished.wait();
}

bool SerialQueue::isCurrentThread() const
{
    return std::this_thread::get_id() == state_->threadId;
}

std::function<bool()> SerialQueue::currentThreadTest() const
{
    return [id = state_->threadId] { return std::this_thread::get_id() == id; };
}

std::size_t SerialQueue::failedJobCount() const
{
    return state_->failedJobs.load();
}

namespace
{

template <typename State> void jobFailed(State &queue, const char *what)
{
    // Once per queue: a job that keeps failing must not flood the log from a frame path.
    if (queue.failedJobs.fetch_add(1) == 0)
        qWarning("Serial queue %s: a job threw (%s) and was dropped; the queue runs on, and further "
                 "failures are only counted",
                 queue.name.c_str(), what);
}

} // namespace

void SerialQueue::runJob(State &queue, Job &job)
{
    try {
        job();
    } catch (abi::__forced_unwind &) {
        throw; // thread cancellation must unwind the thread
    } catch (const std::exception &error) {
        jobFailed(queue, error.what());
    } catch (...) {
        jobFailed(queue, "not a standard exception");
    }
}

void SerialQueue::runJobs(State &queue)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(queue.mutex);
            queue.wake.wait(lock, [&] { return queue.stopping || !queue.jobs.empty(); });
            if (queue.stopping)
                return;
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
        }
        runJob(queue, job);
    }
}

} // namespace tarnel
