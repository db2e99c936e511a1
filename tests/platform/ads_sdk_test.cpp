// The sandbox ad network: delivery timing, configured outcomes, full-screen and banner display,
// consent, the trace and the config file.
#include "platform/ads_sdk/ads_sdk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/engine/engine_fixture.hpp"

namespace vr::ads {
namespace {

using nlohmann::json;

constexpr int kFramesPerSecond = 60;  // the fixture's default step

// What a load callback brought. The count tells "not answered yet" (0 calls) from "answered with
// neither ad nor error" (1 call, both empty), and also catches a second answer.
struct LoadResult {
    int calls = 0;
    std::shared_ptr<FullScreenAd> ad;
    std::optional<AdError> error;
};

// Gives each test a sandbox in a fresh engine, a trace file of its own, and helpers that treat the
// four full-screen formats alike.
class AdsTest : public testing::EngineTest {
protected:
    AdsTest() {
        // The file is named after the running test, so tests that share the folder don't read each
        // other's lines. The folder must exist before the trace is opened.
        tracePath = std::filesystem::path(::testing::TempDir()) / "ads_sdk_test" /
                    (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     ".jsonl");
        std::filesystem::create_directories(tracePath.parent_path());
        engine.trace().open(tracePath.string());
    }

    AdsSandbox& ads() { return engine.world<AdsSandbox>(); }
    // Adding a half rounds to the nearest frame, because the cast cuts off: a product that came
    // out just under 12 would otherwise give 11 frames.
    void stepSeconds(double s) { step(static_cast<int>(s * kFramesPerSecond + 0.5)); }

    // Starts a load and returns at once; the result is filled in by a later frame. An empty tag is
    // the default.
    std::shared_ptr<LoadResult> load(AdFormat format, const std::string& id, std::string tag = {}) {
        auto r = std::make_shared<LoadResult>();
        // The callback holds its own reference to the result, so it can still write after the
        // caller has dropped its copy. Its first parameter is generic because each format hands
        // over its own ad type, stored here as the common base.
        auto done = [r](auto ad, const std::optional<AdError>& e) {
            ++r->calls;
            r->ad = ad;
            r->error = e;
        };
        switch (format) {
            case AdFormat::Interstitial:
                InterstitialAd::load(engine, id, {}, done, tag);
                break;
            case AdFormat::Rewarded:
                RewardedAd::load(engine, id, {}, done, tag);
                break;
            case AdFormat::RewardedInterstitial:
                RewardedInterstitialAd::load(engine, id, {}, done, tag);
                break;
            case AdFormat::AppOpen:
                AppOpenAd::load(engine, id, {}, done, tag);
                break;
            // Reached only by a mistake in a test: a banner has no one-off load to call here.
            case AdFormat::Banner:
                ADD_FAILURE() << "banners load through a view";
                break;
        }
        return r;
    }

    /// Loads and steps until it arrives.
    std::shared_ptr<FullScreenAd> loaded(AdFormat format, const std::string& id = "unit/1") {
        // Gives up after 600 frames, ten seconds, so that a load that never answers can't hang the
        // run. The check is an EXPECT because ASSERT can't be used in a function that returns a
        // value; on failure the caller gets null.
        auto r = load(format, id);
        for (int i = 0; i < 600 && r->calls == 0; ++i) step();
        EXPECT_TRUE(r->ad) << formatName(format);
        return r->ad;
    }

    // Each format has its own show, so the ad's real type picks the call. Interstitial and app
    // open ads take no reward handler: one passed for them is dropped, which lets a loop over the
    // formats pass the same handler to each.
    void show(FullScreenAd& ad, FullScreenAd::RewardHandler onReward = nullptr) {
        if (auto* a = dynamic_cast<InterstitialAd*>(&ad)) a->show();
        if (auto* a = dynamic_cast<AppOpenAd*>(&ad)) a->show();
        if (auto* a = dynamic_cast<RewardedAd*>(&ad)) a->show(std::move(onReward));
        if (auto* a = dynamic_cast<RewardedInterstitialAd*>(&ad)) a->show(std::move(onReward));
    }

    /// Records every event of the ad in `ev`.
    void record(FullScreenAd& ad) {
        // These replace whatever handlers the ad had, so a test that wants its own version of one
        // must set it after this call. They write into the fixture, which must outlive the ad's
        // events.
        ad.onOpened = [this] { ev.push_back("opened"); };
        ad.onImpression = [this] { ev.push_back("impression"); };
        ad.onPaid = [this](const std::optional<AdValue>& v) {
            paid = v;
            ev.push_back("paid");
        };
        ad.onClosed = [this] { ev.push_back("closed"); };
        // The message is part of the entry, so a comparison of the list also checks which failure
        // it was.
        ad.onFailedToOpen = [this](const AdError& e) { ev.push_back("failed:" + e.message); };
    }

    std::vector<json> adLines() {
        // Reads the file from the start on each call while the engine still has it open, so it
        // sees the lines written so far. Other subsystems may write to the same trace; those lines
        // are passed over by their "ev" value.
        std::ifstream in(tracePath);
        std::vector<json> lines;
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (j["ev"] == "ad") lines.push_back(std::move(j));
        }
        return lines;
    }
    // The operations in the order they were written, for tests that compare order or count.
    std::vector<std::string> ops() {
        std::vector<std::string> out;
        for (const auto& l : adLines()) out.push_back(l["op"]);
        return out;
    }

