#pragma once
// Runs a command-line tool as a child process with its standard output and error on pipes, for tests
// that treat the tool as a black box. Lives on the test's thread.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tarnel::probes::testing
{

class ToolProcess
{
  public:
    ToolProcess(const std::string &path, const std::vector<std::string> &arguments);
    ~ToolProcess(); // kills a child that is still running
    ToolProcess(const ToolProcess &) = delete;
    ToolProcess &operator=(const ToolProcess &) = delete;

    bool started() const { return pid_ > 0; }
    // Reads output until a standard-output line starting with prefix has arrived; false after timeoutMs.
    bool waitForLine(std::string_view prefix, int timeoutMs);
    void sendSignal(int signalNumber);
    // Reads the rest of the output and waits for the exit; the exit status, or -1 when the child had to
    // be killed after timeoutMs or ended by a signal.
    int finish(int timeoutMs);

    std::vector<std::string> outLines() const;
    const std::string &errText() const { return err_; }

  private:
    bool pump(int timeoutMs); // one poll round; false once both pipes are closed
    bool hasLine(std::string_view prefix) const;

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
};

} // namespace tarnel::probes::testing
