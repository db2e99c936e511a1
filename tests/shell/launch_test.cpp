// How the app is started: the ads choice on the command line, and a whole run without ads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "engine/engine.hpp"
#include "game/ads/ads_controller.hpp"
#include "tests/test_files.hpp"

namespace {

// Each row pairs a command line with the expected outcome; off and panel are compared for accepted
// rows alone, so their values in the two rejected rows carry no meaning.
TEST(AdsOption, SandboxByDefaultOffOnRequestAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        bool ok, off, panel;
    };
    for (const Case& c : {Case{{}, true, false, false}, Case{{"--ads", "sandbox"}, true, false, false},
                          Case{{"--ads", "off"}, true, true, false},
                          Case{{"--ads-test-panel"}, true, false, true},
                          Case{{"--ads", "none"}, false, false, false},
                          Case{{"--ads"}, false, false, false}}) {
        auto parsed = app::parseOptions(c.args);
        // The assertion has to come before the dereferences further down: a row that parses
        // differently from what it expects ends the test here instead of reading an empty
        // optional.
        ASSERT_EQ(parsed.options.has_value(), c.ok) << parsed.error;
        if (!c.ok) {
            // A rejected command line must name the option at fault and keep its message to a
            // single line.
            EXPECT_NE(parsed.error.find("--ads"), std::string::npos) << parsed.error;
            EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
            continue;
        }
        EXPECT_EQ(parsed.options->adsOff, c.off);
        EXPECT_EQ(parsed.options->adsTestPanel, c.panel);
    }
}

// Without the facade and its manager the missions play as they do with them; no ad is asked for.
TEST(AdsOff, AWholeRunPlaysWithoutAnyAdvertising) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "ads_off";
    // Clearing the directory first keeps a trace left by an earlier run from being read as this
    // one's.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto trace = dir / "trace.jsonl";
    auto parsed = app::parseOptions({"--headless", "--autoplay", "--ads", "off", "--level", "5",
                                     "--data-dir", (dir / "data").string(), "--trace",
                                     trace.string()});
    ASSERT_TRUE(parsed.options) << parsed.error;
    bool facadeSeen = false;
    app::RunHooks hooks;
    hooks.beforeFrame = [&](vr::Engine& e) {
        // The flag is only ever raised, so a facade that exists at one call of the hook and is
        // gone by the next still fails the test.
        facadeSeen |= game::AdsController::Instance.get() != nullptr ||
                      e.findAny("AdsController") != nullptr;
    };
    EXPECT_EQ(app::runGame(*parsed.options, hooks), 0);
    EXPECT_FALSE(facadeSeen);
    const std::string text = test_files::readFile(trace);
    // Finding a scene entry proves that the trace was really written; without it, an empty file
    // would pass the check for missing ad entries.
    EXPECT_NE(text.find("\"scene\""), std::string::npos);
    EXPECT_EQ(text.find("\"ev\":\"ad\""), std::string::npos) << "no ad operation at all";
}

}  // namespace
