// Recorded runs: a run recorded headless replays headless to the same trace; the script verbs
// a recording writes read back as written; its header carries what shaped the run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/headless.hpp"
#include "app/script.hpp"
#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "tests/app/run_helpers.hpp"

namespace {

using namespace app::test_runs;
namespace fs = std::filesystem;

// A short level-1 run touching every verb a window recording writes.
constexpr const char* kEveryVerb = R"(option --seed 7
option --level 1
0.5 press Skip
0.6 screen 800 450
1 key Up down
1.5 pad axis LeftX 0.5
2 key Up up
2 pad axis LeftX 0
2.1 background
2.6 foreground
3 drag 30 -5
3.2 pointer down 100 100
3.3 pointer move 140 100
3.4 pointer up 140 100
3.5 control 0.5 0 0.25
3.8 control 0 0 0
3.9 pad button South down
4 pad button South up
4 network off
4.5 network on
4.6 wheel 90
4.8 wheel release
5 text "Ada"
5 backspace
5 submit
5.5 ad close
6 quit
)";

// Plays the script once with --record, then plays that recording while recording again. Equal
// traces show that the recording holds what shaped the run, and equal files show that recording a
// replay neither adds nor drops a line.
TEST(Record, AHeadlessScriptedRunReplaysToTheSameTraceAndReRecordsTheSameFile) {
    const auto dir = freshDir("headless");
    writeFile(dir / "script.txt", kEveryVerb);
    const auto first = dir / "first.txt", second = dir / "second.txt";
    // The limit of 8 s lies past the script's quit at 6 s, so every step has its moment before the
    // run ends.
    const std::string original = run(dir, "original", {"--headless", "--script", (dir / "script.txt").string(),
                                                     "--seconds", "8", "--record", first.string()});
    const std::string recording = readFile(first);
    // Fragments that begin with a space leave the time before them open, while "0.5 press Skip"
    // and "2.1 background" pin the time as well.
    for (const char* line : {"option --seed 7\n", "option --level 1\n", "settings none\n", "0.5 press Skip\n",
                             "2.1 background\n", " quit\n", " frames "})
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;
    // The first and the last match being the same place means one match. Two failed searches would
    // be equal too, but the loop above has already found the line.
    EXPECT_EQ(recording.find(" quit\n"), recording.rfind(" quit\n")) << "the script's quit, once";

    // No options given: the header's seed and level, and the frames recorded.
    const std::string replay = run(dir, "replay", {"--headless", "--script", first.string(), "--record", second.string()});
    // Two empty traces would also compare equal, so the original has to hold something, ad events
    // included, before the comparison means much.
    EXPECT_FALSE(original.empty());
    EXPECT_NE(original.find(R"("ev":"ad","op":"app_state")"), std::string::npos);
    EXPECT_EQ(replay, original);
    EXPECT_EQ(readFile(second), recording);
}

