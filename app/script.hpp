// Scripts for the runner: one step a line, "<real seconds> <verb> <arguments>", run before the
// first frame whose real time has reached it. `--record` writes the same format, so a recorded
// run (a bug report) is one file that `--script` replays.
//
// Steps for hand-written scripts:
//   3.5 press Skip            press a button by object name or bound operation name
//   4 type username Ada Lee   type text into a text field (the rest of the line), replacing it
//   60 drive 1 -0.3           throttle (-1..1, below 0 brakes) and steering (-1..1, right +)
//   90 autopilot on           the built-in pilot takes over the mission (off hands it back)
//   95 network off            the device loses the network (on: back)
//   120 quit                  the game quits, as closing the window does
// Steps a recording writes, as the window's input reached the engine:
//   1.2 pointer down 640 360  the UI pointer, window pixels: down, move or up
//   2 key Up down             a key (Up Down Left Right W A S D Space Enter Escape Shift E H C P)
//   2 pad axis LeftX -0.5     a gamepad axis (LeftX LeftY RightX RightY LeftTrigger RightTrigger)
//   2 pad button South down   a gamepad button (South East West North Start Back), down or up
//   3 control 0.5 0 -0.25     throttle, brake, steer set directly (the on-screen controls)
//   3 wheel 90.5              the steering wheel held at degrees; "wheel release" lets it go
//   3 drag 12 -4              the orbit camera dragged by pixels
//   4 text "Ada"              typed into the focused text field (a JSON string)
//   4 backspace / 4 submit    the focused field loses a character / ends its edit (Enter)
//   5 background              the window lost the focus (foreground: got it back)
//   6 ad close                the full-screen ad closed (click: clicked); consent yes / no
//                             answers the consent form
//   0 screen 1280 720         the window's drawable size, pixels
//   0 frames 3 0.0166666667   frame times: this many frames of this many seconds each (a
//                             fraction like 1/60 too), starting at that real time. Headless, a
//                             script with frames replays those very frames, then the run ends
//                             (a window steps its own frames and reads only the steps).
// Header lines, no time:
//   option --seed 7           a command-line option that shapes the run (--seed, --clock,
//                             --memory-mb, --offline, --analytics-status, --level, --autoplay,
//                             --autoplay-watch-intro, --autoplay-rewards, --dt,
//                             --check-invariants); the command
//                             line's own options win over these
//   ads-config {"fill":...}   the ad sandbox's behaviour, the --ads-config JSON on one line
//   setting ["Coins","int",120]   a stored key at the start ("settings none": none stored); a
//                             fresh data folder gets them, another is left alone with a warning
//   # comments and blank lines are ignored
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/options.hpp"
#include "engine/input.hpp"
#include "engine/settings_store.hpp"
#include "engine/time.hpp"

namespace app {

struct ScriptStep {
    enum class Verb {
        Press, Type, Drive, Autopilot, Network, Quit,
        Pointer, Key, PadAxis, PadButton, Control, Wheel, WheelRelease, Drag,
        Text, Backspace, Submit, Background, Foreground, Ad, Screen,
    };
    enum class Pointer { Down, Move, Up };
    enum class AdAction { Close, Click, Consent, DoNotConsent };
    vr::Ticks at = 0;  // real time
    Verb verb = Verb::Press;
    std::string target;  // press, type: the name
    std::string text;    // type, text
    float throttle = 0, brake = 0, steer = 0;  // drive, control
    float x = 0, y = 0;  // pointer, drag, screen (pixels); wheel (degrees); pad axis value
    int code = 0;        // the Pointer phase, Key, GamepadAxis, GamepadButton or AdAction
    bool on = false;     // autopilot, network, key and pad button down
    int line = 0;
};

/// Frames of one length, back to back.
struct FrameRun {
    vr::Ticks at = 0;  // real time of the first
    vr::Ticks dt = 0;
    std::uint64_t count = 0;
};

struct Script {
    std::string name;                    // the file, for error lines
    std::vector<std::string> options;    // "option" lines, as command-line words
    std::optional<std::string> adsConfig;  // JSON text
    bool hasSettings = false;            // "setting" or "settings none" lines were there
    std::vector<vr::SettingEntry> settings;
    std::vector<FrameRun> frames;
    std::vector<ScriptStep> steps;  // in time order; equal times keep file order
};

/// Parses a script; on a malformed line returns the error "FILE:LINE: what" instead.
/// What a script may hold: a larger file or a longer line is refused with one line.
inline constexpr std::uint64_t kMaxScriptBytes = 64u << 20;
inline constexpr std::size_t kMaxScriptLineBytes = 1u << 20;

std::variant<Script, std::string> parseScript(const std::string& name, const std::string& text);
/// A regular file under kMaxScriptBytes (a FIFO, a device or a folder is refused, never
/// waited on); error lines quote what they echo, escaped and cut.
std::variant<Script, std::string> loadScript(const std::string& path);

/// Seconds written so that they read back as exactly these ticks, in as few digits as that takes.
std::string exactSeconds(vr::Ticks ticks);
/// The step's line, time first, as parseScript reads it back.
std::string formatStep(const ScriptStep& step);
std::string formatFrames(const FrameRun& run);
/// The header line of an option ("option --seed 7").
std::string formatOption(const std::string& name, const std::string& value = {});
std::string formatSetting(const vr::SettingEntry& entry);

std::string_view keyName(vr::Key key);
std::string_view axisName(vr::GamepadAxis axis);
std::string_view buttonName(vr::GamepadButton button);

/// The command line, with the options of a --script's header in front of its own so that
/// they win. A script that cannot be read or has a bad option line gives the error.
ParseResult parseWithScript(const std::vector<std::string>& args);

}  // namespace app

namespace vr {
class Engine;
}

namespace app {

/// Plays a script's steps into a running engine, each once its real time has come.
class ScriptPlayer {
public:
    /// autopilot(true) hands the mission to the pilot, autopilot(false) takes it back.
    ScriptPlayer(Script script, vr::Engine& engine, std::function<void(bool)> autopilot = {})
        : script_(std::move(script)), engine_(engine), autopilot_(std::move(autopilot)) {}
    /// The device's network goes on or off.
    void onNetwork(std::function<void(bool)> f) { network_ = std::move(f); }
    /// Hears each step as it runs (a recording of the replay).
    void onStep(std::function<void(const ScriptStep&)> f) { ran_ = std::move(f); }

    /// Runs the due steps; call before each frame.
    void beforeFrame();
    /// Runs a step made up during the run (the explorer's player) now, as a due one runs.
    void perform(const ScriptStep& step) {
        if (ran_) ran_(step);
        run(step);
    }
    bool finished() const { return next_ >= script_.steps.size(); }

    /// The script carries frame times.
    bool hasFrames() const { return !script_.frames.empty(); }
    /// The next recorded frame's time, nullopt once they are all stepped.
    std::optional<vr::Ticks> nextFrame();

private:
    void run(const ScriptStep& step);
    void fail(const ScriptStep& step, const std::string& what);

    Script script_;
    vr::Engine& engine_;
    std::function<void(bool)> autopilot_, network_;
    std::function<void(const ScriptStep&)> ran_;
    std::size_t next_ = 0;
    std::size_t frameRun_ = 0;
    std::uint64_t frameInRun_ = 0;
};

}  // namespace app
