#pragma once
// The zoom poll: reads the zoom control every poll interval and turns a change to 33 00 or 32 00
// into EVENT ZOOM_IN or ZOOM_OUT, at most one zoom event per 300 ms in either direction.

#include "tools/buttons/tool_clock.h"
#include "tools/buttons/zoom_control.h"
#include "tools/common/line_output.h"

#include <optional>

namespace tarnel::buttons
{

// Lives on the tool's main thread.
class ZoomPoller
{
  public:
    static constexpr std::int64_t kZoomEventIntervalMs = 300;
    static constexpr std::int64_t kFailureReportIntervalMs = 2001;

    ZoomPoller(ZoomControlSource &control, tool::LineOutput &output, Clock &clock, bool debug)
        : control_(control), output_(output), clock_(clock), debug_(debug)
    {
    }

    // One request and its outcome.
    void pollOnce();
    // Polls at once, then once per interval, until the run flag is cleared.
    void run(std::int64_t intervalMs, const RunFlag &running);

  private:
    ZoomControlSource &control_;
    tool::LineOutput &output_;
    Clock &clock_;
    const bool debug_;
    // 0xFF 0xFF, so that the first successful read always counts as a change.
    std::array<std::uint8_t, 2> previous_{0xFF, 0xFF};
    std::optional<std::int64_t> lastZoomEventMs_;
    std::optional<std::int64_t> lastFailureReportMs_;
};

} // namespace tarnel::buttons
