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
#include "engine/made_once.hpp"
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
constexpr vr::UiColor kLockBadge{0.08f, 0.10f, 0.16f, 1};
constexpr vr::UiColor kGold{0.98f, 0.78f, 0.2f, 1};
constexpr vr::UiColor kGoldText{1.0f, 0.84f, 0.35f, 1};
constexpr vr::UiColor kShade{0, 0, 0, 0.6f};
constexpr vr::UiColor kDarkInk{0.1f, 0.1f, 0.1f, 1};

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
    vr::SceneObject& bar = well(e, parent, name, {1000, 24, 250, 66}).object();
    image(e, bar, name + "_icon", {8, 6, 54, 54}, kWhite, vr::makeCoinIcon());
    return label(e, bar, labelName, {66, 0, 176, 66}, text, kHeadingText);
}

// Clockwise from the top in canvas units (y down). A z rotation of a turns the wheel so that
// its local angle 360 - a comes under the pointer at the top: a sector is drawn there.
float sectorDrawAngle(const Sector& s) {
    return 360.0f - (s.minRotation + s.maxRotation) / 2.0f;
}

vr::PictureRef makeWheelPicture(std::span<const Sector> sectors) {
    constexpr int kSize = 512;  // pixels: drawn 440 units across, and turned
    auto pic = std::make_shared<vr::Picture>();
    pic->name = "spin_wheel";
    pic->width = pic->height = kSize;
    // Drawn when a renderer first asks: a headless run never pays for the pixels.
    std::vector<Sector> ranges(sectors.begin(), sectors.end());
    pic->drawn = std::make_shared<const vr::MadeOnce<std::vector<std::uint32_t>>>([ranges] {
        constexpr std::uint32_t kColours[] = {0xFF2E7DF5, 0xFF30C9F2, 0xFF5BC84A, 0xFFE0A33A,
                                              0xFFB85CD6, 0xFF4A5CE8, 0xFF2FB2A4, 0xFF1E90FF};
        std::vector<std::uint32_t> pixels(kSize * kSize, 0);
        const float c = kSize / 2.0f;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float dx = x + 0.5f - c, dy = y + 0.5f - c;
                const float radius = std::sqrt(dx * dx + dy * dy);
                // A pixel inside the edge, so the turned picture's border never clips the rim.
                if (radius > c - 1) continue;
                std::uint32_t& px = pixels[y * kSize + x];
                if (radius > c - 12 || radius < 24) {
                    px = 0xFFFFFFFF;  // rim and hub
                    continue;
                }
                float clockwise = std::atan2(dx, -dy) * vr::kRadToDeg;
                if (clockwise < 0) clockwise += 360;
                const float stop = std::fmod(360.0f - clockwise, 360.0f);
                px = 0xFF808080;  // no sector
                for (std::size_t i = 0; i < ranges.size(); ++i)
                    if (ranges[i].minRotation <= stop && stop <= ranges[i].maxRotation) {
                        px = kColours[i % std::size(kColours)];
                        break;
                    }
            }
        return pixels;
    });
    return pic;
}

vr::AudioSource& sound(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                       vr::SoundKind kind) {
    auto& source = e.createObject(name, &parent).addComponent<vr::AudioSource>();
    source.setClip(vr::makeSound(kind));
    return source;
}

/// A message on a card of its own over a dimmed panel.
vr::SceneObject& notice(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                        const std::string& text) {
    vr::SceneObject& o = panel(e, parent, name, false, kShade);
    vr::Image& card = image(e, o, name + "_card", {340, 250, 600, 220}, kCard);
    card.cornerRadius = kCardRadius;
    card.shadow = kCardShadow;
    label(e, card.object(), name + "_text", {30, 20, 540, 100}, text, kTitleText);
    return o;
}

