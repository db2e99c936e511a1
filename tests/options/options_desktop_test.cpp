// The options in the window (SDL's offscreen driver): volumes at the mixer, bindings in the key
// mapping, a binding taking the next key, fullscreen and vsync switched at once, command-line
// overrides that are never stored, and the game held while the window is away.
#include <SDL.h>

#include "tests/desktop/sdl_events.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "app/options.hpp"
#include "desktop/audio_output.hpp"
#include "desktop/desktop.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "platform/options/options.hpp"
#include "platform/options/options_system.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

using desktop::Desktop;
using desktop::DesktopOptions;
using options::BindingKind;
using options::OptionsSystem;

// The last argument 0 keeps a value that is already set, so the caller's environment can still
// choose another driver. SDL reads these when its subsystems start, so this must come before any
// window or audio is opened.
void useOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

DesktopOptions hiddenWindow() {
    DesktopOptions o;
    o.width = 320;
    o.height = 180;
    o.hidden = true;
    return o;
}

// Drives a real Desktop by hand. Events go straight into processEvent, so their effect on the
// input can be checked without a frame, while changed options are checked after frame() has run.
class OptionsWindowTest : public EngineTest {
protected:
    static void SetUpTestSuite() { useOffscreenDrivers(); }

    void open(const DesktopOptions& o = hiddenWindow()) {
        // The capture starts before init, so the last line logged during a failed init becomes the
        // reason for the skip. When SetUp skips, gtest does not run the test body.
        LogCapture capture(log);
        if (!desktop.init(o))
            GTEST_SKIP() << "no OpenGL 3.3 window here: "
                         << (capture.lines.empty() ? "no reason logged"
                                                   : capture.lines.back().second);
    }
    void SetUp() override { open(); }

