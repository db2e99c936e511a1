// The reward panels of "Van_menu".
//
//   rewardpnl   seven day tiles (marker, claim button, lock, coins received), countdown,
//               coin label, loading overlays, no-internet panel; DailyReward on its own
//               always-active object, so the countdown runs while the panel is closed
//   spinpnl     the wheel (Spin_wheel on it) with eight sectors, spin, back and watch-ad
//               controls, coin label, result text, coin display and sounds
#include "scenes/rewards_panels.hpp"

#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/pictures.hpp"
#include "engine/settings_store.hpp"
#include "engine/sound_synth.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/ads/reward_ready_check.hpp"
#include "game/rewards/daily_reward.hpp"
#include "game/rewards/spin_wheel.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {
namespace {

constexpr vr::UiColor kMarker{0.2f, 0.85f, 0.3f, 0.45f};
constexpr vr::UiColor kLockShade{0, 0, 0, 0.55f};
constexpr vr::UiColor kGold{0.98f, 0.78f, 0.2f, 1};
constexpr vr::UiColor kShade{0, 0, 0, 0.6f};

// Eight sectors of 45 degrees; each border belongs to both neighbours and the first in order
// pays.
using Sector = game::Spin_wheel::RotationRewardRange;
constexpr std::array<Sector, 8> kSectors{{
    {0, 45, 100, false},
    {45, 90, 200, false},
    {90, 135, 300, false},
    {135, 180, 500, false},
    {180, 225, 100, false},
    {225, 270, 250, false},
    {270, 315, 400, false},
    {315, 360, 1000, true},
}};

std::string indexed(const std::string& name, std::size_t i) {
    return name + std::to_string(i);
}

/// A coin icon and a label named labelName, top right; returns the label.
vr::Text& coinBar(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                  const std::string& labelName, const std::string& text) {
    vr::SceneObject& bar = element(e, parent, name, {1000, 24, 250, 66});
    bar.addComponent<vr::Image>().color = {0, 0, 0, 0.35f};
    image(e, bar, name + "_icon", {8, 6, 54, 54}, kWhite, vr::makeCoinIcon());
    return label(e, bar, labelName, {66, 0, 176, 66}, text, 32);
}

// Clockwise from the top in canvas units (y down). A z rotation of a turns the wheel so that
// its local angle 360 - a comes under the pointer at the top: a sector is drawn there.
float sectorDrawAngle(const Sector& s) {
    return 360.0f - (s.minRotation + s.maxRotation) / 2.0f;
}

vr::PictureRef makeWheelPicture(std::span<const Sector> sectors) {
    constexpr int kSize = 256;  // pixels: drawn 400 units across, and turned
    constexpr std::uint32_t kColours[] = {0xFF2E7DF5, 0xFF30C9F2, 0xFF5BC84A, 0xFFE0A33A,
                                          0xFFB85CD6, 0xFF4A5CE8, 0xFF2FB2A4, 0xFF1E90FF};
    auto pic = std::make_shared<vr::Picture>();
    pic->name = "spin_wheel";
    pic->width = pic->height = kSize;
    pic->pixels.assign(kSize * kSize, 0);
    const float c = kSize / 2.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float radius = std::sqrt(dx * dx + dy * dy);
            // A pixel inside the edge, so the turned picture's border never clips the rim.
            if (radius > c - 1) continue;
            std::uint32_t& px = pic->pixels[y * kSize + x];
            if (radius > c - 6 || radius < 12) {
                px = 0xFFFFFFFF;  // rim and hub
                continue;
            }
            float clockwise = std::atan2(dx, -dy) * vr::kRadToDeg;
            if (clockwise < 0) clockwise += 360;
            const float stop = std::fmod(360.0f - clockwise, 360.0f);
            px = 0xFF808080;  // no sector
            for (std::size_t i = 0; i < sectors.size(); ++i)
                if (sectors[i].minRotation <= stop && stop <= sectors[i].maxRotation) {
                    px = kColours[i % std::size(kColours)];
                    break;
                }
        }
    return pic;
}