void buildCalendar(vr::Engine& e, vr::SceneObject& canvas, vr::SceneObject& homepnl) {
    vr::SceneObject& rewardpnl = cardPanel(e, canvas, "rewardpnl", false);
    auto& reward = e.createObject("DailyReward").addComponent<game::DailyReward>();

    title(e, rewardpnl, "rewardpnl_title", "Daily reward");
    reward.txt_timer =
        label(e, rewardpnl, "txt_timer", {340, 92, 600, 50}, "No Reward Yet!!", kHeadingText).ref<vr::Text>();
    reward.txt_timer1 =
        label(e, rewardpnl, "txt_timer1", {440, 144, 400, 50}, "00:00:00", kHeadingText).ref<vr::Text>();
    reward.highscoretext = coinBar(e, rewardpnl, "rewardcoins", "highscoretext",
                                   std::to_string(e.settings().getInt("coins")))
                               .ref<vr::Text>();

    constexpr float kTileW = 160, kTileH = 300, kGap = 16, kLeft = 32, kTop = 220;
    for (std::size_t i = 0; i < game::DailyReward::kDayCoins.size(); ++i) {
        const std::string amount = std::to_string(game::DailyReward::kDayCoins[i]);
        vr::SceneObject& tile = well(e, rewardpnl, indexed("day", i + 1),
                                     {kLeft + i * (kTileW + kGap), kTop, kTileW, kTileH})
                                    .object();
        // Back to front: marker, texts, then the bottom slot, where the claim button or the
        // lock shows, under the day's coins and never over them; the coins received last.
        auto& marker = well(e, tile, indexed("buttons", i), {0, 0, kTileW, kTileH}, kMarker);
        marker.object().setActive(false);
        label(e, tile, indexed("day_title", i), {0, 12, kTileW, 40}, "Day " + std::to_string(i + 1),
              kBodyText);
        image(e, tile, indexed("day_coin", i), {44, 62, 72, 72}, kWhite, vr::makeCoinIcon());
        label(e, tile, indexed("day_amount", i), {0, 146, kTileW, 44}, amount, kHeadingText, kGoldText);

        constexpr Box kSlot{14, 226, kTileW - 28, 56};
        auto& claim = button(e, tile, indexed("ClaimButton", i), kSlot, "Claim",
                             "ClaimReward", call(reward, &game::DailyReward::ClaimReward));
        // One press per claim: the button stays inert until the display of the coins closes.
        vr::Ref<vr::Button> claimRef = claim.ref<vr::Button>();
        claim.bindClick("ClaimReward", [claimRef] { claimRef->setInteractable(false); });
        claim.object().setActive(false);

        auto& lock = well(e, tile, indexed("loack", i), kSlot, kLockBadge);
        image(e, lock.object(), indexed("loack_icon", i), {8, 10, 36, 36}, kWhite, vr::makeLockIcon());
        label(e, lock.object(), indexed("loack_text", i), {46, 0, kSlot.w - 50, kSlot.h}, "Locked",
              kSmallText, {0.75f, 0.78f, 0.85f, 1});

        auto& money = well(e, tile, indexed("Money", i), {0, 0, kTileW, kTileH}, kGold);
        image(e, money.object(), indexed("Money_coin", i), {40, 40, 80, 80}, kWhite,
              vr::makeCoinIcon());
        label(e, money.object(), indexed("Money_amount", i), {0, 130, kTileW, 50}, "+" + amount,
              kHeadingText, kDarkInk);
        // Paid already: OK closes the display and takes the claim buttons away, so a claimed
        // day cannot pay twice.
        auto& collect =
            button(e, money.object(), indexed("Exit_reward", i), kSlot, "OK",
                   "Exit_reward", call(reward, &game::DailyReward::Exit_reward), kButtonDark);
        also(collect, "Exit_rewardpnl", &reward, &game::DailyReward::Exit_rewardpnl);
        money.object().setActive(false);

        reward.buttons.push_back(marker.object().ref());
        reward.ClaimButton.push_back(claim.object().ref());
        reward.loack.push_back(lock.object().ref());
        reward.Money.push_back(money.object().ref());
    }

    auto& close = panelButton(e, rewardpnl, false, rewardpnl, {40, 620, 200, 70}, "Back");
    withIcon(e, close, vr::makeBackIcon());
    also(close, "Exit_rewardpnl", &reward, &game::DailyReward::Exit_rewardpnl);

    vr::SceneObject& overlay = panel(e, rewardpnl, "poornetloading0", false, kShade);
    vr::Image& badge = well(e, rewardpnl, "poornetloading1", {490, 320, 300, 80}, kCard);
    badge.shadow = kCardShadow;
    caption(e, badge.object(), "Loading...", kHeadingText);
    badge.object().setActive(false);
    reward.poornetloading = {overlay.ref(), badge.object().ref()};

    reward.wifipnl = notice(e, rewardpnl, "wifipnl", "No internet connection").ref();

    reward.rewardpnl = rewardpnl.ref();
    reward.menuunpnl = homepnl.ref();
    // The menu's own loading panel, when it has one; nothing here switches it.
    if (vr::SceneObject* loading = canvas.findDescendant("loading"))
        reward.loading = loading->ref();

    withIcon(e, panelButton(e, homepnl, true, rewardpnl, {300, kHomeRowY, 220, 70}, "Daily reward"),
             vr::makeCoinIcon());
}

