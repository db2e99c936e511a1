// The ad facade, its loading countdowns, the rewarded-button gate and the ad test panel, over a
// scripted sandbox ad network and the real ad network manager. Frames are 1/60 s of exact ticks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/ads/reward_ready_check.hpp"
#include "game/ads/testingads.hpp"
#include "platform/ads_sdk/ads_sdk.hpp"
#include "scenes/ads_services.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

using vr::ads::AdFormat;
using vr::ads::Fill;
using Lines = std::vector<std::string>;

// Every frame count in the tests derives from this, so step(kFps - 1) stops one frame short of a
// whole second and one more step() completes it. Timing checks use that pair to prove that
// something happens on the exact frame and not earlier.
constexpr int kFps = 60;
// These strings must match the logged text character for character, because tests compare whole
// vectors of lines. Only kNoNetwork carries "error: ", the prefix lines() puts before error-level
// output; the other four are therefore expected at a lower level.
const std::string kRemoved = "Ads Removed Through RemoveAds Function";
const std::string kMax = "Max SDK is removed from project, Please Add";
const std::string kNoInterstitial = "_InterstitialAdUnit is Null";
const std::string kNoRewarded = "_RewardedAdUnit is Null";
const std::string kNoNetwork = "error: No Ad Network is available";

// Everything a test can vary before the facade starts. The defaults give three banner units, one
// unit per full-screen format, a fill for each and AdMob as the only network, so a test sets just
// the fields that matter to it.
struct Config {
    int banners = 3, interstitials = 1, rewarded = 1, rewardedInterstitials = 1;
    bool testMode = true;
    bool debugMode = true;
    std::vector<AdNetwork> priority{AdNetwork::AdMob};
    /// What the published test identifiers bring, per full-screen format.
    Fill interstitialFill = Fill::Ad, rewardedFill = Fill::Ad, rewardedInterstitialFill = Fill::Ad;
    // When empty, makeFacade leaves the setting alone. AdsRemovedTest depends on that, since it
    // seeds the store itself and must also be able to leave the key absent.
    std::optional<int> storedAdsRemoved;
    std::string rewardedId = "unit/rewarded";
};

/// What a routing call did to the caller's callbacks.
struct Calls {
    int rewards = 0, fails = 0;
};

// Shared fixture. A test normally calls makeFacade, then settle so the start-up loads are over,
// takes adMark and lineMark, acts, and compares what adOps and lines return from those marks.
// Operations are read back from a trace file on disk, log lines from the in-memory capture.
class FacadeTest : public vr::testing::EngineTest {
protected:
    FacadeTest() {
        // Instance is static and outlives a test. A facade created while another one is registered
        // destroys its own object, so a leftover reference from the previous test has to be
        // cleared before makeFacade runs.
        AdsController::Instance.reset();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test is named like "Routes/InterstitialReady". Left as it is, the slash
        // would turn "Routes" into a directory that create_directories below does not make, as it
        // only creates the parent "facade_test".
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised names
        tracePath = std::filesystem::path(::testing::TempDir()) / "facade_test" / (name + ".jsonl");
        std::filesystem::create_directories(tracePath.parent_path());
        engine.trace().open(tracePath.string());
    }

    vr::ads::AdsSandbox& sandbox() { return engine.world<vr::ads::AdsSandbox>(); }

    // Builds the sandbox setup, the countdown panel, the backdrop, the manager and the facade,
    // wires them together and starts them. The order matters: whatever is read at start-up must be
    // in place before the host object is activated near the end. The returned reference is the
    // same object as `ads`.
    AdsController& makeFacade(const Config& s = {}) {
        vr::ads::SandboxConfig config;
        // With this off, the per-format fills below decide what a load brings. Cases such as
        // kNothingFills need it, because they run in test mode and still expect every full-screen
        // load to fail.
        config.testIdsAlwaysFill = false;
        config.format(AdFormat::Interstitial).fill = s.interstitialFill;
        config.format(AdFormat::Rewarded).fill = s.rewardedFill;
        config.format(AdFormat::RewardedInterstitial).fill = s.rewardedInterstitialFill;
        sandbox().configure(config);
        // Must be stored before activation, since the facade reads it when it is created and a
        // later write would not change _adsRemoved.
        if (s.storedAdsRemoved) settings.setInt("AdsRemoved", *s.storedAdsRemoved);

        timerPanel = &engine.createObject("_Timer_Panel");
        background = &engine.createObject("_BackGround", timerPanel);
        countdown =
            &engine.createObject("_CountdownDisplay", timerPanel).addComponent<vr::RichTextLabel>();
        backdrop = &engine.createObject("BlackBackgroundImage");
        backdrop->setActive(false);

        vr::SceneObject& host = engine.createObject("AdsController");
        // Components added to an inactive object do not start yet. That leaves time to fill in
        // units, references and switches; setActive(true) at the end then starts manager and
        // facade with everything set.
        host.setActive(false);
        manager = &host.addComponent<AdmobManager>();
        // Banner i gets the identifier "unit/banner" plus i. Slot 1 sits at the top and the others
        // at the bottom, so the default setup covers both positions.
        for (int i = 0; i < s.banners; ++i) {
            AdmobManager::_bannerAd unit;
            unit.ANDROID = "unit/banner" + std::to_string(i);
            unit._AdPosition = i == 1 ? vr::ads::AdPosition::Top : vr::ads::AdPosition::Bottom;
            manager->_BannerAdUnit.push_back(unit);
        }
        // assign(count, value) makes count equal units. A count of 0 leaves the list empty, which
        // is how the "without units" cases come about.
        manager->_InterstitialAdUnit.assign(s.interstitials, {"unit/interstitial", {}});
        manager->_RewardedAdUnit.assign(s.rewarded, {s.rewardedId, {}});
        manager->_RewardedInterstitalAdUnit.assign(s.rewardedInterstitials, {"unit/ri", {}});
        // Banners disappear while a full-screen ad is up and return when it closes. The backdrop
        // test and the fixture half of BannerFlowTest both depend on this switch.
        manager->HideBannerWhenShowingFullScreenAd = true;
        auto& consent =
            engine.createObject("_consentController").addComponent<vr::ads::ConsentController>();
        manager->_consentController = consent.ref<vr::ads::ConsentController>();

        ads = &host.addComponent<AdsController>();
        ads->TestMode = s.testMode;
        ads->DebugMode = s.debugMode;
        ads->_admobManager = manager->ref<AdmobManager>();
        ads->adPriority = s.priority;
        ads->BlackBackgroundImage = backdrop->ref();
        ads->_LoadingAdStuff._Timer_Panel = timerPanel->ref();
        ads->_LoadingAdStuff._BackGround = background->ref();
        ads->_LoadingAdStuff._CountdownDisplay = countdown->ref<vr::RichTextLabel>();
        host.setActive(true);
        return *ads;
    }

    // Rounds to the nearest frame instead of truncating. 4.1 * 60 falls just short of 246 in
    // floating point, so a bare cast would run 245 frames; adding 0.5 first gives 246.
    void seconds(double s) { step(static_cast<int>(s * kFps + 0.5)); }
    /// The manager loads its slots one second apart after start-up; by now every one has its
    /// answer.
    void settle() { seconds(6); }

