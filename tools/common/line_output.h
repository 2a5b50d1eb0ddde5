#pragma once
// The tools' output protocol: one line per message, "<KIND> <text>\n", written whole and flushed at
// once so that the reading process acts on each line as it arrives and the lines of two threads never
// interleave. Every writer of a tool shares one LineOutput.

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarnel::tool
{

class LineOutput
{
  public:
    virtual ~LineOutput() = default;

    // Writes one prepared line; the line feed is added here. Safe from any thread.
    virtual void writeLine(std::string_view line) = 0;

    // "<kind> <text>".
    void print(std::string_view kind, std::string_view text);
};

// printf-style formatting into a std::string, for the protocol's fixed formats.
std::string formatText(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The real output: a stdio stream (standard output in the tools). The lock is held for the write and
// the flush only.
class StdioLineOutput final : public LineOutput
{
  public:
    explicit StdioLineOutput(std::FILE *stream) : stream_(stream) {}
    void writeLine(std::string_view line) override;

  private:
    std::FILE *stream_;
    std::mutex writeMutex_; // guards writes to stream_
};

// The fake output for tests: keeps every line in order and lets a test wait for one to appear.
class RecordingLineOutput final : public LineOutput
{
  public:
    void writeLine(std::string_view line) override;

    std::vector<std::string> lines() const;
    // Waits until some recorded line satisfies the predicate; false after the timeout.
    bool waitForLine(const std::function<bool(const std::string &)> &matches, int timeoutMs) const;
    // Waits until a line starting with the given prefix is recorded.
    bool waitForLineStartingWith(std::string_view prefix, int timeoutMs) const;

  private:
    mutable std::mutex mutex_; // guards lines_
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
};

} // namespace tarnel::tool
