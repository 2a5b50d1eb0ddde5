/*
 * Asks statvfs for the bytes an unprivileged user may still write, clamped to int64; the process
 * keeps one shared probe.
 */
#include "app/core/free_space.h"

#include <QFile>
#include <limits>
#include <sys/statvfs.h>

namespace tarnel
{

std::optional<std::int64_t> StatvfsFreeSpaceProbe::availableBytes(const QString &folder) const
{
    struct statvfs volume {
    };
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty() || ::statvfs(path.constData(), &volume) != 0)
        return std::nullopt;
    // f_frsize is the unit of f_bavail; f_bsize stands in when it reads zero.
    const unsigned long long blockSize = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
    const unsigned long long blocks = volume.f_bavail;
    constexpr auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    // The product would exceed int64, so the answer saturates at its maximum instead of wrapping.
    if (blockSize != 0 && blocks > limit / blockSize)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(blocks * blockSize);
}

const FreeSpaceProbe &systemFreeSpaceProbe()
{
    static const StatvfsFreeSpaceProbe probe;
    return probe;
}

} // namespace tarnel
