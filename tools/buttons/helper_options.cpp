/*
 * Parses the button tool's arguments into HelperOptions and formats its usage, start-up and
 * permission-hint texts. Numeric values go through strtol or strtoul with base 0, so decimal, 0x
 * hex and leading-0 octal are all accepted. The first --help or -h ends parsing at once.
 */
#include "tools/buttons/helper_options.h"

#include "tools/common/line_output.h"

#include <cstdlib>
#include <cstring>

namespace tarnel::buttons
{
namespace
{

// strtol base 0 into a 32-bit field; unchanged when no digits were read. The value is truncated to
// 32 bits the way a C int assignment would.
void readSigned(const char *text, std::int32_t &field)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 0);
    // end == text means strtol read nothing, as for "abc", so the field keeps its old value;
    // "12abc" still sets 12. On a 64-bit long, "0x100001B3F" is cut to 0x00001B3F.
    if (end != text)
        field = std::int32_t(static_cast<std::uint32_t>(value));
}

} // namespace

CommandLine parseCommandLine(int argc, const char *const *argv)
{
    CommandLine result;
    HelperOptions &options = result.options;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        // An option that needs a value is recognised only when another argument follows. Otherwise
        // it falls through every branch and is skipped like an unknown argument.
        const bool hasValue = i + 1 < argc;
        // Help returns immediately and ignores any later arguments.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            result.helpRequested = true;
            return result;
        }
        if (std::strcmp(argument, "--debug") == 0) {
            options.debug = true;
        } else if (std::strcmp(argument, "--vid") == 0 && hasValue) {
            // ++i consumes the value even when it has no digits.
            readSigned(argv[++i], options.vendorId);
        } else if (std::strcmp(argument, "--pid") == 0 && hasValue) {
            readSigned(argv[++i], options.productId);
        } else if (std::strcmp(argument, "--location") == 0 && hasValue) {
            // Taken without a check: an unreadable value gives 0, any location.
            options.locationId = std::uint32_t(std::strtoul(argv[++i], nullptr, 0));
        } else if (std::strcmp(argument, "--poll-ms") == 0 && hasValue) {
            readSigned(argv[++i], options.pollIntervalMs);
            // Anything up to the minimum, including negatives, becomes 20: --poll-ms 5 and
            // --poll-ms -1 both give 20 ms.
            if (options.pollIntervalMs <= kMinimumPollIntervalMs)
                options.pollIntervalMs = kMinimumPollIntervalMs;
        } else if (std::strcmp(argument, "--photo") == 0 && hasValue) {
            // Starts from the current state, so an unreadable value keeps it. Any nonzero number
            // enables photo: --photo 2 turns it on and --photo 0 turns it off.
            std::int32_t photo = options.photoEnabled ? 1 : 0;
            readSigned(argv[++i], photo);
            options.photoEnabled = photo != 0;
        }
    }
    return result;
}

std::string usageText(const char *programName)
{
    return tool::formatText("Usage: %s [--vid 0x1b3f] [--pid 0x2002] [--location 0x12345678] [--poll-ms 50] "
                            "[--photo 1] [--debug]\n"
                            "stdout protocol:\n"
                            "  EVENT ZOOM_IN\n"
                            "  EVENT ZOOM_OUT\n"
                            "  EVENT PHOTO\n"
                            "  RAW ZOOM 31 00 / 32 00 / 33 00\n"
                            "  STATUS ...\n",
                            programName);
}

std::string startingText(const HelperOptions &options)
{
    // The ids are masked to 16 bits before printing, so --vid 0x11B3F prints VID_1B3F.
    return tool::formatText("Starting USB button helper VID_%04X PID_%04X location=0x%08X poll=%dms photo=%d",
                            unsigned(options.vendor16()), unsigned(options.product16()),
                            unsigned(options.locationId), int(options.pollIntervalMs),
                            options.photoEnabled ? 1 : 0);
}

} // namespace tarnel::buttons

namespace tarnel::buttons
{

std::string permissionHintText(const std::string &deviceNode)
{
    // runButtonHelper prints this only when opening failed for lack of privilege, before the ERROR
    // line.
    return tool::formatText(
        "No permission to open %s. Install the udev rule 70-tarnel.rules into "
        "/etc/udev/rules.d, run 'udevadm control --reload' and 'udevadm trigger' as root, "
        "then reconnect the microscope.",
        deviceNode.c_str());
}

} // namespace tarnel::buttons
