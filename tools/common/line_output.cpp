/*
 * Formats protocol lines and writes them, either whole to a stdio stream under a lock or into a
 * list that tests wait on.
 */
#include "tools/common/line_output.h"

#include <chrono>
#include <cstdarg>

namespace tarnel::tool
{

void LineOutput::print(std::string_view kind, std::string_view text)
{
    std::string line;
    // Reserving kind, one space and text gives exactly one allocation for the whole line.
    line.reserve(kind.size() + 1 + text.size());
    line.append(kind).append(1, ' ').append(text);
    writeLine(line);
}

std::string formatText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measureArgs;
    // The first vsnprintf consumes its va_list, so a copy measures the length and the original is
    // kept for the real write.
    va_copy(measureArgs, args);
    const int length = std::vsnprintf(nullptr, 0, format, measureArgs);
    va_end(measureArgs);
    std::string text;
    if (length > 0) {
        // One extra byte for the terminator vsnprintf writes, trimmed afterwards; a length of zero
        // or an error leaves the text empty.
        text.resize(std::size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(std::size_t(length));
    }
    va_end(args);
    return text;
}

void StdioLineOutput::writeLine(std::string_view line)
{
    // Holding the lock across write, line feed and flush keeps two threads' lines from
    // interleaving.
    std::lock_guard lock(writeMutex_);
    std::fwrite(line.data(), 1, line.size(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

void RecordingLineOutput::writeLine(std::string_view line)
{
    {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    changed_.notify_all();
}

std::vector<std::string> RecordingLineOutput::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

bool RecordingLineOutput::waitForLine(const std::function<bool(const std::string &)> &matches,
                                      int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    // The predicate runs before any wait and rescans every line, so a line recorded before the
    // call already satisfies it.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string &line : lines_)
            if (matches(line))
                return true;
        return false;
    });
}

bool RecordingLineOutput::waitForLineStartingWith(std::string_view prefix, int timeoutMs) const
{
    return waitForLine([prefix](const std::string &line) { return line.starts_with(prefix); }, timeoutMs);
}

} // namespace tarnel::tool
