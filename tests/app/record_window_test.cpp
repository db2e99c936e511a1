// A run recorded in the window (SDL's offscreen driver, real events) replays headless to the
// same game events.
#include <gtest/gtest.h>
#include <SDL.h>

#include "tests/desktop/sdl_events.hpp"

#include <cstdlib>
#include <functional>
#include <sstream>

#include "app/headless.hpp"
#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "tests/app/run_helpers.hpp"

namespace {

using namespace app::test_runs;
namespace fs = std::filesystem;

/// Trace lines without their real-time stamp, less what only a window writes: its own log line
/// ("desktop: ... window"), the flush of the store when the window closes, and the sound mix
/// (the window mutes its sound while in the background; headless has none to mute).
std::vector<std::string> gameEvents(const std::string& trace) {
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find(R"("ev":"log","level":"info","text":"desktop: )") != std::string::npos) continue;
        if (line.find(R"("ev":"flush")") != std::string::npos) continue;
        if (line.find(R"("ev":"mix")") != std::string::npos) continue;
        const auto rt = line.find(",\"rt\":");
        if (rt != std::string::npos) line.erase(rt, line.find(',', rt + 1) - rt);
        out.push_back(line);
    }
    return out;
}

class RecordWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("LP_NUM_THREADS", "1", 0);  // llvmpipe: the run lasts its seconds anyway
    }

    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static void key(SDL_Scancode code, bool down) { push(sdl_events::key(code, down)); }
    static void mouse(Uint32 type, vr::Vec2 p) { push(sdl_events::mouse(type, p)); }
    static void focus(bool gained) {
        push(sdl_events::window(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST,
                                SDL_GL_GetCurrentWindow()));
    }
    static vr::Vec2 centreOf(vr::Engine& engine, const char* name) {
        for (const auto& el : engine.world<vr::UiSystem>().elementsInDrawOrder())
            if (el.object->name() == name && el.object->activeInHierarchy())
                return {el.screenRect.x + el.screenRect.width / 2, el.screenRect.y + el.screenRect.height / 2};
        ADD_FAILURE() << "no " << name << " on screen";
        return {};
    }
};

TEST_F(RecordWindow, ARunRecordedInTheWindowReplaysHeadlessToTheSameGameEvents) {
    const auto dir = freshDir("window");
    writeFile(dir / "script.txt", "0.2 press Skip\n");
    // No full-screen ad comes between the player and the game (the config travels in the header).
    writeFile(dir / "ads.json", R"({"testIdsAlwaysFill": false, "formats": {"interstitial": {"fill": "error"}, "banner": {"fill": "error"},
                                    "app_open": {"fill": "error"}}})");
    const auto rec = dir / "rec.txt";
    // The player, one step after another as its moment comes: walks, pauses with Escape (the
    // pause panel shows 2.5 s later) and resumes with a click, drags across the world, leaves
    // the window and comes back, closes it.
    using Engine = vr::Engine;
    auto after = [](double seconds) { return [seconds](Engine& e) { return e.time().realTime() >= seconds; }; };
    auto always = [](Engine&) { return true; };
    auto onScreen = [](const char* name) {
        return [name](Engine& e) {
            for (const auto& el : e.world<vr::UiSystem>().elementsInDrawOrder())
                if (el.object->name() == name && el.object->activeInHierarchy()) return true;
            return false;
        };
    };
    struct Step {
        std::function<bool(Engine&)> when;
        std::function<void(Engine&)> act;
    };
    std::vector<Step> player = {
        {after(0.4), [](Engine&) { key(SDL_SCANCODE_UP, true); }},
        {after(0.6), [](Engine&) { key(SDL_SCANCODE_UP, false); }},
        {after(0.7), [](Engine&) { key(SDL_SCANCODE_ESCAPE, true); }},
        {always, [](Engine&) { key(SDL_SCANCODE_ESCAPE, false); }},
        {onScreen("Game_resume"), [](Engine& e) {
             const vr::Vec2 p = centreOf(e, "Game_resume");
             mouse(SDL_MOUSEMOTION, p);
             mouse(SDL_MOUSEBUTTONDOWN, p);
             mouse(SDL_MOUSEBUTTONUP, p);
         }},
        {always, [](Engine&) {
             mouse(SDL_MOUSEMOTION, {320, 200});
             mouse(SDL_MOUSEBUTTONDOWN, {320, 200});
         }},
        {always, [](Engine&) { mouse(SDL_MOUSEMOTION, {360, 190}); }},
        {always, [](Engine&) { mouse(SDL_MOUSEBUTTONUP, {360, 190}); }},
        {always, [](Engine&) { focus(false); }},
        {always, [](Engine&) { focus(true); }},
        {always, [](Engine&) {
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             push(quit);
         }},
    };
    std::size_t next = 0;
    app::RunHooks hooks;
    hooks.beforeFrame = [&](Engine& engine) {
        if (next < player.size() && player[next].when(engine)) player[next++].act(engine);
    };
    const auto data = dir / "data_window", trace = dir / "window.jsonl";
    fs::create_directories(data);
    const int status = app::runGame(parse({"--level", "1", "--window", "640x360", "--no-vsync", "--seconds", "30",
                                           "--seed", "4", "--script", (dir / "script.txt").string(), "--ads-config",
                                           (dir / "ads.json").string(), "--data-dir",
                                           data.string(), "--trace", trace.string(), "--record", rec.string()}),
                                    hooks);
    if (status == 3) GTEST_SKIP() << "no OpenGL 3.3 window here (SDL_VIDEODRIVER=offscreen needs Mesa's EGL)";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(next, player.size()) << "the player did not get through";

    const std::string recording = readFile(rec);
    for (const char* line : {"option --level 1\n", "option --seed 4\n", "ads-config {", " screen 640 360\n", " press Skip\n",
                             " key Up down\n", " key Up up\n", " background\n", " foreground\n",
                             " press Game_Pause\n", " press Game_resume\n", " key Escape down\n",
                             " pointer down 320 200\n", " pointer up 360 190\n", " quit\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;
    EXPECT_EQ(recording.find(" pointer down"), recording.rfind(" pointer down")) << "a plain click is a press";

    const std::string replay = run(dir, "replay", {"--headless", "--script", rec.string()});
    const auto windowEvents = gameEvents(readFile(trace)), replayEvents = gameEvents(replay);
    EXPECT_GT(windowEvents.size(), 20u);
    EXPECT_EQ(replayEvents, windowEvents);
}

}  // namespace
