// The ad network manager against a scripted sandbox network: start-up (memory gate, remote-config
// halt, consent, initialisation, the timed first loads), banner slots, full-screen slots and the
// app-open ad. Status lines are checked by their exact text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/services/firebase_analytics_handler.hpp"
#include "platform/app_services/app_services.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

using nlohmann::json;
using vr::ads::AdError;
using vr::ads::AdFormat;
using vr::ads::AdPosition;
using vr::ads::AppState;
using vr::ads::ConsentStatus;
using vr::ads::Fill;
using Lines = std::vector<std::string>;
using BannerAdSize = AdmobManager::_bannerAd::BannerAdSize;
using Callback = AdmobManager::Callback;

// Tests convert between seconds and frames with this, and the trace stamps its entries in frames,
// so a wait of 2 s is expected as a difference of 120 frames.
constexpr int kFps = 60;  // the fixture's frame rate
const std::string kLowRam = "LowRAM so returning without destroy banner";
const std::string kBusy = "AnyFullScreenAdShowing == true";
const std::string kHalt =
    "Remote config integration has to be imported to use _UseRemoteConfig; ads are not started";

// Only the ANDROID identifier is filled in. The two banner tests that care about identifiers pass
// their own; the others make do with the default, and slots are told apart by their place in the
// unit array.
AdmobManager::_bannerAd bannerUnit(AdPosition position, BannerAdSize size = BannerAdSize::Banner,
                                   std::string id = "unit/banner") {
    AdmobManager::_bannerAd unit;
    unit.ANDROID = std::move(id);
    unit._AdPosition = position;
    unit.adSize = size;
    return unit;
}

// Lets one parameterised body cover several full-screen formats. heldAd() and formatOf() translate
// a value into the manager's slot and the network's format, so a new enumerator needs a branch in
// both, and in the switches of ShowTest, CloseTest and OnScreenTest.
enum class Family { Interstitial, Rewarded, RewardedInterstitial, AppOpen };

// Builds the manager and its collaborators but starts nothing. A test first sets the manager's
// fields and `config`, then calls start(), then steps frames. Results are read from three places:
// captured log lines, the trace written to disk, and the analytics events collected in `events`.
class AdsManagerTest : public vr::testing::EngineTest {
protected:
    AdsManagerTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string file = std::string(info->test_suite_name()) + "." + info->name() + ".jsonl";
        // Parameterised suite and test names contain slashes, which would otherwise be taken as
        // directories. For example, "Cases/GateTest" with its case GateOn1024Mb ends up in one
        // name starting "Cases_GateTest." and ending "_GateOn1024Mb.jsonl". Each case thus gets a
        // trace of its own.
        std::replace(file.begin(), file.end(), '/', '_');
        tracePath = std::filesystem::path(::testing::TempDir()) / "ads_manager_test" / file;
        std::filesystem::create_directories(tracePath.parent_path());
        engine.trace().open(tracePath.string());
        // The local clock follows real time plus an offset that is read anew at every call.
        // ExpiryTest can therefore jump hours ahead by setting clockOffset, without stepping the
        // frames in between.
        platform.elapsedSeconds = [this] { return engine.time().realTime() + clockOffset; };
        engine.registerScene(0, "Start", [](vr::Engine&) {});
        engine.registerScene(2, "Van_menu", [](vr::Engine&) {});
        // Tests begin on build index 2 because the first app-open ad that loads shows itself on
        // index 0. It would then occupy the screen in tests that are about something else. Tests
        // that want this behaviour enter scene 0 themselves.
        enterScene(2);

        config.fullScreenSeconds = 0;  // the test closes full-screen ads itself

        auto& facadeObject = root("AdsController");
        facadeObject.setActive(false);  // present for its fields; no hooks of its own run
        facade = &facadeObject.addComponent<AdsController>();
        // Status lines are written only while this switch is on, and most tests compare those
        // lines. WithoutDebugModeNoStatusLineIsWritten turns it off again.
        facade->DebugMode = true;
        AdsController::Instance = facade->ref<AdsController>();
        backdrop = &root("BlackBackgroundImage");
        // Starts hidden, so a test that finds it active knows that an app-open ad raised it.
        backdrop->setActive(false);
        facade->BlackBackgroundImage = backdrop->ref();

        analytics = &root("FirebaseAnalyticsHandler").addComponent<FirebaseAnalyticsHandler>();
        analytics->isInitialized = true;
        engine.world<vr::appservices::AppServicesSandbox>().onEvent =
            [this](const vr::appservices::AnalyticsEvent& e) {
                // Flattens an event into one string, for example "name|parameter|value", so that
                // expectations can be plain text. std::get throws if a parameter holds something
                // other than a string, so a numeric parameter would surface here as an exception.
                std::string text = e.name;
                for (const auto& p : e.parameters)
                    text += "|" + p.name + "|" + std::get<std::string>(p.value);
                events.push_back(text);
            };

        auto& consent = root("ConsentController").addComponent<vr::ads::ConsentController>();
        m = &root("AdmobManager").addComponent<AdmobManager>();
        // The manager reaches consent through this reference, so it has to be set before start().
        m->_consentController = consent.ref<vr::ads::ConsentController>();
    }

    vr::SceneObject& root(std::string name) {
        auto& o = engine.createObject(std::move(name));
        // Kept alive because tests such as StartupShowTest load another scene after the fixture
        // has built its objects. Without this the raw pointers to the manager and the facade would
        // not outlive that load.
        engine.keepAlive(o);
        return o;
    }
    void enterScene(int index) {
        engine.loadScene(index);
        step();
    }
    vr::ads::AdsSandbox& sandbox() { return engine.world<vr::ads::AdsSandbox>(); }
    // Adding a half before the cast rounds to the nearest frame, so a product that lands just
    // under a whole number does not lose one: 2.5 s gives 150 frames, 0.3 s gives 18. It expects a
    // non-negative time.
    void stepSeconds(double s) { step(static_cast<int>(s * kFps + 0.5)); }

    /// One unit of every full-screen format and one Top banner, with production identifiers.
    void oneUnitEach() {
        // Must run before start(), which creates the slots from these arrays. The identifiers
        // reach the network only with _TestMode off, since test mode replaces them. The second
        // string of a pair is the iOS identifier and stays empty here.
        m->_BannerAdUnit = {bannerUnit(AdPosition::Top)};
        m->_InterstitialAdUnit = {{"unit/inter", ""}};
        m->_RewardedAdUnit = {{"unit/rew", ""}};
        m->_RewardedInterstitalAdUnit = {{"unit/ri", ""}};
        m->_AppOpenAdUnit = {"unit/ao", ""};
    }
    void start() {
        // `config` reaches the sandbox here, ahead of the manager's first request, so a test makes
        // its changes to `config` before calling start().
        sandbox().configure(config);
        m->StartFunctions();
    }

    // Sets the point from which lines() reads. Without a call, lines() starts at the beginning of
    // the capture, set-up included; errorLines() ignores the mark.
    void mark() { marked = logs.lines.size(); }
    /// Ordinary lines since mark(), optionally only those containing `part`.
    Lines lines(std::string_view part = {}) const {
        // An empty `part` is found at position 0 of every string, so the default keeps each Info
        // line. Warnings and errors are left out. The match is case-sensitive, which is why some
        // callers search for "pp open" or "onsent".
        Lines out;
        for (std::size_t i = marked; i < logs.lines.size(); ++i)
            if (logs.lines[i].first == vr::LogLevel::Info &&
                logs.lines[i].second.find(part) != std::string::npos)
                out.push_back(logs.lines[i].second);
        return out;
    }
    Lines errorLines() const {
        Lines out;
        for (const auto& [level, text] : logs.lines)
            if (level == vr::LogLevel::Error) out.push_back(text);
        return out;
    }

    // Reads the trace again from its beginning on every call, while the engine still has it open,
    // so the result is a snapshot up to now. Comparing the size of two snapshots shows whether
    // anything reached the network in between. A malformed line makes json::parse throw and the
    // test fail.
    std::vector<json> adLines() const {
        std::ifstream in(tracePath);
        std::vector<json> out;
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            // A line without "ev" is skipped rather than fatal: the lookup on a non-const object
            // yields null, which is unequal to "ad".
            if (j["ev"] == "ad") out.push_back(std::move(j));
        }
        return out;
    }
    /// Trace lines of an op, for one format ("" for the network's own ops).
    std::vector<json> adOps(std::string_view op, std::string_view format = {}) const {
        // An entry without a format counts as the empty format. So adOps("initialize") finds the
        // network's own operation, whereas adOps("load") without a format finds no interstitial
        // load: the format has to be named.
        std::vector<json> out;
        for (auto& l : adLines())
            if (l["op"] == op && l.value("format", "") == format) out.push_back(l);
        return out;
    }
    int count(std::string_view op, std::string_view format = {}) const {
        return static_cast<int>(adOps(op, format).size());
    }
    /// What slot 0 of a full-screen family holds (the app-open ad for that family).
    std::shared_ptr<vr::ads::FullScreenAd> heldAd(Family family) const {
        // Indexing slot 0 requires that start() has created the slots, which it does not after a
        // remote-config halt. The returned shared pointer keeps the ad object alive, so a test can
        // still ask whether it was destroyed after the manager has let go of it.
        switch (family) {
            case Family::Interstitial:
                return m->_interstitialAd[0];
            case Family::Rewarded:
                return m->_rewardedAd[0];
            case Family::RewardedInterstitial:
                return m->_rewardedInterstitialAd[0];
            case Family::AppOpen:
                return m->_appOpenAd;
        }
        return nullptr;
    }
    bool anyShowing() const {
        return m->isShowingInterstitial || m->isShowingRewarded ||
               m->isShowingRewardedInterstitial || m->isShowingAppopen;
    }
    static AdFormat formatOf(Family family) {
        return family == Family::Interstitial ? AdFormat::Interstitial
               : family == Family::Rewarded   ? AdFormat::Rewarded
               : family == Family::AppOpen    ? AdFormat::AppOpen
                                              : AdFormat::RewardedInterstitial;
    }
    /// Slots of the banners on screen now.
    std::set<std::string> bannersOnScreen() {
        // A banner's tag is its slot number as text, so the banners of slots 0 and 2 give {"0",
        // "2"}. Being a set, the result does not depend on drawing order.
        std::set<std::string> out;
        for (const auto& b : sandbox().displayState().banners) out.insert(b.tag);
        return out;
    }

    std::filesystem::path tracePath;
    // Member initialisers run before the constructor's body, so the capture already covers the
    // fixture's own set-up. WithoutDebugModeNoStatusLineIsWritten relies on that when it expects
    // the whole capture to be empty.
    vr::LogCapture logs{log};
    std::size_t marked = 0;
    double clockOffset = 0;  // s added to the local clock
    vr::ads::SandboxConfig config;
    AdsController* facade = nullptr;
    vr::SceneObject* backdrop = nullptr;
    FirebaseAnalyticsHandler* analytics = nullptr;
    AdmobManager* m = nullptr;
    std::vector<std::string> events;  // "name|parameter|value"
};

