// Scripts for the headless runner: one step a line, "<real seconds> <verb> <arguments>".
//
//   3.5 press Skip            press a button by object name or bound operation name
//   4 type username Ada Lee   type text into a text field (the rest of the line)
//   60 drive 1 -0.3           throttle (-1..1, below 0 brakes) and steering (-1..1, right +)
//   90 autopilot on           the built-in pilot takes over the mission (off hands it back)
//   # comments and blank lines are ignored
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/time.hpp"

namespace app {

struct ScriptStep {
    enum class Verb { Press, Type, Drive, Autopilot };
    vr::Ticks at = 0;  // real time
    Verb verb = Verb::Press;
    std::string target;
    std::string text;
    float throttle = 0, steer = 0;
    bool on = false;
    int line = 0;
};

struct Script {
    std::string name;  // the file, for error lines
    std::vector<ScriptStep> steps;  // in time order; equal times keep file order
};

/// Parses a script; on a malformed line returns the error "FILE:LINE: what" instead.
std::variant<Script, std::string> parseScript(const std::string& name, const std::string& text);
std::variant<Script, std::string> loadScript(const std::string& path);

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
    /// Runs the due steps; call before each frame.
    void beforeFrame();
    bool finished() const { return next_ >= script_.steps.size(); }

private:
    void run(const ScriptStep& step);
    void fail(const ScriptStep& step, const std::string& what);

    Script script_;
    vr::Engine& engine_;
    std::function<void(bool)> autopilot_;
    std::size_t next_ = 0;
};

}  // namespace app
