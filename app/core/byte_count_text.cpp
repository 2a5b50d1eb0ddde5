// formatByteCount: the byte-count wording of the macOS file style, which users of the other
// platform know from their file manager. Decimal units; KB without decimals, MB with one,
// GB and above with two, trailing zeros dropped; a value that rounds up to 1000 of a unit is
// shown in the next one ("1 MB", not "1000 KB").

#include "app/core/settings.h"

#include <array>
#include <cmath>

namespace tarnel
{

QString formatByteCount(std::optional<std::int64_t> bytes)
{
    if (!bytes)
        return QStringLiteral("Unknown");
    if (*bytes == 0)
        return QStringLiteral("Zero KB");

    const QString sign = *bytes < 0 ? QStringLiteral("-") : QString();
    // Negating in unsigned arithmetic keeps INT64_MIN representable.
    const std::uint64_t magnitude = *bytes < 0 ? 0 - std::uint64_t(*bytes) : std::uint64_t(*bytes);
    if (magnitude == 1)
        return sign + QStringLiteral("1 byte");
    if (magnitude < 1000)
        return sign + QStringLiteral("%1 bytes").arg(magnitude);

    struct Unit {
        const char *name;
        int decimals;
    };
    static constexpr std::array<Unit, 6> units{
        {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

    long double value = static_cast<long double>(magnitude) / 1000;
    std::size_t unit = 0;
    long double rounded = 0;
    for (;;) {
        const long double scale = std::pow(10.0L, units[unit].decimals);
        rounded = std::round(value * scale) / scale;
        if (rounded < 1000 || unit + 1 == units.size())
            break;
        value /= 1000;
        ++unit;
    }

    QString number = QString::number(double(rounded), 'f', units[unit].decimals);
    if (number.contains(u'.')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    return sign + number + u' ' + QLatin1String(units[unit].name);
}

} // namespace tarnel
