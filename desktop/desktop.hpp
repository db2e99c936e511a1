// The desktop front end: an SDL2 window with an OpenGL 3.3 core context that draws the engine's
// scene, UI and sandbox ads, feeds the player's input back, and plays the sound.
//
// The seam is a handful of calls, for runDesktop() or a test to drive:
//   init()          window, GL, font, audio
//   processEvent()  one SDL event (or pollEvents() for all pending ones)
//   beginFrame()    window size to the UI and the ad sandbox, on-screen controls, ads
//   engine.frame()  the caller's
//   draw()          scene, UI, controls and ads into the frame; sound; to the window
//   shutdown()      everything released (the destructor does it too)
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/input_recorder.hpp"
#include "engine/engine.hpp"
#include "engine/math.hpp"

union SDL_Event;
struct SDL_Window;

namespace vr::desktop {

class PerfOverlay;

struct DesktopOptions {
    int width = 1280, height = 720;  // window pixels
    bool fullscreen = false;         // the desktop's resolution, borderless
    bool windowed = false;           // not fullscreen for this run, whatever the options say
    bool vsync = true;
    bool hidden = false;             // no window on screen (tests, benchmarks)
    /// Stop after this many frames, or real seconds, whichever comes first (none: until closed).
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    /// A PNG of the last frame, written when the run ends.
    std::optional<std::filesystem::path> screenshot;
    /// Where F12 puts its screenshots; none: the current folder.
    std::optional<std::filesystem::path> dataDir;
    /// DejaVu Sans where Debian's fonts-dejavu-core puts it.
    std::filesystem::path fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string title = "vanride";
    /// Waits for the GPU at the end of every frame so frame times count its work (benchmarks).
    bool finishFrames = false;
    /// Each frame steps the game by this many seconds whatever the clock says, so every run
    /// draws the same frames however fast it draws them (benchmarks); none: the clock's time.
    std::optional<double> stepSeconds;
    /// Counts the fragments the scene draws now and then (an occlusion query; benchmarks).
    bool measureCoverage = false;
    /// Hears every input the player gives (a recording); nullptr: nobody.
    InputRecorder* recorder = nullptr;
    /// F3's performance overlay: its scene-and-level line, and whether it shows from the start.
    std::function<std::string()> perfCaption;
    bool perfOverlay = false;
};

/// The smallest window the game's layout is made for: a window the player resizes stops here.
inline constexpr int kMinWindowWidth = 960, kMinWindowHeight = 540;

/// "1280x720" to a window size; nullopt unless both are whole numbers from 64 to 16384.
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text);

/// Seconds spent in the last frame's parts.
struct FrameTimes {
    double update = 0;  // the engine's frame
    double draw = 0;    // drawing and presenting (with the GPU's work when finishFrames)
};

class Desktop {
public:
    explicit Desktop(Engine& engine);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    /// False after one error line in the engine's log when there is no window to be had (no
    /// display, no OpenGL 3.3); the rest (font, sound) only degrades.
    bool init(const DesktopOptions& options);
    void shutdown();

    void processEvent(const SDL_Event& event);
    /// Processes every pending event; false once the window was asked to close.
    bool pollEvents();
    void beginFrame();
    void draw();

    /// The last frame as a PNG (the current state drawn once more, not shown); false after an
    /// error line.
    bool saveScreenshot(const std::filesystem::path& path);
    /// The same picture as RGBA bytes, top row first.
    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

    /// Drawable size in pixels.
    Vec2 screenSize() const;
    /// Asks the window for a new size; takes effect at the next beginFrame().
    void resize(int width, int height);
    SDL_Window* window() const;
    bool closeRequested() const;
    FrameTimes& frameTimes();
    /// Draw calls of the last frame (scene and 2D).
    int drawCalls() const;
    /// Triangles the last frame drew from the camera, and the fragments of the last measured
    /// one in screens (0 unless the options measure them).
    int sceneTriangles() const;
    float sceneCoverage() const;
    /// The window is away and the options say to pause then: the loop does not step the game.
    bool holdsGame() const;
    /// F3's overlay; nullptr before init().
    PerfOverlay* perfOverlay();

private:
    struct Impl;
    void readBack(std::vector<std::uint8_t>& rgba, int& width, int& height);
    /// The back buffer as it stands to a PNG, with a log line either way.
    bool writeBackBuffer(const std::filesystem::path& path, bool fresh = false);
    std::unique_ptr<Impl> impl_;
};

/// Called every frame before the engine's frame (a script, a benchmark's clock).
using FrameHook = std::function<void(Desktop& desktop)>;

/// Exit statuses of runDesktop.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoWindow = 3;  // no display or no OpenGL 3.3: fall back to headless

/// Runs the game in a window: the engine must be set up (scenes registered, the start scene
/// requested). Returns when the window is closed, the game quits or a limit of the options is
/// reached; a window close also calls engine.quit(). The caller flushes the settings store.
/// `afterFrame` follows each engine frame (frameTimes().update is that frame's).
int runDesktop(const DesktopOptions& options, Engine& engine, const FrameHook& hook = {},
               const FrameHook& afterFrame = {});

}  // namespace vr::desktop
