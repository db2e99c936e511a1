/*
 * On start, puts the time scale back to 1, starts the timed panel sequence and picks a quality
 * level from the device's memory. The sequence runs beside the scene and ends by loading the menu,
 * so nothing else here has to trigger the change of scene.
 */
#include "game/shell/splaash.hpp"

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "game/ads/ads_controller.hpp"

namespace game {

void pickQualityForDevice(vr::Engine& e) {
    // Four independent tests, each asking the device again, exactly one of which matches.
    auto& platform = e.platform();
    // The upper bounds are inclusive: 2048 MB gives level 0, 2049 gives level 1, 4096 gives level
    // 2 and 4097 gives level 3.
    if (platform.systemMemoryMb() <= 2048) e.setQualityLevel(0, true);
    if (int m = platform.systemMemoryMb(); m > 2048 && m <= 3072) e.setQualityLevel(1, true);
    if (int m = platform.systemMemoryMb(); m > 3072 && m <= 4096) e.setQualityLevel(2, true);
    if (platform.systemMemoryMb() > 4096) e.setQualityLevel(3, true);
}

void Splaash::onStart() {
    vr::Engine& e = engine();
    // The waits below count scaled time, so a scale left at 0 would hold the splash on its first
    // panel.
    e.setTimeScale(1);
    startSequence(Wiat_loadscene(), "Wiat_loadscene");
    pickQualityForDevice(e);
}

vr::Sequence Splaash::Wiat_loadscene() {
    co_await vr::waitSeconds(3.5);
    logopnl->setActive(false);
    loading->setActive(true);
    // Asked for here, the banners have 5.5 + 3.5 = 9 s before the menu load.
    withAds([](AdsController& ads) {
        ads.ShowBannerAd_Admob(1);
        ads.ShowBannerAd_Admob(2);
    });
    co_await vr::waitSeconds(5.5);
    loading->setActive(false);
    loading1->setActive(true);
    co_await vr::waitSeconds(3.5);
    engine().loadScene("Van_menu");
}

}  // namespace game
