// The daily reward calendar and the spin wheel, driven through their "Van_menu" panels on a
// settable clock: the platform's local time follows the engine's real time from clockStart().
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/ui.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/rewards/daily_reward.hpp"
#include "game/rewards/spin_wheel.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "scenes/ads_services.hpp"
#include "scenes/rewards_panels.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

using vr::PressResult;
using vr::SettingType;

// In a test stepped by this amount, a speed of 180 degrees/s turns the wheel by exactly 45 degrees
// a frame, which lets angles and speeds be compared with == instead of a tolerance.
constexpr vr::Ticks kQuarter = vr::kTicksPerSecond / 4;     // 0.25 s, exact in float
// Fine enough to check both sides of a deadline: 69 such frames make 3.45 s and the 70th reaches
// 3.5 s.
constexpr vr::Ticks kTwentieth = vr::kTicksPerSecond / 20;  // 0.05 s
constexpr std::int64_t kHour = 3600, kDay = 86400;          // s

// The fields form a valid date, so the optional is dereferenced unchecked. Expected texts in the
// tests follow from this moment: one day on reads "3/11/2026 9:30:00 PM".
vr::LocalDateTime clockStart() {
    return *vr::LocalDateTime::fromFields(2026, 3, 10, 21, 30, 0);
}

// Holds the menu scene, the settable clock and lookups by object name. Settings outlive a reload
// of the scene, so a test sets up its stored state first and then calls openMenu() to see what the
// components make of it.
class RewardsTest : public vr::testing::EngineTest {
protected:
    RewardsTest() {
        platform.clockStart = clockStart();
        // Read anew on each request, so local time moves only when a test steps the engine.
        // Stepping 60 frames of 1/60 s moves the wall clock by one second.
        platform.elapsedSeconds = [this] { return engine.time().realTime(); };
        engine.registerScene(0, "Van_menu", [](vr::Engine& e) {
            vr::SceneObject& canvas = scenes::makeCanvas(e, "MenuCanvas");
            vr::SceneObject& homepnl = scenes::filler(e, canvas, "homepnl");
            scenes::buildRewardPanels(e, canvas, homepnl);
        });
    }

    /// Loads (or reloads) the menu and runs its first frame, where the components start.
    void openMenu(vr::Ticks dt = vr::kTicksPerSecond / 60) {
        // Loading alone is not enough to check anything: the components start in the frame that
        // follows. The scene is built anew, so references taken from an earlier load must be
        // fetched again.
        engine.loadScene(0);
        step(1, dt);
    }

