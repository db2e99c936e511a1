/*
 * Turns a seed into a play session: first a setup (device, level, ad behaviour), then script steps
 * decided before each frame. Every choice is drawn from one generator, so the order of the draws
 * is part of what a seed means. decide() first sends the delayed steps that are due, then acts for
 * the current stretch: the player's own moves, the pilot with occasional slips, or the wait for
 * the level to end after the final handover. Steps go out through emit(), which stamps them and
 * tracks what is held; later() plans the releases, and hand() uses the held state to let go of
 * everything.
 */
#include "app/explorer_player.hpp"

#include <algorithm>

#include "app/explorer_checks.hpp"
#include "engine/engine.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "game/gameplay/van_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/level_data.hpp"

namespace app {
namespace {

using V = ScriptStep::Verb;

// pointer() clamps to this size and the first decision sends it as a Screen step, so aimed points
// and the replay's window agree.
constexpr float kScreenW = 1280, kScreenH = 720;  // the window's pixels, as a step sets them
// How often the player acts: a few times a second in its own stretches, now and then while
// the pilot plays (chances per frame).
constexpr double kActChance = 1.0 / 12;
constexpr double kSlipChance = 1.0 / 100;
// Rolled apart from kActChance while an ad or the consent form is up, so one frame may bring both
// an answer and a key press.
constexpr double kAdChance = 1.0 / 30;

// Ad network behaviours a session may draw: the defaults, short and long ads, slow loads,
// half the loads failing, none filling, interstitials failing to open.
const char* const kAdsConfigs[] = {
    nullptr,
    R"({"fullScreenSeconds":2})",
    R"({"fullScreenSeconds":12})",
    R"({"formats":{"interstitial":{"latency":6},"banner":{"latency":3}}})",
    R"({"testIdsAlwaysFill":false,"formats":{"interstitial":{"fillRate":0.5},"banner":{"fillRate":0.5}}})",
    R"({"testIdsAlwaysFill":false,"formats":{"interstitial":{"fill":"error"},"banner":{"fill":"error"}}})",
    R"({"testIdsAlwaysFill":false,"formats":{"interstitial":{"openError":{"code":1,"message":"Cannot show."}}}})",
};

// holdKey() picks by index, so adding, removing or reordering keys in these lists changes what
// existing seeds play.
const std::vector<vr::Key> kAnyKey = {vr::Key::Up, vr::Key::Down, vr::Key::Left, vr::Key::Right, vr::Key::W,
                                      vr::Key::A,  vr::Key::S,    vr::Key::D,    vr::Key::Space, vr::Key::Enter,
                                      vr::Key::Shift, vr::Key::E, vr::Key::H,    vr::Key::C,     vr::Key::P};
const std::vector<vr::Key> kSteerKeys = {vr::Key::Left, vr::Key::Right, vr::Key::A, vr::Key::D};
const std::vector<vr::Key> kPedalKeys = {vr::Key::Up, vr::Key::Down, vr::Key::W, vr::Key::S, vr::Key::Space};

// Callers set only the fields their verb needs. A bare Control step serves as letting go of the
// pedals, which relies on throttle, brake and steer starting at zero.
ScriptStep make(V verb) {
    ScriptStep s;
    s.verb = verb;
    return s;
}

// Clamps to the last pixel, since a slide may aim outside: x = 1250 moved by 100 becomes 1279, not
// 1350.
ScriptStep pointer(ScriptStep::Pointer phase, float x, float y) {
    ScriptStep s = make(V::Pointer);
    s.code = static_cast<int>(phase);
    s.x = std::clamp(x, 0.0f, kScreenW - 1);
    s.y = std::clamp(y, 0.0f, kScreenH - 1);
    return s;
}

// The code is the key's enum value, which emit() also uses as the index into keys_.
ScriptStep key(vr::Key k, bool down) {
    ScriptStep s = make(V::Key);
    s.code = static_cast<int>(k);
    s.on = down;
    return s;
}

ScriptStep onOff(V verb, bool on) {
    ScriptStep s = make(verb);
    s.on = on;
    return s;
}

bool rewarded(vr::ads::AdFormat f) {
    return f == vr::ads::AdFormat::Rewarded || f == vr::ads::AdFormat::RewardedInterstitial;
}

/// A van whose wheel a step issued now can still reach: a pending scene load, applied first in
/// the next frame, takes the van before the step runs.
bool steerable(vr::Engine& engine) {
    return !engine.sceneLoadPending() && engine.findComponent<vr::vehicle::VanController>();
}

}  // namespace

// Seed and clock come from the options, the rest from the drawn setup. The level is kept from 0
// but written from 1, so a drawn 0 becomes --level 1.
std::vector<std::string> SessionSetup::header(const Options& o) const {
    std::vector<std::string> lines = {
        formatOption("--seed", std::to_string(o.seed)),
        formatOption("--clock", o.clock.isoText()),
        formatOption("--memory-mb", std::to_string(memoryMb)),
        formatOption("--analytics-status", std::string(vr::appservices::dependencyStatusOption(analytics))),
        formatOption("--check-invariants"),
    };
    if (offline) lines.push_back(formatOption("--offline"));
    if (level) lines.push_back(formatOption("--level", std::to_string(*level + 1)));
    if (adsConfig) lines.push_back("ads-config " + *adsConfig);
    lines.push_back("settings none");
    return lines;
}

// The multiplier is odd and the product wraps at 64 bits, so different seeds still give different
// generator seeds. Each draw below moves the generator on; a new or moved one changes the whole
// session for a given seed.
ExplorerPlayer::ExplorerPlayer(std::uint64_t seed) : rng_(seed * 0x9E3779B97F4A7C15ull + 1) {
    // About three sessions in ten keep no level and begin at the start scene; the others get an
    // index from 0 to kLevelCount - 1.
    if (!chance(0.3)) setup_.level = static_cast<int>(rng_() % scenes::kLevelCount);
    // Repeated entries are weights: 4096 comes up three times in eight, 2048 twice, the others
    // once each.
    const int memory[] = {4096, 4096, 4096, 2048, 2048, 1024, 3072, 8192};
    setup_.memoryMb = memory[rng_() % std::size(memory)];
    setup_.offline = chance(0.1);
    if (chance(0.08)) setup_.analytics = vr::appservices::DependencyStatus::UnavailableMissing;
    // Half the sessions take entry 0, the null one, and leave adsConfig unset. The other half
    // share entries 1 to 6 evenly, about one in twelve each.
    const std::size_t ads = chance(0.5) ? 0 : 1 + rng_() % (std::size(kAdsConfigs) - 1);
    if (kAdsConfigs[ads]) setup_.adsConfig = kAdsConfigs[ads];
    if (chance(0.25)) setup_.framesPerSecond = 30;  // a slow machine
    // The player's stretches end with a handover to the pilot after this long.
    handAt_ = uniform(5, 75);
    stretch_ = chance(0.5) ? Stretch::Player : Stretch::Pilot;
    // Counted from real time zero, as handAt_ is. If handAt_ is the smaller, the handover cuts
    // this first stretch short.
    stretchEnd_ = stretch_ == Stretch::Pilot ? uniform(3, 45) : uniform(1, 15);
}

// The standard leaves this distribution's algorithm to the library, so another standard library
// may play a seed differently. The recorded steps do not depend on it.
double ExplorerPlayer::uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
}

