// What must hold after every frame of a run, whoever plays it: the explorer's sessions and
// `--script FILE --check-invariants` check the same list, so a session's script shows its
// violation again when replayed.
//
//   dead-screen           no pointer-reachable control for kDeadSeconds, no ad up, no scene
//                         load pending (a panel left up that nothing removes)
//   fullscreen-ad         a full-screen ad on screen past its configured time, or the ad code
//                         still "showing" one after it went
//   backdrop              the ad backdrop up with no full-screen ad on screen
//   banner-while-driving  a banner on screen while the van is driven
//   coins                 the balance changed other than by a level's pay after boarding (once
//                         a level), a daily reward claim or a spin
//   unlock-key            a level's unlock key written without that level finished after
//                         boarding
//   van-power             the van gaining speed with no driver seated or no engine started
//   low-memory-picture    on a device of 2048 MB or less, a light casting shadows or the camera
//                         drawing the level seeing past 100 m
//   one-music             two musics at once, or music on while the game is paused
//   error-log             an error line that the run's own faults (offline, failing analytics
//                         check) do not explain
//   recoverable           the pilot, handed the session, could not finish the level
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/ref.hpp"
#include "engine/time.hpp"

namespace vr {
class Engine;
class SceneObject;
}
namespace game {
class Van_manager;
}

namespace app {

struct Violation {
    std::string invariant;
    std::uint64_t frame = 0;  // the engine frame after which it was seen
    std::string detail;
};

/// The object whose click handler (button, text field, pointer trigger) a press on `o`
/// reaches as the pointer bubbles up; nullptr when none takes it (or it is not interactable).
const vr::SceneObject* clickTarget(const vr::SceneObject* o);

/// Faults a run brings on purpose; the error lines they cause are no violation.
struct RunFaults {
    bool analyticsFails = false;  // the dependency check does not succeed
};

class InvariantChecker {
public:
    /// Seconds of real time with no control a pointer can reach before the screen counts dead.
    static constexpr double kDeadSeconds = 30.0;
    /// Seconds of real time the ad code and the screen may take to settle after an ad's end.
    static constexpr double kAdSettleSeconds = 1.5;
    /// Seconds of real time a banner may stay up once the van is driven (hides are queued).
    static constexpr double kBannerSeconds = 1.0;

    InvariantChecker(vr::Engine& engine, RunFaults faults);
    ~InvariantChecker();
    InvariantChecker(const InvariantChecker&) = delete;
    InvariantChecker& operator=(const InvariantChecker&) = delete;

    /// Call after each engine frame; `pilotFailed` when the pilot gave up on a level. Returns
    /// the first violation, once; later frames return nothing.
    std::optional<Violation> afterFrame(bool pilotFailed);

private:
    struct Level {
        vr::Ref<game::Van_manager> manager;
        int index = -1;
        bool boarded = false;   // the close button after boarding was shown
        bool seated = false;    // the driver took his seat
        bool started = false;   // the engine start was pressed
        bool startSeen = false;
        bool paid = false;
        float speed = 0;        // m/s, the van's last horizontal speed
    };

    std::optional<Violation> check(bool pilotFailed);
    std::optional<Violation> checkLevel(double now);
    std::optional<Violation> checkAds(double now);
    std::optional<Violation> checkStore();
    bool screenAlive() const;
    /// The looks that walk every object: the picture's tier and the music.
    std::optional<Violation> checkScene();
    Violation make(std::string invariant, std::string detail) const;

    vr::Engine& engine_;
    RunFaults faults_;
    int sink_ = 0;
    std::mutex errorMutex_;  // the log may be written from a worker thread
    std::string error_;  // the first unexplained error line
    bool reported_ = false;
    Level level_;
    std::int64_t coins_ = 0;
    int unlocked_[5] = {};
    std::uint64_t adShow_ = 0;            // which show adSince_ times
    double adSince_ = -1, adGoneAt_ = -1;  // real seconds: ad on screen; code showing one with none
    double backdropSince_ = -1, bannerSince_ = -1;
    double deadSince_ = -1;
    std::uint64_t nextLook_ = 0;  // frame of the next dead-screen look
};

}  // namespace app
