// --report: the figures are all there, in their stable form, and make sense together.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "app/headless.hpp"
#include "app/report.hpp"

namespace {

// Nearest rank takes the sorted sample at position p/100 times the count, rounded up and at least
// 1. For {1, 2, 3, 4} at 50 that is position 2, giving 2 and not the average 2.5. No samples give
// 0.
TEST(Report, PercentilesAreNearestRank) {
    const std::vector<double> hundred = [] {
        std::vector<double> v;
        for (int i = 100; i >= 1; --i) v.push_back(i);  // unsorted on purpose
        return v;
    }();
    struct Case {
        std::vector<double> samples;
        double p, expected;
    } cases[] = {
        {{}, 50, 0}, {{7}, 99, 7}, {{3, 1, 2}, 50, 2}, {{1, 2, 3, 4}, 50, 2},
        {hundred, 50, 50}, {hundred, 95, 95}, {hundred, 99, 99}, {hundred, 100, 100}, {hundred, 0, 1},
    };
    // Exact comparison of doubles is fine, as the result is one of the samples or 0.
    for (const auto& c : cases) EXPECT_EQ(app::percentile(c.samples, c.p), c.expected) << c.p;
}

TEST(Report, AHeadlessRunEndsWithEveryFigure) {
    const auto data = std::filesystem::path(testing::TempDir()) / "report_data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    auto parsed = app::parseOptions({"--headless", "--frames", "300", "--report", "--data-dir", data.string()});
    ASSERT_TRUE(parsed.options) << parsed.error;
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::runGame(*parsed.options), 0);
    const std::string out = testing::internal::GetCapturedStdout();

    ASSERT_NE(out.find("vanride report (headless)\n"), std::string::npos) << out;
    std::map<std::string, double> figures;
    // A name may contain single spaces, as in "frame ms p95"; two or more spaces end it and the
    // number follows. The title line has parentheses and no figure, so it does not match.
    const std::regex line(R"(^([A-Za-z0-9 ]+?) {2,}([0-9.]+)(x real time)?( .*)?$)");
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) figures[m[1]] = std::stod(m[2]);
    }
    for (const char* name : {"frames", "real seconds", "scaled seconds", "wall seconds", "speed", "frame ms median",
                             "frame ms p95", "frame ms p99", "peak memory MB"})
        ASSERT_TRUE(figures.count(name)) << name << " missing in\n" << out;
    EXPECT_EQ(figures["frames"], 300);
    EXPECT_NEAR(figures["real seconds"], 5.0, 0.001);  // 300 frames of 1/60 s
    EXPECT_GT(figures["scaled seconds"], 0);
    EXPECT_GT(figures["wall seconds"], 0);
    // Speed is real over wall seconds, before the wall clock's rounding to milliseconds.
    const double real = figures["real seconds"], wall = figures["wall seconds"];
    // A printed wall time of 0.100 s may stand for 0.0995 to 0.1005 s, so 5 s of game time allows
    // speeds from about 49.75 to 50.25. The extra 0.05 leaves room for rounding in the printed
    // speed.
    EXPECT_GE(figures["speed"], real / (wall + 0.0005) - 0.05);
    // At half a millisecond or less the divisor would be zero or negative, and no upper bound
    // exists.
    if (wall > 0.0005) {
        EXPECT_LE(figures["speed"], real / (wall - 0.0005) + 0.05);
    }
    EXPECT_GT(figures["frame ms median"], 0);
    EXPECT_LE(figures["frame ms median"], figures["frame ms p95"]);
    EXPECT_LE(figures["frame ms p95"], figures["frame ms p99"]);
    // No single frame can outlast the whole run; the factor 1000 turns seconds into milliseconds.
    EXPECT_LT(figures["frame ms p99"], figures["wall seconds"] * 1000);
    EXPECT_GT(figures["peak memory MB"], 1);
}

}  // namespace
