/*
 * Frame timings go into a ring buffer through addFrame(), which also rebuilds the text lines once
 * per kTextPeriod. draw() paints a panel with those stored lines and a bar graph of the history,
 * so the bars change every frame while the figures hold still between refreshes.
 */
#include "desktop/perf_overlay.hpp"

#include <algorithm>
#include <cstdio>

namespace vr::desktop {
namespace {

constexpr UiColor kPanel{0.05f, 0.05f, 0.08f, 0.78f};
constexpr UiColor kTextColor{0.92f, 0.95f, 1.0f, 1.0f};
constexpr UiColor kBar{0.35f, 0.85f, 0.45f, 0.95f};
constexpr UiColor kSlowBar{0.95f, 0.35f, 0.25f, 0.95f};
constexpr UiColor kGuide{1.0f, 1.0f, 1.0f, 0.35f};
constexpr float kBudgetMs = 1000.0f / 60;  // the guide line: one frame at 60 Hz
constexpr float kGraphCeilingMs = 50.0f;   // taller frames are cut at the top

}  // namespace

void PerfOverlay::addFrame(const FrameSample& sample, int drawCalls) {
    frameMs_[next_] = static_cast<float>(sample.frame * 1000.0);
    next_ = (next_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
    last_ = sample;
    drawCalls_ = drawCalls;
    periodSeconds_ += sample.frame;
    ++periodFrames_;
    sinceText_ += sample.frame;
    // Changing figures every frame are unreadable, and each new text is a new texture.
    if (sinceText_ >= kTextPeriod) {
        // An average over the whole period, 30 frames in 0.5 s giving 60, whereas the millisecond
        // figures come from the last frame alone. It must be set before refreshText() prints it.
        fps_ = periodSeconds_ > 0 ? periodFrames_ / periodSeconds_ : 0;
        periodSeconds_ = 0;
        periodFrames_ = 0;
        sinceText_ = 0;
        refreshText();
    }
}

void PerfOverlay::refreshText() {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "frame %.2f ms  (update %.2f, draw %.2f)  %.0f fps",
                  last_.frame * 1000.0, last_.update * 1000.0, last_.draw * 1000.0, fps_);
    lines_[0] = buffer;
    std::snprintf(buffer, sizeof buffer, "draw calls %d", drawCalls_);
    lines_[1] = buffer;
    std::snprintf(buffer, sizeof buffer, "objects %zu  sequences %zu", engine_.objects().size(),
                  engine_.sequences().runningCount());
    lines_[2] = buffer;
    lines_[3] = caption_ ? caption_() : engine_.activeSceneName();
}

// Oldest first and aligned to the right: with three samples stored, the last three slots are
// filled and the rest stay 0. Adding kHistory before subtracting count_ keeps the index from going
// below zero.
std::array<float, PerfOverlay::kHistory> PerfOverlay::history() const {
    std::array<float, kHistory> out{};
    for (std::size_t i = 0; i < count_; ++i)
        out[kHistory - count_ + i] = frameMs_[(next_ + kHistory - count_ + i) % kHistory];
    return out;
}

void PerfOverlay::draw(Painter& painter, Vec2 screen) {
    if (!visible_) return;
    // The tighter side decides the scale: 1920x1080 gives 1.5, and small windows stop at 0.5.
    const float s = std::max(0.5f, std::min(screen.x / 1280.0f, screen.y / 720.0f));
    const float margin = 10 * s, lineHeight = 20 * s, textSize = 15 * s;
    const float graphHeight = 60 * s, barWidth = std::max(1.0f, 1.5f * s);
    const float width = std::max(barWidth * kHistory, 380 * s) + 2 * margin;
    // Three margins: above the text, between text and graph, and below the graph.
    const float height = margin * 3 + lineHeight * lines_.size() + graphHeight;
    const UiRect panel{margin, margin, width, height};
    painter.rect(panel, kPanel);
    float y = panel.y + margin;
    for (const std::string& line : lines_) {
        painter.text(line, {panel.x + margin, y, width - 2 * margin, lineHeight}, textSize,
                     TextAlignment::Left, kTextColor, false);
        y += lineHeight;
    }
    const float base = y + margin + graphHeight;
    const auto ms = history();
    const float x0 = panel.x + margin;
    for (std::size_t i = 0; i < kHistory; ++i) {
        // Zero marks a slot with no sample yet.
        if (ms[i] <= 0) continue;
        // At scale 1 a 25 ms frame is 30 of 60 pixels high, and 80 ms is cut to the full 60. Bars
        // turn to the slow colour above 25 ms, one and a half budgets.
        const float h = std::min(ms[i], kGraphCeilingMs) / kGraphCeilingMs * graphHeight;
        painter.rect({x0 + barWidth * static_cast<float>(i), base - h, barWidth, h},
                     ms[i] > kBudgetMs * 1.5f ? kSlowBar : kBar);
    }
    // A third of the way up, 20 of 60 pixels. It is drawn last so that it lies over the bars.
    const float guide = base - kBudgetMs / kGraphCeilingMs * graphHeight;
    painter.rect({x0, guide, barWidth * kHistory, std::max(1.0f, s)}, kGuide);
}

}  // namespace vr::desktop