bool ExplorerPlayer::chance(double p) { return uniform(0, 1) < p; }

// Callable only inside decide(), while out_ is set. Held state changes here and not when a step is
// planned, so the flags match what has really been sent.
void ExplorerPlayer::emit(ScriptStep step) {
    step.at = now_;
    switch (step.verb) {
        case V::Key: keys_[static_cast<std::size_t>(step.code)] = step.on; break;
        // A Move counts as down too, so a sliding press stays held until its Up.
        case V::Pointer: pointerDown_ = step.code != static_cast<int>(ScriptStep::Pointer::Up); break;
        case V::Background: background_ = true; break;
        case V::Foreground: background_ = false; break;
        case V::Control: pedals_ = step.throttle != 0 || step.brake != 0 || step.steer != 0; break;
        case V::Wheel: wheel_ = true; break;
        case V::WheelRelease: wheel_ = false; break;
        default: break;
    }
    // The full history is kept besides the caller's list: hand() searches it for the last pointer
    // position.
    steps_.push_back(step);
    out_->push_back(step);
}

// The delay counts from the current decision. Delayed steps are looked through before new ones are
// planned, so even a delay of 0 waits for the next frame and a press and its release never share
// one.
void ExplorerPlayer::later(double seconds, ScriptStep step) { later_.push_back({seconds_ + seconds, std::move(step)}); }

