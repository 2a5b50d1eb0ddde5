/*
 * Spawns a tool with its standard output and error sent into two pipes, then collects that output
 * by polling the pipes on the test's own thread. pump reads at most one chunk from each readable
 * pipe per round. waitForLine and finish both drive pump against a steady-clock deadline, and a
 * pipe that reaches its end is closed and set to -1. finish reaps the child and sets pid_ to -1,
 * so the destructor's kill reaches only a child that was never finished. outLines splits what has
 * arrived on standard output at each newline.
 */
#include "tool_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace tarnel::probes::testing
{

namespace
{

using Clock = std::chrono::steady_clock;

// The value is clamped at 0 once the deadline has passed, so poll never receives a negative
// timeout, which would mean waiting forever. The cast truncates: with 12.7 ms left this gives 12.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

ToolProcess::ToolProcess(const std::string &path, const std::vector<std::string> &arguments)
{
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. dup2 clears that flag on the new
    // descriptor, so the child still gets its standard output and error.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    // If the spawn fails, pid_ is -1, so started() is false and finish returns -1. The read ends
    // are still stored, so the destructor closes them.
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

ToolProcess::~ToolProcess()
{
    // A child that is still unreaped gets SIGKILL and is then waited for, so it does not outlive
    // the test.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        ::close(outFd_);
    if (errFd_ >= 0)
        ::close(errFd_);
}

bool ToolProcess::pump(int timeoutMs)
{
    // poll skips a negative descriptor, so a pipe that is already closed can stay in the array.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ < 0 && errFd_ < 0)
        return false;
    // A timeout or a poll error still returns true, and the caller's deadline is what ends its
    // loop.
    if (::poll(fds, 2, timeoutMs) <= 0)
        return true;
    std::string *targets[2] = {&out_, &err_};
    int *descriptors[2] = {&outFd_, &errFd_};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].revents == 0)
            continue;
        char buffer[4096];
        // A read of 0 (end of file) or an error closes that pipe for good, which marks it as done
        // for finish.
        const ssize_t n = ::read(*descriptors[i], buffer, sizeof buffer);
        if (n > 0) {
            targets[i]->append(buffer, std::size_t(n));
        } else {
            ::close(*descriptors[i]);
            *descriptors[i] = -1;
        }
    }
    return true;
}

bool ToolProcess::hasLine(std::string_view prefix) const
{
    for (const std::string &line : outLines())
        if (line.starts_with(prefix))
            return true;
    return false;
}

bool ToolProcess::waitForLine(std::string_view prefix, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!hasLine(prefix)) {
        // The deadline is checked before each pump so that no time remains for no further polling.
        // hasLine is checked once more after the last pump, because that pump may have delivered
        // the line.
        if (remainingMs(deadline) == 0 || !pump(remainingMs(deadline)))
            return hasLine(prefix);
    }
    return true;
}

void ToolProcess::sendSignal(int signalNumber)
{
    if (pid_ > 0)
        ::kill(pid_, signalNumber);
}

int ToolProcess::finish(int timeoutMs)
{
    if (pid_ <= 0)
        return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The loop ends when both pipes have closed, which makes pump return false, or when the
    // deadline has passed.
    while (pump(remainingMs(deadline)) && remainingMs(deadline) > 0) {
    }
    int status = 0;
    // The pipes close when the child exits; a child that keeps them open past the deadline is killed.
    if (outFd_ >= 0 || errFd_ >= 0)
        ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child killed here, or ended by any signal, does not count as exited and so gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ToolProcess::outLines() const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only newline-terminated text becomes a line: "a\nb" gives just "a", and "b" waits for its
    // newline.
    for (std::size_t end = out_.find('\n'); end != std::string::npos; end = out_.find('\n', start)) {
        lines.push_back(out_.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace tarnel::probes::testing
