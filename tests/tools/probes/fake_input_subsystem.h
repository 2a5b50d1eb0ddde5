/*
 * Scripted InputSubsystem for HID probe tests. Public fields set how startMonitor ends, which
 * devices presentDevices lists, which device nodes fail to open, and the queue of happenings to
 * hand out. waitForHappening pops that queue front first and returns a default-constructed
 * happening once it is empty. Other fields record what the probe did, so tests can check
 * afterwards which nodes it opened, which devices are still open, and whether it listed devices
 * before the monitor was running. The added, removed and events helpers build the three kinds of
 * scripted happening.
 */
#pragma once
// A scripted input subsystem for the HID probe: a fixed list of present devices, then the happenings of
// the script one by one, then the stop request.

#include "tools/probes/hid/input_subsystem.h"

#include <deque>
#include <map>
#include <set>

namespace tarnel::probes::testing
{

class FakeInputSubsystem final : public InputSubsystem
{
  public:
    PlatformCode monitorFailure = tool::kCodeSuccess;
    std::vector<InputDeviceDescription> present;
    std::map<std::string, PlatformCode> openFailures; // by node
    std::deque<InputHappening> script;

    std::set<std::string> openNow; // syspaths
    std::vector<std::string> openedNodes;
    bool monitorStarted = false;
    bool listedBeforeMonitor = false;

    PlatformCode startMonitor() override
    {
        // monitorStarted becomes true only when the configured result is success, so after a
        // failed start any listing counts as made before the monitor.
        monitorStarted = monitorFailure == tool::kCodeSuccess;
        return monitorFailure;
    }
    std::vector<InputDeviceDescription> presentDevices() override
    {
        // The flag never clears: one listing made while the monitor is not started keeps it true,
        // even if the monitor starts later.
        listedBeforeMonitor = listedBeforeMonitor || !monitorStarted;
        return present;
    }
    PlatformCode openDevice(const InputDeviceDescription &device) override
    {
        // Failures are keyed by device node, not syspath; a failing open leaves both openNow and
        // openedNodes untouched.
        const auto failure = openFailures.find(device.node);
        if (failure != openFailures.end())
            return failure->second;
        // openNow is a set keyed by syspath, while openedNodes keeps each successful open's node
        // in call order, so a device that is opened again appears twice.
        openNow.insert(device.syspath);
        openedNodes.push_back(device.node);
        return tool::kCodeSuccess;
    }
    // Erasing a syspath that is not open does nothing, so a second close is harmless.
    void closeDevice(const std::string &syspath) override { openNow.erase(syspath); }
    InputHappening waitForHappening() override
    {
        // An exhausted script gives a value-initialised happening on every later call.
        if (script.empty())
            return {};
        InputHappening next = std::move(script.front());
        script.pop_front();
        return next;
    }
};

inline InputHappening added(InputDeviceDescription device)
{
    InputHappening happening;
    happening.kind = InputHappening::Kind::DeviceAdded;
    happening.device = std::move(device);
    return happening;
}

inline InputHappening removed(std::string syspath)
{
    InputHappening happening;
    happening.kind = InputHappening::Kind::DeviceRemoved;
    happening.syspath = std::move(syspath);
    return happening;
}

inline InputHappening events(std::string syspath, std::vector<InputEventRecord> records)
{
    InputHappening happening;
    happening.kind = InputHappening::Kind::Events;
    happening.syspath = std::move(syspath);
    happening.events = std::move(records);
    return happening;
}

} // namespace tarnel::probes::testing
