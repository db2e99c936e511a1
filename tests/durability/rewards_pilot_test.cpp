// The reward-collecting pilot claims the daily reward and spins the wheel in the menu, the way a
// player does, before it plays; the coins it ends with are the levels' pay plus both rewards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "tests/durability/run_support.hpp"

namespace {

using durability::coinIncrements;
using nlohmann::json;

class RewardsPilot : public ::testing::Test {
protected:
    /// One headless run with the reward-collecting pilot on the shared data folder.
    std::vector<json> run(const vr::LocalDateTime& clock, int level = 0) {
        const auto trace = dir.path() / ("trace" + std::to_string(runs++) + ".jsonl");
        app::Options options;
        options.headless = options.autoplay = options.autoplayRewards = true;
        options.dataDir = dir.path() / "data";
        options.tracePath = trace.string();
        options.clock = clock;
        options.level = level;
        EXPECT_EQ(app::runGame(options), 0);
        return durability::readTrace(trace);
    }

    std::int32_t stored(const std::string& key) {
        vr::Log log;
        vr::SettingsStore store(log);
        store.open(dir.path() / "data" / "settings.db");
        return store.getInt(key);
    }

    /// Index of the first click bound to op, or the line count when there is none.
    static std::size_t clickAt(const std::vector<json>& lines, const char* op) {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [op](const json& l) { return durability::isClick(l, op); });
        return static_cast<std::size_t>(it - lines.begin());
    }

    durability::TempDir dir{"vanride-rewards-pilot"};
    int runs = 0;
    const vr::LocalDateTime firstDay = *vr::LocalDateTime::fromFields(2026, 3, 1, 9, 0, 0);
};

TEST_F(RewardsPilot, ClaimsTheDayAndSpinsBeforePlayingAllFiveLevels) {
    const std::vector<json> lines = run(firstDay);
    for (const json& line : lines) ASSERT_FALSE(line.is_null()) << "a trace line is not JSON";

    // Claimed, then spun, both before the level was chosen.
    const std::size_t claim = clickAt(lines, "ClaimReward");
    const std::size_t spin = clickAt(lines, "StartSpin");
    const std::size_t start = clickAt(lines, "Selectlvl");
    EXPECT_LT(claim, spin);
    EXPECT_LT(spin, start);
    EXPECT_LT(start, lines.size());

    // Day 1 pays 200, the wheel one sector, each level 500.
    const std::vector<std::int64_t> paid = coinIncrements(lines);
    ASSERT_EQ(paid.size(), 7u);
    EXPECT_EQ(paid[0], 200);
    EXPECT_TRUE(durability::wheelAmounts().contains(paid[1])) << paid[1];
    for (std::size_t i = 2; i < paid.size(); ++i) EXPECT_EQ(paid[i], 500) << i;
    EXPECT_EQ(stored("coins"), 2500 + 200 + paid[1]);
    EXPECT_EQ(stored("RewardClaimed0"), 1);
    EXPECT_EQ(stored("SpinButtonState"), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stored("Quorlix" + std::to_string(i)), 1) << i;
}

TEST_F(RewardsPilot, TakesOnlyWhatTheMenuOffers) {
    const std::int64_t first = [&] {
        const auto paid = coinIncrements(run(firstDay, 4));
        return paid.size() == 3 ? paid[0] + paid[1] + paid[2] : -1;
    }();
    ASSERT_GT(first, 0);

    // An hour later the next day's reward is not due; the wheel has a spin again.
    std::vector<json> lines = run(firstDay.plusMinutes(60), 4);
    EXPECT_EQ(clickAt(lines, "ClaimReward"), lines.size());
    std::vector<std::int64_t> paid = coinIncrements(lines, first);
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_TRUE(durability::wheelAmounts().contains(paid[0])) << paid[0];
    EXPECT_EQ(paid[1], 500);
    const std::int64_t second = first + paid[0] + paid[1];

    // A day later day 2 is due: 400 coins.
    lines = run(firstDay.plusMinutes(25 * 60), 4);
    paid = coinIncrements(lines, second);
    ASSERT_EQ(paid.size(), 3u);
    EXPECT_EQ(paid[0], 400);
    EXPECT_EQ(stored("RewardClaimed1"), 1);
    EXPECT_EQ(stored("coins"), second + paid[0] + paid[1] + paid[2]);
}

}  // namespace