    // Finds inactive objects too, which the checks for hidden panels rely on. A wrong name throws
    // with that name in the message, so it cannot pass for an inactive object.
    vr::SceneObject& obj(const std::string& name) {
        vr::SceneObject* o = engine.findAny(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    bool active(const std::string& name) { return obj(name).activeSelf(); }
    // The named object must carry a Text component, as the result is used unchecked. The returned
    // reference belongs to that component and must not be kept across openMenu().
    const std::string& text(const std::string& name) {
        return obj(name).getComponent<vr::Text>()->text();
    }
    bool interactable(const std::string& name) {
        return obj(name).getComponent<vr::Button>()->interactable();
    }
    // The name given here need not be that of the button object: "StartSpin" is pressed, while
    // "spinButton" is the object whose state is checked.
    PressResult press(const std::string& name) { return engine.world<vr::UiSystem>().press(name); }

    /// The stored type of a key, or nullopt when absent.
    std::optional<SettingType> typeOf(const std::string& key) {
        for (const auto& entry : settings.entries())
            if (entry.key == key) return entry.type();
        return std::nullopt;
    }
    // Counts from the clock's start, not from the current time; negative values lie in the past.
    // After frames have run, the distance to the present is shorter by the time stepped.
    void saveDateIn(std::int64_t seconds) {
        settings.setString("SavedDate", clockStart().plusSeconds(seconds).cultureText());
    }
    // Element i stands for day i + 1, because the object names count from 0: "ClaimButton2"
    // belongs to day 3.
    std::vector<bool> activeDays(const std::string& field) {
        std::vector<bool> out;
        for (int i = 0; i < 7; ++i) out.push_back(active(field + std::to_string(i)));
        return out;
    }
};

// Daily reward calendar ----------------------------------------------------------------------

TEST_F(RewardsTest, FreshInstallClaimsDayOneAtOnceAndCountsDownADay) {
    openMenu();
    EXPECT_EQ(text("txt_timer"), "Claim Your Reward!!");
    // Three keys carry the calendar's state. "Rewardscore" is the day number, "Rewards" is 1 while
    // a reward waits to be claimed, and "once" is 1 once the day has been advanced for that
    // reward. Claiming puts the last two back to 0 and leaves the day as it is.
    EXPECT_EQ(settings.getFloat("Rewardscore"), 1.0f);
    EXPECT_EQ(settings.getFloat("Rewards"), 1.0f);
    EXPECT_EQ(settings.getInt("once"), 1);
    EXPECT_TRUE(active("ClaimButton0"));
    EXPECT_TRUE(active("buttons0"));
    EXPECT_FALSE(active("loack0"));

    ASSERT_EQ(press("open_rewardpnl"), PressResult::Clicked);
    ASSERT_EQ(press("ClaimReward"), PressResult::Clicked);
    EXPECT_EQ(settings.getInt("coins"), 200);
    EXPECT_EQ(text("highscoretext"), "200");
    EXPECT_TRUE(active("Money0"));
    EXPECT_FALSE(interactable("ClaimButton0")) << "one press per claim";
    EXPECT_EQ(settings.getString("SavedDate"), "3/11/2026 9:30:00 PM");
    // No frame has run since the press, so the claim itself must refresh the status line, the
    // countdown and the buttons.
    EXPECT_EQ(text("txt_timer"), "No Reward Yet!!");
    EXPECT_FALSE(active("buttons0"));
    EXPECT_EQ(text("txt_timer1"), "24:00:00") << "a whole day to go, not a day dropped";
    // With the opening frame, 61/60 s have now passed, just over one whole second, so the
    // countdown has lost one.
    step(60);
    EXPECT_EQ(text("txt_timer1"), "23:59:59");
}

TEST_F(RewardsTest, ClaimPaysTheDayReadAddWriteWithTypedKeys) {
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        // A balance other than zero tells adding from overwriting: day 3 must end at 50 + 600 =
        // 650.
        settings.setInt("coins", 50);
        // Stores the day before the one under test, with no advance made yet ("once" 0) and the
        // wait over. Opening the menu then moves the calendar forward by one, so 2 becomes 3 and
        // the third claim button shows.
        settings.setFloat("Rewardscore", static_cast<float>(day - 1));
        settings.setInt("once", 0);
        saveDateIn(-kHour);
        openMenu();
        const std::string claim = "ClaimButton" + std::to_string(day - 1);
        ASSERT_TRUE(active(claim));
        // Opened directly rather than through its menu button, and on every pass, because
        // openMenu() has rebuilt the scene.
        obj("rewardpnl").setActive(true);
        ASSERT_EQ(press("ClaimReward"), PressResult::Clicked);

        EXPECT_EQ(settings.getInt("coins"), 50 + DailyReward::kDayCoins[day - 1]);
        EXPECT_EQ(settings.getInt("RewardClaimed" + std::to_string(day - 1)), 1);
        EXPECT_EQ(settings.getFloat("Rewardscore"), static_cast<float>(day));
        EXPECT_EQ(settings.getFloat("Rewards"), 0.0f);
        EXPECT_EQ(settings.getInt("once"), 0);
        // A value check alone would miss a change of type. The day number and the waiting flag are
        // stored as floats although they hold whole numbers, and players' stored data depends on
        // the types staying put.
        EXPECT_EQ(typeOf("Rewardscore"), SettingType::Float);
        EXPECT_EQ(typeOf("Rewards"), SettingType::Float);
        EXPECT_EQ(typeOf("once"), SettingType::Int);
        EXPECT_EQ(typeOf("RewardClaimed" + std::to_string(day - 1)), SettingType::Int);
        EXPECT_EQ(typeOf("SavedDate"), SettingType::String);
        // No frame runs between the press and this reading, so both see the same local time. The
        // next reward is due 1440 minutes after the claim, not after the previous due date, so
        // claiming late shifts the schedule.
        const auto claimedAt = engine.platform().localNow();
        EXPECT_EQ(settings.getString("SavedDate"), claimedAt.plusMinutes(1440).cultureText());
        EXPECT_TRUE(active("Money" + std::to_string(day - 1)));
        EXPECT_FALSE(active("loack" + std::to_string(day - 1)));
    }
}

// One wait and the text it must show. For example 3661 s is one hour, one minute and one second,
// hence "01:01:01".
struct CountdownCase {
    std::int64_t remaining;  // s from the clock's start to the saved date
    const char* shown;
};

class CountdownTest : public RewardsTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, WaitingShowsHoursMinutesAndSeconds) {
    // Day 2 is claimed and its wait still runs. The opening frame is already 1/60 s in, yet a full
    // day must still show as "24:00:00": a fraction of a second may not cost a whole one, and 24
    // hours may not wrap to zero.
    settings.setFloat("Rewardscore", 2);
    settings.setInt("once", 0);
    saveDateIn(GetParam().remaining);
    openMenu();
    EXPECT_EQ(text("txt_timer"), "No Reward Yet!!");
    EXPECT_EQ(text("txt_timer1"), GetParam().shown);
    EXPECT_EQ(activeDays("ClaimButton"), std::vector<bool>(7, false));
    EXPECT_EQ(activeDays("buttons"), std::vector<bool>(7, false));
    EXPECT_EQ(settings.getFloat("Rewardscore"), 2.0f) << "no day passes while waiting";
}

