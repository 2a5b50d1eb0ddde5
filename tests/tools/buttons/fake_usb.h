#pragma once
// Scripted USB seams for tests: a bus with a list of devices, a device whose control answers and
// kernel-driver state follow a timeline, and an interrupt pipe that delivers packets and errors at
// given times. Closing and releasing leave "#..." marker lines in the shared recording, so tests can
// check the order of shutdown against the tool's own lines.

#include "fake_clock.h"
#include "tools/buttons/usb_transport.h"
#include "tools/common/line_output.h"

#include <map>
#include <mutex>

namespace tarnel::buttons::testing
{

// One scripted result, used for both asynchronous completions and synchronous reads; a failure
// code with no bytes models a failed read.
struct ScriptedRead {
    std::int64_t atMs = 0; // fake time at which it arrives
    PlatformCode code = tool::kCodeSuccess;
    std::vector<std::uint8_t> bytes;
};

// Copied into every pipe a device creates, so each claimed pipe replays the reads from the first
// one. syncReadCount is a shared_ptr, so all those copies and the test's own script count into one
// number that can still be read after the pipe is gone.
struct FakePipeScript {
    PlatformCode prepareAsyncCode = tool::kCodeSuccess;
    std::vector<PlatformCode> submitCodes; // answers of successive submissions; success after the list
    std::vector<ScriptedRead> reads;       // delivered in order, asynchronous or synchronous
    std::shared_ptr<std::atomic<int>> syncReadCount = std::make_shared<std::atomic<int>>(0);
};

// A read reaches the completion only while a submission is pending. Waiting is done by advancing
// the fake clock, which clears the run flag once it passes the stop time set on that clock.
class FakeInterruptPipe final : public InterruptPipe
{
  public:
    FakeInterruptPipe(FakePipeScript script, FakeClock &clock, tool::LineOutput &log)
        : script_(std::move(script)), clock_(clock), log_(log)
    {
    }
    // Lets tests see whether a submitted read was still pending when the pipe was released.
    ~FakeInterruptPipe() override
    {
        log_.writeLine(pending_ ? "#pipe released with read pending" : "#pipe released");
    }

    PlatformCode prepareAsync(Completion onCompletion) override
    {
        completion_ = std::move(onCompletion);
        return script_.prepareAsyncCode;
    }
    // Records each requested length. Only a successful answer leaves a read pending; after a
    // refused submission, runEvents just lets time pass and the scripted reads stay unconsumed.
    PlatformCode submitAsyncRead(std::size_t length) override
    {
        submittedLengths.push_back(length);
        const PlatformCode code =
            submitIndex_ < script_.submitCodes.size() ? script_.submitCodes[submitIndex_] : 0;
        ++submitIndex_;
        pending_ = code == tool::kCodeSuccess;
        return code;
    }
    // Each call has one of three outcomes: an abort ends a pending read, the next scripted read
    // due within the timeout is delivered, or the clock jumps to the deadline. Example: now
    // 2,000,000 and timeout 100, with a read at 2,000,050, moves the clock there and fires the
    // completion; with the read at 2,000,300, the clock moves to 2,000,100 and nothing fires.
    void runEvents(int timeoutMs) override
    {
        // aborted_ is never reset, so once abortAsyncRead has been called, every later pending
        // read ends as kCodeAborted with no bytes.
        if (pending_ && aborted_) {
            pending_ = false;
            completion_(tool::kCodeAborted, {});
            return;
        }
        const std::int64_t deadline = clock_.nowMs() + timeoutMs;
        if (pending_ && next_ < script_.reads.size() && script_.reads[next_].atMs <= deadline) {
            const ScriptedRead &read = script_.reads[next_++];
            // advanceTo never moves time back, so a read scripted earlier than now is delivered at
            // the current time.
            clock_.advanceTo(read.atMs);
            pending_ = false;
            // The bytes are handed over whole, not cut to the submitted length as readSync cuts
            // them.
            completion_(read.code, read.bytes);
            return;
        }
        clock_.advanceTo(deadline);
    }
    // Only sets the flag; the aborted completion comes from the next runEvents, and only if a read
    // is pending.
    void abortAsyncRead() override
    {
        ++abortCount;
        aborted_ = true;
    }
    // Shares the read cursor with the asynchronous path, so scripted reads are used up in one
    // sequence whichever way they are read. A scripted failure comes back with its own code at its
    // own time; if no read is due by the deadline, time advances to it and kCodeTimeout is
    // returned.
    UsbReadResult readSync(std::size_t length, int timeoutMs) override
    {
        ++*script_.syncReadCount;
        const std::int64_t deadline = clock_.nowMs() + timeoutMs;
        if (next_ < script_.reads.size() && script_.reads[next_].atMs <= deadline) {
            const ScriptedRead &read = script_.reads[next_++];
            clock_.advanceTo(read.atMs);
            UsbReadResult result{read.code, read.bytes};
            // Example: a 130-byte scripted read with length 100 returns the first 100 bytes.
            if (result.bytes.size() > length)
                result.bytes.resize(length);
            return result;
        }
        clock_.advanceTo(deadline);
        return {tool::kCodeTimeout, {}};
    }

