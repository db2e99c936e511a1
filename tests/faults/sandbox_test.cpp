// Faults the sandbox ad network injects: the fill rate (the config keys, the share of loads that
// fill, draws of its own that repeat by seed) and the player's close of a full-screen ad.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads_sdk/ads_sdk.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::ads {
namespace {

// A parse error is recorded as a failure and a default config comes back, so the calling test runs
// on to its own checks instead of throwing from std::get on the wrong alternative.
SandboxConfig parsed(const char* text) {
    auto result = parseSandboxConfig(text, "ads.json");
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<SandboxConfig>(result);
}

TEST(FillRateConfig, FormatAndUnitRatesAndTheSeed) {
    const auto c = parsed(R"({"seed": 42,
        "formats": {"interstitial": {"fillRate": 0.25}, "banner": {"fillRate": 0}},
        "units": {"prod/1": {"fillRate": 1}, "prod/2": {"latency": 3}}})");
    EXPECT_EQ(c.seed, 42u);
    EXPECT_EQ(c.format(AdFormat::Interstitial).fillRate, 0.25);
    EXPECT_EQ(c.format(AdFormat::Banner).fillRate, 0);
    EXPECT_EQ(c.format(AdFormat::Rewarded).fillRate, 1);  // the default
    // A unit's own rate beats its format's: prod/1 gets 1 although interstitials are at 0.25. The
    // entry for prod/2 sets just a latency, so its rate falls back to the format's 0.25 and not to
    // the default 1.
    EXPECT_EQ(c.behaviourFor(AdFormat::Interstitial, "prod/1").fillRate, 1);
    EXPECT_EQ(c.behaviourFor(AdFormat::Interstitial, "prod/2").fillRate, 0.25);
    // The published test identifiers always fill, unless a unit entry names them.
    const std::string testId(testUnitId(AdFormat::Interstitial));
    EXPECT_EQ(c.behaviourFor(AdFormat::Interstitial, testId).fillRate, 1);
    // The identifier is spliced between two raw strings to form the JSON key. The joined temporary
    // lives until the end of the full expression, so the pointer from c_str() stays valid during
    // the call.
    const auto named = parsed((R"({"units": {")" + testId + R"(": {"fillRate": 0.5}}})").c_str());
    EXPECT_EQ(named.behaviourFor(AdFormat::Interstitial, testId).fillRate, 0.5);
    // Without the key the seed is 1 and every other default stands.
    const auto plain = parsed("{}");
    EXPECT_EQ(plain.seed, 1u);
    EXPECT_EQ(plain.format(AdFormat::AppOpen).fillRate, 1);
    EXPECT_EQ(plain.format(AdFormat::AppOpen).latencySeconds, 0.5);
}

TEST(FillRateConfig, BadValuesNameTheKey) {
    // The rates 1.5 and -0.1 lie just outside 0 to 1 on either side. The last case differs from a
    // real key in letter case alone and sits at the top level, so a misspelt key must be an error
    // and not be skipped.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"formats": {"rewarded": {"fillRate": 1.5}}})", "formats.rewarded.fillRate: expected"},
        {R"({"formats": {"rewarded": {"fillRate": -0.1}}})", "formats.rewarded.fillRate: expected"},
        {R"({"units": {"u": {"fillRate": "half"}}})", "units.u.fillRate: expected a rate"},
        {R"({"seed": -1})", "seed: expected a whole number"},
        {R"({"seed": 2.5})", "seed: expected a whole number"},
        {R"({"fillrate": 1})", "unknown key 'fillrate'"},
    };
    for (const auto& [text, fragment] : cases) {
        auto result = parseSandboxConfig(text, "ads.json");
        // This has to stop the test on failure, because the std::get below throws when parsing
        // succeeded.
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << text;
        EXPECT_NE(std::get<std::string>(result).find(fragment), std::string::npos)
            << std::get<std::string>(result);
    }
}

class SandboxFaultTest : public testing::EngineTest {
protected:
    struct Outcome {
        int filled = 0;
        int failed = 0;
        std::vector<bool> order;  // filled or not, in the order they arrived
    };

    /// Loads `count` interstitials one after another and tells how they came back.
    Outcome loadMany(int count, const std::string& unit = "prod/inter") {
        // The callbacks hold the counters by shared pointer, so one that arrives after this
        // function has returned still writes to live memory.
        auto out = std::make_shared<Outcome>();
        // No frame runs between the requests, so all the loads are pending together.
        for (int i = 0; i < count; ++i)
            InterstitialAd::load(
                engine, unit, {},
                [out](std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>& error) {
                    out->order.push_back(ad != nullptr);
                    // The conditional yields the chosen counter itself, so the increment lands in
                    // the struct. A load with neither ad nor error counts as failed and then trips
                    // the error check below.
                    ++(ad ? out->filled : out->failed);
                    if (!ad) {
                        EXPECT_EQ(error, (AdError{kErrorNoFill, "No fill."}));
                    }
                });
        step(60);  // the default latency is 0.5 s
        // A lost callback makes the sum too small and a repeated one makes it too large.
        EXPECT_EQ(out->filled + out->failed, count);
        return *out;
    }