vr::AudioSource& sound(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                       vr::SoundKind kind) {
    auto& source = e.createObject(name, &parent).addComponent<vr::AudioSource>();
    source.setClip(vr::makeSound(kind));
    return source;
}

void buildCalendar(vr::Engine& e, vr::SceneObject& canvas, vr::SceneObject& homepnl) {
    vr::SceneObject& rewardpnl = panel(e, canvas, "rewardpnl", false, kPanelSolid);
    auto& reward = e.createObject("DailyReward").addComponent<game::DailyReward>();

    title(e, rewardpnl, "rewardpnl_title", "Daily reward");
    reward.txt_timer =
        label(e, rewardpnl, "txt_timer", {340, 92, 600, 50}, "No Reward Yet!!", 32).ref<vr::Text>();
    reward.txt_timer1 =
        label(e, rewardpnl, "txt_timer1", {440, 144, 400, 50}, "00:00:00", 34).ref<vr::Text>();
    reward.highscoretext = coinBar(e, rewardpnl, "rewardcoins", "highscoretext",
                                   std::to_string(e.settings().getInt("coins")))
                               .ref<vr::Text>();

    constexpr float kTileW = 160, kTileH = 300, kGap = 16, kLeft = 32, kTop = 220;
    for (std::size_t i = 0; i < game::DailyReward::kDayCoins.size(); ++i) {
        const std::string amount = std::to_string(game::DailyReward::kDayCoins[i]);
        vr::SceneObject& tile = element(e, rewardpnl, indexed("day", i + 1),
                                        {kLeft + i * (kTileW + kGap), kTop, kTileW, kTileH});
        tile.addComponent<vr::Image>().color = kButtonDark;
        // Back to front: marker, texts, claim button, lock, coins received.
        auto& marker = image(e, tile, indexed("buttons", i), {0, 0, kTileW, kTileH}, kMarker);
        marker.object().setActive(false);
        label(e, tile, indexed("day_title", i), {0, 10, kTileW, 40}, "Day " + std::to_string(i + 1),
              28);
        image(e, tile, indexed("day_coin", i), {50, 62, 60, 60}, kWhite, vr::makeCoinIcon());
        label(e, tile, indexed("day_amount", i), {0, 128, kTileW, 40}, amount, 30);

        auto& claim = button(e, tile, indexed("ClaimButton", i), {15, 226, 130, 56}, "Claim",
                             "ClaimReward", call(reward, &game::DailyReward::ClaimReward));
        // One press per claim: the button stays inert until the display of the coins closes.
        vr::Ref<vr::Button> claimRef = claim.ref<vr::Button>();
        claim.bindClick("ClaimReward", [claimRef] { claimRef->setInteractable(false); });
        claim.object().setActive(false);

        auto& lock = image(e, tile, indexed("loack", i), {0, 0, kTileW, kTileH}, kLockShade);
        image(e, lock.object(), indexed("loack_icon", i), {50, 170, 60, 60}, kWhite,
              vr::makeLockIcon());

        auto& money = image(e, tile, indexed("Money", i), {0, 0, kTileW, kTileH}, kGold);
        image(e, money.object(), indexed("Money_coin", i), {40, 40, 80, 80}, kWhite,
              vr::makeCoinIcon());
        label(e, money.object(), indexed("Money_amount", i), {0, 130, kTileW, 50}, "+" + amount,
              34);
        // Paid already: OK closes the display and takes the claim buttons away, so a claimed
        // day cannot pay twice.
        auto& collect =
            button(e, money.object(), indexed("Exit_reward", i), {15, 226, 130, 56}, "OK",
                   "Exit_reward", call(reward, &game::DailyReward::Exit_reward));
        also(collect, "Exit_rewardpnl", &reward, &game::DailyReward::Exit_rewardpnl);
        money.object().setActive(false);

        reward.buttons.push_back(marker.object().ref());
        reward.ClaimButton.push_back(claim.object().ref());
        reward.loack.push_back(lock.object().ref());
        reward.Money.push_back(money.object().ref());
    }

    auto& close = panelButton(e, rewardpnl, false, rewardpnl, {40, 620, 200, 70}, "Back");
    also(close, "Exit_rewardpnl", &reward, &game::DailyReward::Exit_rewardpnl);

    vr::SceneObject& overlay = panel(e, rewardpnl, "poornetloading0", false, kShade);
    vr::SceneObject& badge = element(e, rewardpnl, "poornetloading1", {490, 320, 300, 80});
    badge.addComponent<vr::Image>().color = kPanel;
    caption(e, badge, "Loading...", 32);
    badge.setActive(false);
    reward.poornetloading = {overlay.ref(), badge.ref()};

    vr::SceneObject& wifipnl = panel(e, rewardpnl, "wifipnl", false, kShade);
    label(e, wifipnl, "wifipnl_text", {340, 310, 600, 100}, "No internet connection", 40);
    reward.wifipnl = wifipnl.ref();

    reward.rewardpnl = rewardpnl.ref();
    reward.menuunpnl = homepnl.ref();
    // The menu's own loading panel, when it has one; nothing here switches it.
    if (vr::SceneObject* loading = canvas.findDescendant("loading"))
        reward.loading = loading->ref();

    panelButton(e, homepnl, true, rewardpnl, {300, kHomeRowY, 220, 70}, "Daily reward");
}