// Follows an option from a script's header to the parsed options, then the ads config from a file
// into a recording. Seed 9 from the command line beats the header's 7, while offline and 512 MB,
// given only in the header, come through.
TEST(Record, TheCommandLineWinsOverTheHeaderAndTheAdsConfigTravelsInIt) {
    const auto dir = freshDir("header");
    writeFile(dir / "ads.json", R"({"fullScreenSeconds": 2.5})");
    writeFile(dir / "s.txt", "option --seed 7\noption --offline\noption --memory-mb 512\n"
                             "ads-config {\"fullScreenSeconds\":2.5}\n0 quit\n");
    app::Options o = parse({"--headless", "--script", (dir / "s.txt").string(), "--seed", "9"});
    EXPECT_EQ(o.seed, 9u);
    EXPECT_TRUE(o.offline);
    EXPECT_EQ(o.memoryMb, 512);
    ASSERT_TRUE(o.adsConfigText);
    EXPECT_NE(o.adsConfigText->find("2.5"), std::string::npos);

    // A recording names the file's config inline, so that the report is one file.
    const auto rec = dir / "rec.txt";
    // Three frames are enough, since only the header of this recording is read back.
    run(dir, "ads", {"--headless", "--frames", "3", "--ads-config", (dir / "ads.json").string(), "--record", rec.string()});
    // The file has a space after the colon and the recorded line has none: the config is written
    // out as compact JSON on a single line, not copied byte for byte.
    EXPECT_NE(readFile(rec).find("ads-config {\"fullScreenSeconds\":2.5}"), std::string::npos) << readFile(rec);
    // Given on the command line too, the file wins.
    o = parse({"--script", rec.string(), "--ads-config", (dir / "ads.json").string()});
    // The inline text is left unset when a file is named, so that only one source of the config
    // remains.
    EXPECT_FALSE(o.adsConfigText);

    // The report being replayed is never overwritten by its own replay.
    const std::string before = readFile(rec);
    testing::internal::CaptureStderr();
    // Script and recording are the same path here. The refusal, status 2, has to come before the
    // file is opened for writing, because that alone would empty it.
    EXPECT_EQ(app::runGame(parse({"--headless", "--script", rec.string(), "--record", rec.string()})), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is the --script being played"), std::string::npos);
    EXPECT_EQ(readFile(rec), before);
}

// Uses three data folders: the player's, whose three settings go into the recording; a fresh one,
// which takes them over; and one with other coins, which must keep its own.
TEST(Record, TheStoreARecordingBeganWithGoesIntoAFreshDataFolderOnly) {
    const auto dir = freshDir("settings");
    const auto data = dir / "player";
    fs::create_directories(data);
    {
        // The block closes this store before the run below opens the same settings.db.
        vr::Log log;
        vr::SettingsStore store(log);
        ASSERT_TRUE(store.open(data / "settings.db"));
        store.setInt("Coins", 1234);
        // The quotes in the name make the recording escape them, as the setting line checked below
        // shows.
        store.setString("PlayerName", "Ada \"Lee\"");
        store.setFloat("opt.volume", 0.35f);
    }
    const auto rec = dir / "rec.txt";
    // Calls runGame directly, not through run(), because the data folder has to be the one filled
    // above.
    EXPECT_EQ(app::runGame(parse({"--headless", "--seconds", "3", "--data-dir", data.string(), "--trace",
                                  (dir / "t0.jsonl").string(), "--record", rec.string()})),
              0);
    const std::string recording = readFile(rec);
    EXPECT_NE(recording.find(R"(setting ["Coins","int",1234])"), std::string::npos) << recording;
    EXPECT_NE(recording.find(R"(setting ["PlayerName","string","Ada \"Lee\""])"), std::string::npos);

    auto script = app::loadScript(rec.string());
    // The message is evaluated only when the assertion fails, so reading the error string out of
    // the variant cannot throw on a good script.
    ASSERT_TRUE(std::holds_alternative<app::Script>(script)) << std::get<std::string>(script);
    // Exactly the three values stored before the run: what the run itself may save later does not
    // belong to the state it began with.
    EXPECT_EQ(std::get<app::Script>(script).settings.size(), 3u);

    // A fresh folder starts from them: the replay goes the recorded way.
    const auto fresh = dir / "fresh";
    fs::create_directories(fresh);
    EXPECT_EQ(app::runGame(parse({"--headless", "--script", rec.string(), "--data-dir", fresh.string(),
                                  "--trace", (dir / "t1.jsonl").string()})),
              0);
    EXPECT_EQ(readFile(dir / "t1.jsonl"), readFile(dir / "t0.jsonl"));

    // Another player's folder is never overwritten by a replay.
    const auto other = dir / "other";
    fs::create_directories(other);
    {
        vr::Log log;
        vr::SettingsStore store(log);
        ASSERT_TRUE(store.open(other / "settings.db"));
        // One value that differs from the recording, 5 coins against 1234, is enough to make this
        // another player's folder.
        store.setInt("Coins", 5);
    }
    testing::internal::CaptureStderr();
    app::runGame(parse({"--headless", "--script", rec.string(), "--data-dir", other.string(), "--frames", "2"}));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("are not those the recording began with"), std::string::npos) << err;
    // Opens the database again from disk once the run is over, so the check sees what was really
    // left in the file.
    vr::Log log;
    vr::SettingsStore store(log);
    ASSERT_TRUE(store.open(other / "settings.db"));
    EXPECT_EQ(store.getInt("Coins"), 5);
}

// Parses each line by itself and formats the resulting step again. The text must come back
// unchanged, apart from two numbers with more digits than the format writes.
TEST(Script, RecordedVerbsReadBackAsWritten) {
    const char* lines[] = {
        "0.5 press Skip",
        "1.25 pointer down 100.5 -3",
        "1.25 pointer move 101 2",
        "1.25 pointer up 101 2",
        "2 key Space down",
        "2 key P up",
        "2 pad axis RightTrigger 0.123456789",
        "2 pad button Start down",
        "3 control 0.5 0 -0.25",
        "3 wheel -450",
        "3 wheel release",
        "3 drag 12.5 -4",
        R"(4 text "Zoë \"Q\" \\")",
        "4 backspace",
        "4 submit",
        "5 background",
        "5 foreground",
        "6 ad close",
        "6 ad click",
        "6 consent yes",
        "6 consent no",
        "7 screen 1280 720",
        "8 network off",
        "8 autopilot on",
        "8 drive -0.5 1",
        "9 quit",
        "0.0166666667 press Later",  // an exact tick count of 1/60 s
    };
    for (const char* line : lines) {
        auto parsed = app::parseScript("s", line);
        ASSERT_TRUE(std::holds_alternative<app::Script>(parsed)) << std::get<std::string>(parsed);
        const auto& steps = std::get<app::Script>(parsed).steps;
        // Must stop the test on failure, since steps[0] is read below.
        ASSERT_EQ(steps.size(), 1u) << line;
        std::string expected = line;
        if (expected.starts_with("0.0166666667")) expected = "0.016666667 press Later";
        if (expected.find("0.123456789") != std::string::npos) expected = "2 pad axis RightTrigger 0.12345679";
        EXPECT_EQ(app::formatStep(steps[0]), expected);
    }
    // The shortened time still converts to the exact tick count of a sixtieth of a second, so the
    // step does not slip to another tick when replayed.
    EXPECT_EQ(vr::secondsToTicks(0.016666667), vr::kTicksPerSecond / 60);
}