    std::filesystem::path tracePath;
    // The value of the last paid event. It is empty both before any event and after one without a
    // value, so a test of the second case needs a flag of its own.
    std::optional<AdValue> paid;
};

// The formats that fill the screen and share FullScreenAd; banners are left out because they live
// in a view.
const AdFormat kFullScreenFormats[] = {AdFormat::Interstitial, AdFormat::Rewarded,
                                       AdFormat::RewardedInterstitial, AdFormat::AppOpen};

// Delivery ----------------------------------------------------------------------------------------

TEST_F(AdsTest, LoadFillsAfterItsLatencyAndNotBefore) {
    // The default latency is half a second, 30 frames. Delivery takes one frame more, so the count
    // is still 0 after 30 steps and 1 after the 31st.
    for (AdFormat format : kFullScreenFormats) {
        auto r = load(format, std::string(testUnitId(format)));
        step(30);  // 0.5 s: due now, posted at this frame's end
        EXPECT_EQ(r->calls, 0) << formatName(format);
        step();
        ASSERT_EQ(r->calls, 1) << formatName(format);
        ASSERT_TRUE(r->ad);
        EXPECT_FALSE(r->error);
        EXPECT_EQ(r->ad->format(), format);
        EXPECT_TRUE(r->ad->canShowAd());
        ASSERT_TRUE(r->ad->responseInfo());
        EXPECT_FALSE(r->ad->responseInfo()->responseId.empty());
    }

    // A banner reports through its view's handlers, but must keep the same timing as the other
    // formats.
    auto view = BannerView::create(engine, "unit/b", AdSize::banner(), AdPosition::Top);
    int calls = 0;
    view->onLoaded = [&] { ++calls; };
    view->load({});
    step(30);
    EXPECT_EQ(calls, 0);
    step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(view->loaded());
}

TEST_F(AdsTest, CallbacksComeAtTheNextFrameNeverInsideTheCall) {
    // With latencies at zero a load is due at once, so what still holds the callbacks back is the
    // queue alone. Callers may therefore finish their own work after the call without being
    // re-entered.
    SandboxConfig config;
    for (auto& f : config.formats) f.latencySeconds = 0;
    config.init.latencySeconds = 0;
    ads().configure(config);

    bool initDone = false;
    ads().initialize([&](const auto&) { initDone = true; });
    auto first = load(AdFormat::Interstitial, "unit/1");
    EXPECT_EQ(first->calls, 0);
    EXPECT_FALSE(initDone);
    step();  // queued during the frame, run at the start of the next
    EXPECT_EQ(first->calls, 0);
    step();
    EXPECT_EQ(first->calls, 1);
    EXPECT_TRUE(initDone);

    // A load and a show from inside callbacks answer at later frames too.
    std::shared_ptr<LoadResult> second;
    // A copy of the pointer, kept so the ad can be shown and its handler set without going through
    // the result.
    auto ad = first->ad;
    // Starts a load from inside a callback, the case where an answer could most easily come back
    // within the same call.
    ad->onOpened = [&] {
        second = load(AdFormat::Interstitial, "unit/2");
        EXPECT_EQ(second->calls, 0);
    };
    show(*ad);
    // The opened handler hasn't run yet, although show() has returned.
    EXPECT_EQ(second, nullptr);
    step(2);
    ASSERT_NE(second, nullptr);
    // The handler ran in the second of those frames and its load was queued then, so the answer is
    // still to come.
    EXPECT_EQ(second->calls, 0);
    step(2);
    EXPECT_EQ(second->calls, 1);
}

TEST_F(AdsTest, ConfiguredOutcomes) {
    // One configuration and what a rewarded load must bring under it. The ad and the error can
    // both be absent, which is what a fill of None means for this format.
    struct Case {
        const char* name;
        std::function<void(SandboxConfig&)> set;
        std::string unit;
        bool ad;
        std::optional<AdError> error;
    };
    const AdError noFill{kErrorNoFill, "No fill."};
    const std::string testId(testUnitId(AdFormat::Rewarded));
    // The cases show which setting wins. A unit's own entry beats the format's and leaves other
    // units alone. A test id fills even where the format is set to fail, until testIdsAlwaysFill
    // is turned off. An empty id fails whatever the fill.
    const Case cases[] = {
        {"default fills", [](SandboxConfig&) {}, "prod/1", true, std::nullopt},
        {"format error", [](SandboxConfig& c) { c.format(AdFormat::Rewarded).fill = Fill::Error; },
         "prod/1", false, noFill},
        {"error text",
         [](SandboxConfig& c) {
             c.format(AdFormat::Rewarded).fill = Fill::Error;
             c.format(AdFormat::Rewarded).loadError = {7, "Too many requests."};
         },
         "prod/1", false, AdError{7, "Too many requests."}},
        {"neither", [](SandboxConfig& c) { c.format(AdFormat::Rewarded).fill = Fill::None; },
         "prod/1", false, std::nullopt},
        {"unit override", [](SandboxConfig& c) { c.units["prod/2"].fill = Fill::Error; }, "prod/2",
         false, noFill},
        {"other unit unaffected", [](SandboxConfig& c) { c.units["prod/2"].fill = Fill::Error; },
         "prod/1", true, std::nullopt},
        {"test id fills anyway",
         [](SandboxConfig& c) { c.format(AdFormat::Rewarded).fill = Fill::Error; }, testId, true,
         std::nullopt},
        {"test id follows format",
         [](SandboxConfig& c) {
             c.format(AdFormat::Rewarded).fill = Fill::Error;
             c.testIdsAlwaysFill = false;
         },
         testId, false, noFill},
        {"empty unit id", [](SandboxConfig&) {}, "", false,
         AdError{kErrorInvalidRequest, "The ad unit id is empty."}},
    };
    for (const auto& c : cases) {
        // configure() gets a new config built from the defaults, so a setting from one case
        // doesn't reach the next.
        SandboxConfig config;
        c.set(config);
        ads().configure(config);
        auto r = load(AdFormat::Rewarded, c.unit);
        // The default latency needs 31 frames to arrive, so 40 leave room, and the count below
        // would also catch a second answer.
        step(40);
        EXPECT_EQ(r->calls, 1) << c.name;
        EXPECT_EQ(r->ad != nullptr, c.ad) << c.name;
        EXPECT_EQ(r->error, c.error) << c.name;
    }
    EXPECT_EQ(AdError({3, "No fill."}).text(), "code 3: No fill.");
}

TEST_F(AdsTest, OfflineLoadsFailWithANetworkError) {
    // A test id would fill by default, so the error shows that being offline counts before the
    // rule that test ids fill.
    platform.reachable = false;
    auto r = load(AdFormat::Interstitial, std::string(testUnitId(AdFormat::Interstitial)));
    step(40);
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->code, kErrorNetwork);
}