INSTANTIATE_TEST_SUITE_P(Remaining, CountdownTest,
                         ::testing::Values(CountdownCase{kDay, "24:00:00"},
                                           CountdownCase{kDay - 1, "23:59:59"},
                                           CountdownCase{3661, "01:01:01"},
                                           CountdownCase{59, "00:00:59"}));

TEST_F(RewardsTest, TheRewardBecomesClaimableTheMomentTheCountdownEnds) {
    // Frame by frame, and with one slow frame that overshoots the end.
    for (vr::Ticks frame : {vr::kTicksPerSecond / 60, 3 * vr::kTicksPerSecond}) {
        SCOPED_TRACE(frame);
        settings.setFloat("Rewardscore", 2);
        settings.setInt("once", 0);
        settings.setFloat("Rewards", 0);
        // Taken from the current time and not through saveDateIn(), because the first pass has
        // already moved the clock by about two seconds when the second one begins.
        settings.setString("SavedDate", engine.platform().localNow().plusSeconds(1).cultureText());
        openMenu();
        EXPECT_EQ(text("txt_timer1"), "00:00:01");
        EXPECT_EQ(text("txt_timer"), "No Reward Yet!!");
        obj("rewardpnl").setActive(true);
        // While the last second runs, the claim must be refused even with the panel open.
        EXPECT_NE(press("ClaimReward"), PressResult::Clicked);
        // Covers at least two seconds in either case: 2 * 60 + 1 = 121 frames of 1/60 s, or 0 + 1
        // = a single frame of 3 s, since the integer division gives 0 there.
        step(static_cast<int>(2 * vr::kTicksPerSecond / frame) + 1, frame);
        EXPECT_EQ(text("txt_timer1"), "00:00:00") << "never below zero";
        EXPECT_EQ(text("txt_timer"), "Claim Your Reward!!");
        // The day moves from 2 to 3 during play, without a reload, and exactly once although many
        // frames follow the end of the countdown.
        EXPECT_EQ(settings.getFloat("Rewardscore"), 3.0f);
        EXPECT_EQ(activeDays("ClaimButton"),
                  (std::vector<bool>{false, false, true, false, false, false, false}));
        settings.setInt("coins", 0);
        ASSERT_EQ(press("ClaimReward"), PressResult::Clicked);
        EXPECT_EQ(settings.getInt("coins"), 600);
    }
}

TEST_F(RewardsTest, AWeekAwayAdvancesTheDayOnceAndPaysOnlyTheNextDay) {
    // Seven days late after day 3. Missed days are neither paid nor skipped nor a reason to start
    // over: the calendar goes to day 4 and pays its 800 coins.
    settings.setFloat("Rewardscore", 3);
    settings.setInt("once", 0);
    saveDateIn(-7 * kDay);
    openMenu();
    EXPECT_EQ(settings.getFloat("Rewardscore"), 4.0f);
    // The saved date still lies in the past, so only the stored "once" flag keeps the second
    // opening from moving on to day 5.
    openMenu();  // the menu opened again before claiming
    EXPECT_EQ(settings.getFloat("Rewardscore"), 4.0f);
    EXPECT_EQ(activeDays("ClaimButton"),
              (std::vector<bool>{false, false, false, true, false, false, false}));

    obj("rewardpnl").setActive(true);
    ASSERT_EQ(press("ClaimReward"), PressResult::Clicked);
    EXPECT_EQ(settings.getInt("coins"), 800);
    // The first press made the button inert, so a double press cannot pay twice.
    EXPECT_EQ(press("ClaimReward"), PressResult::NotInteractable);
    EXPECT_EQ(settings.getInt("coins"), 800);
}

