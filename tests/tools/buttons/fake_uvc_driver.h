#pragma once
// A scripted uvcvideo driver for tests: which nodes exist, what opening them answers, the control
// values by fake time and the KEY_CAMERA events at given times.

#include "fake_clock.h"
#include "tools/buttons/uvc_driver.h"

#include <map>

namespace tarnel::buttons::testing
{

struct ScriptedKey {
    std::int64_t atMs = 0;
    ButtonKeyEvent event;
};

// An unset path makes the matching find call report nothing. Both timelines start empty, so every
// query answers kCodeError until a test adds an entry.
struct FakeDriverScript {
    std::optional<std::string> videoNode;
    std::optional<std::string> buttonInput;
    PlatformCode openVideoCode = tool::kCodeSuccess;
    PlatformCode openInputCode = tool::kCodeSuccess;
    // Extension-unit GET_CUR answers and brightness values by fake time.
    std::map<std::int64_t, std::pair<PlatformCode, std::array<std::uint8_t, 2>>> extensionUnitTimeline;
    std::map<std::int64_t, std::pair<PlatformCode, std::int32_t>> brightnessTimeline;
    std::vector<ScriptedKey> keys;
};

// Returns the entry in effect at now, which is the last key at or before it. Example: keys 0 and
// 3,000,000 with now 2,500,000 give the 0 entry. With no such key, it returns kCodeError paired
// with a value-initialised second member, such as a zero array or 0.
template <typename Timeline> auto valueAt(const Timeline &timeline, std::int64_t now)
{
    auto entry = timeline.upper_bound(now);
    return entry == timeline.begin() ? typename Timeline::mapped_type{tool::kCodeError, {}}
                                     : std::prev(entry)->second;
}

// Holds a reference to the driver's script, so the driver must outlive the node, and script edits
// made after opening take effect at once.
class FakeControlNode final : public UvcControlNode
{
  public:
    FakeControlNode(std::string path, const FakeDriverScript &script, FakeClock &clock)
        : path_(std::move(path)), script_(script), clock_(clock)
    {
    }
    const std::string &path() const override { return path_; }
    PlatformCode queryExtensionUnit(std::uint8_t unit, std::uint8_t selector,
                                    std::span<std::uint8_t> value) override
    {
        // Only unit 5, selector 2 with a two-byte buffer gets an answer; anything else is refused
        // and leaves the buffer untouched.
        if (unit != 5 || selector != 2 || value.size() != 2)
            return tool::kCodeBadArgument;
        const auto [code, bytes] = valueAt(script_.extensionUnitTimeline, clock_.nowMs());
        // The bytes are copied even when the scripted code is an error.
        std::copy(bytes.begin(), bytes.end(), value.begin());
        return code;
    }
    PlatformCode readBrightness(std::int32_t &value) override
    {
        const auto [code, brightness] = valueAt(script_.brightnessTimeline, clock_.nowMs());
        value = brightness;
        return code;
    }

  private:
    std::string path_;
    const FakeDriverScript &script_;
    FakeClock &clock_;
};

class FakeButtonInput final : public ButtonInputDevice
{
  public:
    FakeButtonInput(std::string path, const FakeDriverScript &script, FakeClock &clock)
        : path_(std::move(path)), script_(script), clock_(clock)
    {
    }
    const std::string &path() const override { return path_; }
    // The key cursor belongs to this object, so each newly opened input replays the key list from
    // the start. A key scripted before now arrives at once, because advanceTo never goes back.
    // With no key due by the deadline, the clock jumps there and a value-initialised event is
    // returned.
    ButtonKeyEvent waitForKey(int timeoutMs) override
    {
        const std::int64_t deadline = clock_.nowMs() + timeoutMs;
        if (next_ < script_.keys.size() && script_.keys[next_].atMs <= deadline) {
            const ScriptedKey &key = script_.keys[next_++];
            clock_.advanceTo(key.atMs);
            return key.event;
        }
        clock_.advanceTo(deadline);
        return {};
    }

  private:
    std::string path_;
    const FakeDriverScript &script_;
    FakeClock &clock_;
    std::size_t next_ = 0;
};

class FakeUvcDriver final : public UvcDriver
{
  public:
    explicit FakeUvcDriver(FakeClock &clock) : clock_(clock) {}

    // Lookups ignore the device address.
    std::optional<std::string> findVideoNode(const UsbDeviceAddress &) override { return script.videoNode; }
    std::optional<std::string> findButtonInput(const UsbDeviceAddress &) override
    {
        return script.buttonInput;
    }
    // A failing open code is returned with no node; otherwise the node shares this driver's
    // script.
    Opened<UvcControlNode> openVideoNode(const std::string &path) override
    {
        if (script.openVideoCode != tool::kCodeSuccess)
            return {nullptr, script.openVideoCode};
        return {std::make_unique<FakeControlNode>(path, script, clock_), tool::kCodeSuccess};
    }
    Opened<ButtonInputDevice> openButtonInput(const std::string &path) override
    {
        if (script.openInputCode != tool::kCodeSuccess)
            return {nullptr, script.openInputCode};
        return {std::make_unique<FakeButtonInput>(path, script, clock_), tool::kCodeSuccess};
    }

    FakeDriverScript script;

  private:
    FakeClock &clock_;
};

} // namespace tarnel::buttons::testing