TEST_F(AdsTest, DestroyedBannersRaiseNothingMore) {
    // A banner destroyed while its load is under way.
    auto view = BannerView::create(engine, "unit/b", AdSize::banner(), AdPosition::Bottom);
    view->onLoaded = [&] { ev.push_back("banner loaded"); };
    view->onLoadFailed = [&](const AdError&) { ev.push_back("banner failed"); };
    view->load({});
    // Destroying the view must also drop the load under way, which the pending count below shows
    // at once, before the latency has passed. The show that follows must not bring the view back.
    view->destroy();
    view->show();
    EXPECT_EQ(ads().pendingCount(), 0u);
    stepSeconds(2);
    EXPECT_TRUE(ev.empty());
    EXPECT_TRUE(ads().displayState().banners.empty());
}

TEST_F(AdsTest, AShowEndsInOneCloseOrFailureEvenWhenTheAdIsDestroyed) {
    // Whoever lets go of an ad, its owner must still hear that the show is over: a slot that
    // waits for a close that never comes stays busy, and its backdrop up, for good.
    using Steps = std::vector<std::string>;
    // What ends the show, and the events its owner must then hear. The act may be empty, when one
    // of the ad's own handlers does the destroying.
    struct Case {
        const char* name;
        std::function<void(FullScreenAd&)> act;  // after the show, in the same frame
        bool destroyInOpened, destroyInReward, openError;
        Steps events;
    };
    // clang-format off
    const Case cases[] = {
        {"on screen", [](FullScreenAd& ad) { ad.destroy(); }, false, false, false, {"closed"}},
        {"by its opened handler", {}, true, false, false, {"opened", "closed"}},
        {"by its reward handler", {}, false, true, false,
         {"opened", "impression", "paid", "reward", "closed"}},
        {"after the player closed it",
         [this](FullScreenAd& ad) {
             // After two frames the first three events are out. The close then queues the reward
             // and "closed", and destroying the ad right after must not lose them.
             step(2);
             ads().closeFullScreenAd();
             ad.destroy();
         },
         false, false, false, {"opened", "impression", "paid", "reward", "closed"}},
        {"before its failure arrives", [](FullScreenAd& ad) { ad.destroy(); }, false, false, true,
         {"failed:Bad open."}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SandboxConfig config;
        if (c.openError) config.format(AdFormat::Rewarded).openError = AdError{1, "Bad open."};
        ads().configure(config);
        ev.clear();
        auto ad = loaded(AdFormat::Rewarded);
        // Recording comes first, so that the opened handler set below replaces the recording one
        // and adds the entry itself.
        record(*ad);
        if (c.destroyInOpened)
            ad->onOpened = [&] {
                ev.push_back("opened");
                ad->destroy();
            };
        show(*ad, [&](const Reward&) {
            ev.push_back("reward");
            if (c.destroyInReward) ad->destroy();
        });
        // Runs in the same frame as the show, before any of its events have been delivered.
        if (c.act) c.act(*ad);
        // Applies to the cases whose act has already destroyed the ad: the screen is free
        // immediately, while the owner is told at a later frame.
        if (ad->destroyed()) {
            EXPECT_FALSE(ads().fullScreenAdUp()) << c.name << ": off screen at once";
        }
        // Ten seconds is twice the default display time, so a timer left running would add a
        // second "closed" to the list.
        stepSeconds(10);
        EXPECT_EQ(ev, c.events) << c.name;
        EXPECT_FALSE(ads().fullScreenAdUp()) << c.name;
        EXPECT_TRUE(ad->destroyed() || c.destroyInReward) << c.name;
    }

    // Destroyed before its show: the show does nothing, so nothing is owed.
    ev.clear();
    // No event is owed here because the show never began, in contrast to the cases above.
    auto unused = loaded(AdFormat::Interstitial);
    record(*unused);
    unused->destroy();
    show(*unused);
    stepSeconds(10);
    EXPECT_TRUE(ev.empty());
    EXPECT_FALSE(unused->canShowAd());
}

TEST_F(AdsTest, HandlersMayDestroyAndLetGoOfTheirOwnAd) {
    // The pattern of a slot that reloads itself when its ad closes.
    std::shared_ptr<FullScreenAd> slot = loaded(AdFormat::Rewarded);
    std::shared_ptr<LoadResult> reload;
    // The handler lets go of the slot's ad while that ad is still calling it, and then uses what
    // it captured to start a reload. The sandbox must therefore keep the ad and its handler alive
    // until the handler returns, whatever its owner does.
    slot->onClosed = [&] {
        slot->destroy();
        slot.reset();
        reload = load(AdFormat::Rewarded, "unit/1");
    };
    show(*slot, [&](const Reward&) { ev.push_back("reward"); });
    // Covers the five seconds on screen and then the half second of the reload, with time to
    // spare.
    stepSeconds(7);
    EXPECT_EQ(ev, std::vector<std::string>{"reward"});
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(reload->calls, 1);

    std::shared_ptr<BannerView> view =
        BannerView::create(engine, "unit/b", AdSize::banner(), AdPosition::Top);
    // The same for a view: its last outside reference goes away inside its own loaded handler.
    view->onLoaded = [&] {
        view->destroy();
        view.reset();
    };
    view->load({});
    stepSeconds(1);
    EXPECT_EQ(view, nullptr);
    EXPECT_TRUE(ads().displayState().banners.empty());
}

// Full-screen ads ---------------------------------------------------------------------------------

TEST_F(AdsTest, ShownAdOpensThenClosesAfterTheDisplayTime) {
    for (AdFormat format : kFullScreenFormats) {
        ev.clear();
        auto ad = loaded(format);
        // The tag can be set after the load, up to the show, and must reach the display state
        // below.
        ad->setTag("0");
        record(*ad);
        // The handler is passed for each format, but show() hands it on just for the two that give
        // rewards.
        show(*ad, [&](const Reward& r) {
            EXPECT_EQ(r.type, "Reward");
            EXPECT_EQ(r.amount, 10);
            ev.push_back("reward");
        });
        // Read before any step: the ad is on screen as soon as show() returns, and can't be shown
        // again, although its opened event is still waiting.
        auto shown = ads().displayState().fullScreen;
        ASSERT_TRUE(shown) << formatName(format);
        EXPECT_EQ(shown->format, format);
        EXPECT_EQ(shown->unitId, "unit/1");
        EXPECT_EQ(shown->tag, "0");
        EXPECT_FALSE(ad->canShowAd());

        step(2);
        EXPECT_EQ(ev, (std::vector<std::string>{"opened", "impression", "paid"}))
            << formatName(format);
        // With the two frames above this makes 300 since the show, which is five seconds. The
        // close is then due but not delivered, so there are still three events; the 301st frame
        // brings it.
        step(5 * kFramesPerSecond - 2);  // the close is due at 5 s, posted at that frame's end
        EXPECT_EQ(ev.size(), 3u);
        step();
        const bool rewarded =
            format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
        // A rewarded format ends with five events, the reward fourth and the close last, so the
        // owner knows about the reward before the ad is over. The others end with four.
        EXPECT_EQ(ev.back(), "closed");
        EXPECT_EQ(ev.size(), rewarded ? 5u : 4u) << formatName(format);
        if (rewarded) {
            EXPECT_EQ(ev[3], "reward");
        }
        EXPECT_FALSE(ads().fullScreenAdUp());
    }
}

TEST_F(AdsTest, FrontEndCloseEndsTheAdOnce) {
    auto ad = loaded(AdFormat::Rewarded);
    record(*ad);
    show(*ad, [&](const Reward&) { ev.push_back("reward"); });
    step(2);
    // The ad leaves the screen within this call and its events follow later. The ten seconds after
    // it run past the time when the ad would have closed by itself, to show that "closed" isn't
    // raised twice.
    ads().closeFullScreenAd();
    EXPECT_FALSE(ads().fullScreenAdUp());
    stepSeconds(10);
    EXPECT_EQ(ev, (std::vector<std::string>{"opened", "impression", "paid", "reward", "closed"}));

    // Not earned: closed without a reward; a display time of 0 waits for the front end.
    SandboxConfig config;
    config.reward.earned = false;
    config.fullScreenSeconds = 0;
    ads().configure(config);
    ev.clear();
    auto next = loaded(AdFormat::Rewarded);
    record(*next);
    show(*next, [&](const Reward&) { ev.push_back("reward"); });
    // A minute is twelve times the default display time, so the ad still being up means no timer
    // was set.
    stepSeconds(60);
    EXPECT_TRUE(ads().fullScreenAdUp());
    ads().closeFullScreenAd();
    step(2);
    EXPECT_EQ(ev.back(), "closed");
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "reward"), 0);
}