void buildWheel(vr::Engine& e, vr::SceneObject& canvas, vr::SceneObject& homepnl) {
    vr::SceneObject& spinpnl = panel(e, canvas, "spinpnl", false, kPanelSolid);
    title(e, spinpnl, "spinpnl_title", "Spin the wheel");

    constexpr float kWheel = 400;  // canvas units across
    vr::SceneObject& wheelObject = element(e, spinpnl, "Spin_wheel", {440, 110, kWheel, kWheel});
    // The wheel turns about its centre.
    auto* wheelRect = wheelObject.getComponent<vr::RectTransform>();
    wheelRect->pivot = {0.5f, 0.5f};
    wheelRect->anchoredPosition = {440 + kWheel / 2, 110 + kWheel / 2};
    wheelObject.addComponent<vr::Image>(makeWheelPicture(kSectors));
    auto& wheel = wheelObject.addComponent<game::Spin_wheel>();
    wheel.rotationRewardRanges.assign(kSectors.begin(), kSectors.end());
    for (std::size_t i = 0; i < kSectors.size(); ++i) {
        const float a = sectorDrawAngle(kSectors[i]) * vr::kDegToRad;
        constexpr float kRadius = 140, kW = 90, kH = 40;
        label(e, wheelObject, indexed("sector", i),
              {kWheel / 2 + kRadius * std::sin(a) - kW / 2,
               kWheel / 2 - kRadius * std::cos(a) - kH / 2, kW, kH},
              std::to_string(kSectors[i].rewardAmount), 28);
    }
    image(e, spinpnl, "pointer", {625, 92, 30, 40}, {0.9f, 0.15f, 0.15f, 1});

    wheel.TotalScore_SW = coinBar(e, spinpnl, "spincoins", "TotalScore_SW",
                                  "$ " + std::to_string(e.settings().getInt("coins")))
                              .ref<vr::Text>();
    wheel.RewardAmount_Text =
        label(e, spinpnl, "RewardAmount_Text", {40, 120, 360, 50}, "Win up to 1000$", 30)
            .ref<vr::Text>();
    wheel.rewardMessageText =
        label(e, spinpnl, "rewardMessageText", {340, 590, 600, 40}, "", 30).ref<vr::Text>();

    auto& spin = button(e, spinpnl, "spinButton", {540, 520, 200, 64}, "Spin", "StartSpin",
                        call(wheel, &game::Spin_wheel::StartSpin));
    wheel.spinButton = spin.ref<vr::Button>();

    // Offered only while a rewarded ad is ready: the gate keeps it inert and its ad badge hidden
    // until then. The caption sits on the button itself, so it stays readable while locked.
    vr::SceneObject& watchObject = element(e, spinpnl, "WatchAD_btn", {780, 520, 380, 64});
    watchObject.addComponent<vr::Image>().color = kButtonDark;
    auto& watch = watchObject.addComponent<vr::Button>();
    watch.bindClick("WatchadforSpin", call(wheel, &game::Spin_wheel::WatchadforSpin));
    watchObject.addComponent<vr::Text>("Watch ad: spin again").fontSize = 24;
    auto& badge = image(e, watchObject, "WatchAD_badge", {8, 12, 40, 40}, kGold);
    caption(e, badge.object(), "AD", 18).color = {0.1f, 0.1f, 0.1f, 1};
    watchObject.addComponent<game::RewardReadyCheck>();
    vr::Ref<game::Spin_wheel> wheelRef = wheel.ref<game::Spin_wheel>();
    watch.bindClick("ShowRewardedAd_Admob", [wheelRef] {
        game::withAds([wheelRef](game::AdsController& ads) {
            ads.ShowRewardedAd_Admob([wheelRef] {
                if (auto* w = wheelRef.get()) w->Reward_Ad();
            });
        });
    });
    wheel.WatchAD_btn = watch.object().ref();

    // A button that only closes the panel, named after the field that hides it during a spin.
    auto& back = panelButton(e, spinpnl, false, spinpnl, {40, 620, 200, 70}, "Back");
    back.object().setName("Back_Button");
    wheel.Back_Button = back.ref<vr::Button>();

    vr::SceneObject& money = element(e, spinpnl, "Money", {440, 210, 400, 200});
    money.addComponent<vr::Image>().color = kGold;
    image(e, money, "Money_coin", {160, 20, 80, 80}, kWhite, vr::makeCoinIcon());
    label(e, money, "Money_text", {0, 120, 400, 60}, "Coins added!", 36);
    money.setActive(false);
    wheel.Money = money.ref();

    vr::SceneObject& imag = element(e, spinpnl, "imag", {440, 250, 400, 120});
    imag.addComponent<vr::Image>().color = kPanel;
    caption(e, imag, "Loading ad...", 32);
    imag.setActive(false);
    wheel.imag = imag.ref();
    // Closing the panel stops the wheel's sequences, which would leave these up for good.
    vr::Ref<vr::SceneObject> moneyRef = money.ref(), imagRef = imag.ref();
    back.bindClick("close_spinpnl", [moneyRef, imagRef] {
        moneyRef->setActive(false);
        imagRef->setActive(false);
    });

    vr::SceneObject& wifi = panel(e, spinpnl, "wifi", false, kShade);
    label(e, wifi, "wifi_text", {340, 280, 600, 100}, "No internet connection", 40);
    panelButton(e, wifi, false, wifi, {540, 420, 200, 70}, "OK");
    wheel.wifi = wifi.ref();

    wheel.MoneySound = sound(e, spinpnl, "MoneySound", vr::SoundKind::Coin).ref<vr::AudioSource>();
    wheel.SpinSound =
        sound(e, spinpnl, "SpinSound", vr::SoundKind::SpinTick).ref<vr::AudioSource>();

    panelButton(e, homepnl, true, spinpnl, {760, kHomeRowY, 220, 70}, "Spin wheel");
}

}  // namespace

void buildRewardPanels(vr::Engine& e, vr::SceneObject& canvas, vr::SceneObject& homepnl) {
    buildCalendar(e, canvas, homepnl);
    buildWheel(e, canvas, homepnl);
}

}  // namespace scenes