// Called once before each frame. The time is read once, so all steps of one decision carry the
// same stamp.
void ExplorerPlayer::decide(vr::Engine& engine, std::vector<ScriptStep>& out) {
    out_ = &out;
    now_ = engine.time().realTicks();
    seconds_ = engine.time().realTime();
    // True only on the first call, because the Screen step goes into steps_ at once. A session
    // that begins with the pilot must also switch it on here, as no stretch change does so.
    if (steps_.empty()) {
        ScriptStep screen = make(V::Screen);
        screen.x = kScreenW;
        screen.y = kScreenH;
        emit(screen);
        if (stretch_ == Stretch::Pilot) emit(onOff(V::Autopilot, true));
    }
    // Keep the order they were planned in: a release never overtakes its press. What the player
    // decides below looks at the screen before these run, so it waits a frame after them.
    const std::size_t made = out.size();
    // Walks in planning order, and the index moves on only past steps that stay. With an Up due at
    // 0.10 s and the next Down at 0.12 s, a frame at 0.13 s sends both, Up first.
    for (std::size_t i = 0; i < later_.size();) {
        if (later_[i].at <= seconds_) {
            ScriptStep s = later_[i].step;
            later_.erase(later_.begin() + static_cast<std::ptrdiff_t>(i));
            // The wheel went with its scene, or goes with it before this step runs.
            if (s.verb == V::WheelRelease && !steerable(engine)) {
                // Only the flag is cleared and no step sent, so that act() can take the wheel of a
                // later van.
                wheel_ = false;
                continue;
            }
            emit(s);
        } else {
            ++i;
        }
    }

    switch (stretch_) {
        case Stretch::Player:
        case Stretch::Pilot:
            // Tested first, so the handover also comes on a frame that has just sent delayed
            // steps.
            if (seconds_ >= handAt_) {
                hand(engine);
            } else if (out.size() > made) {
                // Steps from earlier decisions go first (see above).
            } else if (seconds_ >= stretchEnd_) {
                // Delayed steps survive the switch: a key pressed late in a player stretch is
                // released during the pilot's.
                const bool toPilot = stretch_ == Stretch::Player;
                emit(onOff(V::Autopilot, toPilot));
                stretch_ = toPilot ? Stretch::Pilot : Stretch::Player;
                stretchEnd_ = seconds_ + (toPilot ? uniform(3, 45) : uniform(1, 15));
            } else if (stretch_ == Stretch::Player) {
                act(engine);
            } else {
                slip(engine);
            }
            break;
        case Stretch::Final: {
            // Outside the level there is no manager to ask, so vm is null and the count below
            // stands still.
            const game::Van_manager* vm = engine.activeSceneName() == "Van-gameplay"
                                              ? game::Van_manager::Instance.get()
                                              : nullptr;
            // Finished: paid for it (the drop-off after is the prefixes' to explore), or its
            // complete panel is up (a level finished before).
            const vr::SceneObject* complete = vm ? vm->completepnl.get() : nullptr;
            const bool paid = vm && engine.settings().getInt("coins") > handCoins_;
            // The count rises only on frames where the level counts as finished, and it is not
            // reset in between. The 31st such frame quits, about half a second at 60 frames a
            // second.
            if ((paid || (complete && complete->activeInHierarchy())) && ++doneFrames_ > 30) {
                emit(make(V::Quit));
                stretch_ = Stretch::Done;
            }
            break;
        }
        case Stretch::Done:
            break;
    }
    // The list belongs to the caller and is only borrowed for this call.
    out_ = nullptr;
}

void ExplorerPlayer::hand(vr::Engine& engine) {
    // The baseline for the Final stretch: only a balance above this one counts as paid.
    handCoins_ = engine.settings().getInt("coins");
    // A player who gives up lets go of everything first.
    later_.clear();
    for (std::size_t k = 0; k < keys_.size(); ++k)
        if (keys_[k]) emit(key(static_cast<vr::Key>(k), false));
    if (pointerDown_) {
        // The search cannot come up empty: pointerDown_ is set only by a Pointer step, which
        // emit() also stored. Lifting at that step's position takes a slide into account.
        const ScriptStep& last = *std::find_if(steps_.rbegin(), steps_.rend(),
                                               [](const ScriptStep& s) { return s.verb == V::Pointer; });
        emit(pointer(ScriptStep::Pointer::Up, last.x, last.y));
    }
    if (pedals_) emit(make(V::Control));
    if (wheel_) emit(make(V::WheelRelease));
    if (background_) emit(make(V::Foreground));
    // In a pilot stretch the autopilot is already on.
    if (stretch_ != Stretch::Pilot) emit(onOff(V::Autopilot, true));
    stretch_ = Stretch::Final;
}

