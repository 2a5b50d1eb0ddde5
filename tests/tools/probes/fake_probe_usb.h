/*
 * Scripted fakes for the photo probe's USB layer. FakeProbeClock holds a millisecond count that
 * moves only through advance, either directly or through sleepMs. FakeProbeUsbDevice serves a
 * queue of scripted reads for each endpoint and moves the shared clock by each read's delay. It
 * records every read request, every claim and every release under one mutex, because several
 * readers may call it at once. FakeProbeUsbBus gives the probe a BorrowedProbeUsbDevice that
 * forwards to the test-owned device and sets the bus's deviceClosed flag when it is destroyed.
 * Tests fill in the scripts and fields before the run and read the recordings after it.
 */
#pragma once
// Scripted stand-ins for the photo probe's USB bus, device and clock.

#include "tools/probes/photo/endpoint_reader.h"
#include "tools/probes/photo/probe_usb.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace tarnel::probes::testing
{

// Time moves only when a reader sleeps or a scripted read says so.
class FakeProbeClock final : public ProbeClock
{
  public:
    // The count starts at a non-zero default, so a timestamp of zero never comes from the clock
    // itself.
    explicit FakeProbeClock(std::int64_t startMs = 1'000'000) : nowMs_(startMs) {}
    std::int64_t nowMs() override { return nowMs_.load(); }
    void sleepMs(int milliseconds) override { advance(milliseconds); }
    // fetch_add keeps the clock correct when several reader threads advance it at the same time.
    void advance(std::int64_t milliseconds) { nowMs_.fetch_add(milliseconds); }

  private:
    std::atomic<std::int64_t> nowMs_;
};

// One scripted read: after advanceMs of waiting it returns code and, on success, bytes.
struct FakeRead {
    std::int64_t advanceMs = 0;
    PlatformCode code = tool::kCodeSuccess;
    std::vector<std::uint8_t> bytes;
};

inline FakeRead packetAfter(std::int64_t advanceMs, std::vector<std::uint8_t> bytes)
{
    // On success the packet's bytes are what the read returns.
    return {advanceMs, tool::kCodeSuccess, std::move(bytes)};
}
inline FakeRead failureAfter(std::int64_t advanceMs, PlatformCode code)
{
    // A failure carries no bytes; readInterrupt reports zero length for it.
    return {advanceMs, code, {}};
}

// One read as the device saw it.
struct ReadRequest {
    std::uint8_t endpointAddress;
    std::size_t length;
    ProbeReadTimeouts timeouts;
    std::int64_t atMs;
};

class FakeProbeUsbDevice final : public ProbeUsbDevice
{
  public:
    explicit FakeProbeUsbDevice(FakeProbeClock &clock) : clock_(clock) {}

    // Set up before the probe runs.
    ProbeInterfaceList interfaceList;
    std::map<std::uint8_t, PlatformCode> claimFailures; // interface -> code
    // Appends to any reads already queued for this endpoint, so repeated calls queue up in call
    // order.
    void script(std::uint8_t endpointAddress, std::vector<FakeRead> reads)
    {
        std::lock_guard lock(mutex_);
        // operator[] creates an empty queue for an endpoint the first time it is named.
        scripts_[endpointAddress].insert(scripts_[endpointAddress].end(), reads.begin(), reads.end());
    }

    ProbeInterfaceList listInterfaces() override { return interfaceList; }
    PlatformCode claimInterface(std::uint8_t number) override
    {
        // A configured failure returns before the interface is recorded as claimed, so a later
        // release of it is not paired with any claim.
        const auto failure = claimFailures.find(number);
        if (failure != claimFailures.end())
            return failure->second;
        std::lock_guard lock(mutex_);
        claimed_.insert(number);
        return tool::kCodeSuccess;
    }
    void releaseInterface(std::uint8_t number) override
    {
        std::lock_guard lock(mutex_);
        claimed_.erase(number);
        // Every release is appended in call order, including repeats and interfaces that were
        // never claimed.
        released_.push_back(number);
    }

    // An endpoint without (more) script is idle: every read waits the no-data time-out.
    ProbeReadResult readInterrupt(std::uint8_t endpointAddress, std::span<std::uint8_t> buffer,
                                  ProbeReadTimeouts timeouts) override
    {
        // This default idle result applies whenever the endpoint's queue is empty at the time of
        // the read.
        FakeRead next = failureAfter(timeouts.noDataMs, tool::kCodeTimeout);
        {
            std::lock_guard lock(mutex_);
            // The time is taken before the clock advances, so atMs is the moment the read started.
            requests_.push_back({endpointAddress, buffer.size(), timeouts, clock_.nowMs()});
            // interfaceOf gives 0xFF for an address that no listed interface owns, so such a read
            // counts as outside a claim unless interface 0xFF was claimed.
            if (!claimed_.contains(interfaceOf(endpointAddress)))
                unclaimedReads_ = true;
            std::deque<FakeRead> &queue = scripts_[endpointAddress];
            if (!queue.empty()) {
                next = std::move(queue.front());
                queue.pop_front();
            }
        }
        // The clock moves outside the lock, so other readers are not blocked while this one
        // advances it. No real waiting happens.
        clock_.advance(next.advanceMs);
        if (next.code != tool::kCodeSuccess)
            return {next.code, 0};
        std::copy(next.bytes.begin(), next.bytes.end(), buffer.begin());
        // The reported length is the scripted packet's size, written at the start of the caller's
        // buffer.
        return {tool::kCodeSuccess, next.bytes.size()};
    }

    // Each accessor returns a copy taken under the lock, so a test can call it while readers may
    // still be running.
    std::vector<ReadRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::uint8_t> released() const
    {
        std::lock_guard lock(mutex_);
        return released_;
    }
    std::set<std::uint8_t> stillClaimed() const
    {
        std::lock_guard lock(mutex_);
        return claimed_;
    }
    bool readOutsideClaim() const
    {
        std::lock_guard lock(mutex_);
        return unclaimedReads_;
    }

  private:
    std::uint8_t interfaceOf(std::uint8_t endpointAddress) const
    {
        // The first interface that lists the address wins.
        for (const ProbeInterface &interface : interfaceList.interfaces)
            for (const ProbeEndpoint &endpoint : interface.endpoints)
                if (endpoint.address == endpointAddress)
                    return interface.number;
        return 0xFF;
    }

    FakeProbeClock &clock_;
    mutable std::mutex mutex_; // guards everything below
    // One queue of scripted reads per endpoint address.
    std::map<std::uint8_t, std::deque<FakeRead>> scripts_;
    // One request per readInterrupt call, in the order the calls took the lock.
    std::vector<ReadRequest> requests_;
    std::set<std::uint8_t> claimed_;
    std::vector<std::uint8_t> released_;
    bool unclaimedReads_ = false;
};

// What the probe gets from the fake bus: a handle onto the test's device that tells it when it is closed.
class BorrowedProbeUsbDevice final : public ProbeUsbDevice
{
  public:
    // Both references must outlive this handle; the bus owns the flag and the test owns the
    // device.
    BorrowedProbeUsbDevice(FakeProbeUsbDevice &device, std::atomic<bool> &closed)
        : device_(device), closed_(closed)
    {
    }
    // Destroying the handle is the only thing that sets the flag, so it shows that the probe gave
    // its device back.
    ~BorrowedProbeUsbDevice() override { closed_ = true; }
    ProbeInterfaceList listInterfaces() override { return device_.listInterfaces(); }
    PlatformCode claimInterface(std::uint8_t number) override { return device_.claimInterface(number); }
    void releaseInterface(std::uint8_t number) override { device_.releaseInterface(number); }
    ProbeReadResult readInterrupt(std::uint8_t address, std::span<std::uint8_t> buffer,
                                  ProbeReadTimeouts timeouts) override
    {
        return device_.readInterrupt(address, buffer, timeouts);
    }

  private:
    FakeProbeUsbDevice &device_;
    std::atomic<bool> &closed_;
};

class FakeProbeUsbBus final : public ProbeUsbBus
{
  public:
    PlatformCode openFailure = tool::kCodeSuccess;
    FakeProbeUsbDevice *device = nullptr; // none attached when null
    std::uint16_t askedVendorId = 0;
    std::uint16_t askedProductId = 0;
    std::atomic<bool> deviceClosed{false};

    ProbeOpenResult openFirst(std::uint16_t vendorId, std::uint16_t productId) override
    {
        // The asked ids are stored before any failure check, so tests can inspect them even when
        // the open fails.
        askedVendorId = vendorId;
        askedProductId = productId;
        // A configured failure takes precedence over whether a device is attached; with no failure
        // and no device, the result is kCodeNotFound.
        if (openFailure != tool::kCodeSuccess)
            return {openFailure, nullptr};
        if (device == nullptr)
            return {tool::kCodeNotFound, nullptr};
        // Each successful open makes a new handle, but all handles share one device and one closed
        // flag.
        return {tool::kCodeSuccess, std::make_unique<BorrowedProbeUsbDevice>(*device, deviceClosed)};
    }
};

} // namespace tarnel::probes::testing