TEST_F(AdsTest, ShowsThatCannotOpenRaiseFailedToOpen) {
    // The action puts the obstacle in place once the ad under test has loaded; the code is the
    // error its show must then raise.
    struct Case {
        const char* name;
        std::function<void(FullScreenAd&)> before;
        int code;
    };
    const Case cases[] = {
        {"already shown",
         [this](FullScreenAd& ad) {
             // Six seconds let the first show run its five and close. Otherwise the second would
             // meet an ad still on screen, which is a different error.
             show(ad);
             stepSeconds(6);
         },
         kErrorAdAlreadyShown},
        {"another ad up",
         [this](FullScreenAd&) {
             // The only pointer held here goes away when the lambda returns, yet the ad must stay
             // up and keep the screen busy: the sandbox has its own hold on an ad being shown.
             auto up = loaded(AdFormat::AppOpen);
             show(*up);
         },
         kErrorFullScreenBusy},
        {"app in background", [this](FullScreenAd&) { ads().setAppState(AppState::Background); },
         kErrorAppInBackground},
        {"configured open error", [](FullScreenAd&) {}, 42},
    };
    for (const auto& c : cases) {
        SandboxConfig config;
        // The code 42 marks the one case that needs a configured error; the others must fail by
        // themselves.
        if (c.code == 42)
            config.format(AdFormat::Interstitial).openError = AdError{42, "Renderer broke."};
        ads().configure(config);
        // Configuring doesn't bring the app back to the foreground, so the state left by the
        // background case has to be undone before the next one.
        ads().setAppState(AppState::Foreground);
        auto ad = loaded(AdFormat::Interstitial);
        // Runs before the handlers below are set, so the allowed first show of the "already shown"
        // case doesn't count as a wrong opening.
        c.before(*ad);
        std::optional<AdError> failed;
        ad->onFailedToOpen = [&](const AdError& e) { failed = e; };
        ad->onOpened = [&] { ADD_FAILURE() << c.name << ": opened"; };
        show(*ad);
        step(2);
        ASSERT_TRUE(failed) << c.name;
        EXPECT_EQ(failed->code, c.code) << c.name;
        // Clears away the ad that the busy case left up, and lets its events run out before the
        // next case. In the other cases there is nothing on screen to close.
        ads().closeFullScreenAd();
        stepSeconds(6);
    }
}