TEST_F(RewardsTest, AfterDaySevenANewWeekStartsAtDayOne) {
    // Day 7 claimed and its wait over; and a day number an older build left stuck at 8.
    struct Case {
        // The stored day number before the menu opens.
        float day;
        // Also used for "Rewards": 0 means the advance is still to come, 1 that a reward is
        // already waiting. So {7, 0} wraps while advancing, and {8, 1} has to be put right with no
        // advance due.
        int once;
    };
    for (const Case& c : {Case{7, 0}, Case{8, 1}}) {
        SCOPED_TRACE(c.day);
        settings.setFloat("Rewardscore", c.day);
        settings.setInt("once", c.once);
        settings.setFloat("Rewards", static_cast<float>(c.once));
        // A finished week has all seven days marked as claimed. Unless these flags are cleared on
        // the wrap, the new week would open with its later days unlocked.
        for (int i = 0; i < 7; ++i) settings.setInt("RewardClaimed" + std::to_string(i), 1);
        settings.setInt("coins", 0);
        saveDateIn(-kHour);
        openMenu();
        // Extra frames show that the wrap settles at day 1 and is not repeated or carried on to
        // day 2.
        step(3);
        EXPECT_EQ(text("txt_timer"), "Claim Your Reward!!");
        EXPECT_EQ(settings.getFloat("Rewardscore"), 1.0f);
        EXPECT_EQ(activeDays("ClaimButton"),
                  (std::vector<bool>{true, false, false, false, false, false, false}));
        EXPECT_EQ(activeDays("loack"),
                  (std::vector<bool>{false, true, true, true, true, true, true}));
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(settings.getInt("RewardClaimed" + std::to_string(i)), 0) << i;
        obj("rewardpnl").setActive(true);
        ASSERT_EQ(press("ClaimReward"), PressResult::Clicked);
        EXPECT_EQ(settings.getInt("coins"), 200);
        EXPECT_EQ(settings.getInt("RewardClaimed0"), 1);
        // Opened again after the claim, the calendar must keep day 1 unlocked through its stored
        // claim flag, with the other six still locked.
        openMenu();
        EXPECT_EQ(activeDays("loack"),
                  (std::vector<bool>{false, true, true, true, true, true, true}));
    }
}

// A reward already waiting when the clock goes back (before the menu opens, or while it is
// open) stays claimable: the status line and the claim buttons never disagree.
TEST_F(RewardsTest, AWaitingRewardStaysClaimableWhenTheClockGoesBack) {
    settings.setFloat("Rewardscore", 2);
    settings.setInt("once", 0);
    saveDateIn(-kHour);
    // The first opening advances to day 3 and stores that a reward is waiting; the rest of the
    // test depends on that flag.
    openMenu();
    ASSERT_EQ(settings.getFloat("Rewards"), 1.0f);
    // The engine clock cannot run backwards here, so the saved date is moved ahead instead. What
    // matters is that it now lies in the future while the reward is still waiting.
    saveDateIn(20 * kHour);  // what the saved date is to a clock set back a day
    for (int visit = 0; visit < 2; ++visit) {
        openMenu();
        // A second and a half of frames, enough for the countdown to refresh. The waiting flag
        // must win over the future date, or the status line would go back to waiting with 20 hours
        // to go.
        step(90);
        EXPECT_EQ(text("txt_timer"), "Claim Your Reward!!");
        EXPECT_EQ(activeDays("ClaimButton"),
                  (std::vector<bool>{false, false, true, false, false, false, false}));
        EXPECT_EQ(text("txt_timer1"), "00:00:00");
    }
    obj("rewardpnl").setActive(true);
    ASSERT_EQ(press("ClaimReward"), PressResult::Clicked);
    EXPECT_EQ(settings.getInt("coins"), 600);
    EXPECT_EQ(text("txt_timer"), "No Reward Yet!!");
    EXPECT_EQ(activeDays("ClaimButton"),
              (std::vector<bool>{false, false, true, false, false, false, false}))
        << "the pressed one stays, inert, until the coins display closes";
    EXPECT_FALSE(interactable("ClaimButton2"));
}

TEST_F(RewardsTest, ClaimedDaysStartUnlocked) {
    settings.setInt("RewardClaimed0", 1);
    settings.setInt("RewardClaimed2", 1);
    settings.setInt("RewardClaimed4", 2);  // only 1 means claimed
    // A date still ahead keeps the calendar waiting, so no day is advanced and unlocked on
    // opening. The locks then show the effect of the claim flags alone.
    saveDateIn(kHour);
    openMenu();
    EXPECT_EQ(activeDays("loack"), (std::vector<bool>{false, true, false, true, true, true, true}));
}

TEST_F(RewardsTest, ClosingTheCoinsDisplayShowsNoInternetOnlyWhenOffline) {
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "online" : "offline");
        settings.setInt("once", 0);
        // Far enough back to be over on both passes. It has to be written each time, since the
        // claim in the first pass moves the date a day ahead.
        saveDateIn(-30 * kDay);
        settings.setFloat("Rewardscore", 0);
        platform.reachable = reachable;
        // Opened with the same frame length that the waits below are counted in.
        openMenu(kTwentieth);
        obj("rewardpnl").setActive(true);
        ASSERT_EQ(press("ClaimReward"), PressResult::Clicked);
        ASSERT_EQ(press("Exit_reward"), PressResult::Clicked);
        EXPECT_TRUE(active("poornetloading0"));
        EXPECT_TRUE(active("poornetloading1"));
        EXPECT_FALSE(active("ClaimButton0")) << "collecting takes the claim buttons away";

        // The coins stay up for 3.5 s after the exit press: 69 frames give 3.45 s and must still
        // show them, the 70th takes them down along with both loading signs.
        step(69, kTwentieth);
        EXPECT_TRUE(active("Money0"));
        step(1, kTwentieth);  // 3.5 s
        EXPECT_FALSE(active("Money0"));
        EXPECT_FALSE(active("poornetloading0"));
        EXPECT_FALSE(active("poornetloading1"));
        // The button made inert by the claim is usable again, ready for the next time it is shown,
        // even though it is hidden now.
        EXPECT_TRUE(interactable("ClaimButton0"));
        step(2, kTwentieth);  // 0.1 s
        // The connection decides only about the notice. Everything before this point runs the same
        // online and offline; offline the notice is up 0.1 s after the coins close and goes away
        // by itself after another 2.5 s.
        EXPECT_EQ(active("wifipnl"), !reachable);
        step(49, kTwentieth);
        EXPECT_EQ(active("wifipnl"), !reachable);
        step(1, kTwentieth);  // 2.5 s
        EXPECT_FALSE(active("wifipnl"));
    }
}