void buildWheel(vr::Engine& e, vr::SceneObject& canvas, vr::SceneObject& homepnl) {
    vr::SceneObject& spinpnl = cardPanel(e, canvas, "spinpnl", false);
    title(e, spinpnl, "spinpnl_title", "Spin the wheel");

    // The wheel on the right, the prize line, result and controls in a column on the left.
    constexpr float kWheel = 440;  // canvas units across
    constexpr vr::Vec2 kHub{830, 370};
    vr::SceneObject& wheelObject =
        element(e, spinpnl, "Spin_wheel", {kHub.x - kWheel / 2, kHub.y - kWheel / 2, kWheel, kWheel});
    // The wheel turns about its centre.
    auto* wheelRect = wheelObject.getComponent<vr::RectTransform>();
    wheelRect->pivot = {0.5f, 0.5f};
    wheelRect->anchoredPosition = {kHub.x, kHub.y};
    wheelObject.addComponent<vr::Image>(makeWheelPicture(kSectors));
    auto& wheel = wheelObject.addComponent<game::Spin_wheel>();
    wheel.rotationRewardRanges.assign(kSectors.begin(), kSectors.end());
    for (std::size_t i = 0; i < kSectors.size(); ++i) {
        const float a = sectorDrawAngle(kSectors[i]) * vr::kDegToRad;
        constexpr float kRadius = 150, kW = 96, kH = 40;
        label(e, wheelObject, indexed("sector", i),
              {kWheel / 2 + kRadius * std::sin(a) - kW / 2,
               kWheel / 2 - kRadius * std::cos(a) - kH / 2, kW, kH},
              std::to_string(kSectors[i].rewardAmount), kBodyText)
            .shadowColor = kTextShadow;
    }
    // A red arrow over the rim at the top, pointing at the sector that pays.
    vr::Image& pointer = image(e, spinpnl, "pointer", {0, 0, 48, 48}, {0.9f, 0.15f, 0.15f, 1},
                               vr::makePlayIcon());
    auto* pointerRect = pointer.object().getComponent<vr::RectTransform>();
    pointerRect->pivot = {0.5f, 0.5f};
    pointerRect->anchoredPosition = {kHub.x, kHub.y - kWheel / 2 - 10};
    pointer.object().setLocalRotation(vr::Quat::euler(0, 0, 90));

    wheel.TotalScore_SW = coinBar(e, spinpnl, "spincoins", "TotalScore_SW",
                                  "$ " + std::to_string(e.settings().getInt("coins")))
                              .ref<vr::Text>();
    wheel.RewardAmount_Text =
        label(e, spinpnl, "RewardAmount_Text", {60, 140, 440, 50}, "Win up to 1000$", kHeadingText,
              kGoldText)
            .ref<vr::Text>();
    wheel.rewardMessageText =
        label(e, spinpnl, "rewardMessageText", {60, 200, 440, 90}, "", kBodyText).ref<vr::Text>();

    auto& spin = button(e, spinpnl, "spinButton", {100, 310, 360, 90}, "Spin", "StartSpin",
                        call(wheel, &game::Spin_wheel::StartSpin));
    withIcon(e, spin, vr::makePlayIcon());
    wheel.spinButton = spin.ref<vr::Button>();

    // Offered only while a rewarded ad is ready: the gate keeps it inert and its ad badge hidden
    // until then. The caption sits on the button itself, so it stays readable while locked.
    vr::SceneObject& watchObject = element(e, spinpnl, "WatchAD_btn", {100, 424, 360, 64});
    auto& watchFace = watchObject.addComponent<vr::Image>();
    watchFace.color = kButtonDark;
    watchFace.cornerRadius = kButtonRadius;
    watchFace.shadow = kButtonShadow;
    auto& watch = watchObject.addComponent<vr::Button>();
    watch.bindClick("WatchadforSpin", call(wheel, &game::Spin_wheel::WatchadforSpin));
    auto& watchText = watchObject.addComponent<vr::Text>("Watch ad: spin again");
    watchText.fontSize = kSmallButtonText;
    watchText.shadowColor = kTextShadow;
    auto& badge = well(e, watchObject, "WatchAD_badge", {10, 12, 40, 40}, kGold);
    caption(e, badge.object(), "AD", 18).color = kDarkInk;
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
    withIcon(e, back, vr::makeBackIcon());
    back.object().setName("Back_Button");
    wheel.Back_Button = back.ref<vr::Button>();

    vr::Image& moneyCard = well(e, spinpnl, "Money", {kHub.x - 200, kHub.y - 100, 400, 200}, kGold);
    moneyCard.shadow = kCardShadow;
    vr::SceneObject& money = moneyCard.object();
    image(e, money, "Money_coin", {160, 20, 80, 80}, kWhite, vr::makeCoinIcon());
    label(e, money, "Money_text", {0, 120, 400, 60}, "Coins added!", kTitleText, kDarkInk);
    money.setActive(false);
    wheel.Money = money.ref();

    vr::Image& imagCard = well(e, spinpnl, "imag", {kHub.x - 200, kHub.y - 60, 400, 120}, kCard);
    imagCard.shadow = kCardShadow;
    vr::SceneObject& imag = imagCard.object();
    caption(e, imag, "Loading ad...", kHeadingText);
    imag.setActive(false);
    wheel.imag = imag.ref();
    // Closing the panel stops the wheel's sequences, which would leave these up for good.
    vr::Ref<vr::SceneObject> moneyRef = money.ref(), imagRef = imag.ref();
    back.bindClick("close_spinpnl", [moneyRef, imagRef] {
        moneyRef->setActive(false);
        imagRef->setActive(false);
    });

    vr::SceneObject& wifi = notice(e, spinpnl, "wifi", "No internet connection");
    panelButton(e, *wifi.findDescendant("wifi_card"), false, wifi, {200, 130, 200, 70}, "OK");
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
