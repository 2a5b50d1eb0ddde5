#pragma once
// A serial work queue with one thread of its own: jobs run one at a time, in the order they
// were posted. The controller's session, frame and recording queues are three of these.
//
// Threads: post() from any thread. The destructor may run on any thread, including the
// queue's own (the last owner of a controller can be a job on one of its queues): then the
// thread is left to finish the running job and exit by itself; pending jobs are dropped.
//
// No exception leaves a job: one that throws is dropped there and the queue runs the next one.
// The first such failure is logged with the queue's name; all are counted.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tarnel
{

class SerialQueue
{
  public:
    using Job = std::function<void()>;

    // How the queue's thread competes for the processor. Background work (the encoder) yields
    // to everything at Normal (capture, frames, the UI); threads it starts inherit its rank.
    enum class Priority { Normal, Background };

    explicit SerialQueue(std::string name, Priority priority = Priority::Normal);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    void post(Job job);

    // A poster that keeps only the queue's state alive, not the queue's owner: for callers on
    // other threads that must not hold the owner (jobs posted after the queue is gone are
    // dropped).
    std::function<void(Job)> poster() const;

    // Blocks the calling thread until every job posted before this call has run. Only where
    // blocking is the point: tests, and shutdown, where the UI thread may wait so that work
    // such as finishing a movie file is not lost (the window no longer serves the user then).
    // Never while the application runs, and never on the queue's own thread, which would wait
    // for itself (asserted).
    void drain();

    bool isCurrentThread() const;
    // The same test as a function that holds nothing of the queue (its thread never changes).
    std::function<bool()> currentThreadTest() const;

    // Jobs that ended by throwing, since the queue was made.
    std::size_t failedJobCount() const;

  private:
    struct State;
    static void runJobs(State &queue);
    static void runJob(State &queue, Job &job);
    std::shared_ptr<State> state_;
};

} // namespace tarnel
