#include "tools/buttons/zoom_poller.h"

namespace tarnel::buttons
{

void ZoomPoller::pollOnce()
{
    const ZoomReading reading = control_.read();
    if (reading.code != tool::kCodeSuccess) {
        const std::int64_t now = clock_.nowMs();
        if (!lastFailureReportMs_ || now - *lastFailureReportMs_ >= kFailureReportIntervalMs) {
            output_.print("STATUS", "Zoom UVC GET_CUR failed: " + tool::formatPlatformCode(reading.code));
            lastFailureReportMs_ = now;
        }
        return;
    }
    // A held button keeps its value: one event per press, not a stream.
    if (reading.bytes == previous_)
        return;
    if (debug_)
        output_.print("RAW", tool::formatText("ZOOM %02X %02X", reading.bytes[0], reading.bytes[1]));
    // Stored even when the interval drops the event, so it cannot fire later while the value holds.
    previous_ = reading.bytes;

    const char *event = nullptr;
    if (reading.bytes[0] == 0x33 && reading.bytes[1] == 0x00)
        event = "ZOOM_IN";
    else if (reading.bytes[0] == 0x32 && reading.bytes[1] == 0x00)
        event = "ZOOM_OUT";
    if (!event)
        return;
    const std::int64_t now = clock_.nowMs();
    if (lastZoomEventMs_ && now - *lastZoomEventMs_ < kZoomEventIntervalMs)
        return;
    lastZoomEventMs_ = now;
    output_.print("EVENT", event);
}

void ZoomPoller::run(std::int64_t intervalMs, const RunFlag &running)
{
    while (running.load()) {
        pollOnce();
        clock_.sleepMs(intervalMs, running);
    }
}

} // namespace tarnel::buttons
