/*
 * Builds two separate object trees: the ad services, and a panel of buttons for trying them out.
 * buildAdsServices makes an inactive host, puts the manager with its unit records on it, hands
 * references to the facade, hangs the canvas below and then wakes the host. buildAdTestPanel keeps
 * no reference to any of those objects: its ad buttons call a Testingads component on the panel
 * itself, and the remove-ads button goes through game::withAds when pressed.
 */
#include "scenes/ads_services.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/ads/testingads.hpp"
#include "platform/ads_sdk/ads_sdk.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {
namespace {

constexpr int kAdsCanvasOrder = 990;  // over the scenes' canvases, under the alert dialog
constexpr vr::UiColor kBlack{0, 0, 0, 1};
constexpr vr::UiColor kDim{0, 0, 0, 0.7f};

using Manager = game::AdmobManager;
using BannerSize = Manager::_bannerAd::BannerAdSize;

// Production identifiers of this build; TestMode keeps them unused until release.
Manager::_bannerAd bannerUnit(const char* id, vr::ads::AdPosition position, BannerSize size) {
    // Only the Android identifier, position and size are filled in; other fields keep whatever the
    // type gives them.
    Manager::_bannerAd unit;
    unit.ANDROID = id;
    unit._AdPosition = position;
    unit.adSize = size;
    return unit;
}

void authorUnits(Manager& m) {
    using vr::ads::AdPosition;
    // The assignment replaces the whole list, so a unit's place here is its index: 0 the bottom
    // banner, 1 the top one, 2 the medium rectangle. The test panel numbers its banner rows 0 to
    // 2, so a change in length here needs its loop changed too.
    m._BannerAdUnit = {
        bannerUnit("ca-app-pub-4718203956127734/3081654927", AdPosition::Bottom,
                   BannerSize::Banner),
        bannerUnit("ca-app-pub-4718203956127734/7265019348", AdPosition::Top, BannerSize::Banner),
        bannerUnit("ca-app-pub-4718203956127734/5532908716", AdPosition::Bottom,
                   BannerSize::MediumRectangle),
    };
    m._InterstitialAdUnit = {{"ca-app-pub-4718203956127734/9140372685", {}}};
    m._RewardedAdUnit = {{"ca-app-pub-4718203956127734/2896413570", {}}};
    m._RewardedInterstitalAdUnit = {{"ca-app-pub-4718203956127734/6603827154", {}}};
    // A single record, not a list like the units above.
    m._AppOpenAdUnit = {"ca-app-pub-4718203956127734/1357924680", {}};
}

void buildCountdownPanel(vr::Engine& e, vr::SceneObject& canvas, game::_loadingAdStuff& stuff) {
    vr::SceneObject& timer = panel(e, canvas, "_Timer_Panel", true, kClear);
    // Inside the panel, so hiding the panel hides it too.
    vr::SceneObject& background = panel(e, timer, "_BackGround", true, kDim);
    // Its middle falls at (640, 360): 490 + 300 / 2 and 250 + 220 / 2. Made after the background,
    // so it draws above the dimming.
    vr::Image& box = image(e, timer, "CountdownBox", {490, 250, 300, 220}, kPanel);
    // Title and number are children of the box, so their rectangles are relative to it and follow
    // when it moves.
    label(e, box.object(), "CountdownTitle", {0, 20, 300, 50}, "Ad starts in", 28);
    auto& display = element(e, box.object(), "_CountdownDisplay", {0, 80, 300, 110})
                        .addComponent<vr::RichTextLabel>("5");
    display.fontSize = 72;
    stuff._Timer_Panel = timer.ref();
    stuff._BackGround = background.ref();
    stuff._CountdownDisplay = display.ref<vr::RichTextLabel>();
}

}  // namespace

void buildAdsServices(vr::Engine& e, vr::SceneObject& keptAliveRoot) {
    // Built inactive and woken at the end, so the facade starts its manager with every field
    // set even when built outside a scene load. The manager shares the facade's object: it
    // must be active when the facade starts it.
    vr::SceneObject& host = e.createObject("AdsController", &keptAliveRoot);
    host.setActive(false);

    auto& manager = host.addComponent<Manager>();
    authorUnits(manager);
    // Sits on a child of the inactive host, so it too wakes only with the final setActive, after
    // the manager has its reference.
    auto& consent =
        e.createObject("_consentController", &host).addComponent<vr::ads::ConsentController>();
    manager._consentController = consent.ref<vr::ads::ConsentController>();

    auto& ads = host.addComponent<game::AdsController>();
    ads.TestMode = true;
    ads.DebugMode = false;
    // Needs the manager component to exist already, hence the order of the two addComponent calls.
    ads._admobManager = manager.ref<Manager>();
    ads.isAdMobActive = true;
    ads.adPriority = {game::AdNetwork::AdMob};

    vr::SceneObject& canvas = e.createObject("AdsCanvas", &host);
    canvas.addComponent<vr::Canvas>().sortOrder = kAdsCanvasOrder;
    canvas.addComponent<vr::RectTransform>().stretch();
    // Starts hidden, and is made before the countdown panel so that the countdown draws over the
    // black.
    vr::SceneObject& backdrop = panel(e, canvas, "BlackBackgroundImage", false, kBlack);
    ads.BlackBackgroundImage = backdrop.ref();
    buildCountdownPanel(e, canvas, ads._LoadingAdStuff);

    host.setActive(true);
}