    // One turn of the loop: events, the start of the frame, a step of 1/60 s, then drawing. Tests
    // that rebind a key or switch fullscreen call this before they look for the effect.
    void frame() {
        desktop.pollEvents();
        desktop.beginFrame();
        engine.frameSeconds(1.0 / 60);
        desktop.draw();
    }
    void send(SDL_Event e) { desktop.processEvent(e); }
    void key(SDL_Scancode code, bool down) {
        send(sdl_events::key(code, down));
    }
    void pad(SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(button);
        send(e);
    }
    void window(SDL_WindowEventID id) {
        send(sdl_events::window(id, desktop.window()));
    }
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of several bits and includes that of
    // SDL_WINDOW_FULLSCREEN. Comparing the whole mask tells desktop fullscreen from exclusive
    // fullscreen, where a test for non-zero would accept both.
    bool fullscreen() const {
        return (SDL_GetWindowFlags(desktop.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    OptionsSystem& opts() { return engine.world<OptionsSystem>(); }

    // Built from the base class's engine, so it is constructed after the engine and destroyed
    // before it.
    Desktop desktop{engine};
};

TEST_F(OptionsWindowTest, ReboundKeysAndButtonsDriveAtOnceAndTheOldOnesNoLonger) {
    opts().bind(BindingKind::Key, 0, "I");  // forward: Up -> I
    opts().bind(BindingKind::Pad, 0, "leftshoulder");
    frame();
    key(SDL_SCANCODE_I, true);
    EXPECT_TRUE(engine.input().key(Key::Up));
    key(SDL_SCANCODE_I, false);
    key(SDL_SCANCODE_UP, true);
    EXPECT_FALSE(engine.input().key(Key::Up)) << "the arrow is bound to nothing now";
    key(SDL_SCANCODE_UP, false);
    key(SDL_SCANCODE_W, true);
    EXPECT_TRUE(engine.input().key(Key::W)) << "the other slots keep their keys";
    key(SDL_SCANCODE_W, false);
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_TRUE(engine.input().key(Key::Space)) << "keys that are not bindable keep theirs";
    key(SDL_SCANCODE_SPACE, false);

    pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    // Pad slot 0 is read as South. The left shoulder now drives it, and the A button, checked
    // below, no longer does.
    EXPECT_TRUE(engine.input().button(GamepadButton::South));
    pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    pad(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_FALSE(engine.input().button(GamepadButton::South));
}

TEST_F(OptionsWindowTest, AWaitingBindingTakesTheNextKeyOrButtonAndEscapeCancels) {
    opts().beginCapture(BindingKind::Key, 2);  // back
    // The press ends the capture and stores SDL's name for the key in slot 2. The release that
    // follows must not disturb the new binding.
    key(SDL_SCANCODE_J, true);
    key(SDL_SCANCODE_J, false);
    EXPECT_EQ(opts().options().keys[2], "J");
    EXPECT_FALSE(opts().capture());
    // The frame carries the new binding into the key mapping, after which J reads as Key::Down.
    frame();
    key(SDL_SCANCODE_J, true);
    EXPECT_TRUE(engine.input().key(Key::Down));
    key(SDL_SCANCODE_J, false);

    opts().beginCapture(BindingKind::Pad, 4);  // start
    // Y belonged to slot 3 and start to slot 4. Giving Y to slot 4 moves start to slot 3, so the
    // two slots swap and neither button serves both.
    pad(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(opts().options().pad[4], "y");
    EXPECT_EQ(opts().options().pad[3], "start") << "the north slot got start in exchange";
    EXPECT_FALSE(engine.input().button(GamepadButton::Start))
        << "taken by the binding, not the game";

    opts().beginCapture(BindingKind::Key, 0);
    // Escape ends the capture without becoming the binding, so slot 0 still holds Up.
    key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_FALSE(opts().capture());
    EXPECT_EQ(opts().options().keys[0], "Up");
}

TEST_F(OptionsWindowTest, AStoredNameSdlDoesNotKnowFallsBackToTheDefaultWithALine) {
    LogCapture capture(log);
    // bind takes the name as it is, known to SDL or not. The default key, the left arrow, works in
    // its place while the store keeps the unknown name.
    opts().bind(BindingKind::Key, 4, "NoSuchKey");
    frame();
    EXPECT_TRUE(capture.contains("no key is named 'NoSuchKey' (opt.key.left)"));
    key(SDL_SCANCODE_LEFT, true);
    EXPECT_TRUE(engine.input().key(Key::Left));
    EXPECT_EQ(settings.getString("opt.key.left"), "NoSuchKey") << "left as stored";
}

TEST_F(OptionsWindowTest, FullscreenSwitchesAtOnce) {
    EXPECT_FALSE(fullscreen());
    opts().setFullscreen(true);
    frame();
    EXPECT_TRUE(fullscreen());
    opts().setFullscreen(false);
    frame();
    EXPECT_FALSE(fullscreen());
    opts().setVsync(false);
    frame();
    // A swap interval of 0 means that buffer swaps do not wait for the display.
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

TEST_F(OptionsWindowTest, CommandLineChoicesWinForTheRunAndAreNotStored) {
    // The stored values are the opposite of the command line's, so the checks below show which
    // side won.
    settings.setInt(options::kFullscreenKey, 0);
    settings.setInt(options::kVsyncKey, 1);
    const auto before = settings.entries();
    // The same Desktop is closed and opened again over the same engine and store, as a new run
    // with other arguments would find them.
    desktop.shutdown();
    DesktopOptions o = hiddenWindow();
    o.fullscreen = true;
    o.vsync = false;
    open(o);
    frame();
    EXPECT_TRUE(fullscreen());
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    opts().setMasterVolume(0.5f);  // another option changing does not undo the override
    frame();
    EXPECT_TRUE(fullscreen());
    const auto after = settings.entries();
    // The one new entry is the master volume set above. An override written under a key of its own
    // would raise the count, and one written over a stored value would fail the two checks that
    // follow.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(settings.getInt(options::kFullscreenKey), 0);
    EXPECT_EQ(settings.getInt(options::kVsyncKey), 1);

    // --window against a stored fullscreen.
    opts().setFullscreen(true);
    desktop.shutdown();
    o = hiddenWindow();
    o.windowed = true;
    open(o);
    frame();
    EXPECT_FALSE(fullscreen());
    EXPECT_EQ(settings.getInt(options::kFullscreenKey), 1);
}

TEST_F(OptionsWindowTest, AwayFromTheWindowTheGameIsHeldAndMutedWhenTheOptionSaysSo) {
    frame();
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    // Losing the focus does both things at once: the game is held and the sound muted. Regaining
    // it undoes both.
    EXPECT_TRUE(desktop.holdsGame());
    EXPECT_TRUE(engine.world<AudioSystem>().muted());
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    EXPECT_FALSE(desktop.holdsGame());
    EXPECT_FALSE(engine.world<AudioSystem>().muted());

    // The first half relied on the option being on by default. With it off, even a minimized
    // window neither holds the game nor mutes it.
    opts().setPauseWhenUnfocused(false);
    window(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_FALSE(desktop.holdsGame());
    EXPECT_FALSE(engine.world<AudioSystem>().muted());
}

// The loop itself: frames after the focus went are not stepped.
TEST(OptionsLoop, TheDesktopLoopStopsSteppingTheGameWhileHeld) {
    useOffscreenDrivers();
    Log log;
    SettingsStore store(log);
    store.openInMemory();
    SettablePlatformServices platform;
    Engine engine(log, store, platform);
    DesktopOptions o = hiddenWindow();
    // Counts turns of the loop, not steps of the game: held turns use up the six as well, so the
    // loop still ends.
    o.frames = 6;
    int calls = 0;
    const int status = desktop::runDesktop(o, engine, [&](Desktop& d) {
        // The callback runs before the step of its turn. Turns 1 and 2 step the game, the focus
        // goes in turn 3 before its step, and turns 3 to 6 are held: six calls, two frames.
        if (++calls != 3) return;
        d.processEvent(sdl_events::window(SDL_WINDOWEVENT_FOCUS_LOST, d.window()));
    });
    if (status == desktop::kExitNoWindow) GTEST_SKIP() << "no OpenGL 3.3 window here";
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(engine.time().frameCount(), 2u) << "stepped until the focus went";
}

// Volumes ---------------------------------------------------------------------------------------

class OptionsMixerTest : public EngineTest {
protected:
    static void SetUpTestSuite() { useOffscreenDrivers(); }
    static AudioClipRef tone(std::string name) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        // One second of a constant level: as many samples as the sample rate, which agrees with
        // the length of 1.
        c->samples.assign(static_cast<std::size_t>(c->sampleRate), 0.25f);
        c->length = 1;
        return c;
    }
    AudioSource& source(const std::string& name, AudioClipRef clip) {
        auto& s = engine.createObject(name).addComponent<AudioSource>();
        // Looping keeps the sound playing through all the updates, so its volume can still be
        // read.
        s.loop = true;
        s.setClip(std::move(clip));
        return s;
    }
};

TEST_F(OptionsMixerTest, VolumesAreHeardAtOnceOnTheirOwnGroup) {
    desktop::AudioOutput out(log);
    ASSERT_TRUE(out.open());
    // The two sources differ only in the names of their objects and clips, yet the music volume
    // below changes the first and leaves the second alone.
    auto& music = source("music", tone("music_1"));
    auto& horn = source("horn", tone("horn"));
    step();
    music.play();
    horn.play();
    step();
    out.update(engine);
    // 128 is SDL_mixer's full volume, so each figure below is 128 times the volumes that apply.
    EXPECT_EQ(out.mainVolume(music.id()), 128);

    auto& opts = engine.world<OptionsSystem>();
    opts.setMusicVolume(0.5f);
    out.update(engine);
    // 128 x 0.5 = 64 for the music, while the horn stays at 128.
    EXPECT_EQ(out.mainVolume(music.id()), 64);
    EXPECT_EQ(out.mainVolume(horn.id()), 128);
    opts.setMasterVolume(0.5f);
    opts.setEffectsVolume(0.25f);
    out.update(engine);
    // Master and group volumes multiply: 128 x 0.5 x 0.5 = 32 for the music, and 128 x 0.5 x 0.25
    // = 16 for the horn.
    EXPECT_EQ(out.mainVolume(music.id()), 32);
    EXPECT_EQ(out.mainVolume(horn.id()), 16);
    // The engine's master volume is a separate factor from the option of that name, so 0 here
    // silences the horn whatever the options say.
    engine.setMasterVolume(0);  // the game's own pause mute still counts
    out.update(engine);
    EXPECT_EQ(out.mainVolume(horn.id()), 0);
}

// A whole window run ----------------------------------------------------------------------------

TEST(OptionsRun, OverridesOnTheCommandLineAreNeverWrittenToTheStore) {
    useOffscreenDrivers();
    const auto dir = std::filesystem::path(::testing::TempDir()) / "options_overrides";
    // A store left by an earlier run could already hold option entries, so the folder goes first.
    std::filesystem::remove_all(dir);
    auto parsed = app::parseOptions(
        {"--fullscreen", "--no-vsync", "--frames", "3", "--data-dir", dir.string()});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const int status = app::runGame(*parsed.options);
    if (status == desktop::kExitNoWindow) GTEST_SKIP() << "no OpenGL 3.3 window here";
    ASSERT_EQ(status, 0);
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(dir / "settings.db"));
    // Stricter than looking for the two overridden options: after this run no entry may start with
    // "opt." at all, not even one that holds a default.
    for (const auto& e : store.entries()) EXPECT_FALSE(e.key.starts_with("opt.")) << e.key;
}

}  // namespace
}  // namespace vr::testing
