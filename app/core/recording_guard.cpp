/*
 * Implements the recording rules that need no window: file naming, the elapsed-time text, the two
 * free-space limits from settings.h and a five-second throttle on measurements. Each free-space
 * check returns a message only for a known value below its limit. The caller measures when
 * DiskSpaceCheckSchedule::takeDue allows it, and refuses or stops only on a returned message.
 */
#include "app/core/recording_guard.h"

#include "app/core/settings.h"

#include <QDir>
#include <cmath>

namespace tarnel
{

QString captureFilePath(const QString &folder, const QString &timestamp, const QString &extension)
{
    return QDir(folder).filePath(timestamp + QLatin1Char('.') + extension);
}

QString formattedRecordingElapsedTime(std::optional<double> secondsSinceStart)
{
    if (!secondsSinceStart)
        return QStringLiteral("00:00");
    // Floor, then clamp at zero: 61.9 gives 61 seconds and -3.2 gives 0.
    const double whole = std::floor(*secondsSinceStart);
    const qint64 seconds = whole > 0 ? static_cast<qint64>(whole) : 0;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // 3725 seconds is past an hour and gives 01:02:05. Hours are padded to two digits but not
    // capped, so 360000 seconds shows as 100:00:00.
    if (seconds < 3600)
        return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') +
           two(seconds % 60);
}

std::optional<UserMessage> freeSpaceProblemBeforeRecording(std::optional<std::int64_t> availableBytes)
{
    if (!availableBytes || *availableBytes >= minimumFreeSpaceBeforeRecordingBytes)
        return std::nullopt;
    return UserMessage{QStringLiteral("磁盘空间不足，无法开始录像。可用空间："),
                       QStringLiteral("Not enough disk space to start recording. Available: "),
                       formatByteCount(availableBytes)};
}

std::optional<UserMessage> freeSpaceProblemDuringRecording(std::optional<std::int64_t> availableBytes)
{
    if (!availableBytes || *availableBytes >= minimumFreeSpaceDuringRecordingBytes)
        return std::nullopt;
    return UserMessage{QStringLiteral("磁盘空间不足，录像已自动停止。可用空间："),
                       QStringLiteral("Disk space is low. Recording stopped automatically. Available: "),
                       formatByteCount(availableBytes)};
}

bool DiskSpaceCheckSchedule::takeDue(double now)
{
    // The first call after construction or reset() is always due. A `now` earlier than the last
    // one gives a negative gap and counts as not due.
    if (last_ && now - *last_ < intervalSeconds)
        return false;
    last_ = now;
    return true;
}

} // namespace tarnel