    std::vector<std::size_t> submittedLengths;
    int abortCount = 0;

  private:
    FakePipeScript script_;
    FakeClock &clock_;
    tool::LineOutput &log_;
    Completion completion_;
    std::size_t submitIndex_ = 0;
    std::size_t next_ = 0;
    bool pending_ = false;
    bool aborted_ = false;
};

// Everything a FakeUsbDevice answers. It is copied by value into each device, so edits made after
// a device is built do not reach it.
struct FakeDeviceScript {
    UsbDeviceAddress address{1, 4, {2}};
    PlatformCode interfacesCode = tool::kCodeSuccess;
    std::vector<UsbInterfaceInfo> interfaces;
    // Consulted only for interface 0 by kernelDriverActive.
    bool kernelDriverOnVideoControl = false;
    // Control answers by fake time: the last entry at or before now is in effect.
    std::map<std::int64_t, UsbReadResult> controlTimeline{{0, {tool::kCodeSuccess, {0x31, 0x00}}}};
    std::map<std::uint8_t, PlatformCode> claimCodes; // interface number -> refusal
    FakePipeScript pipe;
};

// Answers from its script and logs each control request and claimed endpoint into public vectors
// for tests to check.
class FakeUsbDevice final : public UsbDevice
{
  public:
    FakeUsbDevice(FakeDeviceScript script, FakeClock &clock, tool::LineOutput &log)
        : script_(std::move(script)), clock_(clock), log_(log)
    {
    }
    ~FakeUsbDevice() override { log_.writeLine("#device closed"); }

    const UsbDeviceAddress &address() const override { return script_.address; }
    PlatformCode readInterfaces(std::vector<UsbInterfaceInfo> &interfaces) override
    {
        interfaces = script_.interfaces;
        return script_.interfacesCode;
    }
    bool kernelDriverActive(std::uint8_t interfaceNumber) override
    {
        return interfaceNumber == 0 && script_.kernelDriverOnVideoControl;
    }
    // The timeout is ignored. upper_bound finds the first entry after now, and std::prev steps
    // back to the one in effect. Example: entries at 0 and 1,500,000 with now 1,200,000 give the 0
    // entry. With no entry at or before now, the answer is kCodeError with no bytes; the default
    // timeline starts at 0, so that happens only when a test replaces it.
    UsbReadResult controlIn(const UsbControlRequest &request, int) override
    {
        std::lock_guard lock(mutex_);
        requests.push_back(request);
        auto answer = script_.controlTimeline.upper_bound(clock_.nowMs());
        return answer == script_.controlTimeline.begin() ? UsbReadResult{tool::kCodeError, {}}
                                                         : std::prev(answer)->second;
    }
    // The endpoint is recorded before the refusal check, so refused claims still appear in
    // claimedEndpoints. A refusal is looked up by interface number only.
    Opened<InterruptPipe> claimInterruptPipe(std::uint8_t interfaceNumber, std::uint8_t endpointAddress,
                                             std::uint16_t) override
    {
        std::lock_guard lock(mutex_);
        claimedEndpoints.push_back(endpointAddress);
        if (auto refusal = script_.claimCodes.find(interfaceNumber); refusal != script_.claimCodes.end())
            return {nullptr, refusal->second};
        // Each claim builds a new pipe from a copy of the pipe script, so its reads start again
        // from the first.
        return {std::make_unique<FakeInterruptPipe>(script_.pipe, clock_, log_), tool::kCodeSuccess};
    }

