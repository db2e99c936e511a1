// `--record FILE`: what the player did, written as a script (app/script.hpp) that replays the
// run. The header holds the options that shaped it and the stored keys it started from; then
// come the steps, each stamped with the real time before the frame it went into, and the
// frame times. Lines are flushed as they come, so a run that dies leaves what it had done.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/script.hpp"
#include "desktop/input_recorder.hpp"
#include "engine/settings_store.hpp"

namespace vr {
class Engine;
}

namespace app {

/// The device a run had, as its header states it.
struct RecordedDevice {
    int memoryMb = 4096;
    bool reachable = true;
    vr::LocalDateTime clock;
};

class Recorder final : public vr::desktop::InputRecorder {
public:
    /// Creates FILE; nullptr and the reason in `error` when it cannot.
    static std::unique_ptr<Recorder> create(const std::string& path, std::string& error);
    ~Recorder() override;

    void writeHeader(const Options& options, const RecordedDevice& device,
                     const std::vector<vr::SettingEntry>& settings, const std::string* adsConfig);
    /// Steps are stamped with this engine's real time.
    void attach(const vr::Engine& engine) { engine_ = &engine; }
    /// A script's step that just ran.
    void step(const ScriptStep& step);
    /// The game quit (once, however often it is told).
    void quit();
    /// After each engine frame, with its real time.
    void frameDone(vr::Ticks dt);
    /// Writes what is held back; the destructor does it too.
    void finish();

    void press(std::string_view name) override;
    void pointer(vr::desktop::PointerPhase phase, vr::Vec2 pixels) override;
    void click(std::string_view name, vr::Vec2 pixels) override;
    void key(vr::Key key, bool down) override;
    void padAxis(vr::GamepadAxis axis, float value) override;
    void padButton(vr::GamepadButton button, bool down) override;
    void controls(float throttle, float brake, float steer) override;
    void wheel(float degrees) override;
    void wheelReleased() override;
    void orbitDrag(vr::Vec2 delta) override;
    void typed(std::string_view text) override;
    void backspace() override;
    void submit() override;
    void ad(vr::desktop::AdAction action) override;
    void appState(bool foreground) override;
    void screen(int width, int height) override;

private:
    explicit Recorder(std::FILE* file) : file_(file) {}
    ScriptStep now(ScriptStep::Verb verb) const;
    void write(const ScriptStep& step);
    void line(const std::string& text);
    void flushFrames();
    void releaseGesture();

    std::FILE* file_;
    const vr::Engine* engine_ = nullptr;
    FrameRun run_;  // frames of one length not yet written
    vr::Ticks framesEnd_ = 0;
    std::vector<ScriptStep> gesture_;  // a pointer gesture that may turn out a click
    bool gestureWritten_ = false;      // the gesture under way went out as it was
    bool quitWritten_ = false;
};

}  // namespace app
