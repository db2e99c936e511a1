#include "game/rewards/daily_reward.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "game/rewards/coins.hpp"
#include "game/rewards/date_time_extension.hpp"

namespace game {
namespace {

constexpr double kLoadAdWait = 3.5;       // s
constexpr double kNoInternetDelay = 0.1;  // s
constexpr double kNoInternetShown = 2.5;  // s
constexpr std::int64_t kNextRewardMinutes = 1440;

/// The day 1 to 7 that a day number names, or 0 for any other value.
int calendarDay(float dayNumber) {
    if (!(dayNumber >= 1.0f && dayNumber <= 7.0f) || dayNumber != std::floor(dayNumber)) return 0;
    return static_cast<int>(dayNumber);
}

/// A claim puts the next reward a day of real time ahead; a saved date further ahead than that
/// comes from a clock since set back (or a claim made on a clock set forward), and would lock
/// the calendar for longer than a day. It is brought back to a day from now and saved.
vr::LocalDateTime withinADay(vr::Engine& e, vr::LocalDateTime saved) {
    const vr::LocalDateTime latest = e.platform().localTimeAfter(kNextRewardMinutes * 60);
    if (saved <= latest) return saved;
    e.log().info("daily reward: the saved date " + saved.isoText() +
                 " is more than a day ahead; the next reward is a day from now");
    DateTimeExtension::SaveDate(e, latest, "SavedDate");
    return latest;
}

void setActiveAt(const std::vector<vr::Ref<vr::SceneObject>>& list, int index, bool active) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) list[index]->setActive(active);
}

// At least two digits.
void appendD2(std::string& out, std::int64_t value) {
    if (value < 10) out += '0';
    out += std::to_string(value);
}

}  // namespace

std::string DailyReward::countdownText(std::int64_t remainingSeconds) {
    // Whole hours, so a fresh day reads 24:00:00; a wait never lasts longer (see withinADay).
    const std::int64_t left = std::max<std::int64_t>(remainingSeconds, 0);
    std::string text;
    appendD2(text, left / 3600);
    text += ':';
    appendD2(text, left / 60 % 60);
    text += ':';
    appendD2(text, left % 60);
    return text;
}

void DailyReward::onStart() {
    // Runs up to its first wait now, so it sees the day number as it was before this start.
    startSequence(CheckTimer(), "CheckTimer");
    auto& store = engine().settings();
    for (std::size_t i = 0; i < loack.size(); ++i)
        if (store.getInt("RewardClaimed" + std::to_string(i)) == 1) loack[i]->setActive(false);
    rewards = store.getFloat("Rewardscore");
}

vr::Sequence DailyReward::CheckTimer() {
    vr::Engine& e = engine();
    auto& store = e.settings();
    // A reward already waiting stays claimable whatever the clock says since (set back, say),
    // so the status line and the claim buttons agree.
    if (store.getFloat("Rewards") != 1.0f) {
        vr::LocalDateTime saved = withinADay(e, DateTimeExtension::GetSavedDate(e, "SavedDate"));
        // Whole seconds on both sides, so "more than 0 minutes" is "more than 0 seconds".
        std::int64_t remaining = saved.secondsSince(e.platform().localNow());
        if (remaining > 0) {
            txt_timer->setText("No Reward Yet!!");
            for (auto& marker : buttons) marker->setActive(false);
        }
        while (remaining > 0) {
            txt_timer1->setText(countdownText(remaining));
            co_await vr::waitSeconds(1.0);
            saved = withinADay(e, saved);
            remaining = saved.secondsSince(e.platform().localNow());
        }
    }
    // The wait is over: the reward is claimable now, without leaving the menu.
    txt_timer1->setText(countdownText(0));
    txt_timer->setText("Claim Your Reward!!");
    if (store.getInt("once") == 0) {
        vr::SettingsStore::Together together(store);  // a kill must not open a day unpaid
        store.setInt("once", 1);
        store.setFloat("Rewards", 1.0f);
        store.setFloat("Rewardscore", store.getFloat("Rewardscore") + 1.0f);
    }
    rewards = store.getFloat("Rewardscore");
    // After day 7 (or a day number that names no day) a new week begins at day 1.
    if (calendarDay(rewards) == 0) startNewWeek();
    setActiveAt(ClaimButton, calendarDay(rewards) - 1, true);
}

void DailyReward::startNewWeek() {
    auto& store = engine().settings();
    char day[32];
    std::snprintf(day, sizeof day, "%g", static_cast<double>(rewards));
    engine().log().info(std::string("daily reward: day ") + day +
                        " names no day of the week; a new week begins at day 1");
    rewards = 1.0f;
    vr::SettingsStore::Together together(store);
    store.setFloat("Rewardscore", rewards);
    for (std::size_t i = 0; i < kDayCoins.size(); ++i) {
        const std::string key = "RewardClaimed" + std::to_string(i);
        if (store.getInt(key) == 1) store.setInt(key, 0);
        setActiveAt(loack, static_cast<int>(i), true);
    }
}

void DailyReward::onUpdate() {
    if (engine().settings().getFloat("Rewards") != 1.0f) return;
    const int day = calendarDay(rewards);
    if (day == 0) return;
    setActiveAt(loack, day - 1, false);
    setActiveAt(buttons, day - 1, true);
    setActiveAt(ClaimButton, day - 1, true);
}

void DailyReward::ClaimReward() {
    vr::Engine& e = engine();
    auto& store = e.settings();
    // A claim is one fact: a kill inside it must neither lose the day nor pay it twice.
    vr::SettingsStore::Together together(store);
    store.setInt("once", 0);
    store.setFloat("Rewards", 0.0f);
    if (const int day = calendarDay(rewards)) {
        addCoins(store, kDayCoins[day - 1]);
        setActiveAt(loack, day - 1, false);
        store.setInt("RewardClaimed" + std::to_string(day - 1), 1);
        setActiveAt(Money, day - 1, true);
    }
    highscoretext->setText(std::to_string(store.getInt("coins")));
    // A day of real time: across a daylight-saving change the local clock then reads an hour
    // more or less than now.
    DateTimeExtension::SaveDate(e, e.platform().localTimeAfter(kNextRewardMinutes * 60),
                                "SavedDate");
    stopAllSequences();
    startSequence(CheckTimer(), "CheckTimer");
}

void DailyReward::Exit_reward() {
    for (auto& overlay : poornetloading) overlay->setActive(true);
    startSequence(Load_Ad(), "Load_Ad");
}

vr::Sequence DailyReward::Load_Ad() {
    co_await vr::waitSeconds(kLoadAdWait);
    for (auto& display : Money) display->setActive(false);
    for (auto& overlay : poornetloading) overlay->setActive(false);
    for (auto& claim : ClaimButton)
        if (auto* b = claim->getComponent<vr::Button>()) b->setInteractable(true);
    if (!engine().platform().networkReachable()) startSequence(NoInternet(), "NoInternet");
}

void DailyReward::Exit_rewardpnl() {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        setActiveAt(ClaimButton, static_cast<int>(i), false);
}

vr::Sequence DailyReward::NoInternet() {
    co_await vr::waitSeconds(kNoInternetDelay);
    wifipnl->setActive(true);
    co_await vr::waitSeconds(kNoInternetShown);
    wifipnl->setActive(false);
}

}  // namespace game
