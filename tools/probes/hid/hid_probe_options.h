#pragma once
// Command line of TarnelHIDProbe.

#include <span>

namespace tarnel::probes
{

struct HidProbeOptions {
    bool allDevices = false; // --all: every input device, ids ignored
    int vendorId = 0x1B3F;   // only the low 16 bits are used
    int productId = 0x2002;
    bool showUsage = false; // --help: print the usage text to standard output and exit 0
};

// Reads the arguments that follow the program name, left to right; unrecognised ones are skipped. An id
// is read with strtol base 0 and no check, so an unreadable value gives 0.
HidProbeOptions parseHidProbeOptions(std::span<const char *const> arguments);

constexpr const char *kHidProbeUsage = "Usage: TarnelHIDProbe [--all] [--vid 0x1B3F] [--pid 0x2002]\n";

} // namespace tarnel::probes
