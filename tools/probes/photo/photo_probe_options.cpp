/*
 * Turns the probe's arguments into PhotoProbeOptions in one left-to-right pass. The duration is
 * clamped to 5..180 seconds, unless there were no arguments at all.
 */
#include "tools/probes/photo/photo_probe_options.h"

#include <cstdlib>
#include <cstring>

namespace tarnel::probes
{

namespace
{

// strtol with base 0; false when the text has no leading number.
bool readNumber(const char *text, long &value)
{
    char *end = nullptr;
    // Base 0 reads decimal, 0x hex and leading-0 octal, so "010" gives 8; trailing text is
    // ignored, so "30s" gives 30.
    const long parsed = std::strtol(text, &end, 0);
    if (end == text)
        return false;
    value = parsed;
    return true;
}

// For example, 0 gives 5, 1000 gives 180 and 42 stays 42.
int clampSeconds(long seconds)
{
    // Anything below 6 s is too short to press a button a few times; a probe left running by mistake
    // ends after three minutes.
    if (seconds < 6)
        return kPhotoProbeMinimumSeconds;
    if (seconds > 179)
        return kPhotoProbeMaximumSeconds;
    return static_cast<int>(seconds);
}

} // namespace

PhotoProbeOptions parsePhotoProbeOptions(std::span<const char *const> arguments)
{
    PhotoProbeOptions options;
    long seconds = kPhotoProbeDefaultSeconds;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char *argument = arguments[i];
        // A value option in last place, with nothing after it, is skipped like an unrecognised
        // argument.
        const bool hasValue = i + 1 < arguments.size();
        long value = 0;
        if (std::strcmp(argument, "--vid") == 0 && hasValue) {
            // ++i consumes the value even when it is not a number, so it is never read as an
            // option.
            if (readNumber(arguments[++i], value))
                options.vendorId = static_cast<int>(value);
        } else if (std::strcmp(argument, "--pid") == 0 && hasValue) {
            if (readNumber(arguments[++i], value))
                options.productId = static_cast<int>(value);
        } else if (std::strcmp(argument, "--seconds") == 0 && hasValue) {
            if (readNumber(arguments[++i], value))
                seconds = value;
        } else if (std::strcmp(argument, "--debug") == 0) {
            options.debug = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            options.showUsage = true;
            // Returns before clamping, with the fields parsed so far.
            return options;
        }
    }
    options.seconds = arguments.empty() ? kPhotoProbeDefaultSeconds : clampSeconds(seconds);
    return options;
}

std::string photoProbeUsage(const char *programName)
{
    return std::string("Usage: ") + programName + " [--vid 0x1b3f] [--pid 0x2002] [--seconds 30] [--debug]\n";
}

} // namespace tarnel::probes
