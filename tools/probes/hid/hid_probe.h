#pragma once
// The HID probe's main routine: report the input event devices that match the microscope (or all of
// them), now and when plugged in later, and every input value they deliver, until stopped.

#include "tools/common/line_output.h"
#include "tools/probes/hid/hid_probe_options.h"
#include "tools/probes/hid/input_subsystem.h"

#include <optional>
#include <string>

namespace tarnel::probes
{

// Exit statuses.
constexpr int kHidProbeExitOk = 0;
constexpr int kHidProbeExitNoManager = 2;  // the input subsystem cannot be used at all
constexpr int kHidProbeExitOpenFailed = 3; // watching for devices cannot start

// Runs the probe on the calling thread until the subsystem reports the stop request. A null subsystem
// means it could not be created. Lines go to out, the one creation error to errors.
int runHidProbe(const HidProbeOptions &options, InputSubsystem *subsystem, tool::LineOutput &out,
                tool::LineOutput &errors);

// A device string as line 6 shows it: "(null)" when missing, "(unprintable)" when it is not valid UTF-8,
// holds control characters (which would break the line) or does not fit 511 bytes.
std::string printableDeviceString(const std::optional<std::string> &text);

} // namespace tarnel::probes