TEST_F(RewardsTest, ASavedDateThatCannotBeReadCountsAsNowAndIsKeptUntilTheNextClaim) {
    struct Case {
        // The value stored under "SavedDate" before the menu opens.
        const char* text;
        // Whether the text parses as a date. Month-first with slashes, ISO, and day-first with
        // dots must all be read as 22:30 on 10 March; 13/40/2026 is no date in either order.
        bool readable;
    };
    // The readable texts lie an hour after the clock's start.
    for (const Case& c : {Case{"3/10/2026 10:30:00 PM", true}, Case{"2026-03-10T22:30:00", true},
                          Case{"10.03.2026 22:30:00", true}, Case{"13/40/2026 1:00:00 PM", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.text);
        settings.setFloat("Rewardscore", 0);
        settings.setInt("once", 0);
        settings.setString("SavedDate", c.text);
        // Set up before the menu opens, because the date is read, and the error logged, while the
        // components start.
        vr::LogCapture capture(log);
        openMenu();
        int errors = 0;
        for (const auto& [level, line] : capture.lines)
            if (level == vr::LogLevel::Error) ++errors;
        // Exactly one error line for a bad date: a value read again on every frame must not fill
        // the log.
        EXPECT_EQ(errors, c.readable ? 0 : 1);
        EXPECT_EQ(capture.contains("SavedDate"), !c.readable);
        EXPECT_EQ(text("txt_timer"), c.readable ? "No Reward Yet!!" : "Claim Your Reward!!");
        // Reading leaves the stored text alone even when it cannot be parsed; the claim below is
        // what replaces it.
        EXPECT_EQ(settings.getString("SavedDate"), c.text);
        // A readable date is an hour ahead, so there is nothing to claim on these passes.
        if (c.readable) continue;
        obj("rewardpnl").setActive(true);
        ASSERT_EQ(press("ClaimReward"), PressResult::Clicked);
        EXPECT_EQ(settings.getString("SavedDate"),
                  engine.platform().localNow().plusMinutes(1440).cultureText());
    }
}

// The store itself reports the type; that one line is all.
TEST_F(RewardsTest, ASavedDateOfAnotherTypeCountsAsNow) {
    settings.setInt("SavedDate", 7);
    vr::LogCapture capture(log);
    openMenu();
    EXPECT_EQ(text("txt_timer"), "Claim Your Reward!!");
    int errors = 0;
    for (const auto& [level, line] : capture.lines) errors += level == vr::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    // Falling back to the current time must not write to the key, so the integer is still there.
    EXPECT_EQ(typeOf("SavedDate"), SettingType::Int);
}

// Spin wheel ---------------------------------------------------------------------------------

class SpinWheelTest : public RewardsTest {
protected:
    /// The menu with the wheel's panel open and the wheel started.
    Spin_wheel& openWheel(vr::Ticks dt = kQuarter) {
        // The order matters: the scene has to exist before the wheel can be found, configure()
        // must change the wheel before it starts, and the wheel starts in the frame after its
        // panel is activated.
        openMenu(dt);
        // The local reference hides the method of the same name, so the call needs this->.
        Spin_wheel& wheel = this->wheel();
        configure(wheel);
        obj("spinpnl").setActive(true);
        step(1, dt);
        return wheel;
    }
    // The reference is good until the next load of the menu; tests that open the wheel in a loop
    // take a new one on each pass.
    Spin_wheel& wheel() { return *obj("Spin_wheel").getComponent<Spin_wheel>(); }
    /// Fixes the next spin's speed and duration.
    static void fix(Spin_wheel& w, float speed, float seconds) {
        w.minSpinSpeed = w.maxSpinSpeed = speed;
        w.minTime = w.maxTime = seconds;
    }
    // A test that needs other wheel settings at start assigns this before calling openWheel().
    std::function<void(Spin_wheel&)> configure = [](Spin_wheel&) {};
};

TEST_F(SpinWheelTest, SpinStartLocksTheControlsAndFlushesState0) {
    Spin_wheel& w = openWheel();
    std::vector<std::string> ops;
    // Copies of the fixture's own handlers; the wrappers below record each call and pass it on, so
    // the store keeps working as usual.
    auto write = settings.onWrite;
    auto flush = settings.onFlush;
    settings.onWrite = [&](std::string_view key, const vr::SettingValue& v) {
        ops.push_back("set " + std::string(key) + "=" + vr::formatSettingValue(v));
        write(key, v);
    };
    settings.onFlush = [&] {
        ops.push_back("flush");
        flush();
    };
    ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
    // The 0 must be stored and flushed as the spin begins, not when it ends. If the game closes
    // mid-spin, the next start finds the 0 and keeps the button inert, so the spin is not given
    // back.
    EXPECT_EQ(ops, (std::vector<std::string>{"set SpinButtonState=0", "flush"}));
    EXPECT_EQ(typeOf("SpinButtonState"), SettingType::Int);
    EXPECT_TRUE(w.spinning());
    EXPECT_FALSE(interactable("spinButton"));
    EXPECT_FALSE(active("Back_Button"));
    EXPECT_TRUE(obj("SpinSound").getComponent<vr::AudioSource>()->isPlaying());

    // A second start while spinning changes nothing.
    const float speed = w.spinSpeed(), duration = w.spinDuration();
    w.StartSpin();
    EXPECT_EQ(ops.size(), 2u);
    EXPECT_EQ(w.spinSpeed(), speed);
    EXPECT_EQ(w.spinDuration(), duration);
    // The wrappers refer to locals of this test, while the settings belong to the fixture and live
    // longer, so the old handlers go back before the locals are gone.
    settings.onWrite = write;
    settings.onFlush = flush;
}

TEST_F(SpinWheelTest, TheSpeedEasesTowardTheMinimumOverTheLastSeconds) {
    Spin_wheel& w = openWheel();
    fix(w, 400, 3);
    w.decelerationTime = 2;
    ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
    // Lowered only after the start, so that 400 is the speed drawn and 200 the target. The wheel
    // reads the minimum afresh while it spins.
    w.minSpinSpeed = 200;  // eased toward, below the start speed
    // After each 0.25 s frame; easing starts once 2 s are left.
    const std::vector<float> speeds{400,
                                    400,
                                    400,
                                    400,
                                    375,
                                    331.25f,
                                    282.03125f,
                                    241.015625f,
                                    215.380859375f,
                                    203.84521484375f,
                                    200.48065185546875f,
                                    200};
    for (std::size_t frame = 0; frame < speeds.size(); ++frame) {
        step(1, kQuarter);
        EXPECT_EQ(w.spinSpeed(), speeds[frame]) << "frame " << frame + 1;
        // Twelve frames of 0.25 s make up the 3 s, so the wheel stops in the last one and not
        // earlier.
        EXPECT_EQ(w.spinning(), frame + 1 < speeds.size()) << "frame " << frame + 1;
    }
}

TEST_F(SpinWheelTest, WithTheDefaultsEverySpinStopsByTimeAboveTheMinimumSpeed) {
    Spin_wheel& w = openWheel(vr::kTicksPerSecond / 60);
    const float dt = 1.0f / 60;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // Fixed seeds vary speed and duration between passes but make a failure repeatable.
        engine.random().reseed(seed);
        // A paid spin leaves the button inert, so a rewarded ad is what allows the next pass to
        // press start without reloading the menu.
        w.Reward_Ad();
        ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
        EXPECT_GE(w.spinDuration(), 3.0f);
        EXPECT_LE(w.spinDuration(), 5.0f);
        EXPECT_GE(w.spinSpeed(), 200.0f);
        EXPECT_LE(w.spinSpeed(), 500.0f);
        float slowest = w.spinSpeed();
        int frames = 0;
        // The longest spin is 5 s, or 300 frames. The limit leaves some room and ends the loop if
        // the wheel never stops.
        while (w.spinning() && frames < 400) {
            step(1);
            ++frames;
            slowest = std::min(slowest, w.spinSpeed());
        }
        EXPECT_FALSE(w.spinning());
        EXPECT_GE(slowest, 200.0f);
        EXPECT_GE(w.spunSeconds(), w.spinDuration());
        // The stop falls on the first frame at or past the duration, so the overshoot is under one
        // frame; the small extra term allows for float rounding.
        EXPECT_LT(w.spunSeconds(), w.spinDuration() + dt + 1e-4f);
    }
}