void buildAdTestPanel(vr::Engine& e, vr::SceneObject& parent) {
    vr::SceneObject& pnl = panel(e, parent, "testadspnl", false);
    auto& t = pnl.addComponent<game::Testingads>();
    label(e, pnl, "testadspnl_title", {340, 20, 600, 50}, "Ad test panel", 32);

    using T = game::Testingads;
    const float w = 280, h = 56;
    for (int i = 0; i < 3; ++i) {
        // The number goes into the object names to keep the three rows distinct; the operation
        // name is shared by the rows, and the index travels in the bound call.
        const std::string n = std::to_string(i);
        // Rows start at 100, 170 and 240; buttons 56 high leave a gap of 14.
        const float y = 100 + i * 70.0f;
        button(e, pnl, "ShowBanner_Admob" + n, {40, y, w, h}, "Show banner " + n,
               "ShowBanner_Admob", call(t, &T::ShowBanner_Admob, i));
        button(e, pnl, "HideBanner_Admob" + n, {340, y, w, h}, "Hide banner " + n,
               "HideBanner_Admob", call(t, &T::HideBanner_Admob, i), kButtonDark);
        button(e, pnl, "DestroyBanner_Admob" + n, {640, y, w, h}, "Destroy banner " + n,
               "DestroyBanner_Admob", call(t, &T::DestroyBanner_Admob, i), kButtonDark);
    }
    struct Entry {
        const char* op;
        const char* caption;
        void (T::*method)();
    };
    // `op` serves as both object name and operation name, since each entry gets just one button.
    const Entry fullScreen[] = {
        {"ShowInterStitial_Admob", "Interstitial", &T::ShowInterStitial_Admob},
        {"ShowInterStitialLoading_Admob", "Interstitial (countdown)",
         &T::ShowInterStitialLoading_Admob},
        {"ShowRewarded_Admob", "Rewarded", &T::ShowRewarded_Admob},
        {"ShowRewardedLoading_Admob", "Rewarded (countdown)", &T::ShowRewardedLoading_Admob},
        {"ShowRewardedInterstitial_Admob", "Rewarded inter.", &T::ShowRewardedInterstitial_Admob},
        {"ShowRewardedInterstitialLoading_Admob", "Rewarded inter. (countdown)",
         &T::ShowRewardedInterstitialLoading_Admob},
    };
    // The bound is the number of entries in fullScreen and must change with it.
    for (int i = 0; i < 6; ++i) {
        const Entry& entry = fullScreen[i];
        // Three to a row: i % 3 picks the column and the integer division i / 3 the row. Entry 4
        // lands at x = 40 + 300 = 340, y = 320 + 70 = 390 and ends at 446, above the MAX row at
        // 480.
        button(e, pnl, entry.op, {40 + (i % 3) * 300.0f, 320 + (i / 3) * 70.0f, w, h},
               entry.caption, entry.op, call(t, entry.method));
    }
    button(e, pnl, "ShowBanner_MAX0", {40, 480, w, h}, "MAX banner", "ShowBanner_MAX",
           call(t, &T::ShowBanner_MAX, 0), kButtonDark);
    button(e, pnl, "HideBanner_MAX0", {340, 480, w, h}, "MAX hide banner", "HideBanner_MAX",
           call(t, &T::HideBanner_MAX, 0), kButtonDark);
    button(e, pnl, "ShowInterStitial_MAX", {640, 480, w, h}, "MAX interstitial",
           "ShowInterStitial_MAX", call(t, &T::ShowInterStitial_MAX), kButtonDark);
    button(e, pnl, "ShowRewarded_MAX", {940, 480, w, h}, "MAX rewarded", "ShowRewarded_MAX",
           call(t, &T::ShowRewarded_MAX), kButtonDark);
    // The lambda captures nothing, so building the panel needs no facade.
    button(e, pnl, "RemoveAds", {940, 100, w, h}, "Remove ads", "RemoveAds",
           [] { game::withAds([](game::AdsController& a) { a.RemoveAds(); }); });

    panelButton(e, pnl, false, pnl, {540, 620, 200, 64}, "Close");
    // Sits on `parent`, because a button inside the inactive panel could not be pressed to open
    // it.
    panelButton(e, parent, true, pnl, {1190, 8, 80, 40}, "ads");
}

}  // namespace scenes
