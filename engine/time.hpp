// Engine clocks. Time is kept in integer ticks of 1/705,600,000 s, which divide evenly into the
// common frame rates (24 to 240 Hz) and into milliseconds, so sums of frame times never drift:
// 210 frames of 1/60 s are exactly 3.5 s.
#pragma once

#include <cmath>
#include <cstdint>

namespace vr {

using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 705'600'000;

inline Ticks secondsToTicks(double seconds) {
    return static_cast<Ticks>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}
constexpr double ticksToSeconds(Ticks ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

/// Read-only view of the engine's clocks for components.
class Time {
public:
    /// Scaled game seconds since the engine started.
    double time() const { return ticksToSeconds(scaled_); }
    /// Real seconds since the engine started, unaffected by the time scale.
    double realTime() const { return ticksToSeconds(real_); }
    /// Scaled seconds of the current frame.
    double deltaTime() const { return ticksToSeconds(scaledDelta_); }
    double unscaledDeltaTime() const { return ticksToSeconds(realDelta_); }
    double timeScale() const { return timeScale_; }
    /// Frames begun since start; the first frame is 1.
    std::uint64_t frameCount() const { return frame_; }
    Ticks scaledTicks() const { return scaled_; }
    Ticks realTicks() const { return real_; }

private:
    friend class Engine;
    Ticks scaled_ = 0, real_ = 0, scaledDelta_ = 0, realDelta_ = 0;
    double timeScale_ = 1.0;
    std::uint64_t frame_ = 0;
};

}  // namespace vr