    /// Ad operations traced since `from`, as "op:format".
    Lines adOps(std::size_t from = 0) {
        // The file is parsed from its beginning on each call, so marks stay valid however often a
        // test asks, and an event is seen once the trace has written it out.
        std::ifstream in(tracePath);
        Lines out;
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["ev"] != "ad") continue;
            // n counts ad events only, so `from` is an index among those and not a line number in
            // the file. With from = 3 the events numbered 0, 1 and 2 are skipped and the fourth is
            // the first returned.
            if (n++ < from) continue;
            // An event without a format still yields an entry, such as "op:" with nothing after
            // the colon, so it cannot slip past a test that expects no operations.
            out.push_back(j["op"].get<std::string>() + ":" + j.value("format", std::string()));
        }
        return out;
    }
    // Number of ad events so far. Passed to adOps later, it selects just the events traced after
    // this moment.
    std::size_t adMark() { return adOps().size(); }
    /// Log lines since `from`; error lines carry "error: ".
    Lines lines(std::size_t from = 0) const {
        Lines out;
        // Starts at the mark taken by lineMark. The default of 0 returns everything logged since
        // the fixture was built, start-up included, which the silence tests use to check a whole
        // run.
        for (std::size_t i = from; i < capture.lines.size(); ++i)
            out.push_back((capture.lines[i].first == vr::LogLevel::Error ? "error: " : "") +
                          capture.lines[i].second);
        return out;
    }
    std::size_t lineMark() const { return capture.lines.size(); }
    std::size_t bannersOnScreen() { return sandbox().displayState().banners.size(); }
    // Banner tags are slot numbers as text, so slots 1 and 2 on screen give {"1", "2"}. A set
    // makes the comparison independent of the order in which they were shown.
    std::set<std::string> bannerSlotsOnScreen() {
        std::set<std::string> out;
        for (const auto& b : sandbox().displayState().banners) out.insert(b.tag);
        return out;
    }
    // True if the manager believes that any of the four full-screen formats is up. Compared with
    // sandbox().fullScreenAdUp(), it reveals a flag left set after the ad has gone. Instance and
    // its manager must both be set.
    bool anyShowing() const {
        const AdmobManager* m = AdsController::Instance->_admobManager.get();
        return m->isShowingInterstitial || m->isShowingRewarded ||
               m->isShowingRewardedInterstitial || m->isShowingAppopen;
    }

    // The callback holds a reference to the caller's Calls, so that object must live through every
    // frame in which the ad can still report back. Tests keep it as a local and step the engine
    // within the same scope.
    AdsController::Callback rewardTo(Calls& c) {
        return [&c] { ++c.rewards; };
    }
    AdsController::Callback failTo(Calls& c) {
        return [&c] { ++c.fails; };
    }

    // As a member it is constructed before the constructor body and before makeFacade, so no line
    // written during start-up is missed.
    vr::LogCapture capture{log};
    std::filesystem::path tracePath;
    // The pointers from here on do not own anything; the objects are created through the engine.
    // They stay null until makeFacade has run, so tests that build the services another way go
    // through Instance or findAny instead.
    AdmobManager* manager = nullptr;
    AdsController* ads = nullptr;
    vr::SceneObject* timerPanel = nullptr;
    vr::SceneObject* background = nullptr;
    vr::SceneObject* backdrop = nullptr;
    vr::RichTextLabel* countdown = nullptr;
};

// Creation ----------------------------------------------------------------------------------------

struct StoredCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and consist
    // of letters and digits, as GoogleTest requires. The other case tables use their name field in
    // the same way.
    const char* name;
    // Prepares the setting before the facade exists; storedAfter then checks what is left in the
    // store once creation is over. Together they tell a value that was read from one that was
    // rewritten.
    std::function<void(vr::SettingsStore&)> store;
    bool removed;
    std::function<bool(vr::SettingsStore&)> storedAfter;
};

