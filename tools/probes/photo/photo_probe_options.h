#pragma once
// Command line of TarnelPhotoProbe.

#include <span>
#include <string>

namespace tarnel::probes
{

struct PhotoProbeOptions {
    int vendorId = 0x1B3F; // only the low 16 bits are used
    int productId = 0x2002;
    int seconds = 30;
    bool debug = false;
    bool showUsage = false; // --help or -h: print the usage text and exit 0
};

constexpr int kPhotoProbeDefaultSeconds = 30;
constexpr int kPhotoProbeMinimumSeconds = 5;
constexpr int kPhotoProbeMaximumSeconds = 180;

// Reads the arguments that follow the program name, left to right. Unrecognised arguments are skipped;
// a value that does not start with digits leaves its field unchanged.
PhotoProbeOptions parsePhotoProbeOptions(std::span<const char *const> arguments);

// "Usage: <program> [--vid 0x1b3f] [--pid 0x2002] [--seconds 30] [--debug]\n", for standard error.
std::string photoProbeUsage(const char *programName);

} // namespace tarnel::probes
