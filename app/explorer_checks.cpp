/*
 * Watches a running engine from outside and reports the first rule it sees broken. After each
 * frame, afterFrame runs check, which looks at logged errors, the pilot, the store, the ads and
 * the level in turn, and every kLookEvery frames also walks the scene and the UI. Most rules
 * compare the present with what earlier frames left in the members: the last balance and unlock
 * keys, the facts of the current level, and start times where -1 means the condition is not
 * present. The frame calls must therefore come in order and without gaps. Error lines arrive
 * separately through a log sink and wait under a mutex for the next check.
 */
#include "app/explorer_checks.hpp"

#include <cmath>
#include <cstdio>

#include "engine/engine.hpp"
#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/platform_services.hpp"
#include "engine/render.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "engine/ui_widgets.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/gameplay/level_facts.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/level_data.hpp"

namespace app {
namespace {

// A van rolling slower than this is standing (m/s); a gain under kSpeedGain is noise of the
// fixed steps against the frame (m/s a frame).
constexpr float kStanding = 0.5f;
constexpr float kSpeedGain = 0.02f;
// The dead-screen look walks the whole UI: twice a second is plenty for a 30 s limit.
constexpr std::uint64_t kLookEvery = 30;
const char* const kUnlockKeys[] = {"Quorlix0", "Quorlix1", "Quorlix2", "Quorlix3", "Quorlix4"};
// The low-memory tier: no shadows and a short view on devices this small.
constexpr int kLowMemoryMb = 2048;
constexpr float kLowMemoryFarClip = 100.0f;  // metres

// An empty reference counts as not shown, and so does an object that is itself active under an
// inactive parent.
bool shown(const vr::Ref<vr::SceneObject>& o) {
    const vr::SceneObject* p = o.get();
    return p && p->activeInHierarchy();
}

// Gives 12.34 as "12.3 s". checkLevel cuts the last two characters off to reuse the number for a
// speed, so the suffix must stay two characters long.
std::string secondsText(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f s", s);
    return buffer;
}

}  // namespace

const vr::SceneObject* clickTarget(const vr::SceneObject* o) {
    for (; o; o = o->parent())
        for (const auto& c : o->components()) {
            if (c->destroyed() || !c->enabled()) continue;
            // The nearest enabled button or text field decides. If it is not interactable the
            // press ends there, and a clickable parent further up does not get it.
            if (auto* b = dynamic_cast<const vr::Button*>(c.get())) return b->interactable() ? o : nullptr;
            if (auto* f = dynamic_cast<const vr::TextField*>(c.get())) return f->interactable ? o : nullptr;
            // A trigger without a click handler does not stop the walk, unlike a disabled button.
            if (auto* t = dynamic_cast<const vr::EventTrigger*>(c.get()); t && t->handlesClick()) return o;
        }
    return nullptr;
}

// Registers the sink, then takes the stored balance and keys as the baseline, so values saved
// before the run are not mistaken for changes.
InvariantChecker::InvariantChecker(vr::Engine& engine, RunFaults faults)
    : engine_(engine), faults_(faults) {
    sink_ = engine_.log().addSink([this](vr::LogLevel level, std::string_view text) {
        std::lock_guard lock(errorMutex_);
        // Only the first error is kept, since one is enough to report. The lock comes first
        // because error_ is read here too.
        if (level != vr::LogLevel::Error || !error_.empty()) return;
        // Only this one message is excused, and only in a run that makes analytics fail; any other
        // error still counts.
        if (faults_.analyticsFails && text.starts_with("Could not resolve all Firebase dependencies"))
            return;
        error_ = std::string(text);
    });
    coins_ = engine_.settings().getInt("coins");
    for (int i = 0; i < 5; ++i) unlocked_[i] = engine_.settings().getInt(kUnlockKeys[i]);
}

// The sink holds a pointer to this object, so it must be gone before the object is. The engine has
// to outlive the checker.
InvariantChecker::~InvariantChecker() { engine_.log().removeSink(sink_); }

// Once a violation has been returned no further checks run, so one fault does not yield a report
// per frame.
std::optional<Violation> InvariantChecker::afterFrame(bool pilotFailed) {
    if (reported_) return std::nullopt;
    auto v = check(pilotFailed);
    if (v) reported_ = true;
    return v;
}

// The frame number is read after the frame has run; exploreSession uses it as the length of the
// script.
Violation InvariantChecker::make(std::string invariant, std::string detail) const {
    return {std::move(invariant), engine_.time().frameCount(), std::move(detail)};
}

// The order decides which name is reported when several rules break in the same frame. Changing it
// can alter the invariant a replay shows, and explore compares by that name.
std::optional<Violation> InvariantChecker::check(bool pilotFailed) {
    const double now = engine_.time().realTime();
    {
        std::lock_guard lock(errorMutex_);
        if (!error_.empty()) return make("error-log", error_);
    }
    if (pilotFailed) return make("recoverable", "the pilot could not finish the level it was handed");
    // Runs before checkLevel, so it judges a payment or unlock by the level facts of the previous
    // frame: the boarding must have been seen in an earlier frame than the pay.
    if (auto v = checkStore()) return v;
    if (auto v = checkAds(now)) return v;
    if (auto v = checkLevel(now)) return v;

    // A look at frame 100 puts the next at 130. What checkScene and screenAlive examine is thus
    // noticed only if it is present at a look.
    if (engine_.time().frameCount() >= nextLook_) {
        nextLook_ = engine_.time().frameCount() + kLookEvery;
        if (auto v = checkScene()) return v;
        if (screenAlive()) {
            deadSince_ = -1;
        } else if (deadSince_ < 0) {
            // Timed from the first dead look, and any live look in between starts it over. Dead
            // first at 10.0 s, the screen is reported at the first look after 40.0 s.
            deadSince_ = now;
        } else if (now - deadSince_ > kDeadSeconds) {
            return make("dead-screen", "no control a pointer can reach for " + secondsText(now - deadSince_) +
                                           " in " + engine_.activeSceneName());
        }
    }
    return std::nullopt;
}

std::optional<Violation> InvariantChecker::checkStore() {
    vr::SettingsStore& store = engine_.settings();
    const bool inLevel = engine_.activeSceneName() == "Van-gameplay" && level_.manager;
    const std::int64_t coins = store.getInt("coins");
    if (coins != coins_) {
        const std::int64_t delta = coins - coins_;
        // Taken over before judging, so each change is judged once, against the balance just
        // before it.
        coins_ = coins;
        bool explained = false;
        // A level explains a single gain of exactly 500 after boarding. A second 500 in the same
        // level finds `paid` set and is reported, as is any other amount.
        if (inLevel && delta == 500 && level_.boarded && !level_.paid) {
            explained = true;
            level_.paid = true;
        } else if (engine_.activeSceneName() == "Van_menu" && delta > 0) {
            // In the menu only gains can be explained, and only if one of these two panels is
            // found; a drop in the balance is reported.
            explained = engine_.find("rewardpnl") || engine_.find("spinpnl");
        }
        if (!explained)
            return make("coins", "the balance changed by " + std::to_string(delta) +
                   (inLevel ? (level_.boarded ? (level_.paid ? " after the level had paid" : "")
                                              : " in a level before anyone boarded")
                            : " in " + engine_.activeSceneName()));
    }
    for (int i = 0; i < 5; ++i) {
        const int value = store.getInt(kUnlockKeys[i]);
        if (value == unlocked_[i]) continue;
        unlocked_[i] = value;
        // The key's position must match the level being played: in level index 2 after boarding,
        // Quorlix2 may become 1, while a change to Quorlix3 is reported.
        if (!(inLevel && level_.index == i && level_.boarded && value == 1))
            return make("unlock-key", std::string(kUnlockKeys[i]) + " became " + std::to_string(value) +
                                          (inLevel && level_.index == i ? " before anyone boarded" : " outside that level"));
    }
    return std::nullopt;
}

// Compares what the sandbox has on screen with what the ad code believes and with the backdrop.
// Each mismatch has its own timer and is reported only after lasting longer than kAdSettleSeconds.
std::optional<Violation> InvariantChecker::checkAds(double now) {
    auto& sandbox = engine_.world<vr::ads::AdsSandbox>();
    const bool up = sandbox.fullScreenAdUp();
    game::AdsController* facade = game::AdsController::Instance.get();
    // Either object may be absent; the checks on the ad code and the backdrop then find nothing,
    // while the time limit of an ad on screen still applies.
    game::AdmobManager* manager = facade ? facade->_admobManager.get() : nullptr;
    const bool backdrop = facade && shown(facade->BlackBackgroundImage);

    if (up) {
        // Each ad has its own time: one may follow another in the frame the first closes.
        if (adSince_ < 0 || adShow_ != sandbox.fullScreenShows()) adSince_ = now;
        adShow_ = sandbox.fullScreenShows();
        const double limit = sandbox.config().fullScreenSeconds;
        // A configured time of 0 or less means no limit is checked. With 5 s, the ad is reported
        // once it has been up for more than 6.5 s.
        if (limit > 0 && now - adSince_ > limit + kAdSettleSeconds)
            return make("fullscreen-ad", "on screen for " + secondsText(now - adSince_) + ", configured " +
                                             secondsText(limit));
    } else {
        adSince_ = -1;
    }
    // The ad code "showing" an ad that is not on screen: one that went without its closed, or
    // a show that never opened. In the background a show may wait for the app to come back.
    const bool codeShowing = manager && (manager->isShowingInterstitial || manager->isShowingRewarded ||
                                         manager->isShowingRewardedInterstitial || manager->isShowingAppopen);
    // Going to the background also clears the timer, so the settling time starts afresh when the
    // app returns.
    if (codeShowing && !up && sandbox.appState() == vr::ads::AppState::Foreground) {
        if (adGoneAt_ < 0) adGoneAt_ = now;
        if (now - adGoneAt_ > kAdSettleSeconds)
            return make("fullscreen-ad", "the ad code has shown a full-screen ad for " + secondsText(now - adGoneAt_) +
                                             " with none on screen (no closed or failed-to-open came)");
    } else {
        adGoneAt_ = -1;
    }
    if (backdrop && !up) {
        if (backdropSince_ < 0) backdropSince_ = now;
        if (now - backdropSince_ > kAdSettleSeconds)
            return make("backdrop", "up for " + secondsText(now - backdropSince_) + " with no full-screen ad");
    } else {
        backdropSince_ = -1;
    }
    return std::nullopt;
}

// Gathers the facts of the level being played, which checkStore reads on the next frame, then
// checks the van's speed and the banners.
std::optional<Violation> InvariantChecker::checkLevel(double now) {
    game::Van_manager* vm =
        engine_.activeSceneName() == "Van-gameplay" ? game::Van_manager::Instance.get() : nullptr;
    if (!vm) {
        level_ = {};
        bannerSince_ = -1;
        return std::nullopt;
    }
    // Another manager object means a level has been loaded anew, the same one included, so
    // boarding, pay and engine start must all be seen again.
    if (vm != level_.manager.get()) {
        level_ = {};
        level_.manager = vm->ref<game::Van_manager>();
        level_.index = game::Menu_manager::VanLevels(engine_);
    }
    Level& L = level_;
    // levelFacts is asked only for an index that hasLevel accepts.
    const bool atWheel = game::hasLevel(L.index) && game::levelFacts(L.index).driverAtWheel;
    // Facts that stay true once seen: the driver object or a close button may be hidden again
    // later in the level.
    L.seated = L.seated || atWheel || shown(vm->driver);
    L.boarded = L.boarded || shown(vm->sidedoor_closbtn) || shown(vm->backdoor_close);
    // The start counts as pressed when the button has been seen, is now gone and the control panel
    // is up. Requiring the earlier sighting keeps a panel that appears before the button from
    // counting.
    if (shown(vm->startbtn)) L.startSeen = true;
    else if (L.startSeen && shown(vm->controlpnl)) L.started = true;

    vr::SceneObject* van = vm->PlayerVan1.get();
    auto* body = van ? van->getComponent<vr::Body>() : nullptr;
    auto* controller = van ? van->getComponent<vr::vehicle::VanController>() : nullptr;
    // Without an active van that has both parts, there is no speed or driving to judge this frame.
    if (!body || !controller || !van->activeInHierarchy()) return std::nullopt;

    if (body->isKinematic) {
        // A kinematic body is not driven by forces, so its speed is taken as 0 and gains are
        // measured from standstill once it is released.
        L.speed = 0;
    } else {
        // Height is left out, so a van that drops or settles on its springs does not count as
        // speeding up.
        const float speed = std::hypot(body->velocity.x, body->velocity.z);
        // Both limits must be passed: 0.60 to 0.61 m/s is a gain under 0.02, and 0.10 to 0.30 is
        // still below 0.5, so neither counts; 0.60 to 0.65 does.
        const bool gained = speed > L.speed + kSpeedGain && speed > kStanding;
        L.speed = speed;
        if (gained && !(L.seated && L.started))
            return make("van-power", "the van speeds up to " + secondsText(speed).substr(0, secondsText(speed).size() - 2) +
                                         " m/s with " + (L.seated ? "the engine not started" : "no driver seated"));
    }

    // Driving means the player can steer now: physics on, engine running, controls up, and no
    // pause, loading panel or full-screen ad over them.
    const bool driven = !body->isKinematic && controller->engineRunning && shown(vm->controlpnl) &&
                        !shown(vm->pausepnl) && !shown(vm->loadingpnl) &&
                        !engine_.world<vr::ads::AdsSandbox>().fullScreenAdUp();
    if (driven && !engine_.world<vr::ads::AdsSandbox>().displayState().banners.empty()) {
        if (bannerSince_ < 0) bannerSince_ = now;
        // The time runs only while driving and banner go together, so a pause starts it again.
        // From 20.0 s on, a banner is reported once the clock passes 21.0 s.
        if (now - bannerSince_ > kBannerSeconds)
            return make("banner-while-driving", "a banner has been on screen for " +
                                                    secondsText(now - bannerSince_) + " of driving");
    } else {
        bannerSince_ = -1;
    }
    return std::nullopt;
}

std::optional<Violation> InvariantChecker::checkScene() {
    game::Van_manager* vm =
        engine_.activeSceneName() == "Van-gameplay" ? game::Van_manager::Instance.get() : nullptr;
    if (!vm) return std::nullopt;
    // A device with exactly 2048 MB belongs to the low tier.
    const bool lowMemory = engine_.platform().systemMemoryMb() <= kLowMemoryMb;
    // The pause panel shows once the pause has settled (the music is paused before it).
    const bool paused = shown(vm->pausepnl);
    int musics = 0;
    for (const auto& o : engine_.objects()) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        for (const auto& c : o->components()) {
            if (c->destroyed() || !c->enabled()) continue;
            if (auto* light = dynamic_cast<const vr::Light*>(c.get());
                lowMemory && light && light->shadows != vr::LightShadows::None)
                return make("low-memory-picture", "light on " + o->path() + " casts shadows on a " +
                                                      std::to_string(engine_.platform().systemMemoryMb()) + " MB device");
            if (auto* camera = dynamic_cast<const vr::Camera*>(c.get());
                lowMemory && camera && camera->isRendering() && camera->farClip > kLowMemoryFarClip)
                return make("low-memory-picture", "camera " + o->path() + " sees " +
                                                      std::to_string(static_cast<int>(camera->farClip)) + " m on a " +
                                                      std::to_string(engine_.platform().systemMemoryMb()) + " MB device");
            if (auto* source = dynamic_cast<const vr::AudioSource*>(c.get()); source && source->isPlaying()) {
                // A group set on the source wins over the one derived from its clip.
                const auto group = source->group.value_or(vr::audioGroupOf(source->clip().get()));
                if (group != vr::AudioGroup::Music) continue;
                // The count runs across all objects, so the second music source met is the one
                // named. Even a single one is reported while paused.
                if (++musics > 1) return make("one-music", "a second music plays, on " + o->path());
                if (paused) return make("one-music", "music plays on " + o->path() + " while the game is paused");
            }
        }
    }
    return std::nullopt;
}

// True when the player has something to press or a change is on its way. A pending load, a
// full-screen ad or a consent form is enough without looking at the UI.
bool InvariantChecker::screenAlive() const {
    if (engine_.sceneLoadPending()) return true;
    auto& sandbox = engine_.world<vr::ads::AdsSandbox>();
    if (sandbox.fullScreenAdUp() || sandbox.displayState().consentFormUp) return true;
    auto& ui = engine_.world<vr::UiSystem>();
    for (const vr::UiElement& e : ui.elementsInDrawOrder()) {
        // Keeps only elements that take the click themselves; a label inside a button is skipped,
        // as the button is tested in its own turn.
        if (clickTarget(e.object) != e.object) continue;
        const vr::Vec2 centre{e.screenRect.x + e.screenRect.width / 2, e.screenRect.y + e.screenRect.height / 2};
        // A control counts as reachable when a press at its centre ends up at it. A panel drawn
        // over it takes the hit instead, while a hit on the button's own label still bubbles up to
        // the button.
        if (clickTarget(ui.hitTest(centre)) == e.object) return true;
    }
    return false;
}

}  // namespace app