// The value goes both to the handler and to the trace, and the two must agree.
TEST_F(AdsTest, PaidEventCarriesTheConfiguredValue) {
    auto ad = loaded(AdFormat::Interstitial);
    record(*ad);
    show(*ad);
    step(2);
    ASSERT_TRUE(paid);
    // Micros are millionths of the currency unit, so 1000 is 0.001 US dollars.
    EXPECT_EQ(paid->micros, 1000);
    EXPECT_EQ(paid->currencyCode, "USD");
    EXPECT_EQ(paid->precision, AdValuePrecision::Precise);
    auto lines = adLines();
    auto it =
        std::find_if(lines.begin(), lines.end(), [](const json& l) { return l["op"] == "paid"; });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ((*it)["micros"], 1000);
    EXPECT_EQ((*it)["currency"], "USD");

    SandboxConfig config;
    config.paid.withValue = false;
    ads().configure(config);
    // The first ad is still on screen and needs its five seconds to close; without this wait the
    // next show would fail as busy.
    stepSeconds(6);
    auto next = loaded(AdFormat::Interstitial);
    // An event without a value and no event at all would both leave an optional empty, so the call
    // itself is noted.
    bool called = false;
    next->onPaid = [&](const std::optional<AdValue>& v) {
        called = true;
        EXPECT_FALSE(v);
    };
    show(*next);
    step(2);
    EXPECT_TRUE(called);
}

// Consent, initialisation, app state --------------------------------------------------------------

TEST_F(AdsTest, ConsentGatheringOutcomes) {
    // The stored status and the form's settings on one side; on the other the status after
    // gathering, and whether the form was seen.
    struct Case {
        const char* name;
        ConsentStatus stored;
        bool required;
        bool consents;
        std::optional<std::string> error;
        ConsentStatus after;
        bool form;
    };
    // The form comes up just when the status is undecided and consent is required. "Obtained
    // earlier" has a form that would refuse, so the status staying Obtained also shows that nobody
    // was asked. An error ends the gathering with neither a form nor a new status.
    const Case cases[] = {
        {"default", ConsentStatus::NotRequired, false, true, {}, ConsentStatus::NotRequired, false},
        {"first run, not required",
         ConsentStatus::Unknown,
         false,
         true,
         {},
         ConsentStatus::NotRequired,
         false},
        {"required, consents",
         ConsentStatus::Unknown,
         true,
         true,
         {},
         ConsentStatus::Obtained,
         true},
        {"required, dismisses",
         ConsentStatus::Unknown,
         true,
         false,
         {},
         ConsentStatus::Required,
         true},
        {"obtained earlier",
         ConsentStatus::Obtained,
         true,
         false,
         {},
         ConsentStatus::Obtained,
         false},
        {"error keeps the status", ConsentStatus::Required, true, true, "Timed out.",
         ConsentStatus::Required, false},
    };
    for (const auto& c : cases) {
        SandboxConfig config;
        config.consent.status = c.stored;
        config.consent.required = c.required;
        config.consent.formConsents = c.consents;
        config.consent.error = c.error;
        ads().configure(config);
        EXPECT_EQ(ads().consent().status(), c.stored) << c.name;

        int calls = 0;
        std::optional<std::string> error;
        bool formSeen = false;
        // The callback's argument is an error text, empty on success. Dismissing the form counts
        // as success too: the outcome is read from the status.
        ads().consent().gather({}, [&](const std::optional<std::string>& e) {
            ++calls;
            error = e;
        });
        // Steps one frame at a time because the form is up for just part of these three seconds;
        // looking once at the end would miss it.
        for (int i = 0; i < 3 * kFramesPerSecond; ++i) {
            step();
            formSeen = formSeen || ads().displayState().consentFormUp;
        }
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(ads().consent().status(), c.after) << c.name;
        EXPECT_EQ(formSeen, c.form) << c.name;
        // Unknown and Required both mean that no ads may be asked for, so a dismissed form leaves
        // them barred.
        EXPECT_EQ(ads().consent().canRequestAds(),
                  c.after == ConsentStatus::Obtained || c.after == ConsentStatus::NotRequired)
            << c.name;
    }
}

