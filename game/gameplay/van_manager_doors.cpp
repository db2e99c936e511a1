// Doors, drop-off and the level's completion.
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/gameplay/level_facts.hpp"
#include "game/gameplay/scene_refs.hpp"
#include "game/gameplay/sliping.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"

namespace game {

namespace internal {

/// A door's animator flags and sounds. Opening sets the open flag true and the close flag false,
/// closing the reverse; the open flag is always set first.
struct DoorRow {
    // A pointer to member lets the rows be constants with no manager at hand; door() applies it to
    // this.
    vr::Ref<vr::SceneObject> Van_manager::*door;
    int openSound;  // Audio element played first
    int closeSound;
    const char* openFlag;
    const char* closeFlag;
};

}  // namespace internal

namespace {

using internal::DoorRow;

constexpr DoorRow kFrontDoor{&Van_manager::frontdoor, 1, 2, "frontdoropen", "frontdoorclos"};
constexpr DoorRow kSideDoor{&Van_manager::sidedoor, 3, 3, "sidedooropn", "sidedoorclose"};
constexpr DoorRow kBackDoor{&Van_manager::backdoor, 1, 2, "backdoropn", "backdorclos"};

}  // namespace

// Doors -------------------------------------------------------------------------------------------

void Van_manager::door(const DoorRow& row, bool open) {
    // The row's Audio element must exist, because a call through an absent one throws before the
    // flags are set.
    audio(open ? row.openSound : row.closeSound)->play();
    // Closing the front door sets frontdoropen to false, then frontdoorclos to true.
    setFlags(*(this->*row.door), {{row.openFlag, open}, {row.closeFlag, !open}}, engine().log());
}

void Van_manager::Front_dooropen() { door(kFrontDoor, true); }
void Van_manager::Front_doorclose() { door(kFrontDoor, false); }
void Van_manager::Side_dooropen() { door(kSideDoor, true); }
void Van_manager::Side_doorclose() { door(kSideDoor, false); }
void Van_manager::Back_dooropen() { door(kBackDoor, true); }

void Van_manager::Back_doorclos() {
    door(kBackDoor, false);
    startSequence(Waver_close(), "Waver_close");
}

vr::Sequence Van_manager::Waver_close() {
    // Counted from the close request, not from the end of the door's animation.
    co_await vr::waitSeconds(2);
    waver->setActive(false);
}

// Completion --------------------------------------------------------------------------------------

void Van_manager::Complete() {
    controlpnl->setActive(false);
    vanBody()->drag = 5.5f;
    // The glide takes over the van here; the body turns kinematic in the same call, so physics
    // does not pull against it.
    partOf<ending_slip>(PlayerVan1)->setEnabled(true);
    vanBody()->isKinematic = true;
    vanBody()->interpolate = false;
    const int L = Menu_manager::VanLevels(engine());
    // The van is stopped for an unknown level too, but the table lookup below needs a valid index.
    if (!hasLevel(L)) return;
    startSequence(Waittime_lvlv(L), levelFacts(L).dropSequence);
}

vr::Sequence Van_manager::Waittime_lvlv(int L) {
    // Time for the glide to land before the door opens: at ending_slip's default rates 3 s covers
    // up to 9 m and 135 degrees.
    co_await vr::waitSeconds(3);
    if (levelFacts(L).dropDoor == Door::Back)
        Back_dooropen();
    else
        Side_dooropen();
    drivr_camra->setActive(false);
    setActiveAt(playercamera, levelFacts(L).dropCamera, true, "playercamera", engine().log());
    // Runs under its own name, the same one Drop_passanger uses, so both ways in share the steps
    // from here on.
    startSequence(Wait_fordrop(), "Wait_fordrop");
}

void Van_manager::Drop_passanger() {
    startSequence(Wait_fordrop(), "Wait_fordrop");
}

vr::Sequence Van_manager::Wait_fordrop() {
    // Times from the start of this sequence: passengers swap at 2.5 s, victory shows at 9 s,
    // loading at 14.5 s, the interstitial is requested at 17 s and the complete panel appears at
    // 18.5 s.
    co_await vr::waitSeconds(2.5);
    // The level is read here, not passed in, since Drop_passanger starts the sequence without one.
    const int L = Menu_manager::VanLevels(engine());
    setActiveAt(drop_passangr, L, true, "drop_passangr", engine().log());
    setActiveAt(sit_passangr, L, false, "sit_passangr", engine().log());
    co_await vr::waitSeconds(6.5);
    // The level music stops first, so it does not play under the victory sound.
    audio(0)->pause();
    victorypnl->setActive(true);
    firework->setActive(true);
    audio(6)->play();
    co_await vr::waitSeconds(5.5);
    victorypnl->setActive(false);
    // Silent from here until the next scene starts.
    engine().setMasterVolume(0);
    loadingpnl->setActive(true);
    firework->setActive(false);
    withAds([](AdsController& ads) {
        ads.ShowBannerAd_Admob(1);
        ads.ShowBannerAd_Admob(2);
    });
    co_await vr::waitSeconds(2.5);
    withAds([](AdsController& ads) { ads.ShowInterstitialAd_Admob(); });
    co_await vr::waitSeconds(1.5);
    // Already inaudible since the master volume went to 0; this stops the playback itself.
    audio(6)->pause();
    completepnl->setActive(true);
    loadingpnl->setActive(false);
}

}  // namespace game