    std::mutex mutex_; // guards requests and claimedEndpoints
    std::vector<UsbControlRequest> requests;
    std::vector<std::uint8_t> claimedEndpoints;

  private:
    FakeDeviceScript script_;
    FakeClock &clock_;
    tool::LineOutput &log_;
};

// Every opened device follows the one device script; only its address comes from the matching
// entry.
class FakeUsbBus final : public UsbBus
{
  public:
    FakeUsbBus(FakeClock &clock, tool::LineOutput &log) : clock_(clock), log_(log) {}

    PlatformCode listDevices(std::vector<UsbDeviceEntry> &devices) override
    {
        devices = entries;
        return listCode;
    }
    // The index is recorded even when opening fails. entries.at throws std::out_of_range for an
    // index past the list.
    Opened<UsbDevice> openDevice(std::size_t index) override
    {
        openedIndices.push_back(index);
        if (openCode != tool::kCodeSuccess)
            return {nullptr, openCode};
        FakeDeviceScript script = device;
        script.address = entries.at(index).address;
        return {std::make_unique<FakeUsbDevice>(script, clock_, log_), tool::kCodeSuccess};
    }

    PlatformCode listCode = tool::kCodeSuccess;
    PlatformCode openCode = tool::kCodeSuccess;
    std::vector<UsbDeviceEntry> entries;
    FakeDeviceScript device; // what every opened device does
    std::vector<std::size_t> openedIndices;

  private:
    FakeClock &clock_;
    tool::LineOutput &log_;
};

// The microscope's video-control interface: interface 0 with unit 5 of the given UVC subtype
// (0x05 processing unit, 0x06 extension unit) and the interrupt IN endpoint 0x85.
inline UsbInterfaceInfo microscopeVideoControl(std::uint8_t unitFiveSubtype = 0x05,
                                               bool withInterruptIn = true)
{
    UsbInterfaceInfo info;
    info.number = 0;
    info.interfaceClass = 14;
    info.interfaceSubClass = 1;
    // Passing false leaves endpoints empty, which gives a video-control interface with nothing to
    // read the Snap button from.
    if (withInterruptIn)
        info.endpoints = {{0x85, 0x03, 0}};
    // The subtype argument is the only byte here that callers can vary.
    info.classSpecific = {0x0D, 0x24, 0x01, 0x00, 0x01, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                          0x01, 0x08, 0x24, 0x02, 0x01, 0x01, 0x02, 0x00, 0x00, 0x0B, 0x24, unitFiveSubtype,
                          0x05, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00};
    return info;
}

// Interface 1 with the single endpoint 0x81 and no class-specific bytes, placed next to the
// video-control interface.
inline UsbInterfaceInfo microscopeVideoStreaming()
{
    UsbInterfaceInfo info;
    info.number = 1;
    info.interfaceClass = 14;
    info.interfaceSubClass = 2;
    info.endpoints = {{0x81, 0x02, 512}};
    return info;
}

} // namespace tarnel::buttons::testing
