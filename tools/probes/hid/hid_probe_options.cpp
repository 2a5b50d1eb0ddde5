#include "tools/probes/hid/hid_probe_options.h"

#include <cstdlib>
#include <cstring>

namespace tarnel::probes
{

HidProbeOptions parseHidProbeOptions(std::span<const char *const> arguments)
{
    HidProbeOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char *argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (std::strcmp(argument, "--all") == 0) {
            options.allDevices = true;
        } else if (std::strcmp(argument, "--vid") == 0 && hasValue) {
            options.vendorId = static_cast<int>(std::strtol(arguments[++i], nullptr, 0));
        } else if (std::strcmp(argument, "--pid") == 0 && hasValue) {
            options.productId = static_cast<int>(std::strtol(arguments[++i], nullptr, 0));
        } else if (std::strcmp(argument, "--help") == 0) {
            options.showUsage = true;
            return options;
        }
    }
    return options;
}

} // namespace tarnel::probes
