/*
 * Converts a CameraResolution to and from its stored text and works out which resolutions to offer
 * for a device. supportedResolutions first keeps each common resolution for which the device has a
 * format of that exact size with a frame-rate range that contains its rate. Only when none match
 * does it fall back to the device's own formats: one entry per size with a chosen rate, sorted by
 * area and cut to ten. bestResolution takes the first entry, or 1280 × 720 at 30. The parser
 * accepts only plain signed decimals that fit in 32 bits.
 */
#include "app/camera/camera_resolution.h"

#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnel
{

namespace
{

constexpr std::int32_t preferredFrameRate = 30;
constexpr std::int32_t lowestFallbackFrameRate = 1;
constexpr std::int32_t highestFallbackFrameRate = 60;
constexpr std::size_t maximumFallbackResolutions = 10;

bool rangeContains(const FrameRateRange &range, std::int32_t fps)
{
    // Both bounds are inclusive. A NaN bound makes the comparison false, so such a range contains
    // no rate.
    const double rate = fps;
    return range.minFrameRate <= rate && range.maxFrameRate >= rate;
}

bool formatContains(const CameraFormat &format, std::int32_t fps)
{
    return std::any_of(format.frameRateRanges.begin(), format.frameRateRanges.end(),
                       [fps](const FrameRateRange &range) { return rangeContains(range, fps); });
}

// An optional sign, then decimal digits only; none when it does not fit 32 bits.
std::optional<std::int32_t> parseDecimal(const QString &text)
{
    // For example, "-12" sets negative, reads 12 and returns -12. An empty string, a lone "+" and
    // "1a" each return none.
    qsizetype position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == u'+' || text[position] == u'-'))
        negative = text[position++] == u'-';
    if (position == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; position < text.size(); ++position) {
        const char16_t c = text[position].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The limit is INT32_MAX + 1 so that "-2147483648" survives the loop; the final check then
        // rejects "+2147483648". Checking after each digit also keeps the value far from int64
        // overflow.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

// The rate a device-own size is offered at: 30 when it can, else its fastest rate kept within
// 1..60; a format that states no ranges is taken to run at 30.
std::int32_t fallbackFrameRate(const CameraFormat &format)
{
    // For example, ranges [15,15] and [5,60] contain 30, so the result is 30 even though 60 is
    // faster.
    if (format.frameRateRanges.empty() || formatContains(format, preferredFrameRate))
        return preferredFrameRate;
    // NaN maxima are skipped. If every maximum is NaN, fastest stays at minus infinity and the
    // rate becomes 1.
    double fastest = -std::numeric_limits<double>::infinity();
    for (const FrameRateRange &range : format.frameRateRanges)
        if (!std::isnan(range.maxFrameRate))
            fastest = std::max(fastest, range.maxFrameRate);
    if (std::isinf(fastest) && fastest < 0)
        return lowestFallbackFrameRate;
    // For example, a single range [5,7.5] gives 7.5, which rounds to 8. A range of [120,120]
    // clamps to 60, and an infinite maximum also gives 60.
    const double limited =
        std::clamp(fastest, double(lowestFallbackFrameRate), double(highestFallbackFrameRate));
    return std::int32_t(std::lround(limited));
}

std::vector<CameraResolution> deviceOwnResolutions(const CameraDevice &device)
{
    std::vector<CameraResolution> bySize; // one per size, in order of first appearance
    for (const CameraFormat &format : device.formats) {
        // Formats with no area are skipped. Formats of the same size with different pixel formats
        // merge into one entry.
        if (format.width < 1 || format.height < 1)
            continue;
        const CameraResolution candidate{format.width, format.height, fallbackFrameRate(format)};
        auto existing = std::find_if(bySize.begin(), bySize.end(), [&](const CameraResolution &r) {
            return r.width == candidate.width && r.height == candidate.height;
        });
        // A later format of the same size replaces the entry only when its rate is higher. For
        // example, a rate of 30 that follows a rate of 5 gives 30.
        if (existing == bySize.end())
            bySize.push_back(candidate);
        else if (existing->fps < candidate.fps)
            *existing = candidate;
    }
    // The area is computed in 64 bits so large sizes cannot overflow. Equal areas, such as
    // 1920×1080 and 1440×1440 (both 2073600), are ordered by the higher rate and then by first
    // appearance.
    std::stable_sort(bySize.begin(), bySize.end(), [](const CameraResolution &a, const CameraResolution &b) {
        const std::int64_t areaA = std::int64_t(a.width) * a.height;
        const std::int64_t areaB = std::int64_t(b.width) * b.height;
        if (areaA != areaB)
            return areaA > areaB;
        return a.fps > b.fps;
    });
    // The cut comes after sorting, so the ten largest sizes are the ones kept.
    if (bySize.size() > maximumFallbackResolutions)
        bySize.resize(maximumFallbackResolutions);
    return bySize;
}

} // namespace

QString CameraResolution::title() const
{
    QString text = QStringLiteral("%1 \u00D7 %2 @ %3fps").arg(width).arg(height).arg(fps);
    // Only the exact size matches; 4096 × 2160 gets no suffix.
    if (width == 3840 && height == 2160)
        text += QStringLiteral(" 4K");
    return text;
}

QString resolutionDefaultsValue(const CameraResolution &resolution)
{
    return QStringLiteral("%1x%2@%3").arg(resolution.width).arg(resolution.height).arg(resolution.fps);
}

std::optional<CameraResolution> parseResolutionDefaultsValue(const QString &text)
{
    // SkipEmptyParts makes "1920x1080@@30" and "@1920x1080@30" parse like "1920x1080@30".
    // "1920x1080@30@60" has three pieces and is refused.
    const QStringList halves = text.split(u'@', Qt::SkipEmptyParts);
    if (halves.size() != 2)
        return std::nullopt;
    const auto fps = parseDecimal(halves[1]);
    if (!fps)
        return std::nullopt;
    const QStringList size = halves[0].split(u'x', Qt::SkipEmptyParts);
    if (size.size() != 2)
        return std::nullopt;
    const auto width = parseDecimal(size[0]);
    const auto height = parseDecimal(size[1]);
    if (!width || !height)
        return std::nullopt;
    return CameraResolution{*width, *height, *fps};
}

std::optional<CameraResolution> savedResolution()
{
    const QString stored = openSettings()->value(resolutionDefaultsKey).toString();
    // A missing setting converts to an empty string and returns none without parsing.
    if (stored.isEmpty())
        return std::nullopt;
    return parseResolutionDefaultsValue(stored);
}

bool deviceSupportsResolution(const CameraResolution &resolution, const CameraDevice &device)
{
    return std::any_of(device.formats.begin(), device.formats.end(), [&](const CameraFormat &format) {
        return format.width == resolution.width && format.height == resolution.height &&
               formatContains(format, resolution.fps);
    });
}

std::vector<CameraResolution> supportedResolutions(const CameraDevice &device)
{
    std::vector<CameraResolution> common;
    // The table's largest-first order is kept.
    for (const CameraResolution &resolution : commonResolutions)
        if (deviceSupportsResolution(resolution, device))
            common.push_back(resolution);
    if (!common.empty())
        return common;
    return deviceOwnResolutions(device);
}

CameraResolution bestResolution(const CameraDevice &device)
{
    const auto offered = supportedResolutions(device);
    // The list is empty only when no format has a positive size, because deviceOwnResolutions
    // yields one entry for each such size.
    return offered.empty() ? fallbackCameraResolution : offered.front();
}

} // namespace tarnel
