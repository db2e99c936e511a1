// Start-up, introduction, in-level buttons and leaving the level.
#include "game/gameplay/van_manager.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/gameplay/level_facts.hpp"
#include "game/gameplay/scene_refs.hpp"
#include "game/gameplay/sliping.hpp"
#include "game/shell/menu_manager.hpp"
#include "game/world/memory_tier.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "platform/vehicle/van_controller.hpp"

namespace game {

namespace {

int level(vr::Engine& e) { return Menu_manager::VanLevels(e); }

}  // namespace

// Start-up ----------------------------------------------------------------------------------------

void Van_manager::onStart() {
    vr::Engine& e = engine();
    vr::Log& log = e.log();
    e.setTimeScale(1);
    e.setMasterVolume(1);
    Instance = ref<Van_manager>();

    const int L = level(engine());
    if (auto start = at(Startposi, L, "Startposi", log))
        PlayerVan1->setPose(start->position(), start->rotation());
    if (auto start = at(char_posi, L, "char_posi", log))
        thirdperson->setPose(start->position(), start->rotation());
    setActiveAt(levels, L, true, "levels", log);
    setActiveAt(sit_passangr, L, true, "sit_passangr", log);
    setActiveAt(move_passangrs, L, true, "move_passangrs", log);

    withAds([](AdsController& ads) {
        ads.HideBannerAd_Admob(1);
        ads.HideBannerAd_Admob(2);
    });
    applyMemoryTiers();

    if (!hasLevel(L)) return;
    const LevelFacts& facts = levelFacts(L);
    if (facts.driverAtWheel) {
        driverdoor->setActive(false);
        frontdoor->setActive(true);
        driver1->setActive(true);
    }
    setActiveAt(timeline, L, true, "timeline", log);
    auto material = at(bodymatrial, 0, "bodymatrial", log);
    auto texture = at(plyrtexture, facts.bodyTexture, "plyrtexture", log);
    if (material && texture) material->mainTexture = texture;
    startSequence(Delaytime_lvl(L), facts.introSequence);
}

void Van_manager::applyMemoryTiers() {
    vr::Engine& e = engine();
    const int mb = e.platform().systemMemoryMb();
    vr::RenderSettings& render = e.world<vr::RenderState>().settings();
    if (lowMemoryDevice(e)) {
        setFarClip(100);
        render.fog = false;
        if (auto* light = directionallight->getComponent<vr::Light>())
            light->shadows = vr::LightShadows::None;
        else
            e.log().error("directionallight " + directionallight->path() + " has no Light");
    } else if (mb <= 3072) {
        setFarClip(200);
    } else if (mb <= 4096) {
        render.fogDensity = 0.002f;
    }
}

void Van_manager::setFarClip(float metres) {
    mycam->farClip = metres;
    // The level is also seen through the driving, pick, drop, entry and introduction cameras,
    // active or not yet: the view distance is the device's, whichever of them draws.
    for (const auto& o : engine().objects())
        if (!o->destroyed())
            for (vr::Camera* camera : o->getComponents<vr::Camera>()) camera->farClip = metres;
}

// Introduction ------------------------------------------------------------------------------------

vr::Sequence Van_manager::Delaytime_lvl(int L) {
    co_await vr::waitSeconds(levelFacts(L).introSeconds);
    endIntroduction(L);
    PlayerVan1->setActive(true);
    vanBody()->isKinematic = false;
}

void Van_manager::endIntroduction(int L) {
    vr::Log& log = engine().log();
    setActiveAt(timeline, L, false, "timeline", log);
    (hasLevel(L) && levelFacts(L).driverAtWheel ? drivr_camra : char_control)->setActive(true);
    setActiveAt(instruction, L, true, "instruction", log);
    setActiveAt(doorpoint, L, true, "doorpoint", log);
}

void Van_manager::Skip() {
    withAds([](AdsController& ads) { ads.ShowInterstitialAd_Admob(); });
    PlayerVan1->setActive(true);
    vanBody()->isKinematic = false;
    // The introduction's timer goes, so its end steps run only here, and the music timer with
    // it. A pending pause or leave keeps running: each takes down the loading panel it put up,
    // and nothing else would.
    for (const LevelFacts& facts : kLevelFacts) stopSequence(facts.introSequence);
    stopSequence("Wait_time");
    endIntroduction(level(engine()));
}

// Engine, pause and controls ----------------------------------------------------------------------

void Van_manager::Start_engin() {
    startSequence(Wait_time(), "Wait_time");
    vanBody()->interpolate = true;
}

vr::Sequence Van_manager::Wait_time() {
    co_await vr::waitSeconds(3.5);
    auto music = at(musiclist, level(engine()), "musiclist", engine().log());
    if (!music) co_return;
    audio(0)->setClip(music);
    playMusic();
}

void Van_manager::playMusic() {
    // Under a pause the music waits for the resume, which plays it: it must not start unheard
    // beneath the pause panel and run on there.
    if (!engineAtPause_) audio(0)->play();
}

void Van_manager::Game_Pause() {
    audio(0)->pause();
    engine().setMasterVolume(0);
    loadingpnl->setActive(true);
    // Time keeps running while paused: the engine flag and a heavy drag hold the van. A second
    // pause before the resume finds the flag already cleared, so only the first one counts.
    auto van = vanController();
    if (!engineAtPause_) engineAtPause_ = van->engineRunning;
    van->engineRunning = false;
    vanBody()->drag = 2.5f;
    startSequence(Wating_timepause(), "Wating_timepause");
}

vr::Sequence Van_manager::Wating_timepause() {
    withAds([](AdsController& ads) {
        ads.ShowBannerAd_Admob(1);
        ads.ShowBannerAd_Admob(2);
    });
    co_await vr::waitSeconds(2.5);
    withAds([](AdsController& ads) { ads.ShowInterstitialAd_Admob(); });
    co_await vr::waitSeconds(1.5);
    loadingpnl->setActive(false);
    pausepnl->setActive(true);
}

void Van_manager::Game_resume() {
    pausepnl->setActive(false);
    engine().setMasterVolume(1);
    vanBody()->drag = 0.01f;
    // The engine runs again only if it ran when the pause came (or was started since): an
    // empty van, or one not yet started, stays parked.
    if (engineAtPause_) {
        auto van = vanController();
        van->engineRunning = *engineAtPause_ || van->engineRunning;
        engineAtPause_.reset();
    }
    audio(0)->play();
    withAds([](AdsController& ads) {
        ads.HideBannerAd_Admob(1);
        ads.HideBannerAd_Admob(2);
    });
}

void Van_manager::Change_Controls() {
    using vr::vehicle::ControlMode;
    using vr::vehicle::ControlSettings;
    if (Count == 0) {
        ControlSettings::setMobileControlMode(ControlMode::TouchButtons);
        Count = 1;
    } else if (Count == 1) {
        ControlSettings::setMobileControlMode(ControlMode::SteeringWheel);
        Count = 2;
    } else {
        ControlSettings::setMobileControlMode(ControlMode::Tilt);
        Count = 0;
    }
}

// Boarding ends -----------------------------------------------------------------------------------

void Van_manager::Closebtn() {
    startSequence(Wait_1(), "Wait_1");
    if (const int L = level(engine()); hasLevel(L) && levelFacts(L).opensFrontDoor) Front_doorclose();
}

vr::Sequence Van_manager::Wait_1() {
    co_await vr::waitSeconds(1.5);
    vanBody()->drag = 0.01f;
    partOf<sliping>(PlayerVan1)->setEnabled(false);
    vanBody()->interpolate = true;
    vanBody()->isKinematic = false;
    vr::Log& log = engine().log();
    setActiveAt(playercamera, 0, false, "playercamera", log);
    setActiveAt(playercamera, 3, false, "playercamera", log);
    drivr_camra->setActive(true);
    controlpnl->setActive(true);
    co_await vr::waitSeconds(1.5);
    playMusic();
    audio(4)->pause();
    setActiveAt(Arrows, level(engine()), true, "Arrows", engine().log());
}

// Leaving the level -------------------------------------------------------------------------------

void Van_manager::Home_van() { leave(Leave::Home); }
void Van_manager::Restart_van() { leave(Leave::Restart); }
void Van_manager::Next_van() { leave(Leave::Next); }

void Van_manager::leave(Leave kind) {
    loadingpnl->setActive(true);
    const char* name = kind == Leave::Home      ? "Wating_timehome"
                       : kind == Leave::Restart ? "Wating_timerestart"
                                                : "Wating_timenext";
    startSequence(Wating_timeleave(kind), name);
}

vr::Sequence Van_manager::Wating_timeleave(Leave kind) {
    co_await vr::waitSeconds(2.5);
    withAds([](AdsController& ads) { ads.ShowInterstitialAd_Admob(); });
    co_await vr::waitSeconds(1.5);
    vr::Engine& e = engine();
    switch (kind) {
        case Leave::Home:
            e.loadScene("Van_menu");
            break;
        case Leave::Restart:
            e.loadScene("Van-gameplay");
            break;
        case Leave::Next:
            // The last level returns to the menu and keeps its index.
            if (level(engine()) == kLevelCount - 1) {
                e.loadScene("Van_menu");
            } else {
                Menu_manager::VanLevels(engine()) = level(engine()) + 1;
                e.loadScene("Van-gameplay");
            }
            break;
    }
}

// Every frame -------------------------------------------------------------------------------------

void Van_manager::onUpdate() {
    Totlcoins->setText(std::to_string(engine().settings().getInt("coins")));
}

// Parts of the van --------------------------------------------------------------------------------

vr::Ref<vr::Body> Van_manager::vanBody() const { return partOf<vr::Body>(PlayerVan1); }

vr::Ref<vr::vehicle::VanController> Van_manager::vanController() const {
    return partOf<vr::vehicle::VanController>(PlayerVan1);
}

vr::Ref<vr::AudioSource> Van_manager::audio(int index) const {
    return at(Audio, index, "Audio", engine().log());
}

}  // namespace game
