// The seven-day reward calendar of the main menu: day 1 pays 200 coins, day 7 pays 1400. A
// reward becomes available 24 hours of real time after the last claim (at once on a first run),
// across a daylight-saving change too; a saved date more than a day ahead (the clock was set
// back) is brought back to a day from now. A missed day does not reset the calendar; after day 7
// a new week begins at day 1. While none is available the panel counts down, and the reward
// becomes claimable the moment the countdown ends. A reward once claimable stays so until it
// is claimed, whatever the clock does meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"
#include "engine/ui.hpp"

namespace game {

class DailyReward : public vr::Component {
public:
    /// Coins of days 1 to 7.
    static constexpr std::array<std::int32_t, 7> kDayCoins{200, 400, 600, 800, 1000, 1200, 1400};

    vr::Ref<vr::Text> txt_timer;
    vr::Ref<vr::Text> txt_timer1;

private:
    float rewards = 0;  // the day number, mirror of "Rewardscore"

public:
    // Per day, entry d-1 for day d.
    std::vector<vr::Ref<vr::SceneObject>> buttons;
    std::vector<vr::Ref<vr::SceneObject>> ClaimButton;
    std::vector<vr::Ref<vr::SceneObject>> loack;
    vr::Ref<vr::Text> highscoretext;
    std::vector<vr::Ref<vr::SceneObject>> Money;
    std::vector<vr::Ref<vr::SceneObject>> poornetloading;
    vr::Ref<vr::SceneObject> menuunpnl;
    vr::Ref<vr::SceneObject> wifipnl;
    vr::Ref<vr::SceneObject> rewardpnl;
    vr::Ref<vr::SceneObject> loading;

    void ClaimReward();
    vr::Sequence CheckTimer();
    void Exit_reward();
    void Exit_rewardpnl();
    vr::Sequence NoInternet();

    /// "HH:MM:SS" of a remaining time in whole hours, minutes and seconds: a fresh day reads
    /// "24:00:00"; a time already past reads "00:00:00".
    static std::string countdownText(std::int64_t remainingSeconds);

protected:
    void onStart() override;
    void onUpdate() override;

private:
    vr::Sequence Load_Ad();
    /// Day 1 again, with every day of the calendar locked and unclaimed.
    void startNewWeek();
};

}  // namespace game