TEST_F(AdsTest, ConsentFormWaitsForTheFrontEndWhenNotTimed) {
    SandboxConfig config;
    config.consent.status = ConsentStatus::Unknown;
    config.consent.required = true;
    // Zero turns off the timed answer, so the form stays up until answerForm() is called.
    config.consent.formSeconds = 0;
    ads().configure(config);
    // Goes through the component instead of the sandbox's consent object, and the two must report
    // the same state.
    auto& controller = engine.createObject("consent").addComponent<ConsentController>();
    int calls = 0;
    controller.gatherConsent([&](const auto&) { ++calls; });
    stepSeconds(30);
    EXPECT_TRUE(ads().consent().formUp());
    EXPECT_FALSE(controller.canRequestAds());
    EXPECT_EQ(calls, 0);
    // The answer is given from outside, as a front end would, and the waiting gatherConsent
    // callback fires within two frames.
    ads().consent().answerForm(true);
    step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(controller.canRequestAds());
    EXPECT_EQ(controller.consentStatus(), ConsentStatus::Obtained);
}

TEST_F(AdsTest, InitialisationCompletesWithOrWithoutStatus) {
    std::optional<InitializationStatus> status;
    int calls = 0;
    // Keeps the last status, which may be empty, and counts the calls, so a completion without a
    // status still shows.
    ads().initialize([&](const auto& s) {
        ++calls;
        status = s;
    });
    step(12);  // 0.2 s
    EXPECT_EQ(calls, 0);
    step();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->adapters.empty());
    EXPECT_TRUE(ads().initialized());

    SandboxConfig config;
    config.init.withStatus = false;
    ads().configure(config);
    // A second call completes again with a callback of its own. The status still holds the first
    // result here, so finding it empty at the end proves that it was overwritten.
    ads().initialize([&](const auto& s) {
        ++calls;
        status = s;
    });
    step(13);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(status);
}

TEST_F(AdsTest, AppStateChangesReachListenersAtTheNextFrame) {
    std::vector<AppState> heard;
    int removed = ads().addAppStateListener([&](AppState) { ADD_FAILURE() << "removed listener"; });
    ads().addAppStateListener([&](AppState s) { heard.push_back(s); });
    // Removed by the number that adding it returned, before any change, so one call to it is a
    // failure.
    ads().removeAppStateListener(removed);
    ads().setAppState(AppState::Background);
    // Setting the state it already has must neither tell the listeners nor write a trace line.
    ads().setAppState(AppState::Background);  // no change
    EXPECT_TRUE(heard.empty());
    // Lets the first change be delivered before the second is made, so the two arrive as separate
    // events in order.
    step(2);
    ads().setAppState(AppState::Foreground);
    step(2);
    EXPECT_EQ(heard, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
    auto lines = adLines();
    // Three calls were made but just two changed the state, and each change wrote one line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["state"], "Background");
}

// Banners -----------------------------------------------------------------------------------------

TEST_F(AdsTest, BannerSizesInPixels) {
    struct Case {
        AdSize size;
        PixelSize px;
    };
    // The first five sizes are fixed. The smart banner takes the screen's width, 1280 here. An
    // adaptive height grows with the width: 320 gives 50, 500 gives 62 and 1280 gives 90.
    const Case cases[] = {
        {AdSize::banner(), {320, 50}},
        {AdSize::largeBanner(), {320, 100}},
        {AdSize::mediumRectangle(), {300, 250}},
        {AdSize::fullBanner(), {468, 60}},
        {AdSize::leaderboard(), {728, 90}},
        {AdSize::smartBanner(), {1280, 50}},
        {AdSize::anchoredAdaptive(AdSize::kFullWidth), {1280, 90}},
        {AdSize::anchoredAdaptive(1280), {1280, 90}},
        {AdSize::anchoredAdaptive(500), {500, 62}},
        {AdSize::anchoredAdaptive(320), {320, 50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ads().pixelSize(c.size), c.px) << c.px.width << "x" << c.px.height;
        // The view is never loaded, so its size must be known beforehand; a layout can then keep
        // the space free.
        auto view = BannerView::create(engine, "unit/b", c.size, AdPosition::Top);
        EXPECT_EQ(view->widthInPixels(), static_cast<float>(c.px.width));
        EXPECT_EQ(view->heightInPixels(), static_cast<float>(c.px.height));
    }
    // The sizes follow the current screen. At 400 pixels high the smart banner drops from 50 to
    // 32, while the adaptive one keeps 90 at a width of 800.
    ads().setScreenSize(800, 400);
    EXPECT_EQ(ads().pixelSize(AdSize::smartBanner()), (PixelSize{800, 32}));
    EXPECT_EQ(ads().pixelSize(AdSize::anchoredAdaptive(AdSize::kFullWidth)), (PixelSize{800, 90}));
}

TEST_F(AdsTest, BannerShowHideDestroyDisplayState) {
    auto view = BannerView::create(engine, "unit/b", AdSize::banner(), AdPosition::Bottom);
    view->setTag("1");
    int impressions = 0, paidEvents = 0;
    view->onImpression = [&] { ++impressions; };
    view->onPaid = [&](const auto&) { ++paidEvents; };
    // The extra travels with the request and must come out again in the display state, where
    // whatever draws the banner can read it.
    view->load(AdRequest{}.addExtra("collapsible", "bottom"));
    EXPECT_TRUE(ads().displayState().banners.empty());  // nothing to show before the ad
    stepSeconds(1);
    auto banners = ads().displayState().banners;
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].unitId, "unit/b");
    EXPECT_EQ(banners[0].tag, "1");
    EXPECT_EQ(banners[0].collapsible, "bottom");
    // Centred along the bottom edge of a 1280 by 720 screen: x is 480 and y is 670, the banner's
    // top left corner.
    EXPECT_EQ(banners[0].x, (1280 - 320) / 2);
    EXPECT_EQ(banners[0].y, 720 - 50);
    EXPECT_EQ(banners[0].width, 320);

    EXPECT_EQ(impressions, 1);
    EXPECT_EQ(paidEvents, 1);

    // Hiding and showing act on the display state within the call, and keep the loaded ad.
    view->hide();
    EXPECT_TRUE(ads().displayState().banners.empty());
    view->show();
    EXPECT_EQ(ads().displayState().banners.size(), 1u);
    step(2);
    EXPECT_EQ(impressions, 1);  // once per ad, not per show
    view->destroy();
    view->show();
    EXPECT_TRUE(ads().displayState().banners.empty());

    // Hidden while loading: the ad arrives off screen. Custom and corner places.
    auto late = BannerView::create(engine, "unit/c", AdSize::banner(), 10, 20);
    auto corner = BannerView::create(engine, "unit/d", AdSize::leaderboard(), AdPosition::TopRight);
    int lateImpressions = 0;
    late->onImpression = [&] { ++lateImpressions; };
    late->load({});
    corner->load({});
    // Hiding doesn't cancel the load. The view ends up loaded, but its impression has to wait
    // until it is really seen.
    late->hide();
    stepSeconds(1);
    EXPECT_TRUE(late->loaded());
    EXPECT_EQ(lateImpressions, 0);
    banners = ads().displayState().banners;
    ASSERT_EQ(banners.size(), 1u);
    // Against the right edge x is 552, and the top row is y 0.
    EXPECT_EQ(banners[0].x, 1280 - 728);
    EXPECT_EQ(banners[0].y, 0);
    // The ad is already there, so showing it puts it up at once; the impression follows within two
    // frames.
    late->show();
    banners = ads().displayState().banners;
    ASSERT_EQ(banners.size(), 2u);
    // The late view comes first although it was shown last: the list isn't in the order of
    // showing.
    EXPECT_EQ(banners[0].x, 10);
    EXPECT_EQ(banners[0].y, 20);
    step(2);
    EXPECT_EQ(lateImpressions, 1);
    const auto seen = ops();
    // One load for each of the three views made here.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "load"), 3);  // showing again does not reload
}