TEST_F(SpinWheelTest, AtOrBelowATenthOfADegreePerSecondTheWheelStopsAtOnce) {
    for (float speed : {0.1f, 0.0f, -5.0f}) {
        Spin_wheel& w = openWheel();
        // With 60 s to spin, a stop after a single frame can only come from the speed.
        fix(w, speed, 60);
        ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
        step(1, kQuarter);
        EXPECT_FALSE(w.spinning()) << speed;
    }
    Spin_wheel& w = openWheel();
    // Just above the limit, the same setup must keep turning.
    fix(w, 0.2f, 60);
    ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
    step(1, kQuarter);
    EXPECT_TRUE(w.spinning());
}

TEST_F(SpinWheelTest, AStopOnASharedBorderPaysTheFirstSector) {
    struct Case {
        // The distance covered is a quarter of this: 1260 gives 315 degrees.
        float speed;  // degrees/s over one 0.25 s frame
        // Where the wheel must end, brought into 0 up to but not including 360: 1440 turns it by
        // 360 and ends at 0, -180 turns it by -45 and ends at 315.
        float angle;
        // Both ends of a sector belong to it and the first match in the list wins. So 45 pays 100
        // and not 200, and a full turn pays the 100 at 0 degrees, not the 1000 of the sector
        // ending at 360.
        int paid;
    };
    // The scene's sectors: [0,45] 100, [45,90] 200, ... [270,315] 400, [315,360] 1000.
    for (const Case& c : {Case{180, 45, 100}, Case{360, 90, 200}, Case{1260, 315, 400},
                          Case{1440, 0, 100}, Case{-180, 315, 400}}) {
        SCOPED_TRACE(c.angle);
        settings.setInt("coins", 0);
        // Reopening is what makes the button usable again: the payout stored a 1, which the wheel
        // accepts at its next start.
        Spin_wheel& w = openWheel();
        fix(w, c.speed, 0.25f);
        ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
        step(1, kQuarter);
        ASSERT_FALSE(w.spinning());
        EXPECT_EQ(w.wheelAngle(), c.angle);
        EXPECT_EQ(settings.getInt("coins"), c.paid);
        EXPECT_EQ(text("rewardMessageText"), std::to_string(c.paid) + "$");
        EXPECT_EQ(settings.getInt("SpinButtonState"), 1);
        // The stored 1 does not free the button on screen; that takes a new start of the wheel or
        // a rewarded ad.
        EXPECT_FALSE(interactable("spinButton"));
        EXPECT_TRUE(active("Back_Button"));
    }
}

