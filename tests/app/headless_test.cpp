#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/headless.hpp"

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

app::Options parse(std::vector<std::string> args) {
    auto parsed = app::parseOptions(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    return parsed.options.value_or(app::Options{});
}

TEST(Headless, SameOptionsWriteTheSameTraceBytes) {
    auto dir = std::filesystem::path(testing::TempDir()) / "headless_determinism";
    std::filesystem::remove_all(dir);
    std::string traces[2];
    for (int run = 0; run < 2; ++run) {
        auto data = dir / ("data" + std::to_string(run));
        auto trace = dir / ("trace" + std::to_string(run) + ".jsonl");
        std::filesystem::create_directories(data);
        ASSERT_EQ(app::runHeadless(parse({"--headless", "--seconds", "5", "--seed", "9",
                                          "--data-dir", data.string(), "--trace",
                                          trace.string()})),
                  0);
        traces[run] = readFile(trace);
    }
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

TEST(Options, BadValuesNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    };
    const Case cases[] = {
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "2"}, "--dt"},
        {{"--dt", "1/0"}, "--dt"},
        {{"--frames", "-1"}, "--frames"},
        {{"--memory-mb", "lots"}, "--memory-mb"},
        {{"--clock", "2026-13-01T00:00:00"}, "--clock"},
        {{"--seed"}, "--seed needs a value"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"settings", "--headless"}, "vanride settings"},
    };
    for (const auto& c : cases) {
        auto parsed = app::parseOptions(c.args);
        EXPECT_FALSE(parsed.options) << c.args[0];
        EXPECT_NE(parsed.error.find(c.fragment), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(Options, FrameTimeIsExact) {
    auto o = parse({"--dt", "1/60"});
    EXPECT_EQ(o.dt * 60, vr::kTicksPerSecond);
    EXPECT_EQ(parse({"--dt", "0.02"}).dt * 50, vr::kTicksPerSecond);
}

}  // namespace