    // Starts from a default config, so latency and the other settings stay at their defaults and
    // the seed and the two rates are all that a caller varies.
    void rate(double r, std::uint64_t seed = 1) {
        SandboxConfig c;
        c.seed = seed;
        c.format(AdFormat::Interstitial).fillRate = r;
        c.format(AdFormat::Banner).fillRate = r;
        engine.world<AdsSandbox>().configure(c);
    }
};

TEST_F(SandboxFaultTest, TheShareOfLoadsThatFillFollowsTheRate) {
    // The bounds are on filled loads out of 400. Rates 0 and 1 must be exact; 0.5 expects 200 with
    // a standard deviation of 10, so 160 to 240 allows four of them, and 0.1 expects 40 with a
    // deviation of 6.
    const std::pair<double, std::pair<int, int>> cases[] = {
        {0.0, {0, 0}}, {1.0, {400, 400}}, {0.5, {160, 240}}, {0.1, {20, 65}}};
    for (const auto& [r, bounds] : cases) {
        rate(r);
        const Outcome o = loadMany(400);
        EXPECT_GE(o.filled, bounds.first) << "rate " << r;
        EXPECT_LE(o.filled, bounds.second) << "rate " << r;
    }
}

TEST_F(SandboxFaultTest, BannersFollowTheRateToo) {
    rate(0);
    auto view = BannerView::create(engine, "prod/banner", AdSize::banner(), AdPosition::Top);
    std::optional<AdError> failed;
    view->onLoadFailed = [&](const AdError& e) { failed = e; };
    view->load({});
    step(60);
    EXPECT_FALSE(view->loaded());
    EXPECT_EQ(failed, (AdError{kErrorNoFill, "No fill."}));
}

TEST_F(SandboxFaultTest, DrawsRepeatBySeedAndLeaveTheEnginesRandomAlone) {
    rate(0.5, 7);
    const Outcome first = loadMany(64);
    const float engineDraw = engine.random().range(0.0f, 1.0f);

    // A second engine that has loaded no ads supplies the untouched first draw. The log, settings
    // and platform are declared before it because it is built from them and must be destroyed
    // first.
    Log log2;
    SettingsStore settings2{log2};
    settings2.openInMemory();
    SettablePlatformServices platform2;
    Engine other{log2, settings2, platform2};
    EXPECT_EQ(other.random().range(0.0f, 1.0f), engineDraw);  // no draw was taken from it

    rate(0.5, 7);  // configure() reseeds
    // The whole sequence is compared and not the totals, since two seeds can easily fill the same
    // number out of 64.
    EXPECT_EQ(loadMany(64).order, first.order);
    rate(0.5, 8);
    EXPECT_NE(loadMany(64).order, first.order);
}

TEST_F(SandboxFaultTest, OfflineAndErrorFillsKeepTheirOwnOutcome) {
    SandboxConfig c;
    c.format(AdFormat::Interstitial).fillRate = 0;
    c.format(AdFormat::Interstitial).fill = Fill::None;  // neither ad nor error, whatever the rate
    engine.world<AdsSandbox>().configure(c);
    int neither = 0;
    // Both loads are requested before any frame runs. The first must keep the outcome set when it
    // was requested, although the config and the network change before it arrives.
    InterstitialAd::load(engine, "prod/inter", {},
                         [&](std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>& e) {
                             if (!ad && !e) ++neither;
                         });
    platform.reachable = false;
    std::optional<AdError> offline;
    // The fill rate is still 0 here, so a network error at the end shows that being offline takes
    // precedence over a missed fill.
    c.format(AdFormat::Interstitial).fill = Fill::Ad;
    engine.world<AdsSandbox>().configure(c);
    InterstitialAd::load(
        engine, "prod/inter", {},
        [&](std::shared_ptr<InterstitialAd>, const std::optional<AdError>& e) { offline = e; });
    step(60);
    EXPECT_EQ(neither, 1);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->code, kErrorNetwork);
}

TEST_F(SandboxFaultTest, APlayersCloseReachesTheOwnerThatLetGoOfTheAd) {
    SandboxConfig c;
    c.fullScreenSeconds = 0;  // up until the player closes it
    engine.world<AdsSandbox>().configure(c);
    std::shared_ptr<RewardedAd> slot;
    RewardedAd::load(engine, "prod/rewarded", {},
                     [&](std::shared_ptr<RewardedAd> ad, const std::optional<AdError>&) {
                         slot = std::move(ad);
                     });
    step(60);
    ASSERT_TRUE(slot);
    std::vector<std::string> heard;
    slot->onClosed = [&] { heard.push_back("closed"); };
    slot->show([&](const Reward&) { heard.push_back("reward"); });
    step(2);
    auto& ads = engine.world<AdsSandbox>();
    ASSERT_TRUE(ads.fullScreenAdUp());
    ads.closeFullScreenAd();
    EXPECT_FALSE(ads.fullScreenAdUp());
    EXPECT_TRUE(heard.empty());  // never inside the call
    // Before the next frame the owner reloads its slot, throwing the shown ad away.
    slot->destroy();
    // With the last reference held by the test gone, the close and reward handlers must still be
    // delivered after the ad object was given up.
    slot.reset();
    step(2);
    // Comparing the whole list checks the order, reward before close, and that neither arrives
    // twice.
    EXPECT_EQ(heard, (std::vector<std::string>{"reward", "closed"}));
}

}  // namespace
}  // namespace vr::ads
