// The daily reward and the spin wheel under a local clock that misbehaves: set back, set
// forward, stepped by a daylight-saving change, or a saved date written by another culture.
// The player opens the menu every hour of real time and claims whatever is claimable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/platform_services.hpp"
#include "engine/ui.hpp"
#include "game/rewards/daily_reward.hpp"
#include "game/rewards/spin_wheel.hpp"
#include "scenes/rewards_panels.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

constexpr std::int64_t kHour = 3600, kDay = 86400;  // s

vr::LocalDateTime clockStart() {
    return *vr::LocalDateTime::fromFields(2026, 3, 10, 21, 30, 0);
}

class CalendarTest : public vr::testing::EngineTest {
protected:
    CalendarTest() {
        platform.clockStart = clockStart();
        // Real time of the world, moved by the test; the engine's own frames are short.
        platform.elapsedSeconds = [this] { return realSeconds; };
        engine.registerScene(0, "Van_menu", [](vr::Engine& e) {
            vr::SceneObject& canvas = scenes::makeCanvas(e, "MenuCanvas");
            vr::SceneObject& homepnl = scenes::filler(e, canvas, "homepnl");
            scenes::buildRewardPanels(e, canvas, homepnl);
        });
    }

    vr::SceneObject& obj(const std::string& name) {
        vr::SceneObject* o = engine.findAny(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    const std::string& text(const std::string& name) {
        return obj(name).getComponent<vr::Text>()->text();
    }
    void openMenu() {
        engine.loadScene(0);
        step(1);
    }
    /// Claims the day whose claim button shows; true if one did.
    bool claimIfShown() {
        for (int day = 0; day < 7; ++day) {
            if (!obj("ClaimButton" + std::to_string(day)).activeSelf()) continue;
            obj("rewardpnl").setActive(true);
            engine.world<vr::UiSystem>().press("ClaimReward");
            return true;
        }
        return false;
    }
    void setClockBy(std::int64_t seconds) {
        platform.clockStart = platform.clockStart.plusSeconds(seconds);
    }

    /// Opens the menu at every whole hour of real time up to `hours`, running `before` first;
    /// returns the hours at which a reward was paid.
    std::vector<int> playHourly(int hours, const std::function<void(int hour)>& before = {}) {
        std::vector<int> paidAt;
        for (int hour = 0; hour <= hours; ++hour) {
            realSeconds = static_cast<double>(hour * kHour);
            if (before) before(hour);
            openMenu();
            const int coins = settings.getInt("coins");
            if (claimIfShown()) {
                EXPECT_GT(settings.getInt("coins"), coins) << "hour " << hour;
                paidAt.push_back(hour);
            }
        }
        return paidAt;
    }

    double realSeconds = 0;  // s
};

// Daily reward --------------------------------------------------------------------------------

TEST_F(CalendarTest, ADaylightSavingChangeKeepsTheWaitAtADayOfRealTime) {
    for (const std::int64_t change : {kHour, -kHour}) {
        SCOPED_TRACE(change);
        settings.openInMemory();
        platform.clockStart = clockStart();
        // The zone steps at 02:00 of the first night, 4.5 hours after the claim at 21:30.
        platform.zoneShift = [change](double at) {
            return at >= 4.5 * kHour ? change : std::int64_t{0};
        };
        EXPECT_EQ(playHourly(25), (std::vector<int>{0, 24}));
    }
}

TEST_F(CalendarTest, AClockSetBackADayLocksForADayFromWhenTheGameSeesIt) {
    // Claimed at hour 0; the clock goes back a day at hour 2. The saved date is then two days
    // ahead and would lock until hour 48.
    vr::LogCapture capture(log);
    const auto paid = playHourly(27, [&](int hour) {
        if (hour == 2) setClockBy(-kDay);
    });
    EXPECT_EQ(paid, (std::vector<int>{0, 26}));
    EXPECT_TRUE(capture.contains("more than a day ahead"));
}

TEST_F(CalendarTest, AClockSetBackWhileTheMenuIsOpenBringsTheCountdownWithinADay) {
    openMenu();
    ASSERT_TRUE(claimIfShown());
    realSeconds = 2 * kHour;
    openMenu();
    setClockBy(-3 * kDay);
    step(120);  // 2 s of countdown
    const vr::LocalDateTime now = platform.localNow();
    EXPECT_EQ(settings.getString("SavedDate"), now.plusSeconds(kDay).cultureText());
    EXPECT_EQ(text("txt_timer1"), "24:00:00");
    EXPECT_EQ(text("txt_timer"), "No Reward Yet!!");
}

TEST_F(CalendarTest, AClockSetForwardAMonthPaysOnceAndSettingItBackLocksADayAtMost) {
    // The forward jump shows a month gone by and pays the next day at once; that is all the
    // game can know. Back on the right date the wait would have been a month.
    const auto paid = playHourly(28, [&](int hour) {
        if (hour == 2) setClockBy(30 * kDay);
        if (hour == 3) setClockBy(-30 * kDay);
    });
    EXPECT_EQ(paid, (std::vector<int>{0, 2, 27}));

    // Left a month ahead, it pays a day apart from there on.
    settings.openInMemory();
    platform.clockStart = clockStart();
    EXPECT_EQ(playHourly(27,
                         [&](int hour) {
                             if (hour == 2) setClockBy(30 * kDay);
                         }),
              (std::vector<int>{0, 2, 26}));
}

// The region changed between save and load: the saved date comes back in another culture's
// general pattern.
struct Culture {
    const char* name;
    std::string (*format)(const vr::DateTimeFields&);
};

std::string printed(const char* pattern, int a, int b, int c, int h, int m, int s) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c, h, m, s);
    return buffer;
}

