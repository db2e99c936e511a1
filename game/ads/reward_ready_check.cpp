/*
 * Each activation closes the gate and starts one polling sequence, which opens the gate at the
 * first successful check and then ends. The two halves share heirarchy: onEnable fills it and
 * hides its entries, and CheckIfRewardReady shows those same entries. onDisable stops the polling
 * by the name onEnable started it under, so the two strings must match.
 */
#include "game/ads/reward_ready_check.hpp"

#include "engine/engine.hpp"
#include "engine/ui_widgets.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"

namespace game {
namespace {

// Parent before children: the starting object lands at index 0, which lets onEnable spare the
// button by starting its loop at 1.
void collect(vr::SceneObject& object, std::vector<vr::Ref<vr::SceneObject>>& out) {
    out.push_back(object.ref());
    for (vr::SceneObject* child : object.children()) collect(*child, out);
}

}  // namespace

void RewardReadyCheck::onCreate() {
    if (!RewardedBtn)
        if (auto* button = object().getComponent<vr::Button>())
            RewardedBtn = button->ref<vr::Button>();
}

void RewardReadyCheck::onEnable() {
    vr::Button* button = RewardedBtn.get();
    if (!button) {
        engine().log().error("RewardReadyCheck on " + object().name() + ": no RewardedBtn");
        return;
    }
    button->setInteractable(false);
    vr::SceneObject& root = button->object();
    if (root.childCount() > 0) {
        // Without the clear, a second activation would append the button again past index 0, and
        // the loop below would hide it.
        heirarchy.clear();
        collect(root, heirarchy);
        // The button itself stays visible.
        for (std::size_t i = 1; i < heirarchy.size(); ++i)
            if (vr::SceneObject* o = heirarchy[i].get()) o->setActive(false);
    }
    startSequence(CheckIfRewardReady(), "CheckIfRewardReady");
}

void RewardReadyCheck::onDisable() {
    stopSequence("CheckIfRewardReady");
}

bool RewardReadyCheck::rewardReady() {
    AdsController* ads = AdsController::Instance.get();
    if (!ads) return false;
    AdmobManager* manager = ads->_admobManager.get();
    if (!manager || manager->_rewardedAd.empty()) return false;
    const auto& ad = manager->_rewardedAd.front();
    // A slot can exist without an ad object in it, hence the test before canShowAd.
    return ad && ad->canShowAd();
}

vr::Sequence RewardReadyCheck::CheckIfRewardReady() {
    for (;;) {
        // Checked before the first wait, so an ad that is already loaded opens the button without
        // a RecheckTime delay.
        if (rewardReady()) {
            if (vr::Button* button = RewardedBtn.get()) {
                button->setInteractable(true);
                if (button->object().childCount() > 0)
                    for (auto& entry : heirarchy)
                        if (vr::SceneObject* o = entry.get()) o->setActive(true);
            }
            co_return;
        }
        // Real time keeps the polling going while the time scale is 0.
        co_await vr::waitRealSeconds(RecheckTime);
    }
}

}  // namespace game
