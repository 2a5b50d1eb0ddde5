#pragma once
// The software zoom: slider positions 0 to 20 map to factors 1.0 to 5.0, and every change of
// factor is eased over 0.16 s with smoothstep. Plain values; the window drives them on the UI
// thread with its own clock.

#include <algorithm>

namespace tarnel
{

inline constexpr int zoomSliderMinimum = 0;
inline constexpr int zoomSliderMaximum = 20;
inline constexpr double zoomAnimationDuration = 0.16; // seconds
inline constexpr double zoomAnimationInterval = 1.0 / 60.0;

inline double zoomFactorForSliderValue(double value)
{
    return value * 0.2 + 1.0;
}

inline double smoothstep(double p)
{
    p = std::clamp(p, 0.0, 1.0);
    return p * p * (3.0 - 2.0 * p);
}

struct ZoomAnimation {
    double startFactor = 1.0;
    double targetFactor = 1.0;
    double startTime = 0; // seconds on the window's clock
    double duration = zoomAnimationDuration;

    double progress(double now) const
    {
        return duration > 0 ? std::clamp((now - startTime) / duration, 0.0, 1.0) : 1.0;
    }
    double factorAt(double now) const
    {
        return startFactor + (targetFactor - startFactor) * smoothstep(progress(now));
    }
    bool isFinished(double now) const { return progress(now) >= 1.0; }
};

} // namespace tarnel
