/*
 * Shows the ad sandbox's state over the window and turns pointer and back input into calls on the
 * sandbox. update() copies the display state, and hit testing, the countdown and drawing work from
 * that copy, so an answer or a close shows only after the next update(). adLayout() gives draw()
 * and targetAt() the same rectangles, which keeps what is seen and what is hit in step. Hit
 * testing asks the consent form first, then the full-screen ad, then banners; drawing runs the
 * other way so the form ends on top.
 */
#include "desktop/ad_overlay.hpp"

#include <algorithm>
#include <cmath>

namespace vr::desktop {
namespace {

constexpr UiColor kAdBackground{0.12f, 0.13f, 0.18f, 1};
constexpr UiColor kAdAccent{0.98f, 0.80f, 0.18f, 1};
constexpr UiColor kBannerFill{0.93f, 0.93f, 0.96f, 1};
constexpr UiColor kBannerEdge{0.35f, 0.35f, 0.42f, 1};
constexpr UiColor kInk{0.12f, 0.12f, 0.16f, 1};
constexpr UiColor kWhiteInk{1, 1, 1, 1};
constexpr UiColor kDim{0, 0, 0, 0.6f};
constexpr UiColor kConsentBlue{0.16f, 0.42f, 0.85f, 1};
constexpr UiColor kDeclineGrey{0.78f, 0.79f, 0.82f, 1};

// The smaller ratio to 1280x720 wins, so the layout fits both ways: 1920x1080 gives 1.5, 1280x360
// gives 0.5. It never drops below 0.25.
float screenScale(Vec2 screen) { return std::max(0.25f, std::min(screen.x / 1280.0f, screen.y / 720.0f)); }

const char* formatTitle(ads::AdFormat f) {
    switch (f) {
        case ads::AdFormat::Banner: return "Banner";
        case ads::AdFormat::Interstitial: return "Interstitial";
        case ads::AdFormat::Rewarded: return "Rewarded";
        case ads::AdFormat::RewardedInterstitial: return "Rewarded interstitial";
        case ads::AdFormat::AppOpen: return "App open";
    }
    return "";
}

bool rewarded(ads::AdFormat f) {
    return f == ads::AdFormat::Rewarded || f == ads::AdFormat::RewardedInterstitial;
}

}  // namespace

AdLayout adLayout(Vec2 screen) {
    const float s = screenScale(screen);
    AdLayout l;
    const float c = 56 * s, m = 20 * s;
    l.close = {screen.x - m - c, m, c, c};
    // The caps matter only once screenScale has hit its 0.25 floor; above it the dialog takes at
    // most half the width. At 1280x720 the dialog is 640x340 at (320, 190).
    const float w = std::min(640 * s, screen.x - 2 * m), h = std::min(340 * s, screen.y - 2 * m);
    l.dialog = {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
    // Two buttons and three margins fill the width: at scale 1, (640 - 60) / 2 = 290 each,
    // starting at x 340 and 650.
    const float bw = (w - 3 * m) / 2, bh = 64 * s;
    l.doNotConsent = {l.dialog.x + m, l.dialog.y + h - m - bh, bw, bh};
    l.consent = {l.dialog.x + 2 * m + bw, l.dialog.y + h - m - bh, bw, bh};
    return l;
}

void AdOverlay::update() {
    display_ = sandbox().displayState();
    if (!display_.fullScreen) {
        // Forgetting the key makes the same ad start a new countdown when it comes back later.
        shownKey_.clear();
        return;
    }
    const auto& f = *display_.fullScreen;
    std::string key = std::string(ads::formatName(f.format)) + '|' + f.unitId + '|' + f.tag;
    // shownAt_ moves only when the key changes, so calling this every frame does not restart the
    // countdown.
    if (key != shownKey_) {
        shownKey_ = std::move(key);
        shownAt_ = engine_.time().realTime();
    }
}

// Empty with no full-screen ad or a configured time of zero or less. Otherwise it stops at 0: with
// 5 s in all and 2 s gone it gives 3.
std::optional<double> AdOverlay::remainingSeconds() const {
    const double total = engine_.world<ads::AdsSandbox>().config().fullScreenSeconds;
    if (!display_.fullScreen || total <= 0) return std::nullopt;
    return std::max(0.0, total - (engine_.time().realTime() - shownAt_));
}

bool AdOverlay::canClose() const {
    if (!display_.fullScreen) return false;
    if (!rewarded(display_.fullScreen->format)) return true;
    auto left = remainingSeconds();
    // With no countdown configured, a rewarded ad can be closed at once.
    return !left || *left <= 0;  // a reward is earned by watching to the end
}

AdOverlay::Target AdOverlay::targetAt(Vec2 p, Vec2 screen) const {
    const AdLayout l = adLayout(screen);
    if (display_.consentFormUp) {
        if (l.consent.contains(p)) return Target::Consent;
        if (l.doNotConsent.contains(p)) return Target::DoNotConsent;
        // Everywhere outside the two buttons counts as the dialog, the dimmed area included, so
        // nothing underneath can be hit.
        return Target::Dialog;
    }
    // Until canClose() holds, the button's corner counts as the ad itself, matching draw(), which
    // leaves the button out until then.
    if (display_.fullScreen) return canClose() && l.close.contains(p) ? Target::Close : Target::Ad;
    for (const auto& b : display_.banners) {
        UiRect r{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                 static_cast<float>(b.height)};
        if (r.contains(p)) return Target::Banner;
    }
    return Target::None;
}

bool AdOverlay::pointerDown(Vec2 p, Vec2 screen) {
    pressed_ = targetAt(p, screen);
    return pressed_ != Target::None;
}

// The position doesn't matter: a press that began on the overlay keeps the pointer even after
// sliding off it.
bool AdOverlay::pointerMove(Vec2 /*p*/) { return capturing() || modal(); }

bool AdOverlay::pointerUp(Vec2 p, Vec2 screen) {
    const Target pressed = pressed_;
    // Cleared before any return, so a release ends the capture whatever it lands on.
    pressed_ = Target::None;
    // The press began below the overlay; its release is taken only if an ad or the form is up by
    // now.
    if (pressed == Target::None) return modal();
    const Target at = targetAt(p, screen);
    // The target is worked out again at release, so sliding off a button cancels it. A press on a
    // rewarded ad's corner that turns into Close before release does nothing either. Banner and
    // Dialog presses are taken without any action.
    if (at == pressed) {
        if (pressed == Target::Close)
            sandbox().closeFullScreenAd();
        else if (pressed == Target::Ad)
            sandbox().clickFullScreenAd();
        else if (pressed == Target::Consent)
            sandbox().consent().answerForm(true);
        else if (pressed == Target::DoNotConsent)
            sandbox().consent().answerForm(false);
    }
    return true;
}

bool AdOverlay::back() {
    // The form takes the key but stays up, since only its buttons give an answer.
    if (display_.consentFormUp) return true;
    if (!display_.fullScreen) return false;
    // An ad that can't be closed yet still takes the key, so it doesn't reach what is below.
    if (canClose()) sandbox().closeFullScreenAd();
    return true;
}

void AdOverlay::draw(Painter& painter, Vec2 screen) {
    const float s = screenScale(screen);
    for (const auto& b : display_.banners) {
        UiRect r{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                 static_cast<float>(b.height)};
        painter.rect(r, kBannerFill);
        painter.outline(r, std::max(1.0f, 2 * s), kBannerEdge);
        // Text follows the banner's height within limits: at scale 1, height 50 gives 21 px and
        // height 90 is held to 34. The scale floor of 0.25 keeps the upper limit at 11.5 or more,
        // above the lower one as std::clamp requires.
        const float px = std::clamp(r.height * 0.42f, 10.0f, 30.0f * s + 4);
        UiRect inner{r.x + 10 * s, r.y, std::max(r.width - 20 * s, 1.0f), r.height};
        painter.text("Test ad", inner, px, TextAlignment::Left, kInk, false);
        painter.text(std::to_string(b.width) + "x" + std::to_string(b.height), inner, px * 0.7f,
                     TextAlignment::Right, kBannerEdge, false);
    }

    if (display_.fullScreen) {
        const auto& f = *display_.fullScreen;
        const UiRect all{0, 0, screen.x, screen.y};
        painter.rect(all, kAdBackground);
        painter.rect({0, screen.y * 0.30f, screen.x, 6 * s}, kAdAccent);
        painter.text("Test ad", {0, screen.y * 0.34f, screen.x, 90 * s}, 72 * s, TextAlignment::Center,
                     kWhiteInk, false);
        painter.text(std::string(formatTitle(f.format)) + " \xC2\xB7 " + f.unitId,
                     {0, screen.y * 0.34f + 95 * s, screen.x, 40 * s}, 24 * s, TextAlignment::Center,
                     kAdAccent, false);
        std::string footer;
        if (auto left = remainingSeconds()) {
            // Rounding up shows 2.3 s as 3 and reaches 0 only when the time is over, so "Reward
            // earned" appears together with the close button.
            const int n = static_cast<int>(std::ceil(*left));
            if (rewarded(f.format))
                footer = n > 0 ? "Reward in " + std::to_string(n) + " s" : "Reward earned";
            else
                footer = "Closes in " + std::to_string(std::max(n, 0)) + " s";
        } else {
            footer = rewarded(f.format) ? "Reward earned" : "Close the ad to go on";
        }
        painter.text(footer, {0, screen.y - 110 * s, screen.x, 50 * s}, 30 * s, TextAlignment::Center,
                     kWhiteInk, false);
        if (canClose()) {
            const AdLayout l = adLayout(screen);
            painter.rect(l.close, {1, 1, 1, 0.92f});
            painter.text("\xE2\x9C\x95", l.close, 34 * s, TextAlignment::Center, kInk, false);
        }
    }

    if (display_.consentFormUp) {
        const AdLayout l = adLayout(screen);
        painter.rect({0, 0, screen.x, screen.y}, kDim);
        painter.rect(l.dialog, {1, 1, 1, 1});
        // The same margin as in adLayout(), so the text lines up with the buttons. At scale 1 the
        // body text box ends 30 px above them.
        const float m = 20 * s;
        painter.text("Your privacy", {l.dialog.x + m, l.dialog.y + m, l.dialog.width - 2 * m, 44 * s},
                     32 * s, TextAlignment::Left, kInk, false);
        painter.text("This game and its ad partners would like to use data from this device to show "
                     "ads that suit you. You can play either way.",
                     {l.dialog.x + m, l.dialog.y + m + 56 * s, l.dialog.width - 2 * m, 150 * s},
                     22 * s, TextAlignment::TopLeft, kInk, true);
        painter.rect(l.doNotConsent, kDeclineGrey);
        painter.text("Do not consent", l.doNotConsent, 24 * s, TextAlignment::Center, kInk, false);
        painter.rect(l.consent, kConsentBlue);
        painter.text("Consent", l.consent, 24 * s, TextAlignment::Center, kWhiteInk, false);
    }
}

}  // namespace vr::desktop