TEST_F(SpinWheelTest, AStopInNoSectorPaysNothingAndFreesTheButton) {
    // A single narrow sector from 10 to 20 degrees, which the stop at 45 misses.
    configure = [](Spin_wheel& w) { w.rotationRewardRanges = {{10, 20, 50, false}}; };
    Spin_wheel& w = openWheel();
    fix(w, 180, 0.25f);
    vr::LogCapture capture(log);
    ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
    step(1, kQuarter);
    ASSERT_FALSE(w.spinning());
    EXPECT_EQ(text("rewardMessageText"), "No reward, something went wrong.");
    EXPECT_TRUE(capture.contains("No reward to add to the score."));
    EXPECT_EQ(settings.getInt("coins"), 0);
    // The 0 from the start of the spin stays stored. The button is free for now, but after a
    // reload the wheel would start with it inert.
    EXPECT_EQ(settings.getInt("SpinButtonState"), 0);
    EXPECT_TRUE(interactable("spinButton"));
    // Two seconds on, a coin display would be up if one had been started, as it shows from 0.5 to
    // 2.5 s after a win.
    step(8, kQuarter);
    EXPECT_FALSE(active("Money"));
}

TEST_F(SpinWheelTest, AWinAddsTheCoinsOnceAndShowsTheCoinDisplayHalfASecondLaterForTwo) {
    settings.setInt("coins", 30);
    Spin_wheel& w = openWheel();
    fix(w, 360, 0.25f);  // stops at 90 degrees: 200 coins
    ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
    step(1, kQuarter);  // the stop
    EXPECT_EQ(settings.getInt("coins"), 230);
    EXPECT_EQ(text("rewardMessageText"), "200$");
    // The stop writes the plain number; the next frame shows it with the dollar sign.
    EXPECT_EQ(text("TotalScore_SW"), "230");
    step(1, kQuarter);
    EXPECT_EQ(text("TotalScore_SW"), "$ 230");
    EXPECT_FALSE(active("Money"));
    step(1, kQuarter);  // stop + 0.5 s
    EXPECT_TRUE(active("Money"));
    EXPECT_TRUE(obj("MoneySound").getComponent<vr::AudioSource>()->isPlaying());
    step(7, kQuarter);
    EXPECT_TRUE(active("Money"));
    step(1, kQuarter);  // + 2 s
    EXPECT_FALSE(active("Money"));
    // Five more seconds show that neither the end of the display nor the idle wheel pays again.
    step(20, kQuarter);
    EXPECT_EQ(settings.getInt("coins"), 230);
}

