#pragma once
// The button tool's command line and its fixed texts.

#include <cstdint>
#include <string>

namespace tarnel::buttons
{

struct HelperOptions {
    std::int32_t vendorId = 0x1B3F;   // only the low 16 bits are used
    std::int32_t productId = 0x2002;  // only the low 16 bits are used
    std::uint32_t locationId = 0;     // 0: any location
    std::int32_t pollIntervalMs = 50; // never below kMinimumPollIntervalMs
    bool photoEnabled = true;
    bool debug = false;

    std::uint16_t vendor16() const { return std::uint16_t(vendorId & 0xFFFF); }
    std::uint16_t product16() const { return std::uint16_t(productId & 0xFFFF); }
};

constexpr std::int32_t kMinimumPollIntervalMs = 20;

struct CommandLine {
    HelperOptions options;
    bool helpRequested = false;
};

// Reads the arguments after the program name, left to right. Numbers are read like strtol/strtoul
// with base 0; a value without leading digits leaves its field unchanged but is still consumed; an
// option that needs a value and stands last is ignored; unknown arguments are skipped.
CommandLine parseCommandLine(int argc, const char *const *argv);

// The usage text written to standard error for --help / -h.
std::string usageText(const char *programName);

// The first line's text: "Starting USB button helper VID_... PID_... location=... poll=...ms photo=...".
std::string startingText(const HelperOptions &options);

} // namespace tarnel::buttons

namespace tarnel::buttons
{

// The STATUS text shown before a permission failure: names the node and the fix.
std::string permissionHintText(const std::string &deviceNode);

} // namespace tarnel::buttons
