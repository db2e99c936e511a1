// The autoplay pilot: plays the missions as a player would, from the menu through the last
// level and back; started inside a level, it takes over from wherever the mission stands. It
// presses buttons by name, walks the driver with the on-foot controller's autopilot target and
// drives the van with the same throttle, brake and steering inputs a player gives, steering
// along the level's route from scenes/level_data. It never moves the van.
//
// Each milestone of a mission is printed with the scaled time; a level not finished within the
// time limit is reported with the last milestone it reached and makes the exit status 1.
//
// Collecting rewards, the pilot first claims the menu's daily reward when one is offered and
// spins the wheel when its spin button takes a press, closing each panel before it plays.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/ref.hpp"

namespace vr {
class Engine;
class SceneObject;
}  // namespace vr

namespace game {
class Van_manager;
}

namespace app {

struct AutoPilotOptions {
    int startLevel = 0;             // 0..4
    bool watchIntro = false;        // otherwise the introduction is skipped
    std::ostream* out = nullptr;    // milestones and summary; nullptr: silent
    double levelTimeLimit = 400.0;  // scaled seconds from a level's start to its panel
    double menuTimeLimit = 120.0;   // scaled seconds to get from a menu into a level
    bool collectRewards = false;    // in the menu, claim the daily reward and spin the wheel
};

class AutoPilot {
public:
    enum class Milestone : std::uint8_t {
        None,
        IntroductionEnded,
        DriverSeated,
        EngineStarted,
        PickPointReached,
        BoardingDone,
        FinishReached,
        CompletePanelShown,
    };

    AutoPilot(vr::Engine& engine, AutoPilotOptions options);

    /// Looks at the scene and acts; call once before each engine.frame().
    void beforeFrame();
    /// Every level played (or one failed) and engine.quit() called.
    bool done() const { return phase_ == Phase::Done; }
    /// 0 when every level from the start level on was completed, else 1.
    int exitStatus() const { return failed_ ? 1 : 0; }
    int levelsCompleted() const { return completed_; }
    /// Lets go of the throttle, brake and steering, for handing the van back to a player.
    void releaseControls();

    static const char* milestoneName(Milestone m);

private:
    enum class Phase : std::uint8_t {
        Menu,     // in the start, splash or menu scene, choosing the level
        Loading,  // the level was chosen; waiting for the gameplay scene
        Introduction,
        Walking,  // the driver on foot heads for the van
        StartingEngine,
        DrivingToPick,
        AtPick,     // glided in; waiting for the door button
        Boarding,   // waiting for the close button
        Releasing,  // waiting for the van to be handed back
        DrivingToFinish,
        Finishing,  // waiting for the complete panel
        Leaving,    // next pressed; waiting for the next scene
        Done,
    };
    /// Where the menu's reward round stands (collectRewards only).
    enum class Rewards : std::uint8_t {
        Calendar,  // a claim offered? then open the calendar
        Claiming,
        Collecting,       // the coins are shown; collect them
        LeavingCalendar,  // waiting for the loading overlay, then back
        Wheel,            // open the wheel
        Spinning,
        LeavingWheel,
        Done,
    };

    void inMenu();
    /// One step of the reward round; true once it is over.
    bool rewardRound();
    void startLevel(game::Van_manager& vm);
    void inLevel(game::Van_manager& vm);
    /// Sets the van's inputs toward the route; `stopAt` is the zone it must reach slowly.
    void drive(game::Van_manager& vm, float stopAt);
    /// Where a mission stands, so the pilot can take over a level already under way.
    Phase phaseFromScene(game::Van_manager& vm);
    /// A pointer at the button's centre would reach it (nothing covers it).
    bool reachable(std::string_view name) const;
    bool press(std::string_view name);
    void reach(Milestone m);
    void fail(const std::string& why);
    void finish();
    double now() const;

    vr::Engine& engine_;
    AutoPilotOptions options_;
    Phase phase_ = Phase::Menu;
    Milestone last_ = Milestone::None;
    vr::Ref<game::Van_manager> manager_;   // of the level being played
    vr::Ref<vr::SceneObject> finishZone_;  // found once: a search by name walks the scene
    int level_ = -1;
    int nextLevel_ = 0;      // what the menu should start
    double phaseStart_ = 0;  // scaled seconds
    double levelStart_ = 0;
    float progress_ = 0;  // metres along the level's route
    double stuckSince_ = 0;    // scaled seconds: since when the van has not moved under throttle
    double reverseUntil_ = 0;  // backing up off an obstacle until then
    double lastDrive_ = -1;    // when drive() last ran: a pause in driving is no holding
    float progressMark_ = 0;   // progress_ when it last moved on
    double progressSince_ = 0; // and when
    bool skipped_ = false;  // Skip pressed in this level
    bool resumed_ = false;  // a pause hid the mission's state: read it again once it is over
    bool covered_ = false;  // a full-screen ad was over the game last frame
    int completed_ = 0;
    bool failed_ = false;
    bool menuChosen_ = false;
    Rewards rewards_ = Rewards::Calendar;
    int rewardDay_ = -1;  // index of the calendar day being claimed
};

}  // namespace app
