// The explorer's player: a careless, impatient one. Each decision is a script step, made from
// what is on screen before a frame, so that the steps replay the session.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/script.hpp"
#include "engine/input.hpp"

namespace vr {
class Engine;
}

namespace app {

/// The device and the start a session draws from its seed.
struct SessionSetup {
    std::optional<int> level;  // 0-based; none: from the start scene
    int memoryMb = 4096;
    bool offline = false;
    vr::appservices::DependencyStatus analytics = vr::appservices::DependencyStatus::Available;
    std::optional<std::string> adsConfig;  // JSON; none: the sandbox's defaults
    int framesPerSecond = 60;              // the frame time is its inverse

    /// The script header that gives a replay the same run.
    std::vector<std::string> header(const Options& options) const;
};

class ExplorerPlayer {
public:
    explicit ExplorerPlayer(std::uint64_t seed);

    const SessionSetup& setup() const { return setup_; }
    /// Looks at the engine before a frame and appends what the player does now.
    void decide(vr::Engine& engine, std::vector<ScriptStep>& out);
    /// Every step made so far, stamped with the real time it ran at.
    const std::vector<ScriptStep>& steps() const { return steps_; }

private:
    enum class Stretch { Player, Pilot, Final, Done };
    struct Later {
        double at;  // real seconds
        ScriptStep step;
    };

    void act(vr::Engine& engine);
    void slip(vr::Engine& engine);
    void adUp(vr::Engine& engine);
    void pressControl(vr::Engine& engine, bool anywhere);
    void escape(vr::Engine& engine);
    void holdKey(const std::vector<vr::Key>& keys, double most);
    void hand(vr::Engine& engine);
    void emit(ScriptStep step);
    void later(double seconds, ScriptStep step);
    double uniform(double lo, double hi);
    bool chance(double p);

    std::mt19937_64 rng_;
    SessionSetup setup_;
    std::vector<ScriptStep> steps_;
    std::vector<ScriptStep>* out_ = nullptr;
    vr::Ticks now_ = 0;
    double seconds_ = 0;
    std::vector<Later> later_;

    Stretch stretch_ = Stretch::Player;
    double stretchEnd_ = 0;  // real seconds
    double handAt_ = 0;      // the last handover to the pilot
    int doneFrames_ = 0;
    std::int64_t handCoins_ = 0;  // the balance at the handover
    // What the player holds, so the handover lets go of it.
    std::array<bool, static_cast<std::size_t>(vr::Key::Count)> keys_{};
    bool pointerDown_ = false;
    bool background_ = false;
    bool pedals_ = false;
    bool wheel_ = false;
};

}  // namespace app