TEST_F(AdsTest, BannerFailureBringsTheError) {
    SandboxConfig config;
    // For a full-screen format None brings neither ad nor error. A view's failure handler always
    // gets an error, so here None must turn into the usual "No fill." message.
    config.format(AdFormat::Banner).fill = Fill::None;  // a view reports it as the error
    ads().configure(config);
    auto view = BannerView::create(engine, "unit/b", AdSize::banner(), AdPosition::Top);
    std::optional<AdError> error;
    view->onLoaded = [] { ADD_FAILURE() << "loaded"; };
    view->onLoadFailed = [&](const AdError& e) { error = e; };
    view->load({});
    stepSeconds(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "No fill.");
    EXPECT_TRUE(ads().displayState().banners.empty());
}

// Trace -------------------------------------------------------------------------------------------

TEST_F(AdsTest, TraceNamesOpsFormatUnitAndSlot) {
    const std::string id(testUnitId(AdFormat::Rewarded));
    // The tag given with the load is what the trace calls the slot.
    auto r = load(AdFormat::Rewarded, id, "0");
    stepSeconds(1);
    show(*r->ad, nullptr);
    stepSeconds(6);
    RequestConfiguration rc;
    // A value set to false is still written, while the field left unset is missing from the line
    // altogether; the last three checks tell these apart.
    rc.tagForChildDirectedTreatment = false;
    rc.publisherFirstPartyId = true;
    ads().setRequestConfiguration(rc);

    auto lines = adLines();
    std::vector<std::string> seen;
    for (const auto& l : lines) seen.push_back(l["op"]);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"load", "loaded", "show", "opened", "impression", "paid",
                                        "reward", "closed", "request_configuration"}));
    // Stops before the last line, the request configuration, which belongs to no ad and so has no
    // format, id or slot. Adding to i instead of subtracting from the size keeps this right for an
    // empty list, where an unsigned size would wrap round.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["format"], "rewarded");
        EXPECT_EQ(lines[i]["id"], id);
        EXPECT_EQ(lines[i]["slot"], "0");
    }
    EXPECT_EQ(lines.back()["child_directed"], false);
    EXPECT_EQ(lines.back()["first_party_id"], true);
    EXPECT_FALSE(lines.back().contains("under_age_of_consent"));
}

// Config file -------------------------------------------------------------------------------------