void ExplorerPlayer::act(vr::Engine& engine) {
    auto& sandbox = engine.world<vr::ads::AdsSandbox>();
    const bool adOnScreen = sandbox.fullScreenAdUp();
    if (adOnScreen || sandbox.displayState().consentFormUp) {
        if (chance(kAdChance)) adUp(engine);
        if (!chance(kActChance)) return;
        // The overlay takes the pointer: only keys get through.
        holdKey(kAnyKey, 2.0);
        return;
    }
    // Past this point one of the nine actions is rolled. If its condition fails, for instance
    // because the pedals are already held, the turn is spent and nothing is sent.
    if (!chance(kActChance)) return;
    const bool inLevel = engine.activeSceneName() == "Van-gameplay";
    const vr::SceneObject* pedals = engine.find("controlpnl");
    const int roll = static_cast<int>(rng_() % 100);
    if (roll < 34) {
        pressControl(engine, false);
    } else if (roll < 42) {
        pressControl(engine, true);
    } else if (roll < 54) {
        escape(engine);
    } else if (roll < 76) {
        holdKey(kAnyKey, 3.0);
    } else if (roll < 84) {
        if (pedals && !pedals_) {
            ScriptStep c = make(V::Control);
            // Throttle and brake are drawn independently, so about one time in five both are
            // pressed together.
            c.throttle = static_cast<float>(chance(0.7) ? uniform(0, 1) : 0);
            c.brake = static_cast<float>(chance(0.3) ? uniform(0, 1) : 0);
            c.steer = static_cast<float>(uniform(-1, 1));
            emit(c);
            later(uniform(0.3, 4), make(V::Control));
        }
    } else if (roll < 88) {
        // The wheel needs a van that will still be there when the step runs, and the control mode
        // that uses it. wheel_ keeps a second grab out until the release.
        if (inLevel && steerable(engine) && !wheel_ &&
            vr::vehicle::ControlSettings::mobileControlMode() == vr::vehicle::ControlMode::SteeringWheel) {
            ScriptStep w = make(V::Wheel);
            w.x = static_cast<float>(uniform(-vr::vehicle::SteeringWheelInput::kMaxAngle,
                                             vr::vehicle::SteeringWheelInput::kMaxAngle));
            emit(w);
            later(uniform(0.2, 3), make(V::WheelRelease));
        }
    } else if (roll < 92) {
        ScriptStep d = make(V::Drag);
        d.x = static_cast<float>(uniform(-80, 80));
        d.y = static_cast<float>(uniform(-40, 40));
        emit(d);
    } else if (roll < 97) {
        if (!background_) {
            emit(make(V::Background));
            later(uniform(0.2, 8), make(V::Foreground));
        }
    } else if (!setup_.offline) {
        emit(onOff(V::Network, false));
        later(uniform(1, 20), onOff(V::Network, true));
    }
}

// An ad on screen takes the slip's turn. Otherwise half the slips steer, a fifth touch the pedals,
// and the rest split evenly between escape and a press on a control.
void ExplorerPlayer::slip(vr::Engine& engine) {
    if (!chance(kSlipChance)) return;
    if (engine.world<vr::ads::AdsSandbox>().fullScreenAdUp()) {
        adUp(engine);
        return;
    }
    const int roll = static_cast<int>(rng_() % 100);
    if (roll < 50)
        holdKey(kSteerKeys, 1.5);
    else if (roll < 70)
        holdKey(kPedalKeys, 1.0);
    else if (roll < 85)
        escape(engine);
    else
        pressControl(engine, false);
}

