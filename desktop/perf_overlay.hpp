// F3's performance overlay: frame time with a graph of the last 240 frames, frames per second,
// draw calls, scene objects and running sequences, and a caption the app gives (scene, level).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "desktop/painter.hpp"
#include "engine/engine.hpp"

namespace vr::desktop {

/// What one frame cost, seconds of wall clock.
struct FrameSample {
    double frame = 0;   // from the last frame's start to this one's
    double update = 0;  // the engine's frame
    double draw = 0;    // drawing and presenting
};

class PerfOverlay {
public:
    static constexpr std::size_t kHistory = 240;  // frames in the graph
    static constexpr double kTextPeriod = 0.25;   // seconds between updates of the figures

    explicit PerfOverlay(Engine& engine) : engine_(engine) {}

    void toggle() { setVisible(!visible_); }
    /// Shown, it reads the figures at the next frame.
    void setVisible(bool on) {
        if (on && !visible_) sinceText_ = kTextPeriod;
        visible_ = on;
    }
    bool visible() const { return visible_; }
    /// The scene and level line; without one, the active scene's name.
    void setCaption(std::function<std::string()> caption) { caption_ = std::move(caption); }

    /// Once a frame, shown or not, so the graph is full when it is first shown.
    void addFrame(const FrameSample& sample, int drawCalls);
    void draw(Painter& painter, Vec2 screen);

    /// The figures as drawn: one line each.
    const std::array<std::string, 4>& lines() const { return lines_; }
    /// Milliseconds of the last `kHistory` frames, oldest first.
    std::array<float, kHistory> history() const;

private:
    void refreshText();

    Engine& engine_;
    bool visible_ = false;
    std::function<std::string()> caption_;
    std::array<float, kHistory> frameMs_{};
    std::size_t next_ = 0, count_ = 0;
    FrameSample last_;
    int drawCalls_ = 0;
    double sinceText_ = kTextPeriod;  // seconds; the first frame fills the text
    double periodSeconds_ = 0;
    int periodFrames_ = 0;
    double fps_ = 0;
    std::array<std::string, 4> lines_;
};

}  // namespace vr::desktop