TEST(SandboxConfigFile, ParsesEveryKey) {
    // Many of these values differ from the defaults, such as 2.5 seconds instead of 5, so a key
    // that was accepted but not applied shows up below.
    const char* text = R"({
        "testIdsAlwaysFill": false, "fullScreenSeconds": 2.5,
        "init": {"status": false, "latency": 1},
        "consent": {"status": "unknown", "required": true, "form": "dismiss", "formSeconds": 0,
                    "error": "Timed out.", "latency": 0.1},
        "reward": {"earned": false, "type": "coins", "amount": 5},
        "paid": {"value": true, "micros": 2500, "currency": "EUR", "precision": "estimated"},
        "formats": {"interstitial": {"fill": "error", "latency": 2,
                                     "loadError": {"code": 9, "message": "Nope."},
                                     "openError": {"code": 4, "message": "Broken."}}},
        "units": {"prod/7": {"fill": "none", "latency": 0}}
    })";
    auto parsed = parseSandboxConfig(text, "ads.json");
    // The text after << is evaluated only when the check fails, so fetching the error from the
    // variant doesn't throw on success.
    ASSERT_TRUE(std::holds_alternative<SandboxConfig>(parsed)) << std::get<std::string>(parsed);
    const auto& c = std::get<SandboxConfig>(parsed);
    EXPECT_FALSE(c.testIdsAlwaysFill);
    EXPECT_EQ(c.fullScreenSeconds, 2.5);
    EXPECT_FALSE(c.init.withStatus);
    EXPECT_EQ(c.consent.status, ConsentStatus::Unknown);
    EXPECT_TRUE(c.consent.required);
    EXPECT_FALSE(c.consent.formConsents);
    EXPECT_EQ(c.consent.error, "Timed out.");
    EXPECT_EQ(c.reward.type, "coins");
    EXPECT_EQ(c.paid.micros, 2500);
    EXPECT_EQ(c.paid.precision, AdValuePrecision::Estimated);
    const auto& inter = c.format(AdFormat::Interstitial);
    EXPECT_EQ(inter.fill, Fill::Error);
    EXPECT_EQ(inter.loadError, (AdError{9, "Nope."}));
    EXPECT_EQ(inter.openError, (AdError{4, "Broken."}));
    // Banner isn't mentioned in the text, so it must keep the default fill.
    EXPECT_EQ(c.format(AdFormat::Banner).fill, Fill::Ad);

    // The format's settings are laid down first and the unit's own keys over them. The fill goes
    // from Error to None and the latency from 2 to 0, while the load error, which the unit doesn't
    // name, stays at code 9.
    auto unit = c.behaviourFor(AdFormat::Interstitial, "prod/7");
    EXPECT_EQ(unit.fill, Fill::None);
    EXPECT_EQ(unit.latencySeconds, 0);
    EXPECT_EQ(unit.loadError, (AdError{9, "Nope."}));  // not overridden: the format's
}

TEST(SandboxConfigFile, BadInputNamesTheKey) {
    // An input and a part of the message it must give. A part is enough, because the rest of the
    // wording isn't fixed here.
    struct Case {
        const char* text;
        const char* fragment;
    };
    // The path in the message leads down to the key at fault, through a format or unit name where
    // there is one. Wrong types count as much as unknown names: 1.5 is no error code, and "true"
    // in quotes is no boolean.
    const Case cases[] = {
        {R"({"fullScreenSecs": 1})", "ads.json: unknown key 'fullScreenSecs'"},
        {R"({"formats": {"banner": {"fil": "ad"}}})", "unknown key 'formats.banner.fil'"},
        {R"({"formats": {"video": {}}})", "unknown key 'formats.video'"},
        {R"({"formats": {"banner": {"fill": "maybe"}}})", "formats.banner.fill: expected"},
        {R"({"formats": {"rewarded": {"latency": -1}}})", "formats.rewarded.latency: expected"},
        {R"({"formats": {"rewarded": {"loadError": {"code": 1.5}}}})", "loadError.code: expected"},
        {R"({"units": {"u": {"openError": {"text": "x"}}}})",
         "unknown key 'units.u.openError.text'"},
        {R"({"consent": {"status": "yes"}})", "consent.status: expected"},
        {R"({"init": {"status": "true"}})", "init.status: expected true or false"},
        {R"({"paid": {"currency": "DOLLARS"}})", "paid.currency: expected"},
        {R"([1, 2])", "expected a JSON object"},
        {R"({"init": )", "ads.json: not valid JSON"},
        {R"({"fullScreenSeconds": 1E999})", "ads.json:"},  // beyond a double: threw
        {"{\"a\\nb\": 1}", "unknown key 'a?b'"},         // a newline would split the line
    };
    for (const auto& c : cases) {
        auto parsed = parseSandboxConfig(c.text, "ads.json");
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        const auto& error = std::get<std::string>(parsed);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // The message has to fit on one log line, even when the line break comes from the input
        // itself, as in the last case.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(SandboxConfigFile, ADeeplyNestedValueIsNamedNotPrinted) {
    // Printing it in the error recursed once a level and overflowed the stack.
    std::string text = R"({"fullScreenSeconds": )" + std::string(50000, '[') +
                       std::string(50000, ']') + "}";
    // The input is over 100,000 characters long, so a message under 200 shows that the value was
    // left out of it.
    auto parsed = parseSandboxConfig(text, "ads.json");
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_LT(std::get<std::string>(parsed).size(), 200u);
}

TEST(SandboxConfigFile, LoadsFromAFile) {
    auto path = std::filesystem::path(::testing::TempDir()) / "ads_sandbox_config.json";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the file is read back. The whole number 3 must be accepted where a fraction is
    // allowed.
    std::ofstream(path) << R"({"fullScreenSeconds": 3})";
    auto parsed = loadSandboxConfig(path.string());
    ASSERT_TRUE(std::holds_alternative<SandboxConfig>(parsed));
    EXPECT_EQ(std::get<SandboxConfig>(parsed).fullScreenSeconds, 3);

    // A file that can't be read comes back as an error text in the variant, the same way as a bad
    // key, so callers have one kind of failure to handle.
    auto missing = loadSandboxConfig((path.parent_path() / "no_such_config.json").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_NE(std::get<std::string>(missing).find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace vr::ads
