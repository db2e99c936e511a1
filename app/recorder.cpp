/*
 * Writes a run down as script lines: a header with what shaped it, then its inputs, and frame
 * times gathered into runs. Input methods fill a ScriptStep stamped by now() and mostly pass it to
 * write(). Two things are held back: a pointer press with its moves, until it proves to be a click
 * or not, and frames, while their length stays the same. Held entries keep their earlier times, so
 * lines need not stand in time order; finish() writes what is left.
 */
#include "app/recorder.hpp"

#include <cerrno>
#include <cstring>

#include "engine/engine.hpp"
#include "platform/app_services/dependency_status.hpp"

namespace app {
namespace {

// Ten seconds at 60 Hz: a run that dies loses at most that many frame times.
constexpr std::uint64_t kMaxRun = 600;

}  // namespace

// "wb" empties a file that is already there, so recording over an old script loses it at once. The
// Recorder takes over the handle and closes it in its destructor.
std::unique_ptr<Recorder> Recorder::create(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "vanride: --record: cannot write '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Recorder>(new Recorder(file));
}

Recorder::~Recorder() {
    // Still writes through file_, so it has to come before the close.
    finish();
    std::fclose(file_);
}

void Recorder::writeHeader(const Options& o, const RecordedDevice& device,
                           const std::vector<vr::SettingEntry>& settings, const std::string* adsConfig) {
    line("# vanride recording: replay with  vanride --headless --script THIS-FILE [--trace FILE]");
    line(formatOption("--seed", std::to_string(o.seed)));
    // Clock, memory and reachability are taken from device, not from the options of the same
    // names.
    line(formatOption("--clock", device.clock.isoText()));
    line(formatOption("--memory-mb", std::to_string(device.memoryMb)));
    if (!device.reachable) line(formatOption("--offline"));
    line(formatOption("--analytics-status", std::string(vr::appservices::dependencyStatusOption(o.analyticsStatus))));
    if (o.level) line(formatOption("--level", std::to_string(*o.level + 1)));
    if (o.autoplayWatchIntro) line(formatOption("--autoplay-watch-intro"));
    if (o.autoplayRewards) line(formatOption("--autoplay-rewards"));
    // Both extras imply --autoplay in parseOptions, so it needs its own line only when neither is
    // written.
    if (o.autoplay && !o.autoplayWatchIntro && !o.autoplayRewards) line(formatOption("--autoplay"));
    if (o.adsOff) line(formatOption("--ads", "off"));
    if (o.adsTestPanel) line(formatOption("--ads-test-panel"));
    if (adsConfig) line("ads-config " + *adsConfig);
    if (settings.empty()) line("settings none");
    for (const auto& entry : settings) line(formatSetting(entry));
}

ScriptStep Recorder::now(ScriptStep::Verb verb) const {
    ScriptStep s;
    s.verb = verb;
    s.at = engine_ ? engine_->time().realTicks() : 0;
    return s;
}

void Recorder::line(const std::string& text) {
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    // Flushed line by line, so a crash loses only what is still held in memory.
    std::fflush(file_);
}

void Recorder::releaseGesture() {
    for (const auto& held : gesture_) line(formatStep(held));
    if (!gesture_.empty()) gestureWritten_ = true;
    gesture_.clear();
}

void Recorder::write(const ScriptStep& s) {
    // Anything else in the middle of a gesture keeps the gesture as it was.
    releaseGesture();
    line(formatStep(s));
}

void Recorder::step(const ScriptStep& original) {
    if (original.verb == ScriptStep::Verb::Quit) {
        quit();
        return;
    }
    ScriptStep s = original;
    // The time of the step's own script is replaced by the engine's time now.
    s.at = now(s.verb).at;
    write(s);
}

void Recorder::quit() {
    // However often the quit is reported, by a script step or directly, it is written once.
    if (quitWritten_) return;
    quitWritten_ = true;
    write(now(ScriptStep::Verb::Quit));
}

void Recorder::frameDone(vr::Ticks dt) {
    // With frame lengths a, a, a, b the fourth call writes a run of three, then starts a new one
    // at the time those three end.
    if (run_.count > 0 && (run_.dt != dt || run_.count >= kMaxRun)) flushFrames();
    if (run_.count == 0) {
        run_.at = framesEnd_;
        run_.dt = dt;
    }
    ++run_.count;
    framesEnd_ += dt;
}

void Recorder::flushFrames() {
    if (run_.count == 0) return;
    line(formatFrames(run_));
    run_.count = 0;
}

void Recorder::finish() {
    releaseGesture();
    flushFrames();
}

void Recorder::press(std::string_view name) {
    ScriptStep s = now(ScriptStep::Verb::Press);
    s.target = std::string(name);
    write(s);
}

void Recorder::pointer(vr::desktop::PointerPhase phase, vr::Vec2 p) {
    ScriptStep s = now(ScriptStep::Verb::Pointer);
    s.code = static_cast<int>(phase);
    s.x = p.x;
    s.y = p.y;
    if (phase == vr::desktop::PointerPhase::Down) {
        // Has to come before the reset: releasing an older gesture sets gestureWritten_, which
        // must be false for the new press.
        releaseGesture();
        gestureWritten_ = false;
        gesture_.push_back(s);
        return;
    }
    if (!gesture_.empty() && phase == vr::desktop::PointerPhase::Move) {
        gesture_.push_back(s);
        return;
    }
    // An Up lands here, and write() puts out the held Down and moves ahead of it.
    write(s);
}

void Recorder::click(std::string_view name, vr::Vec2 pixels) {
    if (gestureWritten_ || gesture_.empty()) {
        // Its press is written already: the release must follow it.
        pointer(vr::desktop::PointerPhase::Up, pixels);
        return;
    }
    // Cleared before press(), whose write() would otherwise put out the held lines as well.
    gesture_.clear();  // the down and the moves did nothing a press does not do
    press(name);
}

void Recorder::key(vr::Key key, bool down) {
    ScriptStep s = now(ScriptStep::Verb::Key);
    s.code = static_cast<int>(key);
    s.on = down;
    write(s);
}

void Recorder::padAxis(vr::GamepadAxis axis, float value) {
    ScriptStep s = now(ScriptStep::Verb::PadAxis);
    s.code = static_cast<int>(axis);
    s.x = value;
    write(s);
}

void Recorder::padButton(vr::GamepadButton button, bool down) {
    ScriptStep s = now(ScriptStep::Verb::PadButton);
    s.code = static_cast<int>(button);
    s.on = down;
    write(s);
}

void Recorder::controls(float throttle, float brake, float steer) {
    ScriptStep s = now(ScriptStep::Verb::Control);
    s.throttle = throttle;
    s.brake = brake;
    s.steer = steer;
    write(s);
}

void Recorder::wheel(float degrees) {
    ScriptStep s = now(ScriptStep::Verb::Wheel);
    s.x = degrees;
    write(s);
}

void Recorder::wheelReleased() { write(now(ScriptStep::Verb::WheelRelease)); }

void Recorder::orbitDrag(vr::Vec2 delta) {
    ScriptStep s = now(ScriptStep::Verb::Drag);
    s.x = delta.x;
    s.y = delta.y;
    write(s);
}

void Recorder::typed(std::string_view text) {
    ScriptStep s = now(ScriptStep::Verb::Text);
    s.text = std::string(text);
    write(s);
}

void Recorder::backspace() { write(now(ScriptStep::Verb::Backspace)); }
void Recorder::submit() { write(now(ScriptStep::Verb::Submit)); }

void Recorder::ad(vr::desktop::AdAction action) {
    ScriptStep s = now(ScriptStep::Verb::Ad);
    s.code = static_cast<int>(action);
    write(s);
}

void Recorder::appState(bool foreground) {
    write(now(foreground ? ScriptStep::Verb::Foreground : ScriptStep::Verb::Background));
}

void Recorder::screen(int width, int height) {
    ScriptStep s = now(ScriptStep::Verb::Screen);
    // A float holds whole numbers exactly up to 16777216, so pixel sizes come through unchanged.
    s.x = static_cast<float>(width);
    s.y = static_cast<float>(height);
    write(s);
}

}  // namespace app