// Start-up: memory gate -------------------------------------------------------------------------

struct GateCase {
    const char* label;
    // Value for StopShowingAdsOnLowEndDevices. With it off, even 512 MB does not count as low
    // memory.
    bool gateOn;
    int memoryMb;
    bool lowRam;
};

class GateTest : public AdsManagerTest, public ::testing::WithParamInterface<GateCase> {};

// Pins the boundary of the gate. A limit of 1 GB is compared as 1024 MB, so 1024 MB passes and
// 1023 MB is low. The gate holds back consent, initialisation and the timed loads, but not the
// first app-open load.
TEST_P(GateTest, MemoryGateComparesGreaterOrEqualAndTheAppOpenLoadGoesOutFirst) {
    const GateCase& c = GetParam();
    oneUnitEach();
    m->_TestMode = false;
    m->StopShowingAdsOnLowEndDevices = c.gateOn;
    m->minRamSize_GB = 1;
    platform.memoryMb = c.memoryMb;
    start();
    // The device's memory is kept in MB although the limit is configured in GB.
    EXPECT_EQ(m->deviceRam, static_cast<float>(c.memoryMb));
    EXPECT_EQ(m->lowRam, c.lowRam);
    // Whatever the gate says, the app-open request went out before it.
    ASSERT_EQ(count("load", "app_open"), 1);
    // No frame has been stepped yet, so this checks that start() itself sent the app-open request
    // ahead of anything about consent or initialisation.
    EXPECT_EQ(adLines().front()["op"], "load");

    // Long enough for consent, initialisation and the three timed loads, which follow one another
    // a second apart. A shorter wait would make the zero counts of the low-memory case
    // meaningless.
    stepSeconds(5);
    const int started = c.lowRam ? 0 : 1;
    EXPECT_EQ(count("consent_gather"), started);
    EXPECT_EQ(count("initialize"), started);
    EXPECT_EQ(count("load", "interstitial"), started);
    EXPECT_EQ(count("load", "rewarded"), started);
    EXPECT_EQ(count("load", "rewarded_interstitial"), started);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, GateTest,
    ::testing::Values(
        GateCase{"GateOn1024Mb", true, 1024, false},
        GateCase{"GateOn1023Mb", true, 1023, true},
        GateCase{"GateOff512Mb", false, 512, false}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(AdsManagerTest, LowMemoryRefusesLoadsAndShowsWithItsLineExceptTheSilentBannerShow) {
    // Goes through the manager's public calls on a low-memory device. Each must leave the network
    // alone, and each must write exactly the lines listed in its row. Banner show and hide write
    // nothing at all.
    oneUnitEach();
    m->StopShowingAdsOnLowEndDevices = true;
    platform.memoryMb = 1023;
    start();
    stepSeconds(2);  // the early app-open load has arrived
    ASSERT_TRUE(m->lowRam);
    // The app-open ad must really be held. Otherwise the show and destroy rows would pass merely
    // because there was nothing to show or destroy.
    ASSERT_TRUE(m->_appOpenAd);

    // Neither callback runs when memory is the reason for a refusal. That differs from an empty
    // slot, where ShowTest expects the failure callback.
    int failed = 0, rewarded = 0;
    auto reward = [&] { ++rewarded; };
    auto fail = [&] { ++failed; };
    struct Row {
        const char* name;
        std::function<void()> call;
        Lines lines;
    };
    // The LoadAppOpenAd row has two lines because its "Loading" line is written before the memory
    // check; the other refusals write the refusal alone.
    const std::vector<Row> rows = {
        {"Show_BannerAd", [&] { m->Show_BannerAd(0); }, {}},
        {"Hide_BannerAd", [&] { m->Hide_BannerAd(0); }, {}},
        {"RequestAndLoadInterstitialAd", [&] { m->RequestAndLoadInterstitialAd(0); }, {kLowRam}},
        {"ShowInterstitialAd", [&] { m->ShowInterstitialAd(0); }, {kLowRam}},
        {"DestroyInterstitialAd", [&] { m->DestroyInterstitialAd(0); }, {kLowRam}},
        {"RequestAndLoadRewardedAd", [&] { m->RequestAndLoadRewardedAd(0); }, {kLowRam}},
        {"ShowRewardedAd", [&] { m->ShowRewardedAd(0, reward, fail); }, {kLowRam}},
        {"DestroyRewardedlAd", [&] { m->DestroyRewardedlAd(0); }, {kLowRam}},
        {"RequestAndLoadRewarded_InterstitalAd",
         [&] { m->RequestAndLoadRewarded_InterstitalAd(0); },
         {kLowRam}},
        {"ShowRewardedInterstitalAd",
         [&] { m->ShowRewardedInterstitalAd(0, reward, fail); },
         {kLowRam}},
        {"DestroyRewarded_InterstitalAd", [&] { m->DestroyRewarded_InterstitalAd(0); }, {kLowRam}},
        {"LoadAppOpenAd", [&] { m->LoadAppOpenAd(); }, {"Loading app open ad.", kLowRam}},
        {"ShowAppOpenAdIfAvailable", [&] { m->ShowAppOpenAdIfAvailable(); }, {kLowRam}},
        {"DestroyAppOpenAd", [&] { m->DestroyAppOpenAd(); }, {kLowRam}},
    };
    const std::size_t adOpsBefore = adLines().size();
    for (const auto& row : rows) {
        mark();
        row.call();
        EXPECT_EQ(lines(), row.lines) << row.name;
    }
    // Two seconds of frames give a delayed request time to appear before the trace is compared.
    step(120);
    EXPECT_EQ(adLines().size(), adOpsBefore);  // nothing reached the network
    EXPECT_EQ(failed + rewarded, 0);
    // The refused DestroyAppOpenAd left the ad in place.
    EXPECT_TRUE(m->_appOpenAd);
}

// Start-up: remote-config halt ------------------------------------------------------------------

TEST_F(AdsManagerTest, RemoteConfigWithoutTestModeHaltsAndSlotReadsAreRefused) {
    // With remote config on and test mode off, start-up stops early: one line, no network traffic
    // and no slots. The two sandbox settings checked below are nevertheless made, so they come
    // before the halt.
    oneUnitEach();
    m->_UseRemoteConfig = true;
    m->_TestMode = false;
    start();
    stepSeconds(10);
    EXPECT_EQ(lines(), Lines{kHalt});
    EXPECT_TRUE(adLines().empty());
    EXPECT_TRUE(sandbox().pauseAppWhileFullScreen());
    EXPECT_TRUE(sandbox().raiseAdEventsOnMainThread());
    // The optional has three states, as these tests show: no value before a start or after one
    // that ended without a status, false while initialisation is under way, and true once it has
    // completed.
    EXPECT_FALSE(AdmobManager::_isInitialized(engine).has_value());

    // The unit arrays are authored but no slot exists: the facade's calls are refused.
    int failed = 0;
    struct Row {
        std::function<void()> call;
        Lines lines;
    };
    // What a call does without slots differs by format. Most write an out-of-bound line; the
    // rewarded show writes nothing but reports failure through its callback, and the
    // rewarded-interstitial load is silent.
    const std::vector<Row> rows = {
        {[&] { m->Show_BannerAd(0); }, {"Banner Ad 0 is Out of bound"}},
        {[&] { m->Hide_BannerAd(0); }, {"Banner Ad 0 is Out of bound"}},
        {[&] { m->RequestAndLoadInterstitialAd(0); }, {"_interstitialAd 0 is Out of bound"}},
        {[&] { m->ShowInterstitialAd(0); }, {"Interstitial Ad 0 is Out of bound"}},
        {[&] { m->RequestAndLoadRewardedAd(0); }, {"Rewarded Ad 0 is Out of bound"}},
        {[&] { m->ShowRewardedAd(0, nullptr, [&] { ++failed; }); }, {}},
        {[&] { m->RequestAndLoadRewarded_InterstitalAd(0); }, {}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        mark();
        rows[i].call();
        EXPECT_EQ(lines(), rows[i].lines) << "row " << i;
    }
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(adLines().empty());
}

// The fixture leaves _TestMode on, and with it on the remote-config switch does not hold start-up
// back.
TEST_F(AdsManagerTest, RemoteConfigInTestModeStartsNormally) {
    oneUnitEach();
    m->_UseRemoteConfig = true;
    start();
    stepSeconds(1);
    EXPECT_EQ(count("initialize"), 1);
    EXPECT_TRUE(lines(kHalt).empty());
}

TEST_F(AdsManagerTest, RemoteConfigHooksOnlyWriteLines) {
    m->_UseRemoteConfig = true;
    m->RemoteConfigUpdate();  // test mode: nothing
    EXPECT_TRUE(lines().empty());
    m->_TestMode = false;
    m->RemoteConfigUpdate();
    EXPECT_EQ(lines(), Lines{"Remote config integration has to be imported, or verify _TestMode "
                             "for _UseRemoteConfig"});
    // JsonDataUpdate writes at Error level, so it is checked through errorLines(); lines() would
    // not see it.
    facade->DebugMode = false;
    m->JsonDataUpdate();  // an error line, whatever the debug switch says
    EXPECT_EQ(errorLines(),
              Lines{"Remote config integration has to be imported to read its JSON data"});
}

// Start-up: consent and initialisation ----------------------------------------------------------

struct ConsentCase {
    const char* label;
    // The status already known when the run begins. Obtained lets initialisation start without
    // waiting for the gathering.
    ConsentStatus stored;
    bool required;
    bool formConsents;
    // A value makes the gathering fail with this message; std::nullopt lets it succeed.
    std::optional<std::string> error;
    bool initializes;
    // Whether "initialize" precedes "consent_gather" in the trace. It has a meaning only together
    // with `initializes`.
    bool initializesBeforeGathering;
    Lines lines;  // those about consent and the SDK
};

class ConsentTest : public AdsManagerTest, public ::testing::WithParamInterface<ConsentCase> {};

// Initialisation depends on the status, not on whether gathering succeeded. Stored consent starts
// it at once, and it completes even if gathering then fails. With no stored consent it waits for
// the result and starts only if that allows ads. The count of one proves that the two paths never
// both initialise.
TEST_P(ConsentTest, InitialisationFollowsWhatTheConsentStatusAllows) {
    const ConsentCase& c = GetParam();
    oneUnitEach();
    // Production mode is needed because the request configuration counted below is not sent in
    // test mode.
    m->_TestMode = false;
    config.consent.status = c.stored;
    config.consent.required = c.required;
    config.consent.formConsents = c.formConsents;
    config.consent.error = c.error;
    config.init.latencySeconds = 1.0;  // still under way when consent completes
    start();
    stepSeconds(0.5);
    if (c.initializesBeforeGathering) {
        // Consent has completed (0.3 s) and found initialisation under way (1 s).
        EXPECT_EQ(count("consent_result"), 1);
        // False rather than no value is what keeps the finished gathering from starting a second
        // initialisation.
        EXPECT_EQ(AdmobManager::_isInitialized(engine), false);
    }
    stepSeconds(8);

    const auto ops = adLines();
    // Position of the first entry with this operation, or -1 if there is none. The order is
    // compared only when initialisation is expected, as -1 would otherwise count as "before".
    auto at = [&](std::string_view op) {
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (ops[i]["op"] == op) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(count("initialize"), c.initializes ? 1 : 0);
    if (c.initializes) {
        EXPECT_EQ(at("initialize") < at("consent_gather"), c.initializesBeforeGathering);
    }
    EXPECT_EQ(AdmobManager::_isInitialized(engine),
              c.initializes ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(count("load", "interstitial"), c.initializes ? 1 : 0);
    EXPECT_EQ(count("request_configuration"), c.initializes ? 1 : 0);
    Lines about;
    // Keeps the lines about consent and the SDK. Searching for "onsent" catches the word with
    // either a capital or a small first letter.
    for (const auto& l : lines())
        if (l.find("onsent") != std::string::npos || l.find("SDK") != std::string::npos)
            about.push_back(l);
    EXPECT_EQ(about, c.lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ConsentTest,
    ::testing::Values(
        ConsentCase{"ObtainedInAnEarlierRun", ConsentStatus::Obtained, true, true, std::nullopt,
            true, true, {"Initializing the mobile ads SDK.", "Gathering user consent.",
            "User consent updated.", "Mobile ads SDK initialization complete."}},
        ConsentCase{"NotRequired", ConsentStatus::Unknown, false, true, std::nullopt, true, false,
            {"Gathering user consent.", "User consent updated.", "Initializing the mobile ads SDK.",
            "Mobile ads SDK initialization complete."}},
        ConsentCase{"RequiredAndRefused", ConsentStatus::Unknown, true, false, std::nullopt, false,
            false, {"Gathering user consent.", "User consent updated."}},
        ConsentCase{"GatheringFails", ConsentStatus::Required, false, true, "no network", false,
            false, {"Gathering user consent.", "Failed to gather consent with error: no network"}},
        ConsentCase{"GatheringFailsWithStoredConsent", ConsentStatus::Obtained, false, true,
            "no network", true, true, {"Initializing the mobile ads SDK.",
            "Gathering user consent.", "Failed to gather consent with error: no network",
            "Mobile ads SDK initialization complete."}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(AdsManagerTest, RequestedConsentThatIsGivenInitialisesAfterTheForm) {
    m->_TestMode = false;
    config.consent.status = ConsentStatus::Unknown;
    config.consent.required = true;
    start();
    // At 0.5 s the form is still up and unanswered, so nothing may have been initialised. Contrast
    // the RequiredAndRefused case above, where the answer is no and initialisation never comes.
    stepSeconds(0.5);
    EXPECT_TRUE(sandbox().consent().formUp());
    EXPECT_EQ(count("initialize"), 0);
    stepSeconds(1.5);
    EXPECT_EQ(count("initialize"), 1);
}

// An initialisation that returns no status still starts the timed loads but leaves no value
// behind. The late consent result, at about 3.5 s, therefore starts a second one. The checks fall
// at roughly 0.3 s (first attempt over), 3.1 s (its loads done) and 7.1 s (second round done).
TEST_F(AdsManagerTest, InitialisationWithoutStatusStillLoadsAndIsRetriedByConsent) {
    m->_TestMode = false;
    m->_InterstitialAdUnit = {{"unit/inter", ""}};
    m->_RewardedAdUnit = {{"unit/rew", ""}};
    m->_AppOpenAdUnit = {"unit/ao", ""};
    config.init.withStatus = false;
    config.consent.latencySeconds = 3.5;  // its completion comes after the first loads
    start();
    stepSeconds(0.3);
    EXPECT_FALSE(AdmobManager::_isInitialized(engine).has_value());
    EXPECT_EQ(lines("SDK"),
              (Lines{"Initializing the mobile ads SDK.", "Mobile ads SDK initialization failed."}));
    stepSeconds(2.8);
    const auto done = adOps("initialized");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["status"], "none");
    const auto inter = adOps("load", "interstitial"), rew = adOps("load", "rewarded");
    ASSERT_EQ(inter.size(), 1u);
    ASSERT_EQ(rew.size(), 1u);
    const int from = done[0]["frame"];
    // The first slot loads one second after completion and the next a second later: 60 and 120
    // frames, give or take one. Measuring from the "initialized" entry keeps the network's own
    // delay out of the sum.
    EXPECT_NEAR(inter[0]["frame"].get<int>() - from, 1 * kFps, 1);
    EXPECT_NEAR(rew[0]["frame"].get<int>() - from, 2 * kFps, 1);
    EXPECT_EQ(count("load", "app_open"), 2);  // at preparation and at completion

    // The consent completion finds no value and starts again; the listener is added once.
    stepSeconds(4);
    // Each count grows by one, as the second completion repeats the whole round of first loads,
    // the app-open one included.
    EXPECT_EQ(count("initialize"), 2);
    EXPECT_EQ(count("load", "interstitial"), 2);
    EXPECT_EQ(count("load", "rewarded"), 2);
    EXPECT_EQ(count("load", "app_open"), 3);
    mark();
    sandbox().setAppState(AppState::Background);
    step(2);
    // Exactly one line proves the single listener; had the second initialisation added another,
    // the change would be reported twice.
    EXPECT_EQ(lines(), Lines{"App State changed to : Background"});
}

// The initialisation state belongs to the engine and not to one manager. The second manager finds
// it already true, so it neither initialises nor runs the timed loads that would follow.
TEST_F(AdsManagerTest, ASecondManagerInTheSameProcessDoesNotInitialiseAgain) {
    oneUnitEach();
    start();
    stepSeconds(8);
    ASSERT_EQ(AdmobManager::_isInitialized(engine), true);
    const int loads = count("load", "interstitial");

    auto& second = root("AdmobManager2").addComponent<AdmobManager>();
    second._consentController = m->_consentController;
    second._InterstitialAdUnit = {{"unit/inter2", ""}};
    second.StartFunctions();
    stepSeconds(8);
    EXPECT_EQ(count("initialize"), 1);
    EXPECT_EQ(count("load", "interstitial"), loads);  // its slots are not loaded by start-up
}

// Goes through start-up, a banner and a rewarded ad with the debug switch off. The load count
// shows that work really took place, so the empty capture is not just the result of nothing
// happening.
TEST_F(AdsManagerTest, WithoutDebugModeNoStatusLineIsWritten) {
    oneUnitEach();
    facade->DebugMode = false;
    start();
    m->Show_BannerAd(0);
    stepSeconds(6);
    m->ShowRewardedAd(0, nullptr, nullptr);
    stepSeconds(1);
    EXPECT_GT(count("load", "rewarded"), 0);
    // Looks at the raw capture, so lines of every level count here, not just Info.
    EXPECT_TRUE(logs.lines.empty());
}

// Start-up: identifiers and the timed first loads -----------------------------------------------

struct ModeCase {
    const char* label;
    bool testMode;
    // In test mode each slot is requested twice during start-up, in production once.
    int loadsPerSlot;
};

class ModeTest : public AdsManagerTest, public ::testing::WithParamInterface<ModeCase> {};

// Test mode gives both slots of a format the same identifier, while production keeps each unit's
// own. The loads are therefore counted by slot and identifier together, which also catches a
// request sent for the wrong slot.
TEST_P(ModeTest, IdentifiersLoadsAndRequestConfigurationFollowTheMode) {
    const ModeCase& c = GetParam();
    m->_TestMode = c.testMode;
    m->_BannerAdUnit = {bannerUnit(AdPosition::Top, BannerAdSize::Banner, "unit/b0"),
                        bannerUnit(AdPosition::Bottom, BannerAdSize::Banner, "unit/b1")};
    m->_InterstitialAdUnit = {{"unit/i0", "ios/i0"}, {"unit/i1", "ios/i1"}};
    m->_RewardedAdUnit = {{"unit/r0", ""}, {"unit/r1", ""}};
    m->_RewardedInterstitalAdUnit = {{"unit/ri0", ""}, {"unit/ri1", ""}};
    m->_AppOpenAdUnit = {"unit/ao", ""};
    start();
    stepSeconds(10);

    // Within this body the name hides the enum of the same name. `ids` refers to the manager's own
    // vector, so the table reads the identifiers the manager settled on.
    struct Family {
        const char* format;
        const std::vector<std::string>& ids;
        const char* testId;
        const char* prefix;
    };
    const Family families[] = {
        {"banner", m->_BannerAdId, "ca-app-pub-3940256099942544/6300978111", "unit/b"},
        {"interstitial", m->InterstitialAdId, "ca-app-pub-3940256099942544/1033173712", "unit/i"},
        {"rewarded", m->RewardedAdId, "ca-app-pub-3940256099942544/5224354917", "unit/r"},
        {"rewarded_interstitial", m->RewardedInterstitialAdId,
         "ca-app-pub-3940256099942544/5354046379", "unit/ri"},
    };
    for (const auto& f : families) {
        for (int slot = 0; slot < 2; ++slot) {
            // Production slot 1 of the interstitials, for example, gives "unit/i" + "1" =
            // "unit/i1". The iOS strings given above must not turn up.
            const std::string id =
                c.testMode ? std::string(f.testId) : f.prefix + std::to_string(slot);
            EXPECT_EQ(f.ids.at(static_cast<std::size_t>(slot)), id) << f.format;
            if (std::string_view(f.format) == "banner") continue;  // loads at its first show
            int loads = 0;
            for (const auto& l : adOps("load", f.format))
                if (l.value("slot", "") == std::to_string(slot) && l.value("id", "") == id) ++loads;
            EXPECT_EQ(loads, c.loadsPerSlot) << f.format << " slot " << slot;
        }
    }
    EXPECT_EQ(count("load", "banner"), 0);
    EXPECT_EQ(m->_AppOpenAdId, c.testMode ? "ca-app-pub-3940256099942544/9257395921" : "unit/ao");
    EXPECT_EQ(m->_interstitialAd.size(), 2u);
    EXPECT_EQ(m->_bannerViews.size(), 2u);
    EXPECT_EQ(m->_bannerShowingForAllADs, (std::vector<bool>{false, false}));

    const auto configuration = adOps("request_configuration");
    if (c.testMode) {
        EXPECT_TRUE(configuration.empty());
    } else {
        ASSERT_EQ(configuration.size(), 1u);
        // The null default makes an absent key differ from false, so the setting has to be sent
        // explicitly.
        EXPECT_EQ(configuration[0].value("child_directed", json()), json(false));
        EXPECT_EQ(configuration[0].value("under_age_of_consent", json()), json(false));
        EXPECT_EQ(configuration[0].value("first_party_id", json()), json(true));
        EXPECT_FALSE(configuration[0].contains("max_rating"));
        EXPECT_FALSE(configuration[0].contains("test_devices"));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ModeTest,
    ::testing::Values(
        ModeCase{"TestModeLoadsTwice", true, 2},
        ModeCase{"ProductionLoadsOnce", false, 1}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct WaitCase {
    const char* label;
    int interstitials, rewarded, rewardedInterstitials;
    // In the order of the trace, so the sequence is checked as well as the times.
    std::vector<std::pair<const char*, int>> loadAfter;  // format, whole seconds after start
};

class WaitTest : public AdsManagerTest, public ::testing::WithParamInterface<WaitCase> {};

// First loads go format by format and slot by slot, one second before each. Two interstitials, no
// rewarded units and one rewarded interstitial give loads at 1, 2 and 3 s: the empty format
// neither loads nor uses up a second.
TEST_P(WaitTest, SlotsLoadOneRealSecondApartAndAnEmptyFormatCostsNoWait) {
    const WaitCase& c = GetParam();
    m->_TestMode = false;
    m->_InterstitialAdUnit.assign(static_cast<std::size_t>(c.interstitials), {"unit/i", ""});
    m->_RewardedAdUnit.assign(static_cast<std::size_t>(c.rewarded), {"unit/r", ""});
    m->_RewardedInterstitalAdUnit.assign(static_cast<std::size_t>(c.rewardedInterstitials),
                                         {"unit/ri", ""});
    start();
    // With scaled time stopped, a wait that counted game time would never end and its loads would
    // be absent from the result.
    engine.setTimeScale(0);  // the waits are in real time
    stepSeconds(6);
    const auto done = adOps("initialized");
    ASSERT_EQ(done.size(), 1u);
    const int from = done[0]["frame"];
    std::vector<std::pair<std::string, int>> got;
    // App-open loads are left out because they do not wait their turn. Adding half a second of
    // frames before the integer division rounds to the nearest second: 61 frames give (61 + 30) /
    // 60 = 1.
    for (const auto& l : adLines())
        if (l["op"] == "load" && l.value("format", "") != "app_open")
            got.emplace_back(l["format"].get<std::string>(),
                             (l["frame"].get<int>() - from + kFps / 2) / kFps);
    // Copied into std::string pairs so that the comparison is by text and not by the addresses of
    // literals.
    std::vector<std::pair<std::string, int>> want;
    for (const auto& [format, s] : c.loadAfter) want.emplace_back(format, s);
    EXPECT_EQ(got, want);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WaitTest,
    ::testing::Values(
        WaitCase{"OneOfEach", 1, 1, 1, {{"interstitial", 1}, {"rewarded", 2},
            {"rewarded_interstitial", 3}}},
        WaitCase{"NoInterstitials", 0, 1, 1, {{"rewarded", 1}, {"rewarded_interstitial", 2}}},
        WaitCase{"NoRewarded", 2, 0, 1, {{"interstitial", 1}, {"interstitial", 2},
            {"rewarded_interstitial", 3}}},
        WaitCase{"NothingConfigured", 0, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(AdsManagerTest, PaddedProductionIdentifiersAreTrimmed) {
    // Spaces, tabs and line breaks around an identifier are removed. Production mode is required,
    // as test mode would replace the padded identifiers altogether.
    m->_TestMode = false;
    m->_BannerAdUnit = {bannerUnit(AdPosition::Top, BannerAdSize::Banner, " \tunit/b \n")};
    m->_InterstitialAdUnit = {{"  unit/i  ", ""}};
    m->_RewardedAdUnit = {{"unit/r\t", ""}};
    m->_RewardedInterstitalAdUnit = {{"\r\nunit/ri", ""}};
    m->_AppOpenAdUnit = {"   unit/ao ", ""};
    start();
    // Banners are not loaded by start-up, so one has to be shown for its identifier to reach the
    // trace.
    m->Show_BannerAd(0);
    stepSeconds(5);
    // A set, because the app-open unit is requested twice during start-up and would otherwise
    // appear as a duplicate.
    std::set<std::string> ids;
    for (const auto& l : adOps("load", "banner")) ids.insert(l["id"]);
    for (const char* f : {"interstitial", "rewarded", "rewarded_interstitial", "app_open"})
        for (const auto& l : adOps("load", f)) ids.insert(l["id"]);
    EXPECT_EQ(ids, (std::set<std::string>{"unit/b", "unit/i", "unit/r", "unit/ri", "unit/ao"}));
}

// Banner slots ----------------------------------------------------------------------------------

struct BannerCase {
    const char* label;
    Fill fill;
    const char* script;  // S show, H hide, D destroy, W wait 1 s
    int loads;
    int destroys;
    int hides;
    bool onScreen;
    // State after the script. "Showing" records that the game wants the banner up, so it can be
    // true with nothing on screen, as after a failed load.
    std::vector<bool> flags;  // loaded, showing, showing-for-all-ads
    Lines lines;              // response numbers written as #
};

// The letters of a script run within one frame unless a W lies between them, so "SH" hides a
// banner whose ad cannot have arrived yet.
class BannerTest : public AdsManagerTest, public ::testing::WithParamInterface<BannerCase> {};

const std::string kLoaded =
    "Banner view loaded an ad with response : response id sandbox-#, "
    "adapter SandboxAdapter";
const std::string kSize = "Ad Height: 50, width: 320";
const std::string kFailed = "_bannerViews 0 Banner ad failed to load with error: code 3: No fill.";

// Traces a slot through show, hide, destroy and load results. After a failure the slot still
// counts as showing, so "SWSW" loads just once. In "SWHSW" the hide clears that flag, and the next
// show destroys the failed view and loads a new one: two loads, one destroy, one hide.
TEST_P(BannerTest, SlotFollowsItsStateTable) {
    const BannerCase& c = GetParam();
    m->_BannerAdUnit = {bannerUnit(AdPosition::Bottom)};
    m->_TestMode = false;
    config.format(AdFormat::Banner).fill = c.fill;
    start();
    mark();
    // Letters other than the four below are passed over without an error, so a typing mistake in a
    // script would go unnoticed.
    for (const char* s = c.script; *s; ++s) {
        switch (*s) {
            case 'S':
                m->Show_BannerAd(0);
                break;
            case 'H':
                m->Hide_BannerAd(0);
                break;
            case 'D':
                m->Destroy_BannerAd(0);
                break;
            case 'W':
                stepSeconds(1);
                break;
        }
    }
    EXPECT_EQ(count("load", "banner"), c.loads);
    EXPECT_EQ(count("destroy", "banner"), c.destroys);
    // "SHW" expects two hides where "SWHWS" expects one: a slot hidden before its ad arrives sends
    // one hide more, so that the arriving ad does not put it on screen.
    EXPECT_EQ(count("hide", "banner"), c.hides);
    EXPECT_EQ(!bannersOnScreen().empty(), c.onScreen);
    EXPECT_EQ((std::vector<bool>{m->_bannerLoaded[0], m->_bannerShowing[0],
                                 m->_bannerShowingForAllADs[0]}),
              c.flags);
    Lines got;
    // Start-up is still running during the script, so its lines about consent, the SDK and the
    // app-open ad are dropped. Response numbers depend on how many loads went before and are
    // replaced by #.
    for (auto l : lines())
        if (l.find("pp open") == std::string::npos && l.find("onsent") == std::string::npos &&
            l.find("SDK") == std::string::npos)
            got.push_back(std::regex_replace(l, std::regex("sandbox-[0-9]+"), "sandbox-#"));
    EXPECT_EQ(got, c.lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BannerTest,
    ::testing::Values(
        BannerCase{"ShowThenHideBeforeTheAdArrives", Fill::Ad, "SHW", 1, 0, 2, false, {true, false,
            false}, {kLoaded, kSize}},
        BannerCase{"ShowAfterThatNeedsNoNewLoad", Fill::Ad, "SHWS", 1, 0, 2, true, {true, true,
            false}, {kLoaded, kSize}},
        BannerCase{"ShowTwiceLoadsOnce", Fill::Ad, "SSW", 1, 0, 0, true, {true, true, false},
            {kLoaded, kSize}},
        BannerCase{"HideAndShowALoadedBanner", Fill::Ad, "SWHWS", 1, 0, 1, true, {true, true,
            false}, {kLoaded, kSize}},
        BannerCase{"ShowAfterFailureDoesNothing", Fill::Error, "SWSW", 1, 0, 0, false, {false, true,
            false}, {kFailed}},
        BannerCase{"HideThenShowAfterFailureLoadsANewView", Fill::Error, "SWHSW", 2, 1, 1, false,
            {false, true, false}, {kFailed, kFailed}},
        BannerCase{"DestroyResetsTheSlot", Fill::Ad, "SWD", 1, 1, 0, false, {false, false, false},
            {kLoaded, kSize, "_Banner Destroy Called"}},
        BannerCase{"DestroyThenShowLoadsANewView", Fill::Ad, "SWDSW", 2, 1, 0, true, {true, true,
            false}, {kLoaded, kSize, "_Banner Destroy Called", kLoaded, kSize}},
        BannerCase{"DestroyWithoutAView", Fill::Ad, "D", 0, 0, 0, false, {false, false, false},
            {"_Banner Destroy Called"}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct SizeCase {
    const char* label;
    AdPosition position;
    BannerAdSize size;
    const char* collapsible;  // the extra sent, "" for none
    int width, height;
};

class BannerSizeTest : public AdsManagerTest, public ::testing::WithParamInterface<SizeCase> {};

// A collapsible banner sends the extra only at exactly Top or Bottom. Center and TopLeft send none
// but keep the 320 x 50 size.
TEST_P(BannerSizeTest, SizeAndCollapsibleExtraFollowTheUnit) {
    const SizeCase& c = GetParam();
    m->_BannerAdUnit = {bannerUnit(c.position, c.size)};
    start();
    m->Show_BannerAd(0);
    // Read without stepping a frame, so the load must go out within Show_BannerAd itself.
    const auto loads = adOps("load", "banner");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].value("collapsible", ""), c.collapsible);
    EXPECT_EQ(loads[0]["slot"], "0");
    EXPECT_EQ(loads[0]["width"], c.width);
    EXPECT_EQ(loads[0]["height"], c.height);
    EXPECT_EQ(m->_bannerViews[0]->collapsible(), c.collapsible);
    // The size line comes with the arriving ad, after the request, hence the mark here and the
    // second of frames.
    mark();
    stepSeconds(1);
    EXPECT_EQ(lines("Ad Height"), Lines{"Ad Height: " + std::to_string(c.height) +
                                        ", width: " + std::to_string(c.width)});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BannerSizeTest,
    ::testing::Values(
        SizeCase{"CollapsibleBottom", AdPosition::Bottom, BannerAdSize::collapsible, "bottom", 320,
            50},
        SizeCase{"CollapsibleTop", AdPosition::Top, BannerAdSize::collapsible, "top", 320, 50},
        SizeCase{"CollapsibleCenter", AdPosition::Center, BannerAdSize::collapsible, "", 320, 50},
        SizeCase{"CollapsibleTopLeft", AdPosition::TopLeft, BannerAdSize::collapsible, "", 320, 50},
        SizeCase{"PlainBottom", AdPosition::Bottom, BannerAdSize::Banner, "", 320, 50},
        SizeCase{"MediumRectangle", AdPosition::Center, BannerAdSize::MediumRectangle, "", 300,
            250},
        SizeCase{"IABBanner", AdPosition::Top, BannerAdSize::IABBanner, "", 468, 60},
        SizeCase{"Leaderboard", AdPosition::Top, BannerAdSize::Leaderboard, "", 728, 90},
        SizeCase{"AdaptiveFullWidth", AdPosition::Bottom, BannerAdSize::adaptiveSize, "", 1280, 90},
        SizeCase{"AdaptiveWidth500", AdPosition::Bottom, BannerAdSize::adaptiveCustomSize_500, "",
            500, 62}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct AroundCase {
    const char* label;
    bool hideForAll;
    bool hideTopForAppOpen;
    bool appOpen;  // else an interstitial
    // Slots still visible while the ad is up. They are 0 Top, 1 TopRight, 2 Bottom and 3 TopLeft,
    // the last already hidden by the game.
    std::set<std::string> during;
};

class AroundFullScreenTest : public AdsManagerTest,
                             public ::testing::WithParamInterface<AroundCase> {};

// An ad may hide banners only for as long as it is up, and what the game hides stays hidden. With
// the top-only setting, the app-open ad takes down slots 0 and 1, since TopRight counts as a top
// position, and leaves slot 2; an interstitial leaves them all.
TEST_P(AroundFullScreenTest, BannersHideAndReturnAsTheSettingsSay) {
    const AroundCase& c = GetParam();
    m->HideBannerWhenShowingFullScreenAd = c.hideForAll;
    m->HideTopBannersWhenShowingAppOpen = c.hideTopForAppOpen;
    m->_BannerAdUnit = {bannerUnit(AdPosition::Top), bannerUnit(AdPosition::TopRight),
                        bannerUnit(AdPosition::Bottom), bannerUnit(AdPosition::TopLeft)};
    m->_InterstitialAdUnit = {{"", ""}};
    // What the facade subscribes.
    m->FullScreenAd_Shown.push_back([this] { m->HideActiveBanners(); });
    // Called after every full-screen ad, whatever its format, so it may bring back only the
    // banners that an ad had hidden.
    m->FullScreenAd_Closed.push_back([this] { m->ShowActiveBanners(); });
    start();
    for (int i = 0; i < 4; ++i) m->Show_BannerAd(i);
    // Leaves time for the four banners, the app-open ad and the interstitial, whose first load
    // waits one second after initialisation.
    stepSeconds(2.5);
    m->Hide_BannerAd(3);  // hidden by the game: stays hidden after the ad
    ASSERT_EQ(bannersOnScreen(), (std::set<std::string>{"0", "1", "2"}));

    if (c.appOpen)
        m->ShowAppOpenAdIfAvailable();
    else
        m->ShowInterstitialAd(0);
    step(2);
    ASSERT_TRUE(sandbox().fullScreenAdUp());
    EXPECT_EQ(bannersOnScreen(), c.during);
    // The black backdrop belongs to the app-open ad alone; an interstitial does not raise it.
    EXPECT_EQ(backdrop->activeSelf(), c.appOpen);
    // Hidden by the game while the ad is up (a level starting under the menu's interstitial):
    // it stays hidden when the ad goes, whether the ad had hidden it or not.
    m->Hide_BannerAd(1);
    sandbox().closeFullScreenAd();
    step(2);
    // Slots 1 and 3 stay away for different reasons: 3 was hidden before the ad and 1 during it.
    // Only 0 and 2 are still wanted by the game.
    EXPECT_EQ(bannersOnScreen(), (std::set<std::string>{"0", "2"}));
    EXPECT_EQ(m->_bannerShowing, (std::vector<bool>{true, false, true, false}));
    // The mark that an ad had hidden a banner is gone once the ad closes. A leftover would let a
    // later ad bring back a banner that the game has since hidden.
    EXPECT_EQ(m->_bannerShowingForAllADs, (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(backdrop->activeSelf());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AroundFullScreenTest,
    ::testing::Values(
        AroundCase{"AllHideForAnInterstitial", true, false, false, {}},
        AroundCase{"AllHideForTheAppOpenAd", true, true, true, {}},
        AroundCase{"TopOnlyLeavesAnInterstitialAlone", false, true, false, {"0", "1", "2"}},
        AroundCase{"TopOnlyHidesTopBannersForTheAppOpenAd", false, true, true, {"2"}},
        AroundCase{"NeitherLeavesTheAppOpenAdAlone", false, false, true, {"0", "1", "2"}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

// Full-screen slots -----------------------------------------------------------------------------

struct ShowCase {
    const char* label;
    Family family;
    // May lie outside the slots, at 5 or -1, to check the bounds on both sides.
    int index;
    bool appOpenUp;
    bool withFailed;
    int failed;
    int loads;  // requested by the call
    Lines lines;
};

class ShowTest : public AdsManagerTest, public ::testing::WithParamInterface<ShowCase> {};

// Three refusals behave differently. An empty slot reports failure and requests a load. A busy
// screen writes its line but neither reports failure nor loads. A bad index on the rewarded
// formats reports failure without a load. Interstitials take no callback and answer with a line
// only.
TEST_P(ShowTest, ShowOfAnEmptyBusyOrMissingSlot) {
    const ShowCase& c = GetParam();
    oneUnitEach();
    m->_TestMode = false;
    start();
    // The slots are empty because the first timed load goes out a full second after
    // initialisation. Waiting longer would fill them and change what is being tested.
    stepSeconds(0.8);  // the app-open ad has arrived; the full-screen slots are still empty
    if (c.appOpenUp) {
        m->ShowAppOpenAdIfAvailable();
        step(2);
        ASSERT_TRUE(m->isShowingAppopen);
    }
    const char* format = c.family == Family::Interstitial ? "interstitial"
                         : c.family == Family::Rewarded   ? "rewarded"
                                                          : "rewarded_interstitial";
    const int before = count("load", format);
    int failed = 0, rewarded = 0;
    Callback reward = [&] { ++rewarded; };
    Callback fail;
    // Otherwise an empty callback is passed, which the manager must not invoke: calling an empty
    // std::function throws.
    if (c.withFailed) fail = [&] { ++failed; };
    mark();
    switch (c.family) {
        case Family::Interstitial:
            m->ShowInterstitialAd(c.index);
            break;
        case Family::Rewarded:
            m->ShowRewardedAd(c.index, reward, fail);
            break;
        default:
            m->ShowRewardedInterstitalAd(c.index, reward, fail);
            break;
    }
    EXPECT_EQ(failed, c.failed) << "synchronously, before the call returns";
    // Counted before more frames are stepped, as the timed first loads go out soon after and would
    // be added to the number.
    EXPECT_EQ(count("load", format) - before, c.loads);
    EXPECT_EQ(lines(), c.lines);
    // Another second makes sure that the failure callback does not run a second time and that no
    // late reward turns up.
    step(60);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(rewarded, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ShowTest,
    ::testing::Values(
        ShowCase{"RewardedEmptySlot", Family::Rewarded, 0, false, true, 1, 1, {}},
        ShowCase{"RewardedWhileAppOpenIsUp", Family::Rewarded, 0, true, true, 0, 0, {kBusy}},
        ShowCase{"RewardedIndexOutOfRange", Family::Rewarded, 5, false, true, 1, 0, {}},
        ShowCase{"RewardedNegativeIndex", Family::Rewarded, -1, false, true, 1, 0, {}},
        ShowCase{"RewardedInterstitialEmptySlot", Family::RewardedInterstitial, 0, false, true, 1,
            1, {}},
        ShowCase{"RewardedInterstitialWithoutFailureCallback", Family::RewardedInterstitial, 0,
            false, false, 0, 1, {}},
        ShowCase{"RewardedInterstitialIndexOutOfRange", Family::RewardedInterstitial, 5, false,
            true, 1, 0, {"Rewarded_Interstitalad is not ready yet, failed."}},
        ShowCase{"RewardedInterstitialWhileAppOpenIsUp", Family::RewardedInterstitial, 0, true,
            true, 0, 0, {kBusy}},
        ShowCase{"InterstitialEmptySlot", Family::Interstitial, 0, false, false, 0, 1,
            {"Interstitial ad 0 is not ready yet."}},
        ShowCase{"InterstitialIndexOutOfRange", Family::Interstitial, 5, false, false, 0, 0,
            {"Interstitial Ad 5 is Out of bound"}},
        ShowCase{"InterstitialWhileAppOpenIsUp", Family::Interstitial, 0, true, false, 0, 0,
            {kBusy}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(AdsManagerTest, RefusalsWithoutUnitsAndOutOfRangeLoads) {
    // The rewarded and rewarded-interstitial units are left out on purpose. Their calls then stop
    // at the "is Null" check, before any index is looked at, and neither callback runs. With units
    // present, ShowTest sees the failure callback for a bad index.
    m->_BannerAdUnit = {bannerUnit(AdPosition::Top)};
    m->_InterstitialAdUnit = {{"unit/i", ""}};
    start();
    int called = 0;
    Callback count1 = [&] { ++called; };
    struct Row {
        std::function<void()> call;
        Lines lines;
    };
    const std::vector<Row> rows = {
        {[&] { m->RequestAndLoadInterstitialAd(5); }, {"_interstitialAd 5 is Out of bound"}},
        {[&] { m->DestroyInterstitialAd(5); }, {}},
        {[&] { m->Show_BannerAd(1); }, {"Banner Ad 1 is Out of bound"}},
        {[&] { m->Hide_BannerAd(-1); }, {"Banner Ad -1 is Out of bound"}},
        {[&] { m->Destroy_BannerAd(7); }, {"Banner Ad 7 is Out of bound"}},
        {[&] { m->ShowRewardedAd(0, count1, count1); }, {"_RewardedAdUnit is Null"}},
        {[&] { m->RequestAndLoadRewardedAd(0); }, {"_RewardedAdUnit is Null"}},
        {[&] { m->DestroyRewardedlAd(0); }, {"_RewardedAdUnit is Null"}},
        {[&] { m->ShowRewardedInterstitalAd(0, count1, count1); },
         {"_RewardedInterstitalAdUnit is Null"}},
        {[&] { m->RequestAndLoadRewarded_InterstitalAd(0); },
         {"_RewardedInterstitalAdUnit is Null"}},
        {[&] { m->DestroyRewarded_InterstitalAd(0); }, {"_RewardedInterstitalAdUnit is Null"}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        mark();
        rows[i].call();
        EXPECT_EQ(lines(), rows[i].lines) << "row " << i;
    }
    EXPECT_EQ(called, 0);
    EXPECT_EQ(count("load", "banner"), 0);

    // A manager without interstitial units.
    m->_InterstitialAdUnit.clear();
    // The slots made by start-up still exist; only the units are gone. The checks therefore look
    // at the unit array first, and the load is the one call here that refuses in silence.
    for (auto [call, text] : std::vector<std::pair<std::function<void()>, Lines>>{
             {[&] { m->ShowInterstitialAd(0); }, {"_InterstitialAdUnit is Null"}},
             {[&] { m->RequestAndLoadInterstitialAd(0); }, {}},
             {[&] { m->DestroyInterstitialAd(0); }, {"_InterstitialAdUnit is Null"}}}) {
        mark();
        call();
        EXPECT_EQ(lines(), text);
    }
}

struct LoadOutcomeCase {
    const char* label;
    Family family;
    // Error delivers an error and None delivers neither ad nor error. The manager has a separate
    // line for each.
    Fill fill;
    std::string line;
};

class LoadOutcomeTest : public AdsManagerTest,
                        public ::testing::WithParamInterface<LoadOutcomeCase> {};

// The families word these lines differently: with or without the index, the error's full text
// or its message only.
TEST_P(LoadOutcomeTest, ALoadWithoutAnAdWritesItsFamilysLineAndLeavesTheSlotEmpty) {
    const LoadOutcomeCase& c = GetParam();
    oneUnitEach();
    // Production mode requests each slot once, which is why exactly one line is expected; test
    // mode would load twice and write it twice.
    m->_TestMode = false;
    config.format(formatOf(c.family)).fill = c.fill;
    start();
    stepSeconds(4.5);  // the timed first loads have all come back
    // The spelling has to match the manager's lines, including "Interstital" for the combined
    // format. Exactly one match also means that the formats that did load wrote nothing containing
    // this text.
    const std::string part = c.family == Family::RewardedInterstitial ? "RewardedInterstital"
                             : c.family == Family::Rewarded           ? "Rewarded"
                                                                      : "Interstitial";
    EXPECT_EQ(lines(part), Lines{c.line});
    EXPECT_EQ(heldAd(c.family), nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, LoadOutcomeTest,
    ::testing::Values(
        LoadOutcomeCase{"InterstitialError", Family::Interstitial, Fill::Error,
            "Interstitial ad 0 failed to load an ad with error : code 3: No fill."},
        LoadOutcomeCase{"InterstitialNeither", Family::Interstitial, Fill::None,
            "Unexpected error: Interstitial ad  0 load event fired with null ad and null error."},
        LoadOutcomeCase{"RewardedError", Family::Rewarded, Fill::Error,
            "Rewarded ad failed to load an ad with error : code 3: No fill."},
        LoadOutcomeCase{"RewardedNeither", Family::Rewarded, Fill::None,
            "Unexpected error: Rewarded load event fired with null ad and null error."},
        LoadOutcomeCase{"RewardedInterstitialError", Family::RewardedInterstitial, Fill::Error,
            "RewardedInterstital ad failed to load with error: No fill."},
        LoadOutcomeCase{"RewardedInterstitialNeither", Family::RewardedInterstitial, Fill::None,
            "RewardedInterstital ad failed to load."}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct CloseCase {
    const char* label;
    Family family;
    bool failToOpen;
    bool paidValue;
    // Whether the reload had already been requested when the FullScreenAd_Closed handlers ran. It
    // holds for interstitials only; the other formats call the handlers first.
    bool reloadBeforeClosed;
    Lines lines;
    Lines events;  // "name|parameter|value"
    int rewards;
};

class CloseTest : public AdsManagerTest, public ::testing::WithParamInterface<CloseCase> {};

// Closing and failing to open must end alike: the showing flag is already down when the handlers
// run, they run once, and exactly one reload is requested. The failure callback stays silent even
// when the ad fails to open, because it reports an ad that was unavailable, not one that broke
// off.
TEST_P(CloseTest, CloseAndFailedToOpenFollowTheFamilysOrder) {
    const CloseCase& c = GetParam();
    oneUnitEach();
    m->_TestMode = false;
    const AdFormat format = formatOf(c.family);
    const std::string name(vr::ads::formatName(format));
    if (c.failToOpen) config.format(format).openError = AdError{1, "Bad open."};
    config.paid.withValue = c.paidValue;
    config.paid.micros = 1234567;
    start();
    stepSeconds(4.5);  // every slot loaded

    auto held = [&] { return heldAd(c.family); };
    auto showing = [&] { return anyShowing(); };
    // Holding on to the old ad also keeps its address in use, so the last check cannot mistake a
    // new object at the same address for it.
    const auto shownAd = held();
    ASSERT_NE(shownAd, nullptr);
    int shownCalls = 0, closedCalls = 0, rewards = 0, failed = 0;
    // Starts from the value the test does not want, so a handler that never ran cannot pass the
    // check for a lowered flag.
    bool reloadedAtClosed = false, showingAtClosed = true;
    const int loadsBefore = count("load", name);
    // The handlers refer to local variables of this body, so they may run only until it returns.
    m->FullScreenAd_Shown.push_back([&] { ++shownCalls; });
    m->FullScreenAd_Closed.push_back([&] {
        ++closedCalls;
        reloadedAtClosed = count("load", name) > loadsBefore;
        showingAtClosed = showing();
    });

    mark();
    // Drops events from start-up, as the expected list covers the show alone.
    events.clear();
    switch (c.family) {
        case Family::Interstitial:
            m->ShowInterstitialAd(0);
            break;
        case Family::Rewarded:
            m->ShowRewardedAd(
                0, [&] { ++rewards; }, [&] { ++failed; });
            break;
        case Family::RewardedInterstitial:
            m->ShowRewardedInterstitalAd(
                0, [&] { ++rewards; }, [&] { ++failed; });
            break;
        case Family::AppOpen:
            m->ShowAppOpenAdIfAvailable();
            break;
    }
    // The flag is up and the shown handlers have run before any frame passes. This holds even for
    // an ad that is about to fail to open, so each shown call is matched by a closed one.
    EXPECT_TRUE(showing());
    EXPECT_EQ(shownCalls, 1);
    step(2);
    // An ad that fails to open ends by itself within the two frames; one that opened stays up
    // until the test closes it.
    if (!c.failToOpen) {
        EXPECT_TRUE(showing());
        sandbox().closeFullScreenAd();
        step(2);
    }
    EXPECT_EQ(closedCalls, 1);
    EXPECT_EQ(reloadedAtClosed, c.reloadBeforeClosed);
    EXPECT_FALSE(showingAtClosed);
    EXPECT_FALSE(showing());
    EXPECT_EQ(count("load", name), loadsBefore + 1);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(backdrop->activeSelf());
    step(40);  // the reload arrives
    EXPECT_TRUE(held());
    EXPECT_NE(held(), shownAd);
}

// Read as "name|parameter|value": the event is named after the currency, its parameter carries the
// amount in micros, and the text ends after the second bar so that each case can append its own
// value.
const std::string kPaid = "adValue.CurrencyCode = USD|, adValue.Value = 1234567|";
const std::string kOpenError = "code 1: Bad open.";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CloseTest,
    ::testing::Values(
        CloseCase{"InterstitialClosed", Family::Interstitial, false, true, true,
            {"Interstitial ad 0 full screen content closed. "},
            {kPaid + ", Formate = AppOpen, _AppOpenAdUnit Id = unit/inter"}, 0},
        CloseCase{"InterstitialFailsToOpen", Family::Interstitial, true, true, true,
            {"Interstitial ad 0 failed to open full screen content with error : " + kOpenError}, {},
            0},
        CloseCase{"RewardedClosed", Family::Rewarded, false, true, false,
            {"Rewarded ad full screen content opened.", "Rewarded ad full screen content closed."},
            {kPaid + ", Formate = Rewarded video, Rewarded Ad Id = unit/rew"}, 1},
        CloseCase{"RewardedClosedWithoutAdValue", Family::Rewarded, false, false, false,
            {"Rewarded ad full screen content opened.", "AdValue is null in OnAdPaid callback.",
            "Rewarded ad full screen content closed."}, {}, 1},
        CloseCase{"RewardedFailsToOpen", Family::Rewarded, true, true, false,
            {"Rewarded ad failed to open full screen content with error : " + kOpenError}, {}, 0},
        CloseCase{"RewardedInterstitialClosed", Family::RewardedInterstitial, false, true, false,
            {"Rewarded interstitial ad full screen content opened.",
            "Rewarded interstitial ad full screen content closed."},
            {"Ad Action = Show|, Ad Type = Banner |, RewardedInterstitial Ad Id = unit/ri",
            kPaid + ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = unit/ri"}, 1},
        CloseCase{"RewardedInterstitialFailsToOpen", Family::RewardedInterstitial, true, true,
            false,
            {"Rewarded interstitial ad failed to open full screen content with error : " +
                kOpenError},
            {"Ad Action = Show|, Ad Type = Banner |, RewardedInterstitial Ad Id = unit/ri"}, 0},
        CloseCase{"AppOpenClosed", Family::AppOpen, false, true, false, {"Showing app open ad.",
            "App open ad full screen content opened.", "Loading app open ad.",
            "App open ad full screen content closed."},
            {kPaid + ", Formate = AppOpen, _AppOpen AdId = unit/ao"}, 0},
        CloseCase{"AppOpenFailsToOpen", Family::AppOpen, true, true, false, {"Showing app open ad.",
            "Loading app open ad.",
            "App open ad failed to open full screen content with error : " + kOpenError}, {}, 0}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct OnScreenCase {
    const char* label;
    Family family;
    Lines lines;  // of the reload and destroy asked for while it is up
};

class OnScreenTest : public AdsManagerTest, public ::testing::WithParamInterface<OnScreenCase> {};

// A reload or destroy asked for while the slot's ad is on screen must be refused. Carrying it out
// would drop the ad before its close event and could leave the showing flag up, with every later
// show refused as busy. The last part of the test shows a second ad to prove that the flag came
// down.
TEST_P(OnScreenTest, TheAdOnScreenIsNeitherReloadedNorDestroyedAndClosesOnce) {
    const OnScreenCase& c = GetParam();
    oneUnitEach();
    m->_TestMode = false;
    start();
    stepSeconds(4.5);
    const std::string name(vr::ads::formatName(formatOf(c.family)));
    auto held = [&] { return heldAd(c.family); };
    // Shared by the first and the second show. Empty callbacks are passed for the rewarded
    // formats, so closing the ad must cope with having nobody to tell about the reward.
    auto show = [&] {
        switch (c.family) {
            case Family::Interstitial:
                return m->ShowInterstitialAd(0);
            case Family::Rewarded:
                return m->ShowRewardedAd(0, nullptr, nullptr);
            case Family::RewardedInterstitial:
                return m->ShowRewardedInterstitalAd(0, nullptr, nullptr);
            case Family::AppOpen:
                return m->ShowAppOpenAdIfAvailable();
        }
    };
    auto showing = [&] { return anyShowing(); };
    int closed = 0;
    m->FullScreenAd_Closed.push_back([&] { ++closed; });

    const auto shown = held();
    ASSERT_TRUE(shown && shown->canShowAd());
    show();
    step(2);
    // Counted after the show, so that the difference covers only what is requested from here on.
    const int loads = count("load", name);
    mark();
    // What a second pause's interstitial request, a countdown or a test button can ask for.
    switch (c.family) {
        case Family::Interstitial:
            m->RequestAndLoadInterstitialAd(0);
            m->DestroyInterstitialAd(0);
            break;
        case Family::Rewarded:
            m->RequestAndLoadRewardedAd(0);
            m->DestroyRewardedlAd(0);
            break;
        case Family::RewardedInterstitial:
            m->RequestAndLoadRewarded_InterstitalAd(0);
            m->DestroyRewarded_InterstitalAd(0);
            break;
        case Family::AppOpen:
            m->DestroyAppOpenAd();
            break;
    }
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(count("load", name), loads);
    // A refusal that merely postponed the reload or destroy would come to light within this
    // second.
    stepSeconds(1);
    EXPECT_FALSE(shown->destroyed());
    EXPECT_EQ(held(), shown);
    EXPECT_TRUE(sandbox().fullScreenAdUp());
    EXPECT_TRUE(showing());
    EXPECT_EQ(closed, 0);

    sandbox().closeFullScreenAd();
    stepSeconds(1);  // the close, and the reload it asks for
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(showing());
    // One load and not two: the request refused earlier is not queued on top of the normal reload
    // at close.
    EXPECT_EQ(count("load", name), loads + 1);
    ASSERT_TRUE(held() && held()->canShowAd());
    show();  // the next one is not refused as busy
    step(2);
    EXPECT_TRUE(sandbox().fullScreenAdUp());
    EXPECT_EQ(count("show", name), 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, OnScreenTest,
    ::testing::Values(
        OnScreenCase{"Interstitial", Family::Interstitial,
            {"Interstitial ad 0 is on screen, so it reloads when it closes",
            "Interstitial ad 0 is on screen, so it is not destroyed"}},
        OnScreenCase{"Rewarded", Family::Rewarded,
            {"Rewarded ad 0 is on screen, so it reloads when it closes",
            "Rewarded ad 0 is on screen, so it is not destroyed"}},
        OnScreenCase{"RewardedInterstitial", Family::RewardedInterstitial,
            {"Rewarded interstitial ad 0 is on screen, so it reloads when it closes",
            "Rewarded interstitial ad 0 is on screen, so it is not destroyed"}},
        OnScreenCase{"AppOpen", Family::AppOpen,
            {"App open ad is on screen, so it is not destroyed"}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(AdsManagerTest, ALoadOnAReadySlotDestroysItsAd) {
    // Loading over an ad that is ready but not on screen replaces it at once. The old ad is
    // destroyed first and then the request goes out, so for a short time the slot is empty and a
    // show would find nothing ready.
    oneUnitEach();
    m->_TestMode = false;
    start();
    stepSeconds(4.5);
    struct Row {
        const char* format;
        // Reads the slot afresh at each call, so the same row can see the old ad, the empty slot
        // and the replacement.
        std::function<std::shared_ptr<vr::ads::FullScreenAd>()> slot;
        std::function<void()> load;
    };
    const Row rows[] = {
        {"interstitial", [&] { return m->_interstitialAd[0]; },
         [&] { m->RequestAndLoadInterstitialAd(0); }},
        {"rewarded", [&] { return m->_rewardedAd[0]; }, [&] { m->RequestAndLoadRewardedAd(0); }},
        {"rewarded_interstitial", [&] { return m->_rewardedInterstitialAd[0]; },
         [&] { m->RequestAndLoadRewarded_InterstitalAd(0); }},
    };
    for (const auto& row : rows) {
        auto ready = row.slot();
        ASSERT_TRUE(ready && ready->canShowAd()) << row.format;
        const std::size_t before = adLines().size();
        row.load();
        EXPECT_TRUE(ready->destroyed()) << row.format;
        EXPECT_FALSE(row.slot()) << row.format;
        const auto ops = adLines();
        // Exactly two entries are added, with no frame stepped: the destroy and the load. The
        // index of the first new entry is the earlier size.
        ASSERT_EQ(ops.size(), before + 2) << row.format;
        EXPECT_EQ(ops[before]["op"], "destroy");
        EXPECT_EQ(ops[before + 1]["op"], "load");
        for (std::size_t i = before; i < ops.size(); ++i) {
            EXPECT_EQ(ops[i]["format"], row.format);
            EXPECT_EQ(ops[i]["slot"], "0");
        }
        step(40);
        ASSERT_TRUE(row.slot()) << row.format;
        EXPECT_NE(row.slot(), ready);
    }
}

// App-open ad -----------------------------------------------------------------------------------

struct StartupShowCase {
    const char* label;
    int scene;
    Lines lines;  // those about the app-open ad
};

class StartupShowTest : public AdsManagerTest,
                        public ::testing::WithParamInterface<StartupShowCase> {};

// Start-up requests two app-open ads. On build index 0 the first to arrive is shown immediately.
// The second arrives while that one is up and takes its place as the held ad without being shown.
TEST_P(StartupShowTest, TheFirstLoadedAdShowsAtOnceOnlyOnBuildIndexZero) {
    const StartupShowCase& c = GetParam();
    // Must come before start(), because the scene decides whether the first ad to arrive is shown.
    enterScene(c.scene);
    m->_TestMode = false;
    m->_AppOpenAdUnit = {"unit/ao", ""};
    start();
    stepSeconds(1.5);
    EXPECT_EQ(lines("pp open"), c.lines);
    // The first successful load uses up this permission in either scene, even where nothing was
    // shown. Entering scene 0 later does not lead to a late start-up show.
    EXPECT_FALSE(m->CanShowAppOpenAtStartup);
    const bool shown = c.scene == 0;
    EXPECT_EQ(count("show", "app_open"), shown ? 1 : 0);
    EXPECT_EQ(m->isShowingAppopen, shown);
    EXPECT_EQ(backdrop->activeSelf(), shown);
    // Both start-up loads arrived; the later one is the ad now held.
    EXPECT_EQ(count("loaded", "app_open"), 2);
    ASSERT_TRUE(m->_appOpenAd);
    EXPECT_TRUE(m->_appOpenAd->canShowAd());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, StartupShowTest,
    ::testing::Values(
        StartupShowCase{"StartScene", 0, {"Loading app open ad.", "Loading app open ad.",
            "App open ad loaded ", "Showing app open ad.",
            "App open ad full screen content opened.", "App open ad loaded "}},
        StartupShowCase{"MenuScene", 2, {"Loading app open ad.", "Loading app open ad.",
            "App open ad loaded ", "App open ad loaded "}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

const std::string kBackground = "App State changed to : Background";
const std::string kForeground = "App State changed to : Foreground";

struct AppStateCase {
    const char* label;
    bool canShowAppOpen;
    // Set only after the ads have loaded, so it is the show that is tested and not the load.
    bool adsRemoved;
    bool rewardedUp;  // a rewarded ad on screen before the notifications
    Lines lines;
    int shows;
};

class AppStateTest : public AdsManagerTest, public ::testing::WithParamInterface<AppStateCase> {};

// The first notification only sets `firstrun`, and the return to the foreground then tries to
// show. Each case blocks that attempt at a different check, and the line it writes tells which
// one: ads removed, app-open switched off, or another ad on screen.
TEST_P(AppStateTest, OnlyAReturnToTheForegroundAfterTheFirstNotificationShows) {
    const AppStateCase& c = GetParam();
    oneUnitEach();
    m->_TestMode = false;
    m->CanShowAppOpen = c.canShowAppOpen;
    start();
    // The rewarded slot is the second to load, two seconds after initialisation, so a shorter wait
    // would leave the rewardedUp case without an ad.
    stepSeconds(3);  // the app-open and rewarded ads have arrived
    facade->_adsRemoved = c.adsRemoved;
    if (c.rewardedUp) {
        m->ShowRewardedAd(0, nullptr, nullptr);
        step(2);
        ASSERT_TRUE(m->isShowingRewarded);
    }
    mark();
    sandbox().setAppState(AppState::Background);
    step(3);
    EXPECT_TRUE(m->firstrun);
    sandbox().setAppState(AppState::Foreground);
    step(5);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(count("show", "app_open"), c.shows);
    EXPECT_EQ(static_cast<bool>(m->_appOpenAd), c.canShowAppOpen);  // loads even with ads removed

    // Going to the background again never shows.
    sandbox().closeFullScreenAd();
    // In two of the cases no ad was up and the close had nothing to do. In the others these frames
    // let the close run its course before the mark.
    step(3);
    mark();
    sandbox().setAppState(AppState::Background);
    step(3);
    EXPECT_EQ(lines(), Lines{kBackground});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AppStateTest,
    ::testing::Values(
        AppStateCase{"BackgroundThenForeground", true, false, false, {kBackground, kForeground,
            "Showing app open ad.", "App open ad full screen content opened."}, 1},
        AppStateCase{"AdsRemoved", true, true, false, {kBackground, kForeground,
            "Ads Removed Through RemoveAds Function"}, 0},
        AppStateCase{"CanShowAppOpenFalse", false, false, false, {kBackground, kForeground,
            "CanShowAppOpen =false"}, 0},
        AppStateCase{"WhileARewardedAdIsUp", true, false, true, {kBackground, kForeground, kBusy},
            0}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST_F(AdsManagerTest, CanShowAppOpenFalseNeverLoads) {
    // The "Loading" line is written before the switch is checked. Both start-up attempts therefore
    // leave a pair of lines while no request reaches the network.
    m->_TestMode = false;
    m->CanShowAppOpen = false;
    start();
    stepSeconds(2);
    EXPECT_EQ(lines("pp open"), (Lines{"Loading app open ad.", "Loading app open ad."}));
    EXPECT_EQ(lines("CanShowAppOpen"), (Lines{"CanShowAppOpen =false", "CanShowAppOpen =false"}));
    EXPECT_EQ(count("load", "app_open"), 0);
}

struct ExpiryCase {
    const char* label;
    // Added to the local clock, which already stands at about 1.17 s. "4 * 3600 - 2" therefore
    // reads as 14399 whole seconds, one short of the limit of 14400.
    std::int64_t laterSeconds;
    Lines first, second;  // two show attempts
    int loads;            // requested by them
};

class ExpiryTest : public AdsManagerTest, public ::testing::WithParamInterface<ExpiryCase> {};

// Before the limit the ad shows. Exactly on it the ad is neither shown nor expired, and a load is
// requested instead. Past it the ad is destroyed and no load follows. The expiry time then stays
// as it was, so the second attempt stops at the same check with nothing left to destroy.
TEST_P(ExpiryTest, AnAdOlderThanFourHoursIsDestroyedAndNothingLoadsAgain) {
    const ExpiryCase& c = GetParam();
    m->_TestMode = false;
    m->_AppOpenAdUnit = {"unit/ao", ""};
    start();
    step(70);  // both loads in, at local clock +0 s; now 1.17 s of real time
    ASSERT_TRUE(m->_appOpenAd);
    // Four hours are counted from the moment the ad arrived, in whole seconds of the local clock.
    EXPECT_EQ(m->_expireTime, platform.clockStart.plusSeconds(4 * 3600));
    const int loads = count("load", "app_open");
    clockOffset = static_cast<double>(c.laterSeconds);
    mark();
    m->ShowAppOpenAdIfAvailable();
    EXPECT_EQ(lines(), c.first);
    // Reached only in the JustInside case. Closing the ad requests one load, and the second
    // attempt comes before that ad has arrived and requests another, which makes the two loads
    // expected there.
    if (sandbox().fullScreenAdUp()) {
        step(2);
        sandbox().closeFullScreenAd();
        step(2);
    }
    mark();
    m->ShowAppOpenAdIfAvailable();
    EXPECT_EQ(lines(), c.second);
    EXPECT_EQ(count("load", "app_open") - loads, c.loads);
}

const std::string kExpired = "DateTime.Now > _expireTime ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ExpiryTest,
    ::testing::Values(
        // The local clock reads floor(1.17 + later) s past its start.
        ExpiryCase{"JustInside", 4 * 3600 - 2, {"Showing app open ad."}, {"Loading app open ad.",
            "App open ad is not ready yet."}, 2},
        ExpiryCase{"AtTheExpiry", 4 * 3600 - 1, {"Loading app open ad.",
            "App open ad is not ready yet."}, {"Loading app open ad.",
            "App open ad is not ready yet."}, 2},
        ExpiryCase{"PastTheExpiry", 4 * 3600, {"Destroying app open ad.", kExpired}, {kExpired},
            0}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct FailedLoadCase {
    const char* label;
    Fill fill;
    std::string line;
};

class FailedLoadTest : public AdsManagerTest,
                       public ::testing::WithParamInterface<FailedLoadCase> {};

// Without a successful load the expiry time is never set, so it already lies behind the clock.
// Each show then ends at the expiry check, which comes before the step that would request a new
// ad.
TEST_P(FailedLoadTest, WhenBothStartupLoadsFailEveryShowEndsAtTheExpiryTest) {
    const FailedLoadCase& c = GetParam();
    // Build index 0 is where a loaded ad would show itself, so this also checks that a failed load
    // does not attempt it.
    enterScene(0);
    m->_TestMode = false;
    m->_AppOpenAdUnit = {"unit/ao", ""};
    config.format(AdFormat::AppOpen).fill = c.fill;
    start();
    stepSeconds(2);
    EXPECT_EQ(lines("pp open"),
              (Lines{"Loading app open ad.", "Loading app open ad.", c.line, c.line}));
    EXPECT_TRUE(m->CanShowAppOpenAtStartup);  // only a successful load clears it
    mark();
    sandbox().setAppState(AppState::Background);
    step(3);
    sandbox().setAppState(AppState::Foreground);
    step(3);
    m->ShowAppOpenAdIfAvailable();
    stepSeconds(2);
    // Two expiry lines for two attempts: one from the return to the foreground and one from the
    // direct call.
    EXPECT_EQ(lines(), (Lines{"App State changed to : Background",
                              "App State changed to : Foreground", kExpired, kExpired}));
    // Still just the two start-up requests; neither attempt asked for another ad.
    EXPECT_EQ(count("load", "app_open"), 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FailedLoadTest,
    ::testing::Values(
        FailedLoadCase{"LoadError", Fill::Error,
            "App open ad failed to load an ad with error : code 3: No fill."},
        FailedLoadCase{"NeitherAdNorError", Fill::None,
            "Unexpected error: App open ad load event fired with  null ad and null " "error."}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace
}  // namespace game