TEST_F(SpinWheelTest, ClosingThePanelDuringTheCoinDisplayTakesItDown) {
    Spin_wheel& w = openWheel();
    fix(w, 360, 0.25f);
    ASSERT_EQ(press("StartSpin"), PressResult::Clicked);
    // The first frame stops the wheel, the other two reach the half second after which the coins
    // appear.
    step(3, kQuarter);
    ASSERT_TRUE(active("Money"));
    ASSERT_EQ(press("close_spinpnl"), PressResult::Clicked);
    // No frame runs after the press, so closing must hide the coins itself and not leave that to
    // the display's two-second wait.
    EXPECT_FALSE(active("Money"));
    EXPECT_FALSE(active("spinpnl"));
}

TEST_F(SpinWheelTest, TheStoredButtonStateDecidesTheButtonAtStartUntilARewardedAd) {
    struct Case {
        // Empty means the key was never written, which has to count as usable.
        std::optional<int> stored;
        bool usable;
    };
    // The absent case has to come first, because the settings last across passes and the key is
    // not removed again.
    for (const Case& c : {Case{std::nullopt, true}, Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        if (c.stored) settings.setInt("SpinButtonState", *c.stored);
        Spin_wheel& w = openWheel();
        EXPECT_EQ(interactable("spinButton"), c.usable);
        w.Reward_Ad();
        EXPECT_TRUE(interactable("spinButton"));
        // The ad frees the button on screen only. It does not create the key, so a missing one
        // stays missing.
        EXPECT_EQ(settings.hasKey("SpinButtonState"), c.stored.has_value());
    }
}

TEST_F(SpinWheelTest, TheRewardedAdWaitShowsNoInternetOnlyWhenOffline) {
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "online" : "offline");
        platform.reachable = reachable;
        Spin_wheel& w = openWheel(kTwentieth);
        w.spinningbool = true;
        // Called directly, since without a rewarded ad the button for it is inert and a press
        // would be refused.
        w.WatchadforSpin();
        EXPECT_TRUE(active("imag"));
        step(69, kTwentieth);
        EXPECT_TRUE(active("imag"));
        step(1, kTwentieth);  // 3.5 s
        EXPECT_FALSE(active("imag"));
        // Offline, the end of the wait also clears this flag; online it keeps the value set above.
        EXPECT_EQ(w.spinningbool, reachable);
        step(9, kTwentieth);
        EXPECT_FALSE(active("wifi"));
        step(1, kTwentieth);  // 0.5 s
        EXPECT_EQ(active("wifi"), !reachable);
        step(100, kTwentieth);
        EXPECT_EQ(active("wifi"), !reachable) << "stays until the player closes it";
    }
}

// The watch-ad button is offered only while a rewarded ad can be shown; its reward is a spin.
TEST_F(SpinWheelTest, TheWatchAdButtonWaitsForARewardedAdWhoseRewardGivesASpin) {
    openWheel();
    EXPECT_EQ(press("WatchadforSpin"), PressResult::NotInteractable) << "no ads at all";
    EXPECT_FALSE(active("WatchAD_badge"));
    EXPECT_EQ(text("WatchAD_btn"), "Watch ad: spin again") << "the caption stays readable";

    // The instance is shared beyond a single test, so one left over is dropped before the services
    // are built.
    AdsController::Instance.reset();
    vr::SceneObject& root = engine.createObject("PluginManager");
    // openWheel() below loads the menu again; the ads services must survive that load.
    engine.keepAlive(root);
    scenes::buildAdsServices(engine, root);
    settings.setInt("SpinButtonState", 0);  // spun and paid nothing: only an ad gives a spin
    Spin_wheel& w = openWheel();
    EXPECT_FALSE(interactable("spinButton"));
    EXPECT_FALSE(interactable("WatchAD_btn"));
    auto& sandbox = engine.world<vr::ads::AdsSandbox>();
    int waited = 0;  // past the app-open ad of the start, 30 s at most
    // The button being ready is not enough while another ad covers the screen, so both conditions
    // are waited for. The limit is 120 frames of 0.25 s, or 30 s.
    while ((!interactable("WatchAD_btn") || sandbox.fullScreenAdUp()) && waited < 120)
        step(1, kQuarter), ++waited;
    ASSERT_TRUE(interactable("WatchAD_btn"));
    EXPECT_TRUE(active("WatchAD_badge"));

    ASSERT_EQ(press("WatchadforSpin"), PressResult::Clicked);
    ASSERT_TRUE(sandbox.fullScreenAdUp());
    EXPECT_EQ(sandbox.displayState().fullScreen->format, vr::ads::AdFormat::Rewarded);
    // Opening the ad earns nothing yet; the spin is given once it has been watched.
    EXPECT_FALSE(interactable("spinButton"));
    // Ten seconds in all.
    step(40, kQuarter);  // watched to its end, when it closes by itself
    EXPECT_TRUE(interactable("spinButton"));
    // The reward only frees the button; starting the spin is left to the player.
    EXPECT_EQ(w.spinning(), false);
    AdsController::Instance.reset();
}

}  // namespace
}  // namespace game