const Culture kCultures[] = {
    {"de-DE",
     [](const vr::DateTimeFields& f) {
         return printed("%02d.%02d.%04d %02d:%02d:%02d", f.day, f.month, f.year, f.hour, f.minute,
                        f.second);
     }},
    {"en-GB",
     [](const vr::DateTimeFields& f) {
         return printed("%02d/%02d/%04d %02d:%02d:%02d", f.day, f.month, f.year, f.hour, f.minute,
                        f.second);
     }},
    {"ja-JP",
     [](const vr::DateTimeFields& f) {
         return printed("%04d/%02d/%02d %d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                        f.second);
     }},
    {"nl-NL",
     [](const vr::DateTimeFields& f) {
         return printed("%d-%d-%04d %02d:%02d:%02d", f.day, f.month, f.year, f.hour, f.minute,
                        f.second);
     }},
    {"en-AU",
     [](const vr::DateTimeFields& f) {
         const int h12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
         return printed("%d/%02d/%04d %d:%02d:%02d", f.day, f.month, f.year, h12, f.minute,
                        f.second) +
                (f.hour < 12 ? " am" : " pm");
     }},
};

TEST_F(CalendarTest, ASavedDateInAnotherCulturesPatternNeitherPaysEarlyNorLocksLonger) {
    for (const Culture& culture : kCultures) {
        SCOPED_TRACE(culture.name);
        settings.openInMemory();
        vr::LogCapture capture(log);
        const auto paid = playHourly(25, [&](int) {
            // The text the last claim saved, as that culture writes the same moment.
            if (auto saved = vr::LocalDateTime::parseCultureText(settings.getString("SavedDate")))
                settings.setString("SavedDate", culture.format(saved->fields()));
        });
        EXPECT_EQ(paid, (std::vector<int>{0, 24}));
        EXPECT_FALSE(capture.contains("is not a date and time"));
    }
}

// The machine's own clock: a zone whose summer time starts at the coming midnight, so a day
// of real time from now ends an hour later on the local clock.
TEST(SystemClock, ADayOfRealTimeAcrossASummerTimeStartReadsAnHourMore) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int start = (utc.tm_yday + 1) % 365, end = (start + 100) % 365;  // 0-based days
    // A POSIX rule needs no zone database: standard time at UTC, summer time an hour ahead
    // from 00:00 of 0-based day `start` to day `end`.
    const std::string zone =
        "XST0XDT," + std::to_string(start) + "/0," + std::to_string(end) + "/0";
    setenv("TZ", zone.c_str(), 1);
    tzset();
    vr::Log log;
    vr::SystemPlatformServices system(log);
    const vr::LocalDateTime local = system.localNow();
    const std::int64_t ahead = system.localTimeAfter(kDay).secondsSince(local);
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_GE(ahead, kDay + kHour) << zone;
    EXPECT_LE(ahead, kDay + kHour + 1) << zone;
}

// Spin wheel ---------------------------------------------------------------------------------

// Its waits are game time: the clock jumping about changes neither the spin nor the ad wait.
TEST_F(CalendarTest, TheSpinWheelIgnoresTheClock) {
    openMenu();
    obj("spinpnl").setActive(true);
    step(1);
    auto& wheel = *obj("Spin_wheel").getComponent<Spin_wheel>();
    const int coins = settings.getInt("coins");
    engine.world<vr::UiSystem>().press("StartSpin");
    ASSERT_TRUE(wheel.spinning());
    const float duration = wheel.spinDuration();
    int frames = 0;
    for (; wheel.spinning() && frames < 400; ++frames) {
        setClockBy(frames % 2 == 0 ? -kDay : 31 * kDay);
        step(1);
    }
    EXPECT_FALSE(wheel.spinning());
    EXPECT_NEAR(frames / 60.0, duration, 1.0 / 60 + 1e-6);
    EXPECT_GT(settings.getInt("coins"), coins);
    const int won = settings.getInt("coins");
    step(300);
    EXPECT_EQ(settings.getInt("coins"), won) << "one spin pays once";

    wheel.WatchadforSpin();
    for (int i = 0; i < 200; ++i) {
        setClockBy(i % 2 == 0 ? -kDay : kDay + kHour);
        step(1);
    }
    EXPECT_TRUE(obj("imag").activeSelf()) << "3.5 s not yet over";
    step(20);
    EXPECT_FALSE(obj("imag").activeSelf());
}

}  // namespace
}  // namespace game
