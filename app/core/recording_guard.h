#pragma once
// The rules around a recording that need no window: the file name, the elapsed-time text and
// the free-space guard (enough room to start, a check at most every five seconds while
// recording, a stop below the lower limit). Free space that cannot be told never refuses a
// start and never stops a recording.
//
// Threads: pure functions and a small value class; the UI thread uses them.

#include "app/core/user_message.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tarnel
{

// folder / (timestamp + "." + extension): the name of a new snapshot or recording.
QString captureFilePath(const QString &folder, const QString &timestamp, const QString &extension);

// "00:00" without a start; "mm:ss" under an hour ("59:59"), then "hh:mm:ss" ("01:00:00").
// Fractions are dropped, negative spans count as 0.
QString formattedRecordingElapsedTime(std::optional<double> secondsSinceStart);

// None when a recording may start with this much free space (at least
// minimumFreeSpaceBeforeRecordingBytes, or unknown); else the message to show.
std::optional<UserMessage> freeSpaceProblemBeforeRecording(std::optional<std::int64_t> availableBytes);

// None while a recording may go on (at least minimumFreeSpaceDuringRecordingBytes, or
// unknown); else the message shown as it is stopped.
std::optional<UserMessage> freeSpaceProblemDuringRecording(std::optional<std::int64_t> availableBytes);

// When the next free-space measurement of a recording is due: at once after a reset, then
// no sooner than five seconds after the previous one. Times in seconds on any steady clock.
class DiskSpaceCheckSchedule
{
  public:
    static constexpr double intervalSeconds = 5.0;

    // Forgets the last measurement (the "distant past"): the next check measures at once.
    void reset() { last_.reset(); }
    // True, and remembers `now`, when a measurement is due.
    bool takeDue(double now);

  private:
    std::optional<double> last_;
};

} // namespace tarnel