// First a valid header with frame lines, then one faulty text per rule, each matched against a
// part of its error message.
TEST(Script, FramesAndHeaderLinesAreCheckedAndTheirErrorsNameTheLine) {
    // Frame lines have to join up: two frames of 1/60 s from 0 end at 0.0333333333 s, which is
    // where the second line starts.
    auto ok = app::parseScript("s", "option --seed 3\noption --offline\nsettings none\n"
                                    "0 frames 2 1/60\n0.0333333333 frames 1 0.02\n");
    ASSERT_TRUE(std::holds_alternative<app::Script>(ok)) << std::get<std::string>(ok);
    const auto& script = std::get<app::Script>(ok);
    // Header options become command-line arguments in their order: two entries for an option with
    // a value, one for a flag.
    EXPECT_EQ(script.options, (std::vector<std::string>{"--seed", "3", "--offline"}));
    // "settings none" counts as a statement about the store, namely that it began empty, which
    // differs from a script that does not mention settings.
    EXPECT_TRUE(script.hasSettings);
    ASSERT_EQ(script.frames.size(), 2u);
    EXPECT_EQ(script.frames[0].dt, vr::kTicksPerSecond / 60);
    EXPECT_EQ(script.frames[1].count, 1u);

    // The name passed to parseScript and the line number open the message, as in "s:1:". Among the
    // values, 3000000000 is whole but exceeds a 32-bit int's 2147483647, and the frames at 0.5 s
    // leave a gap after 2/60 s, about 0.033 s.
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"option --data-dir /tmp/x", "s:1: option takes one of"},
        {"option --seed", "--seed needs a value"},
        {"option --offline yes", "--offline takes no value"},
        {"ads-config [1]", "ads-config needs a JSON object"},
        {R"(setting ["Coins","int",1.5])", "setting needs"},
        {R"(setting ["Coins","int",3000000000])", "setting needs"},
        {"settings some", "settings takes none"},
        {"0 frames 0 1/60", "frames needs a count"},
        {"0 frames 2 2", "frames needs a count"},
        {"0 frames 2 1/60\n0.5 frames 1 1/60", "s:2: frames start at 0.5 s, but the frames before end at"},
        {"1 pointer sideways 1 2", "pointer takes down, move or up"},
        {"1 pointer down 1", "pointer needs x and y"},
        {"1 key Tab down", "key takes one of Up Down"},
        {"1 key Up pressed", "key ends with down or up"},
        {"1 pad axis LeftX 2", "pad axis needs a value in -1..1"},
        {"1 pad stick LeftX 0", "pad takes axis or button"},
        {"1 control 0.5 0", "control needs throttle, brake and steer"},
        {"1 text Ada", "text needs a JSON string"},
        {"1 ad consent", "ad takes close or click"},
        {"1 consent close", "consent takes yes or no"},
        {"1 screen 0 720", "screen needs a width and a height"},
        {"1 quit now", "quit takes no more"},
        {"1 network maybe", "network takes on or off"},
        {"1 fly away", "unknown step 'fly'"},
    };
    for (const Case& c : cases) {
        auto parsed = app::parseScript("s", c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_NE(std::get<std::string>(parsed).find(c.fragment), std::string::npos)
            << c.text << " -> " << std::get<std::string>(parsed);
    }
    // A bad option's value is found where the header is applied, and named so.
    const auto dir = freshDir("badheader");
    writeFile(dir / "s.txt", "option --seed many\n");
    // Calls parseWithScript itself, because the parse() helper would report the expected error as
    // a test failure.
    auto parsed = app::parseWithScript({"--script", (dir / "s.txt").string()});
    ASSERT_FALSE(parsed.options);
    EXPECT_NE(parsed.error.find("s.txt: option line: vanride: --seed: expected a whole number"), std::string::npos)
        << parsed.error;
}

}  // namespace
