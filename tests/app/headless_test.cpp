/*
 * Runs whole games in-process through app::runGame and judges them by the return code and the
 * files they leave: the trace is searched as text and the WAV capture is decoded byte by byte. The
 * option and script parsers are also called directly, and their failures are checked by message.
 * Argument lists for the runs go through one helper, so a run starts from the same parsing a
 * command line gets. Tests that keep output first wipe a directory of their own under the temp
 * directory, so nothing saved by an earlier run can change the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>
#include <sstream>

#include "app/headless.hpp"
#include "tests/test_files.hpp"

namespace {

using test_files::readFile;

// EXPECT is used because gtest's ASSERT macros cannot return from a function with a value. After a
// parse failure the caller goes on with default options, and the parser's message is already in
// the log.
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
        // Each run gets its own data directory, so what the first run saves cannot reach the
        // second. Creating it also creates the parent, where the trace goes.
        auto data = dir / ("data" + std::to_string(run));
        auto trace = dir / ("trace" + std::to_string(run) + ".jsonl");
        std::filesystem::create_directories(data);
        ASSERT_EQ(app::runGame(parse({"--headless", "--seconds", "5", "--seed", "9",
                                          "--data-dir", data.string(), "--trace",
                                          trace.string()})),
                  0);
        traces[run] = readFile(trace);
    }
    // Two empty traces would compare equal, so this has to hold for the comparison to mean
    // anything.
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
        {{"--dt", "1/1000000000"}, "--dt"},                  // rounds to no time at all
        {{"--dt", "99999999999/100000000000"}, "--dt"},      // overflowed the tick product
        {{"--dt", "1e-12"}, "--dt"},
        {{"--frames", "-1"}, "--frames"},
        {{"--memory-mb", "lots"}, "--memory-mb"},
        {{"--clock", "2026-13-01T00:00:00"}, "--clock"},
        // Past what the clocks hold, or too near the calendar's end to pay a next day.
        {{"--seconds", "1e300"}, "from 0 to 1e9"},
        {{"--seconds", "1000000001"}, "from 0 to 1e9"},
        {{"--clock", "9999-12-31T23:59:59"}, "to 9899-12-31T23:59:59"},
        {{"--clock", "1969-12-31T23:59:59"}, "from 1970-01-01T00:00:00"},
        // What is echoed is escaped and cut.
        {{"--seed", "\x1b[2J\n"}, "got '\\x1b[2J\\n'"},
        {{"--seed", std::string(100000, '9')}, "... (100000 bytes)"},
        {{"--seed"}, "--seed needs a value"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"settings", "--headless"}, "vanride settings"},
    };
    for (const auto& c : cases) {
        auto parsed = app::parseOptions(c.args);
        EXPECT_FALSE(parsed.options) << c.args[0];
        EXPECT_NE(parsed.error.find(c.fragment), std::string::npos) << parsed.error;
        // The message stays on one line even when the bad value holds a real newline, as the first
        // --seed case does: it is echoed as a backslash and an n.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

// Multiplying back catches a rounded frame time: 60 frames of 1/60 s, or 50 of 0.02 s, must add up
// to exactly one second of ticks, with no remainder lost.
TEST(Options, FrameTimeIsExact) {
    auto o = parse({"--dt", "1/60"});
    EXPECT_EQ(o.dt * 60, vr::kTicksPerSecond);
    EXPECT_EQ(parse({"--dt", "0.02"}).dt * 50, vr::kTicksPerSecond);
}

}  // namespace

#include "app/script.hpp"

namespace {

TEST(Script, MalformedLinesNameTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc press Skip", "s.txt:1: expected a time in seconds first, got 'abc'"},
        {"1 jump Skip", "s.txt:1: unknown step 'jump' (press, type, drive, autopilot, network, quit, pointer, "
                        "key, pad, control, wheel, drag, text, backspace, submit, background, foreground, ad, "
                        "consent, screen, frames)"},
        {"# note\n\n2 press", "s.txt:3: press needs a button name"},
        {"1 press a b", "s.txt:1: press takes one name, got extra 'b'"},
        {"1 drive 2 0", "s.txt:1: drive needs a throttle and a steering value in -1..1, got '2'"},
        {"1 drive 0.5", "s.txt:1: drive needs a throttle and a steering value in -1..1, got ''"},
        {"-1 press a", "s.txt:1: expected a time in seconds first, got '-1'"},
    };
    for (auto [text, error] : cases) {
        auto parsed = app::parseScript("s.txt", text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
        EXPECT_EQ(std::get<std::string>(parsed), error);
    }
    auto ok = app::parseScript("s.txt", "2 press b\n1 type username Ada Lee\n");
    auto& steps = std::get<app::Script>(ok).steps;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].text, "Ada Lee");
    EXPECT_EQ(steps[1].line, 1);
}

// Starting a level past the splash still draws it at the quality the device's memory picks.
TEST(Headless, ALevelStartedStraightAwayGetsTheDevicesQuality) {
    auto dir = std::filesystem::path(testing::TempDir()) / "headless_level_quality";
    std::filesystem::remove_all(dir);
    const struct {
        const char* memory;
        const char* quality;
    } cases[] = {{"2048", R"("value":0)"}, {"3072", R"("value":1)"}, {"4096", R"("value":2)"},
                 {"8192", R"("value":3)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        auto trace = dir / (std::string(c.memory) + ".jsonl");
        ASSERT_EQ(app::runGame(parse({"--headless", "--seconds", "3", "--level", "2", "--memory-mb",
                                      c.memory, "--data-dir", (dir / c.memory).string(), "--trace",
                                      trace.string()})),
                  0);
        const std::string text = readFile(trace);
        const auto quality = text.find(R"("ev":"quality")");
        ASSERT_NE(quality, std::string::npos);
        // Cut down to the event's own line, so a "value" field of some later event cannot satisfy
        // the check.
        const std::string line = text.substr(quality, text.find('\n', quality) - quality);
        EXPECT_NE(line.find(c.quality), std::string::npos) << line;
        // Offsets in the trace stand for the order of events: quality is set before the level's
        // scene comes up.
        EXPECT_LT(quality, text.find(R"("ev":"scene","name":"Van-gameplay")"));
    }
}

TEST(Headless, ScriptRunsOnAndReportsBadPressesWithTheirLine) {
    auto dir = std::filesystem::path(testing::TempDir()) / "headless_script";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream script(dir / "run.txt");
        script << "12.8 press close_privacypnl\n13 press nosuch\n13.2 press lvlbuttons3\n"
                  "13.4 press Play_van\n13.6 press selectlvl\n13.8 press lvlbuttons0\n"
                  "14 press selectlvl\n";
    }
    auto trace = dir / "trace.jsonl";
    ASSERT_EQ(app::runGame(parse({"--headless", "--seconds", "18.5", "--data-dir",
                                      (dir / "data").string(), "--script", (dir / "run.txt").string(),
                                      "--trace", trace.string()})),
              0);
    std::string text = readFile(trace);
    EXPECT_NE(text.find("run.txt:2: no button named 'nosuch'"), std::string::npos);
    EXPECT_NE(text.find("run.txt:3: button 'lvlbuttons3' is inactive or disabled"), std::string::npos);
    EXPECT_NE(text.find("run.txt:5: button 'selectlvl' is not interactable"), std::string::npos);
    EXPECT_NE(text.find(R"("ev":"click","obj":"lvlbuttons0","op":"Select_vanlvl")"), std::string::npos);
    EXPECT_NE(text.find(R"("ev":"scene","name":"Van-gameplay")"), std::string::npos);
}

TEST(Headless, AudioCaptureOfAScriptedSessionStaysBelowMinusOneDbfs) {
    auto dir = std::filesystem::path(testing::TempDir()) / "headless_audio";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // Through the menu by hand, then the pilot drives the first level to its end.
        std::ofstream script(dir / "run.txt");
        script << "12.8 press close_privacypnl\n13.4 press Play_van\n13.8 press lvlbuttons0\n"
                  "14 press selectlvl\n17 autopilot on\n";
    }
    const auto wav = dir / "mix.wav";
    ASSERT_EQ(app::runGame(parse({"--headless", "--seconds", "110", "--data-dir", (dir / "data").string(),
                                  "--script", (dir / "run.txt").string(), "--audio-capture",
                                  wav.string()}),
                           {.quiet = true}),
              0);
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(std::string(bytes.data(), 4), "RIFF");
    // 16-bit samples after a 44-byte header. At 22050 Hz in stereo, 110 s make 4,851,000 samples;
    // dividing by 2 and by 22050 gives the seconds back. The size check above keeps this unsigned
    // subtraction from wrapping.
    const std::size_t samples = (bytes.size() - 44) / 2;
    EXPECT_NEAR(static_cast<double>(samples) / 2 / 22050, 110.0, 0.1) << "stereo at 22050 Hz";
    int peak = 0;
    double sum = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        // Unsigned bytes avoid sign extension: FF 7F must join to 32767, but a signed FF would
        // turn the whole value into -1.
        const auto lo = static_cast<unsigned char>(bytes[44 + 2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[45 + 2 * i]);
        const auto v = static_cast<std::int16_t>(lo | (hi << 8));
        // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        sum += static_cast<double>(v) * v;
    }
    // Relative to full scale, -1 dB is a peak of about 29,203 and -20 dB about 3,277. Pure silence
    // gives minus infinity, which passes the upper limit and fails the lower one.
    const double peakDb = 20 * std::log10(peak / 32767.0);
    EXPECT_LE(peakDb, -1.0);
    EXPECT_GT(peakDb, -20.0) << "something was heard";
    // Ten times the log of the mean square equals twenty times the log of the RMS. The floor of
    // -45 dB is an RMS of about 184 over both channels and the whole run, so one loud click in a
    // silent capture is not enough.
    EXPECT_GT(10 * std::log10(sum / static_cast<double>(samples)) - 20 * std::log10(32767.0), -45.0);
}

// Both argument lists parse, so the refusals come from runGame itself: 2 for a capture without
// --headless, 1 for a file that cannot be opened.
TEST(Headless, AudioCaptureIsForHeadlessRunsAndNeedsAWritableFile) {
    EXPECT_EQ(app::runGame(parse({"--frames", "1", "--audio-capture", "x.wav"}), {.quiet = true}), 2);
    EXPECT_EQ(app::runGame(parse({"--headless", "--frames", "1", "--audio-capture", "/no/such/dir/x.wav"}),
                           {.quiet = true}),
              1);
}

}  // namespace
