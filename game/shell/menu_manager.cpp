/*
 * Drives the main menu from stored settings and button handlers. On start it resets time and
 * volume, swaps the banners, and fills in the profile and level buttons from the settings store.
 * Choosing a level writes the session's level number and enables the confirm button; confirming
 * shows the loading panel and starts a sequence that ends in the gameplay scene. Banner 0 belongs
 * to the menu itself and banner 2 to the loading and exit views, so each handler that shows one
 * hides the other.
 */
#include "game/shell/menu_manager.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/settings_store.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/shell/links.hpp"
#include "game/shell/pictures.hpp"
#include "platform/options/options_system.hpp"
#include "platform/vehicle/control_mode.hpp"

namespace game {

void Menu_manager::onStart() {
    vr::Engine& e = engine();
    auto& store = e.settings();
    e.setTimeScale(1);
    e.setMasterVolume(1);
    withAds([](AdsController& ads) {
        ads.ShowBannerAd_Admob(0);
        ads.HideBannerAd_Admob(2);
    });
    // The flag is stored as soon as the privacy panel is shown, not when the player responds, so
    // later starts go straight to the home panel while the setting is kept.
    if (store.getInt("Getinfo") == 0) {
        store.setInt("Getinfo", 1);
        privacypnl->setActive(true);
        homepnl->setActive(false);
    }
    if (store.getInt("UserProfileInfo") == 1) {
        username->setText(store.getString("UserName"));
        // The stored index is passed on unchecked because pictureAt handles one outside the list.
        MenuProfile->picture = pictureAt(Avaterpicks, store.getInt("UserProfile"), "avatar", e.log());
        Profilelogo->picture = pictureAt(logo, store.getInt("LogoProfile"), "logo", e.log());
    }
    if (store.getInt("UserProfileInfo") == 1)
        ProfileCountry->picture =
            pictureAt(CountryFlag, store.getInt("CountryProfile"), "country flag", e.log());
    unlockLevels();
}

// Only opens levels; buttons without a stored 1 keep their scene state unless the level before
// them is done. With three buttons and only "Quorlix0" at 1, button 0 swaps its two child objects,
// button 1 becomes enabled and loses its child 1, and button 2 is untouched.
void Menu_manager::unlockLevels() {
    auto& store = engine().settings();
    for (std::size_t i = 0; i < lvlbuttons.size(); ++i) {
        if (store.getInt("Quorlix" + std::to_string(i)) != 1) continue;
        vr::SceneObject& button = *lvlbuttons[i];
        button.child(0)->setActive(true);
        button.child(1)->setActive(false);
        // The last level has no successor to open.
        if (i + 1 < lvlbuttons.size()) {
            vr::SceneObject& next = *lvlbuttons[i + 1];
            next.getComponent<vr::Button>()->setEnabled(true);
            next.child(1)->setActive(false);
        }
    }
}

void Menu_manager::onUpdate() {
    // Read again each update, so a coin change made elsewhere shows without a notification.
    Totlcoins->setText(std::to_string(engine().settings().getInt("coins")));
}

void Menu_manager::Play_van() {
    homepnl->setActive(false);
    modepnl->setActive(true);
}

// The player's one stored choice of control mode, which the options panel shows too.
void Menu_manager::Streing() {
    engine().world<vr::options::OptionsSystem>().setControlMode(
        vr::vehicle::ControlMode::SteeringWheel);
}

void Menu_manager::Buttons() {
    engine().world<vr::options::OptionsSystem>().setControlMode(
        vr::vehicle::ControlMode::TouchButtons);
}

void Menu_manager::Select_vanlvl(int lvlno) {
    // Kept in the session rather than in this component, so the number survives the scene load
    // that follows.
    VanLevels(engine()) = lvlno;
    selectlvl->setInteractable(true);
}

void Menu_manager::Selectlvl() {
    loading->setActive(true);
    // Run as a sequence so that frames go on, and the loading panel can be seen, during the waits.
    startSequence(Wait_vanlvl(), "Wait_vanlvl");
}

vr::Sequence Menu_manager::Wait_vanlvl() {
    withAds([](AdsController& ads) {
        ads.ShowBannerAd_Admob(2);
        ads.HideBannerAd_Admob(0);
    });
    co_await vr::waitSeconds(2.5);
    withAds([](AdsController& ads) { ads.ShowInterstitialAd_Admob(); });
    // The load follows 1.5 s after the interstitial is requested, 4 s of waiting in total, whether
    // or not an ad appeared or was closed.
    co_await vr::waitSeconds(1.5);
    engine().loadScene("Van-gameplay");
}

void Menu_manager::Yes() { engine().quit(); }

void Menu_manager::Ad_exitpnl() {
    withAds([](AdsController& ads) {
        ads.HideBannerAd_Admob(0);
        ads.ShowBannerAd_Admob(2);
    });
}

// Reverses Ad_exitpnl and restores the banner state set in onStart.
void Menu_manager::Ad_backToExit() {
    withAds([](AdsController& ads) {
        ads.ShowBannerAd_Admob(0);
        ads.HideBannerAd_Admob(2);
    });
}

void Menu_manager::Show_interstial() {
    withAds([](AdsController& ads) { ads.ShowInterstitialAd_Admob(); });
}

void Menu_manager::Rateus() {
    const auto& links = linkSettings();
    engine().openUrl(buildLink(links.storeAddress, "/store/apps/details", {{"id", links.gamePackage}}));
}

void Menu_manager::Moregame() {
    // buildLink encodes the space in the developer name as "%20" and joins the second pair with an
    // ampersand.
    const auto& links = linkSettings();
    engine().openUrl(buildLink(links.storeAddress, "/store/apps/developer",
                               {{"id", links.developerName}, {"hl", "en"}}));
}

void Menu_manager::Privacy() {
    engine().openUrl(buildLink(linkSettings().makerSite, "/2022/07/privacy-policy-guidelines.html", {}));
}

void Menu_manager::AD() {
    const auto& links = linkSettings();
    engine().openUrl(buildLink(links.storeAddress, "/store/apps/details",
                               {{"id", links.siblingPackage}, {"hl", "en"}}));
}

}  // namespace game