void ExplorerPlayer::adUp(vr::Engine& engine) {
    auto& sandbox = engine.world<vr::ads::AdsSandbox>();
    const auto display = sandbox.displayState();
    // The consent form is answered before any ad is looked at; with neither on screen, no step is
    // made.
    if (display.consentFormUp) {
        ScriptStep answer = make(V::Ad);
        answer.code = static_cast<int>(chance(0.5) ? ScriptStep::AdAction::Consent : ScriptStep::AdAction::DoNotConsent);
        emit(answer);
        return;
    }
    if (!display.fullScreen) return;
    const int roll = static_cast<int>(rng_() % 100);
    if (roll < 30) {
        ScriptStep click = make(V::Ad);
        click.code = static_cast<int>(ScriptStep::AdAction::Click);
        emit(click);
    } else {
        escape(engine);  // the close button and Escape both close a closable ad
    }
}

// Goes from the topmost thing down: the consent form ignores it, a full-screen ad may close, a
// focused field submits, and only then does the back button count.
void ExplorerPlayer::escape(vr::Engine& engine) {
    auto& sandbox = engine.world<vr::ads::AdsSandbox>();
    const auto display = sandbox.displayState();
    if (display.consentFormUp) return;
    if (display.fullScreen) {
        // A rewarded ad takes its close only once watched; the player does not wait to see.
        if (!rewarded(display.fullScreen->format)) {
            ScriptStep close = make(V::Ad);
            close.code = static_cast<int>(ScriptStep::AdAction::Close);
            emit(close);
        }
        return;
    }
    auto& ui = engine.world<vr::UiSystem>();
    if (ui.focusedField()) {
        emit(make(V::Submit));
        return;
    }
    const vr::Button* back = ui.backButton();
    if (!back) return;
    // The Press step finds its button by name, so a button without one yields no step.
    if (auto name = ui.pressName(back->object())) {
        ScriptStep press = make(V::Press);
        press.target = *name;
        emit(press);
    }
}

void ExplorerPlayer::holdKey(const std::vector<vr::Key>& keys, double most) {
    const vr::Key k = keys[rng_() % keys.size()];
    // A key already down is left alone, so each held key has just one planned release and cannot
    // be let go early by another's.
    if (keys_[static_cast<std::size_t>(k)]) return;
    emit(key(k, true));
    later(uniform(0.05, most), key(k, false));
}

void ExplorerPlayer::pressControl(vr::Engine& engine, bool anywhere) {
    if (pointerDown_) return;
    // Drawn even when a control is then chosen; it stays as the aim if no control is on screen.
    float x = static_cast<float>(uniform(0, kScreenW)), y = static_cast<float>(uniform(0, kScreenH));
    if (!anywhere) {
        // Any control drawn, whatever covers it: the press lands where the player aims.
        std::vector<vr::UiRect> targets;
        for (const vr::UiElement& e : engine.world<vr::UiSystem>().elementsInDrawOrder())
            if (clickTarget(e.object) == e.object) targets.push_back(e.screenRect);
        if (!targets.empty()) {
            const vr::UiRect r = targets[rng_() % targets.size()];
            // Aims within the middle 60 percent: a control at x = 100 and 200 wide is pressed
            // between 140 and 260.
            x = r.x + r.width * static_cast<float>(uniform(0.2, 0.8));
            y = r.y + r.height * static_cast<float>(uniform(0.2, 0.8));
        }
    }
    emit(pointer(ScriptStep::Pointer::Down, x, y));
    const int roll = static_cast<int>(rng_() % 100);
    // The Move is due by 0.3 s and the Up from 0.35 s on, so the pointer has left before it lifts.
    if (roll < 12) {
        // Slides off before letting go: no click.
        const float dx = static_cast<float>(uniform(-120, 120)), dy = static_cast<float>(uniform(-60, 60));
        later(uniform(0.05, 0.3), pointer(ScriptStep::Pointer::Move, x + dx, y + dy));
        later(uniform(0.35, 0.6), pointer(ScriptStep::Pointer::Up, x + dx, y + dy));
        return;
    }
    // Rolls 12 to 19 are long presses of half a second or more; from 20 on they are quick taps.
    // The double press below starts at 85, so it always follows a quick tap.
    const double hold = roll < 20 ? uniform(0.5, 3) : uniform(0, 0.2);
    later(hold, pointer(ScriptStep::Pointer::Up, x, y));
    if (roll >= 85) {
        // Impatient: again, at once.
        later(hold + 0.02, pointer(ScriptStep::Pointer::Down, x, y));
        later(hold + uniform(0.05, 0.2), pointer(ScriptStep::Pointer::Up, x, y));
    }
}

}  // namespace app