class AdsRemovedTest : public FacadeTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(AdsRemovedTest, ReadAtCreation) {
    // The store has to be filled first because makeFacade both creates and starts the facade, and
    // creation is the moment when the setting is read.
    GetParam().store(settings);
    makeFacade();
    EXPECT_EQ(ads->_adsRemoved, GetParam().removed);
    EXPECT_TRUE(GetParam().storedAfter(settings));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Stored, AdsRemovedTest, ::testing::Values(
    StoredCase{"FirstRunWritesZero", [](vr::SettingsStore&) {}, false,
               [](vr::SettingsStore& s) {
                   // The fallback 9 differs from the expected 0, so a missing key or a value that
                   // cannot be read as a number is not mistaken for a stored zero.
                   return s.hasKey("AdsRemoved") && s.getInt("AdsRemoved", 9) == 0;
               }},
    StoredCase{"One", [](vr::SettingsStore& s) { s.setInt("AdsRemoved", 1); }, true,
               [](vr::SettingsStore& s) { return s.getInt("AdsRemoved") == 1; }},
    StoredCase{"Zero", [](vr::SettingsStore& s) { s.setInt("AdsRemoved", 0); }, false,
               [](vr::SettingsStore& s) { return s.getInt("AdsRemoved", 9) == 0; }},
    StoredCase{"TwoIsNotRemoved", [](vr::SettingsStore& s) { s.setInt("AdsRemoved", 2); }, false,
               [](vr::SettingsStore& s) { return s.getInt("AdsRemoved") == 2; }},
    // Stored data of the wrong type is not overwritten.
    StoredCase{"TextIsNotRemoved",
               [](vr::SettingsStore& s) { s.setString("AdsRemoved", "1"); }, false,
               [](vr::SettingsStore& s) { return s.getString("AdsRemoved") == "1"; }}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FacadeTest, CreationKeepsOneInstanceAndStartsEachManager) {
    AdsController& first = makeFacade();
    EXPECT_EQ(AdsController::Instance.get(), &first);
    EXPECT_TRUE(first.object().keptAlive());
    EXPECT_TRUE(manager->_TestMode);
    EXPECT_EQ(manager->_interstitialAd.size(), 1u);  // StartFunctions made the slots

    // A second facade, with the test switch off, on an object inside another.
    vr::SceneObject& parent = engine.createObject("Holder");
    // Nested under "Holder" so the test can tell that a duplicate removes only its own object:
    // after the frame ends "Duplicate" is gone while "Holder" remains.
    vr::SceneObject& dupObject = engine.createObject("Duplicate", &parent);
    dupObject.setActive(false);
    auto& dupManager = dupObject.addComponent<AdmobManager>();
    dupManager._InterstitialAdUnit = {{"unit/interstitial", {}}};
    auto& dup = dupObject.addComponent<AdsController>();
    // The first facade runs with TestMode true. Seeing false arrive in the second manager proves
    // that a duplicate still passes on its own switch and starts its own manager before it is
    // removed.
    dup.TestMode = false;
    dup._admobManager = dupManager.ref<AdmobManager>();
    dupObject.setActive(true);
    EXPECT_EQ(AdsController::Instance.get(), &first);
    EXPECT_FALSE(dupManager._TestMode);
    EXPECT_EQ(dupManager._interstitialAd.size(), 1u);
    EXPECT_FALSE(dupObject.destroyed());  // gone at the end of the frame, not before
    // Destruction is deferred to the end of the frame, so one step is needed before the object can
    // no longer be found.
    step();
    EXPECT_EQ(engine.findAny("Duplicate"), nullptr);
    EXPECT_NE(engine.findAny("Holder"), nullptr);
    EXPECT_EQ(AdsController::Instance.get(), &first);

    // Started: the countdown panel is hidden. Each activation adds the callbacks again.
    EXPECT_FALSE(timerPanel->activeSelf());
    EXPECT_EQ(manager->FullScreenAd_Shown.size(), 1u);
    // One more activation takes both callback lists from 1 entry to 2. Nothing is taken out on
    // deactivation, so each later activation makes the handlers run once more per ad.
    first.object().setActive(false);
    first.object().setActive(true);
    EXPECT_EQ(manager->FullScreenAd_Shown.size(), 2u);
    EXPECT_EQ(manager->FullScreenAd_Closed.size(), 2u);
}

TEST_F(FacadeTest, ScenechangeLoadsBuildIndexOneAndTheFacadeSurvives) {
    // The scene is registered by index only for this test. Loading it takes effect during the next
    // step, and the facade comes through because its object is kept alive across scene loads.
    engine.registerScene(1, "splash", [](vr::Engine& e) { e.createObject("splashObject"); });
    makeFacade();
    ads->scenechange();
    step();
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(AdsController::Instance.get(), ads);
}

// Ads removed -------------------------------------------------------------------------------------

TEST_F(FacadeTest, RemovedStopsBannersAndInterstitialsButNotHidesOrRewarded) {
    Config s;
    s.storedAdsRemoved = 1;
    makeFacade(s);
    settle();
    // Goes straight to the manager because the facade refuses banners once ads are removed. The
    // test needs a banner on screen to prove that hiding still works in that state.
    manager->Show_BannerAd(0);
    seconds(1);
    ASSERT_EQ(bannersOnScreen(), 1u);

    std::size_t ops = adMark(), at = lineMark();
    ads->ShowBannerAd_Admob(1);
    ads->ShowInterstitialAd_Admob();
    EXPECT_EQ(lines(at), (Lines{kRemoved, kRemoved}));
    EXPECT_EQ(adOps(ops), Lines{});

    ads->HideBannerAd_Admob(0);
    EXPECT_EQ(bannersOnScreen(), 0u);
    Calls calls;
    // A fresh mark, so that anything traced by the hide above does not count towards the rewarded
    // show.
    ops = adMark();
    ads->ShowRewardedAd_Admob(rewardTo(calls));
    EXPECT_EQ(adOps(ops), Lines{"show:rewarded"});
    // Longer than the five seconds after which the sandbox closes a full-screen ad, so the reward
    // has been delivered by the time it is checked.
    seconds(6);
    EXPECT_EQ(calls.rewards, 1);
}

TEST_F(FacadeTest, EveryRemovedCheckWritesOnlyItsLine) {
    Config s;
    s.storedAdsRemoved = 1;
    makeFacade(s);
    settle();
    // Each entry point that the removed setting blocks, for all three networks and for the
    // priority routes. The name serves only to identify the failing entry in the output.
    const std::vector<std::pair<const char*, std::function<void(AdsController&)>>> entries = {
        {"ShowBannerAd_Admob", [](AdsController& a) { a.ShowBannerAd_Admob(0); }},
        {"ShowInterstitialAd_Admob", [](AdsController& a) { a.ShowInterstitialAd_Admob(); }},
        {"ShowInterstitialAd_Loading_Admob",
         [](AdsController& a) { a.ShowInterstitialAd_Loading_Admob(); }},
        {"ShowBannerAd_Max", [](AdsController& a) { a.ShowBannerAd_Max(0); }},
        {"ShowInterstitialAd_Max", [](AdsController& a) { a.ShowInterstitialAd_Max(); }},
        {"ShowInterstitialAd_Loading_Max",
         [](AdsController& a) { a.ShowInterstitialAd_Loading_Max(); }},
        {"ShowBannerAd_ThirdNetwork", [](AdsController& a) { a.ShowBannerAd_ThirdNetwork(0); }},
        {"ShowInterstitialAd_ThirdNetwork",
         [](AdsController& a) { a.ShowInterstitialAd_ThirdNetwork(); }},
        {"ShowInterstitialAd_Loading_ThirdNetwork",
         [](AdsController& a) { a.ShowInterstitialAd_Loading_ThirdNetwork(); }},
        {"ShowInterstitialAd_All", [](AdsController& a) { a.ShowInterstitialAd_All(); }},
        {"ShowInterstitialAd_Loading_All",
         [](AdsController& a) { a.ShowInterstitialAd_Loading_All(); }},
    };
    for (const auto& [name, call] : entries) {
        // Marks are taken anew for each entry, so the expectation is exactly one line per call and
        // a second line from any one of them fails under its own name.
        std::size_t ops = adMark(), at = lineMark();
        call(*ads);
        step();
        EXPECT_EQ(lines(at), Lines{kRemoved}) << name;
        EXPECT_EQ(adOps(ops), Lines{}) << name;
        // The _Loading_ variants must stop before their countdown opens the panel, otherwise the
        // player would sit through a countdown with no ad at its end.
        EXPECT_FALSE(timerPanel->activeSelf()) << name;
    }
}

TEST_F(FacadeTest, RemoveAdsStoresOneAndHidesEveryBanner) {
    makeFacade();
    // The loop covers all three default slots, so the count of 3 before and 0 after shows that
    // RemoveAds hides each banner and not just the first.
    for (int i = 0; i < 3; ++i) ads->ShowBannerAd_Admob(i);
    seconds(1);
    ASSERT_EQ(bannersOnScreen(), 3u);
    ads->RemoveAds();
    EXPECT_TRUE(ads->_adsRemoved);
    EXPECT_EQ(settings.getInt("AdsRemoved"), 1);
    EXPECT_EQ(bannersOnScreen(), 0u);
}

// Routing -----------------------------------------------------------------------------------------

struct RoutingCase {
    const char* name;
    Config setup;
    std::function<void(AdsController&, AdsController::Callback, AdsController::Callback)> call;
    Lines ops;    // traced by the call itself
    Lines lines;  // written by the call itself
    // Compared right after the call and again six seconds later, so a fail callback that arrives
    // late, or a second time, is caught too.
    int fails;    // before the call returns
    int rewards;  // once the ad has closed
};

// Runs one table row: start with the row's setup, let the loads finish, make the call, compare its
// immediate effects, then let the ad run its course and compare the callbacks.
class RoutingTest : public FacadeTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(RoutingTest, Routes) {
    const RoutingCase& c = GetParam();
    makeFacade(c.setup);
    settle();
    Calls calls;
    // Taken after settle, so loads from start-up are not counted. Nothing steps between this mark
    // and the first checks, which therefore see only what the call does synchronously.
    std::size_t ops = adMark(), at = lineMark();
    c.call(*ads, rewardTo(calls), failTo(calls));
    EXPECT_EQ(adOps(ops), c.ops);
    EXPECT_EQ(lines(at), c.lines);
    EXPECT_EQ(calls.fails, c.fails);
    seconds(6);
    EXPECT_EQ(calls.rewards, c.rewards);
    EXPECT_EQ(calls.fails, c.fails);
}

// Returns the default Config after f has changed it, so that the setups below can be constants
// initialised in one expression.
Config with(std::function<void(Config&)> f) {
    Config s;
    f(s);
    return s;
}
// Capturing by reference is fine here because with() runs the lambda before it returns, while
// `networks` still exists.
Config priority(std::vector<AdNetwork> networks) {
    return with([&](Config& s) { s.priority = networks; });
}
const Config kAllFill;
const Config kNothingFills = with([](Config& s) {
    s.interstitialFill = s.rewardedFill = s.rewardedInterstitialFill = Fill::Error;
});
// The rewarded load fails but the rewarded interstitial fills, so a rewarded request has to take
// its fallback path.
const Config kOnlyFallbackFills = with([](Config& s) { s.rewardedFill = Fill::Error; });
const Config kNoInterstitialUnits = with([](Config& s) { s.interstitials = 0; });
const Config kNoRewardedUnits = with([](Config& s) { s.rewarded = 0; });
// kSeven stands for a network the facade cannot serve. In a priority list it produces the
// kNoNetwork error line, and the search moves on to the next entry.
const AdNetwork kAdMob = AdNetwork::AdMob, kSeven{7};

using A = AdsController;
using Cb = AdsController::Callback;
// clang-format off
void interstitial(A& a, Cb, Cb) { a.ShowInterstitialAd_Admob(); }
void rewarded(A& a, Cb r, Cb f) { a.ShowRewardedAd_Admob(r, f); }
void rewardedInter(A& a, Cb r, Cb f) { a.ShowRewardedInterstitialAd_Admob(r, f); }
// The _All functions walk adPriority in order and stop at the first network that shows something.
// Unlike the _Admob ones they start no load and call no fail callback when nothing is ready.
void interstitialAll(A& a, Cb, Cb) { a.ShowInterstitialAd_All(); }
void rewardedAll(A& a, Cb r, Cb f) { a.ShowRewardedAd_All(r, f); }
void rewardedInterAll(A& a, Cb r, Cb f) { a.ShowRewardedInterstitialAd_All(r, f); }
// Slots the manager has no unit for read as not ready instead of being read.
void interstitialSlot4(A& a, Cb, Cb) { a.ShowInterstitial_Admob(4); }
// A negative index tests the lower bound as slot 4 tests the upper one. Both the rewarded slot and
// its fallback are tried, which is why two lines and one fail are expected.
void rewardedSlotMinus1(A& a, Cb r, Cb f) { a.ShowRewardedAd_Admob(-1, r, f); }

// Compare the direct and priority rows. With nothing ready, `rewarded` loads the rewarded
// interstitial and reports one fail, while rewardedAll leaves no trace at all. If only the
// fallback fills, the direct call reloads the rewarded slot before showing the fallback; the
// priority call just shows it. A format without units writes its line and neither loads nor fails.
INSTANTIATE_TEST_SUITE_P(Facade, RoutingTest, ::testing::Values(
    //          name                               config                      call
    //          ops traced by the call; lines it writes; fails; rewards
    RoutingCase{"InterstitialReady",               kAllFill,                   interstitial,
                {"show:interstitial"},                              {},                      0, 0},
    RoutingCase{"InterstitialNotReadyLoads",       kNothingFills,              interstitial,
                {"load:interstitial"},                              {},                      0, 0},
    RoutingCase{"InterstitialWithoutUnits",        kNoInterstitialUnits,       interstitial,
                {},                                                 {kNoInterstitial},       0, 0},
    RoutingCase{"RewardedReady",                   kAllFill,                   rewarded,
                {"show:rewarded"},                                  {},                      0, 1},
    RoutingCase{"RewardedFallsBackAndReloads",     kOnlyFallbackFills,         rewarded,
                {"load:rewarded", "show:rewarded_interstitial"},    {},                      0, 1},
    RoutingCase{"RewardedNeitherReadyFailsOnce",   kNothingFills,              rewarded,
                {"load:rewarded_interstitial"},                     {},                      1, 0},
    RoutingCase{"RewardedWithoutUnits",            kNoRewardedUnits,           rewarded,
                {},                                                 {kNoRewarded},           0, 0},
    RoutingCase{"RewardedInterstitialReady",       kAllFill,                   rewardedInter,
                {"show:rewarded_interstitial"},                     {},                      0, 1},
    RoutingCase{"RewardedInterstitialNotReady",    kNothingFills,              rewardedInter,
                {"load:rewarded_interstitial"},                     {},                      1, 0},
    RoutingCase{"InterstitialSlotOutOfRange",      kAllFill,                   interstitialSlot4,
                {}, {"_interstitialAd has no slot 4", "_interstitialAd 4 is Out of bound"}, 0, 0},
    RoutingCase{"RewardedSlotOutOfRange",          kAllFill,                   rewardedSlotMinus1,
                {}, {"_rewardedAd has no slot -1", "_rewardedInterstitialAd has no slot -1"}, 1, 0},
    RoutingCase{"PriorityUnavailableThenAdMob",    priority({kSeven, kAdMob}), interstitialAll,
                {"show:interstitial"},                              {kNoNetwork},            0, 0},
    RoutingCase{"PriorityShownPassesOverTheRest",  priority({kAdMob, kSeven}), interstitialAll,
                {"show:interstitial"},                              {},                      0, 0},
    RoutingCase{"PriorityEmpty",                   priority({}),               interstitialAll,
                {},                                                 {},                      0, 0},
    RoutingCase{"PriorityTwiceShowsOnce",          priority({kAdMob, kAdMob}), interstitialAll,
                {"show:interstitial"},                              {},                      0, 0},
    RoutingCase{"PriorityNothingReadyLoadsNothing", kNothingFills,             interstitialAll,
                {},                                                 {},                      0, 0},
    RoutingCase{"PriorityRewardedNothingReadyCallsNothing", kNothingFills,     rewardedAll,
                {},                                                 {},                      0, 0},
    RoutingCase{"PriorityRewardedFallsBack",       kOnlyFallbackFills,         rewardedAll,
                {"show:rewarded_interstitial"},                     {},                      0, 1},
    RoutingCase{"PriorityRewardedReady",           kAllFill,                   rewardedAll,
                {"show:rewarded"},                                  {},                      0, 1},
    RoutingCase{"PriorityRewardedInterstitialReady", kAllFill,                 rewardedInterAll,
                {"show:rewarded_interstitial"},                     {},                      0, 1},
    RoutingCase{"PriorityRewardedInterstitialNotReady", kNothingFills,         rewardedInterAll,
                {},                                                 {},                      0, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FacadeTest, OtherNetworksWriteTheirLineOrNothingAndCallNoCallback) {
    makeFacade();
    settle();
    Calls calls;
    const Cb r = rewardTo(calls), f = failTo(calls);
    // Each call is paired with the lines it must write: one fixed line for the _Max functions and
    // none for the _ThirdNetwork ones. The overloads with and without a fail callback or slot
    // index are listed separately because each has its own route to that result.
    const std::vector<std::pair<std::function<void()>, Lines>> entries = {
        {[&] { ads->ShowBannerAd_Max(0); }, {kMax}},
        {[&] { ads->HideBannerAd_Max(0); }, {kMax}},
        {[&] { ads->HideAllBanners_Max(); }, {kMax}},
        {[&] { ads->ShowInterstitialAd_Max(); }, {kMax}},
        {[&] { ads->ShowInterstitialAd_Loading_Max(); }, {kMax}},
        {[&] { ads->ShowRewardedAd_Max(r); }, {kMax}},
        {[&] { ads->ShowRewardedAd_Max(r, f); }, {kMax}},
        {[&] { ads->ShowRewardedAd_Loading_Max(r, f); }, {kMax}},
        {[&] { ads->ShowRewardedAd_Loading_Max(0, r, f); }, {kMax}},
        {[&] { ads->ShowRewardedInterstitialAd_Max(r); }, {kMax}},
        {[&] { ads->ShowRewardedInterstitialAd_Max(r, f); }, {kMax}},
        {[&] { ads->ShowRewardedInterstitialAd_Max(0, r, f); }, {kMax}},
        {[&] { ads->ShowRewardedInterstitialAd_Loading_Max(0, r, f); }, {kMax}},
        {[&] { ads->Test_ShowReward_Max(); }, {kMax}},
        {[&] { ads->Test_ShowRewardedAd_Loading_Max(); }, {kMax}},
        {[&] { ads->Test_ShowRewardedInsterstitialAd_Max(); }, {kMax}},
        {[&] { ads->ShowBannerAd_ThirdNetwork(0); }, {}},
        {[&] { ads->ShowInterstitialAd_ThirdNetwork(); }, {}},
        {[&] { ads->ShowInterstitialAd_Loading_ThirdNetwork(); }, {}},
        {[&] { ads->HideBannerAd_ThirdNetwork(0); }, {}},
        {[&] { ads->DestroyBannerAd_ThirdNetwork(0); }, {}},
        {[&] { ads->ShowRewardedAd_ThirdNetwork(r); }, {}},
        {[&] { ads->ShowRewardedAd_ThirdNetwork(r, f); }, {}},
        {[&] { ads->ShowRewardedAd_Loading_ThirdNetwork(r, f); }, {}},
        {[&] { ads->Test_ShowReward_ThirdNetwork(); }, {}},
        {[&] { ads->Test_ShowRewardedAd_Loading_ThirdNetwork(); }, {}},
    };
    std::size_t ops = adMark();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t at = lineMark();
        entries[i].first();
        // A frame passes before the lines are read, so output from a countdown that had wrongly
        // been started would be attributed to the entry that started it.
        step();
        EXPECT_EQ(lines(at), entries[i].second) << "entry " << i;
    }
    // Leaves time for an ad to open and close, so callbacks that arrive late would also show up in
    // the sum below.
    seconds(6);
    EXPECT_EQ(adOps(ops), Lines{});
    EXPECT_EQ(calls.rewards + calls.fails, 0);
    EXPECT_FALSE(timerPanel->activeSelf());
}

TEST_F(FacadeTest, TestRewardsWriteTheirLines) {
    makeFacade();
    settle();
    std::size_t at = lineMark();
    ads->Test_ShowReward_Admob();
    // Five seconds until the ad closes and two more for the slot to load again, so the next
    // request finds an ad ready and is not turned away.
    seconds(7);
    ads->Test_ShowReward_All();
    seconds(7);
    ads->Test_ShowRewardInter_Admob();
    seconds(7);
    ads->Test_ShowRewardedInsterstitialAd_All();
    seconds(7);
    Lines rewards;
    // rfind with position 0 matches only at the start of a line, which makes this a prefix test.
    // Other status lines are ignored, as DebugMode is on.
    for (const std::string& l : lines(at))
        if (l.rfind("Reward Given", 0) == 0) rewards.push_back(l);
    EXPECT_EQ(rewards,
              (Lines{"Reward Given", "Reward Given All", "Reward Given", "Reward Given All"}));
}

TEST_F(FacadeTest, BackdropIsUpWhileAFullScreenAdIsAndHiddenBannersComeBack) {
    makeFacade();
    settle();
    ads->ShowBannerAd_Admob(0);
    seconds(1);
    ASSERT_EQ(bannersOnScreen(), 1u);

    ads->ShowInterstitialAd_Admob();
    EXPECT_TRUE(backdrop->activeSelf());
    EXPECT_EQ(bannersOnScreen(), 0u);
    // 4.9 s is 294 frames and the next 0.2 s adds 12. The two checks thus lie on either side of
    // frame 300, where the five seconds end.
    seconds(4.9);
    EXPECT_TRUE(backdrop->activeSelf());
    seconds(0.2);  // the sandbox closes it after five seconds
    EXPECT_FALSE(sandbox().fullScreenAdUp());
    EXPECT_FALSE(backdrop->activeSelf());
    EXPECT_EQ(bannersOnScreen(), 1u);
}

struct AskedAgainCase {
    const char* name;
    // Makes the same request each time it is called. The test runs it three times: to show an ad,
    // while that ad is up, and after it has closed and loaded again.
    std::function<void(AdsController&, Calls&)> ask;
    const char* format;
    // Only the rewarded interstitial has no further format to fall back to, so a request during
    // its own ad reports a fail at once. An interstitial has no fail callback, and a rewarded
    // request goes on to its fallback.
    int fails;  // by the second request, made while the first ad is up
};

class AskedAgainTest : public FacadeTest, public ::testing::WithParamInterface<AskedAgainCase> {};

TEST_P(AskedAgainTest, WhileItsAdIsUpEndsInOneCloseAndTheNextShows) {
    // Two pauses a second apart: the second request finds the slot not ready because its ad is
    // the one on screen.
    const AskedAgainCase& c = GetParam();
    makeFacade();
    settle();
    Calls calls;
    const std::size_t from = adMark();
    // The ad goes up within the call itself. ASSERT is used because everything after it is about a
    // request made while an ad is showing and would mean nothing without one.
    c.ask(*ads, calls);
    ASSERT_TRUE(sandbox().fullScreenAdUp());
    EXPECT_TRUE(backdrop->activeSelf());
    seconds(1);
    c.ask(*ads, calls);
    EXPECT_EQ(calls.fails, c.fails);
    // With the second already waited this makes 5.1 s since the first show, just past the close.
    // The second request must not have prolonged the ad.
    seconds(4.1);  // the sandbox closes it five seconds after its show
    auto ops = adOps(from);
    // A single close shows that the second request neither closed the ad early nor made the close
    // be reported twice. A destroy beyond the one from the reload would mean the ad was thrown
    // away while still on screen.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string("closed:") + c.format), 1);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string("destroy:") + c.format), 1)
        << "only by the reload its close asks for";
    EXPECT_FALSE(sandbox().fullScreenAdUp());
    EXPECT_FALSE(backdrop->activeSelf());
    EXPECT_FALSE(anyShowing());

    // Gives the reload started by the close a second to finish, so the third request has an ad to
    // show.
    seconds(1);
    c.ask(*ads, calls);
    EXPECT_TRUE(sandbox().fullScreenAdUp()) << "the next request is not refused as busy";
    EXPECT_TRUE(backdrop->activeSelf());
    seconds(5.1);
    EXPECT_FALSE(backdrop->activeSelf());
    EXPECT_FALSE(anyShowing());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Facade, AskedAgainTest, ::testing::Values(
    AskedAgainCase{"Interstitial", [](AdsController& a, Calls&) { a.ShowInterstitialAd_Admob(); },
        "interstitial", 0},
    // Falls back to the rewarded interstitial, reloading the rewarded slot first.
    AskedAgainCase{"Rewarded", [](AdsController& a, Calls& k) {
        a.ShowRewardedAd_Admob([&k] { ++k.rewards; }, [&k] { ++k.fails; }); }, "rewarded", 0},
    AskedAgainCase{"RewardedInterstitial", [](AdsController& a, Calls& k) {
        a.ShowRewardedInterstitialAd_Admob([&k] { ++k.rewards; }, [&k] { ++k.fails; }); },
        "rewarded_interstitial", 1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct BannerFlowCase {
    const char* name;
    bool builtServices;  // else the fixture's, which hides banners under full-screen ads
};

// Runs the same sequence of screens against the services the game builds and against the fixture's
// facade, as the end result must not depend on whether banners are hidden under full-screen ads.
class BannerFlowTest : public FacadeTest, public ::testing::WithParamInterface<BannerFlowCase> {};

TEST_P(BannerFlowTest, HidesOfTheGamesFlowHoldAfterTheInterstitials) {
    if (GetParam().builtServices) {
        // The same kind of set-up as in the game: a root object that survives scene loads, with
        // the services built beneath it. The fixture's own pointers such as `ads` and `manager`
        // remain null in this branch.
        vr::SceneObject& root = engine.createObject("PluginManager");
        engine.keepAlive(root);
        scenes::buildAdsServices(engine, root);
        step();
    } else {
        makeFacade();
    }
    // Taken from Instance because that is the one place where both branches leave their facade.
    AdsController& a = *AdsController::Instance.get();
    settle();
    using Slots = std::set<std::string>;
    // One stage of play: what happens, how many seconds pass, and which banner slots should then
    // be on screen. The state carries over from row to row, so the order of the table is part of
    // the test.
    struct Step {
        const char* what;
        std::function<void()> act;
        double wait;
        Slots after;
    };
    auto show = [&](int i) { a.ShowBannerAd_Admob(i); };
    auto hide = [&](int i) { a.HideBannerAd_Admob(i); };
    // Follow slots 1 and 2 through the level. They are up when the interstitial opens at "its
    // interstitial", and are hidden 1.5 s later while it still covers the screen. It closes at 5
    // s, within the 4 s wait of the next row, and must not bring them back, so the expected set is
    // empty and stays so for 30 s. The later "home" pair does the same with a mix: slot 0 is shown
    // and slot 2 hidden under the ad, leaving 0 and 1.
    const Step steps[] = {
        {"splash", [&] { show(1), show(2); }, 1, {"1", "2"}},
        {"menu", [&] { show(0), hide(2); }, 1, {"0", "1"}},
        {"start a level", [&] { show(2), hide(0); }, 2.5, {"1", "2"}},
        {"its interstitial", [&] { a.ShowInterstitialAd_Admob(); }, 1.5, {}},
        {"the level starts under it", [&] { hide(1), hide(2); }, 4, {}},
        {"driving after it closed", [] {}, 30, {}},
        {"level complete", [&] { show(1), show(2), a.ShowInterstitialAd_Admob(); }, 6, {"1", "2"}},
        {"home, its interstitial", [&] { a.ShowInterstitialAd_Admob(); }, 1.5, {}},
        {"the menu starts under it, which then closes", [&] { show(0), hide(2); }, 4, {"0", "1"}},
        {"menu", [] {}, 10, {"0", "1"}},
    };
    // Rows are not independent; a failure in one usually affects those after it, so the first
    // reported name is the one to look at.
    for (const Step& st : steps) {
        st.act();
        seconds(st.wait);
        // While a full-screen ad is up only the setting decides; the ad covers them anyway.
        if (sandbox().fullScreenAdUp()) continue;
        EXPECT_EQ(bannerSlotsOnScreen(), st.after) << st.what;
    }
    // Looked up by name because `backdrop` is only set by makeFacade. After the last ad has closed
    // the screen must not stay black.
    EXPECT_FALSE(engine.findAny("BlackBackgroundImage")->activeSelf());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Facade, BannerFlowTest, ::testing::Values(
    BannerFlowCase{"BuiltServices", true}, BannerFlowCase{"HiddenUnderFullScreenAds", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FacadeTest, DebugModeOffSilencesEveryStatusLineButTheErrorLine) {
    Config s;
    s.debugMode = false;
    s.interstitials = 0;
    // A network that is not available, so each priority request writes the one line that does not
    // depend on DebugMode.
    s.priority = {AdNetwork{7}};
    makeFacade(s);
    settle();
    ads->ShowInterstitialAd_Admob();
    ads->ShowInterstitial_Loading_Admob(0);
    ads->ShowInterstitialAd_All();
    // Slot 9 does not exist, and such a request ends in the fail callback. Passing empty callbacks
    // checks that they are tolerated.
    ads->ShowRewardedAd_Admob(9, {}, {});
    ads->ShowBannerAd_Max(0);
    ads->Test_ShowReward_Admob();
    seconds(7);
    ads->RemoveAds();
    ads->ShowBannerAd_Admob(0);
    // Rewarded ads are not stopped by RemoveAds, so this request still walks the priority list and
    // writes the second error line. The first came from ShowInterstitialAd_All, before the
    // removal.
    ads->ShowRewardedAd_All({}, {});
    seconds(1);
    EXPECT_EQ(lines(), (Lines{kNoNetwork, kNoNetwork}));
}

TEST_F(FacadeTest, AMissingManagerIsAnErrorLineNotACrash) {
    makeFacade();
    // Clears only the facade's reference; the manager component itself stays on its object.
    ads->_admobManager.reset();
    std::size_t at = lineMark();
    Calls calls;
    ads->ShowRewardedAd_Admob(rewardTo(calls), failTo(calls));
    ads->HideAllBanners_ALL();  // tests for the manager first: no line
    EXPECT_EQ(lines(at), Lines{"error: AdsController on AdsController: _admobManager is not set"});
    // The fail callback is not called either. With no manager the request ends at the error line,
    // so a caller that waits for one of its callbacks hears nothing.
    EXPECT_EQ(calls.fails, 0);
}

// Countdowns --------------------------------------------------------------------------------------

using CountdownTest = FacadeTest;

TEST_F(CountdownTest, FiveSecondsShowFiveToOneThenZeroAndTheAd) {
    makeFacade();
    settle();
    std::size_t ops = adMark();
    ads->ShowInterstitialAd_Loading_Admob();
    EXPECT_TRUE(timerPanel->activeSelf());
    // The game is paused, yet the digits below keep changing once per 60 frames, so the countdown
    // runs on real time. If it followed game time it would never finish.
    EXPECT_EQ(engine.timeScale(), 0.0);
    for (int shown = 5; shown >= 1; --shown) {
        // Each digit is checked as its second begins and again 59 frames later, then the 60th
        // frame moves on. Five rounds make 300 frames, and the checks after the loop all apply to
        // that last frame, with no extra step between zero and the ad.
        EXPECT_EQ(countdown->text(), std::to_string(shown));
        step(kFps - 1);
        EXPECT_EQ(countdown->text(), std::to_string(shown)) << "a frame early";
        step();
    }
    EXPECT_EQ(countdown->text(), "0");
    EXPECT_FALSE(timerPanel->activeSelf());
    EXPECT_EQ(engine.timeScale(), 1.0);
    EXPECT_EQ(adOps(ops), Lines{"show:interstitial"});
}

TEST_F(CountdownTest, ZeroOrNegativeLengthEndsInTheSameFrame) {
    makeFacade();
    settle();
    for (int length : {0, -3}) {
        ads->_LoadingAdStuff._CountdownTime = length;
        // A marker text, so that reading "0" afterwards proves the countdown wrote it and it is
        // not a leftover from the previous round.
        countdown->setText("x");
        std::size_t ops = adMark();
        ads->ShowInterstitialAd_Loading_Admob();
        EXPECT_EQ(countdown->text(), "0") << length;
        EXPECT_FALSE(timerPanel->activeSelf()) << length;
        EXPECT_EQ(engine.timeScale(), 1.0) << length;
        EXPECT_EQ(adOps(ops), Lines{"show:interstitial"}) << length;
        // Past the five-second close plus time for a reload, so the second length also finds an ad
        // ready.
        seconds(7);  // closed and loaded again
    }
}

TEST_F(CountdownTest, ShowWhenLoadedEndsAfterTheFirstSecond) {
    makeFacade();
    settle();
    // The ad is already loaded at this point, but the check for it comes only when a second has
    // passed. The text therefore stays at "5" for 59 frames and jumps straight to "0" on the 60th,
    // skipping 4 to 1.
    ads->_LoadingAdStuff.ShowWhenLoaded = true;
    std::size_t ops = adMark();
    ads->ShowInterstitialAd_Loading_Admob();
    step(kFps - 1);
    EXPECT_EQ(countdown->text(), "5");
    EXPECT_EQ(adOps(ops), Lines{});
    step();
    EXPECT_EQ(countdown->text(), "0");
    EXPECT_EQ(adOps(ops), Lines{"show:interstitial"});
}

TEST_F(CountdownTest, TimeScaleDuringAndAfter) {
    makeFacade(kNothingFills);  // no show gets in the way
    settle();
    // `all` selects the priority countdown instead of the AdMob one, `before` is the time scale at
    // the start and `pause` the PauseTimeScale switch. `during` is read on the last frame before
    // the end and `after` on the ending frame.
    struct Row {
        bool all;
        double before;
        bool pause;
        double during, after;
    };
    // Without pausing, the scale is 1 during and after, whatever it was before. With pausing, the
    // AdMob countdown leaves a game that was already at 0 stopped but ends at 1 when it began at
    // 0.5, so the 0.5 is not restored. The priority countdown ends at 1 even if the game was at 0.
    const Row rows[] = {
        {false, 0.0, true, 0.0, 0.0},  {false, 0.0, false, 1.0, 1.0}, {false, 0.5, true, 0.0, 1.0},
        {false, 0.5, false, 1.0, 1.0}, {true, 0.0, true, 0.0, 1.0},   {true, 0.5, false, 1.0, 1.0},
    };
    // One second, so that step(kFps - 1) and a single step() cover the whole countdown in each
    // row.
    ads->_LoadingAdStuff._CountdownTime = 1;
    for (const Row& row : rows) {
        engine.setTimeScale(row.before);
        ads->_LoadingAdStuff.PauseTimeScale = row.pause;
        if (row.all)
            ads->ShowInterstitialAd_Loading_All();
        else
            ads->ShowInterstitialAd_Loading_Admob();
        step(kFps - 1);
        EXPECT_EQ(engine.timeScale(), row.during)
            << row.all << " " << row.before << " " << row.pause;
        step();
        EXPECT_FALSE(timerPanel->activeSelf());
        EXPECT_EQ(engine.timeScale(), row.after)
            << row.all << " " << row.before << " " << row.pause;
    }
}

TEST_F(CountdownTest, RewardedCountdownWithoutRewardedIdLoadsTheFallback) {
    Config s;
    s.testMode = false;  // production identifiers, as authored
    // Blank but present: the unit list still has one entry, so this is not the "without units"
    // case with its log line. The rewarded slot is passed over and only the fallback is loaded.
    s.rewardedId = "  ";
    makeFacade(s);
    std::size_t ops = adMark();
    ads->ShowRewardedAd_Loading_Admob({});
    EXPECT_EQ(adOps(ops), Lines{"load:rewarded_interstitial"});
}

TEST_F(CountdownTest, BackgroundFollowsItsSwitchAndOutlivesTheCountdown) {
    makeFacade(kNothingFills);
    settle();
    ads->_LoadingAdStuff._CountdownTime = 1;
    for (bool show : {true, false}) {
        ads->_LoadingAdStuff.ShowBackground = show;
        // Set to the opposite of what is expected, so the check passes only if the countdown
        // itself writes the state.
        background->setActive(!show);
        ads->ShowInterstitialAd_Loading_Admob();
        EXPECT_EQ(background->activeSelf(), show);
        seconds(1);
        EXPECT_FALSE(timerPanel->activeSelf());
        // The background keeps its own active flag after the countdown ends. It is a child of the
        // timer panel, though, so it goes out of sight together with the panel.
        EXPECT_EQ(background->activeSelf(), show);
    }
}

struct CountdownEnd {
    const char* name;
    std::function<void(A&, Cb, Cb)> start;
    // startOps is what the call traces before returning, endOps what the final frame traces.
    // Anything in between, such as the answers to the loads, is not compared.
    Lines startOps, endOps;
    int fails;
};

// Each case starts a countdown with no ad available and follows it to its end, where the matching
// show function decides on loads and callbacks.
class CountdownEndTest : public FacadeTest, public ::testing::WithParamInterface<CountdownEnd> {};

// Nothing loads: the final show decides what the caller hears.
TEST_P(CountdownEndTest, EndsThroughTheRouting) {
    const CountdownEnd& c = GetParam();
    makeFacade(kNothingFills);
    settle();
    ads->_LoadingAdStuff._CountdownTime = 2;
    Calls calls;
    std::size_t ops = adMark();
    c.start(*ads, rewardTo(calls), failTo(calls));
    EXPECT_EQ(adOps(ops), c.startOps);
    // A two-second countdown is 120 frames; this runs 119 of them. Up to here no fail may have
    // been reported, even though the loads have had time to fail.
    step(2 * kFps - 1);
    EXPECT_EQ(calls.fails, 0);
    // Marked again so that the next step is measured alone, without the loads from the start.
    ops = adMark();
    step();
    // The direct and priority endings differ in the same way as in RoutingTest: the rewarded AdMob
    // countdown ends with one more load and one fail, the priority one with neither.
    EXPECT_EQ(adOps(ops), c.endOps);
    EXPECT_EQ(calls.fails, c.fails);
    EXPECT_EQ(calls.rewards, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Facade, CountdownEndTest, ::testing::Values(
    //           name, start, ops traced by the start, ops traced by the end, fails
    CountdownEnd{"InterstitialAdmob",
                 [](A& a, Cb, Cb) { a.ShowInterstitialAd_Loading_Admob(); },
                 {"load:interstitial"}, {}, 0},
    CountdownEnd{"RewardedAdmob",
                 [](A& a, Cb r, Cb f) { a.ShowRewardedAd_Loading_Admob(r, f); },
                 {"load:rewarded"}, {"load:rewarded_interstitial"}, 1},
    CountdownEnd{"RewardedInterstitialAdmob",
                 [](A& a, Cb r, Cb f) { a.ShowRewardedInterstitial_Loading_Admob(r, f); },
                 {"load:rewarded_interstitial"}, {"load:rewarded_interstitial"}, 1},
    CountdownEnd{"InterstitialAll",
                 [](A& a, Cb, Cb) { a.ShowInterstitialAd_Loading_All(); },
                 {"load:interstitial"}, {}, 0},
    CountdownEnd{"RewardedAll",
                 [](A& a, Cb r, Cb f) { a.ShowRewardedAd_Loading_All(r, f); },
                 {"load:rewarded", "load:rewarded_interstitial"}, {}, 0},
    CountdownEnd{"RewardedInterstitialAll",
                 [](A& a, Cb r, Cb f) { a.ShowRewardedInterstitialAd_Loading_All(r, f); },
                 {"load:rewarded_interstitial"}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(CountdownTest, FormatsWithoutUnitsStartNoCountdown) {
    Config s;
    s.interstitials = s.rewarded = s.rewardedInterstitials = 0;
    makeFacade(s);
    step();
    std::size_t at = lineMark();
    ads->ShowInterstitialAd_Loading_Admob();
    ads->ShowRewardedAd_Loading_Admob({});
    ads->ShowRewardedInterstitial_Loading_Admob({});
    // The rewarded interstitial writes the same line as the rewarded format when it has no units,
    // which is why kNoRewarded appears twice.
    EXPECT_EQ(lines(at), (Lines{kNoInterstitial, kNoRewarded, kNoRewarded}));
    EXPECT_FALSE(timerPanel->activeSelf());
    EXPECT_EQ(engine.timeScale(), 1.0);
}

// Rewarded-button gate ----------------------------------------------------------------------------

class GateTest : public FacadeTest {
protected:
    /// A button with a child "badge" holding an authored-inactive "glow", and the gate on it;
    /// built inactive.
    RewardReadyCheck& gatedButton(bool children = true) {
        buttonObject = &engine.createObject("watchAd");
        // Kept inactive so the caller decides when the gate starts. Tests can first arrange the
        // facade, the loaded ads or the time scale and then activate the button.
        buttonObject->setActive(false);
        button = &buttonObject->addComponent<vr::Button>();
        // Without children, badge, glow and count stay null, so a test that passes false must not
        // touch them.
        if (children) {
            badge = &engine.createObject("badge", buttonObject);
            glow = &engine.createObject("glow", badge);
            glow->setActive(false);
            count = &engine.createObject("count", badge);
        }
        return buttonObject->addComponent<RewardReadyCheck>();
    }

    vr::SceneObject* buttonObject = nullptr;
    vr::Button* button = nullptr;
    vr::SceneObject* badge = nullptr;
    vr::SceneObject* glow = nullptr;
    vr::SceneObject* count = nullptr;
};

TEST_F(GateTest, ReadyAtActivationOpensInTheSameFrameAndShowsEveryDescendant) {
    makeFacade();
    settle();
    gatedButton();
    // No step follows before the checks: the gate makes its first test on activation, so a button
    // with an ad ready is never seen closed for a frame.
    buttonObject->setActive(true);
    EXPECT_TRUE(button->interactable());
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_TRUE(glow->activeSelf());  // authored inactive
}

TEST_F(GateTest, WithoutAFacadeItPollsInRealTimeWhilePaused) {
    makeFacade();
    settle();
    // A second reference keeps hold of the facade while Instance is empty, so the same one can be
    // put back later with its ads already loaded.
    vr::Ref<AdsController> facade = AdsController::Instance;
    AdsController::Instance.reset();
    engine.setTimeScale(0);
    gatedButton();
    buttonObject->setActive(true);
    EXPECT_FALSE(button->interactable());
    EXPECT_FALSE(badge->activeSelf());
    EXPECT_FALSE(count->activeSelf());  // every descendant, not only the children
    EXPECT_TRUE(buttonObject->activeSelf());
    // By now the checks at 0 and 2 s have both found no facade. Another 59 frames make 239 in all,
    // one short of the check at 4 s, and the single step after that reaches frame 240, when the
    // button opens.
    seconds(3);
    AdsController::Instance = facade;  // checks at 0, 2, 4 ... real seconds
    step(kFps - 1);
    EXPECT_FALSE(button->interactable());
    step();
    EXPECT_TRUE(button->interactable());
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_TRUE(count->activeSelf());
}

TEST_F(GateTest, AButtonWithoutChildrenOnlyChangesItsInput) {
    makeFacade(kNothingFills);
    settle();
    gatedButton(false);
    buttonObject->setActive(true);
    EXPECT_FALSE(button->interactable());
    // Closing the gate hides descendants but never the button object itself, which would also stop
    // the gate from checking again.
    EXPECT_TRUE(buttonObject->activeSelf());
}

TEST_F(GateTest, ARewardedInterstitialAdAloneNeverOpensIt) {
    makeFacade(kOnlyFallbackFills);
    settle();
    // Confirms that the fallback ad really is loaded. Otherwise the button would stay closed for
    // the trivial reason that there is no ad of any kind.
    ASSERT_TRUE(manager->_rewardedInterstitialAd[0] &&
                manager->_rewardedInterstitialAd[0]->canShowAd());
    gatedButton();
    buttonObject->setActive(true);
    // Long enough for several of the two-second checks, so the result does not rest on the first
    // one alone.
    seconds(10);
    EXPECT_FALSE(button->interactable());
    EXPECT_FALSE(badge->activeSelf());
}

// Test panel and scene content --------------------------------------------------------------------

TEST_F(FacadeTest, TestPanelLogsRewardedOncePerGrantedRewardWhateverDebugMode) {
    Config s;
    // Silences the facade's own status lines. Whatever lines() returns from the whole run must
    // then come from the panel, which writes its line regardless of the switch.
    s.debugMode = false;
    makeFacade(s);
    settle();
    auto& panel = engine.createObject("testadspnl").addComponent<Testingads>();
    panel.ShowRewarded_Admob();
    seconds(7);
    panel.ShowRewardedInterstitial_Admob();
    seconds(7);
    EXPECT_EQ(lines(), (Lines{"REWARDED", "REWARDED"}));
}

TEST_F(FacadeTest, TestPanelDoesNothingWithoutTheFacade) {
    // makeFacade is not called and the fixture has cleared Instance, so the panel finds no facade
    // and each button has to return without a log line or an ad operation.
    auto& panel = engine.createObject("testadspnl").addComponent<Testingads>();
    panel.ShowBanner_Admob(0);
    panel.ShowInterStitial_Admob();
    panel.ShowRewardedLoading_Admob();
    panel.ShowRewarded_MAX();
    step();
    EXPECT_EQ(lines(), Lines{});
    EXPECT_EQ(adOps(), Lines{});
}

TEST_F(FacadeTest, BuiltServicesAndTestPanelWork) {
    vr::SceneObject& root = engine.createObject("PluginManager");
    engine.keepAlive(root);
    scenes::buildAdsServices(engine, root);
    vr::SceneObject& canvas = scenes::makeCanvas(engine, "MenuCanvas");
    scenes::buildAdTestPanel(engine, canvas);
    step();
    AdsController* facade = AdsController::Instance.get();
    // ASSERT stops the test here instead of going on to dereference a null facade; the same holds
    // for the manager below.
    ASSERT_NE(facade, nullptr);
    AdmobManager* m = facade->_admobManager.get();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->_TestMode);
    // The built services start with DebugMode off, unlike the fixture's default Config, so tests
    // that read status lines cannot use them as they are.
    EXPECT_FALSE(facade->DebugMode);
    EXPECT_EQ(m->_BannerAdUnit.size(), 3u);
    EXPECT_EQ(m->_BannerAdUnit[1]._AdPosition, vr::ads::AdPosition::Top);
    EXPECT_EQ(facade->adPriority, std::vector<AdNetwork>{AdNetwork::AdMob});
    EXPECT_FALSE(engine.findAny("_Timer_Panel")->activeSelf());
    EXPECT_FALSE(engine.findAny("BlackBackgroundImage")->activeSelf());
    EXPECT_NE(engine.findAny("_CountdownDisplay")->getComponent<vr::RichTextLabel>(), nullptr);

    settle();
    // Presses go through the UI system by object name, so they also prove that the buttons exist,
    // can be clicked and are wired to the panel. The panel has to be opened first, as its buttons
    // are inside it.
    auto& ui = engine.world<vr::UiSystem>();
    EXPECT_EQ(ui.press("open_testadspnl"), vr::PressResult::Clicked);
    EXPECT_TRUE(engine.findAny("testadspnl")->activeSelf());
    std::size_t ops = adMark();
    EXPECT_EQ(ui.press("ShowInterStitial_Admob"), vr::PressResult::Clicked);
    EXPECT_EQ(adOps(ops), Lines{"show:interstitial"});
    EXPECT_TRUE(engine.findAny("BlackBackgroundImage")->activeSelf());
    // Pressed while the interstitial is still up. Only the click is checked here, not whether a
    // banner appears.
    EXPECT_EQ(ui.press("ShowBanner_Admob1"), vr::PressResult::Clicked);
    EXPECT_EQ(ui.press("RemoveAds"), vr::PressResult::Clicked);
    EXPECT_EQ(settings.getInt("AdsRemoved"), 1);
}

}  // namespace
}  // namespace game
