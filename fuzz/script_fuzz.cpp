// app::parseScript on any text: a script whose steps are in time order and well formed, or one
// error line "NAME:LINE: what" pointing at a line the text has. A parsed script written back
// with the format functions (as --record writes it) reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "app/script.hpp"
#include "fuzz/check.hpp"

namespace {

using app::ScriptStep;
using vr::fuzz::require;

// Parses the input as a script under this name and checks either the error's form and line number
// or the script's contents. checkStep holds the rules for a single step, and the entry point adds
// the order between neighbouring steps. checkRoundTrip then writes the script out through the
// format functions, parses that text and compares the two part by part, with sameStep for the
// steps. It runs last, on a script that has already passed the other checks.
constexpr const char* kName = "fuzz.txt";

bool hasBlank(const std::string& s) { return s.find_first_of(" \t") != std::string::npos; }

// NaN fails both comparisons, so it is out of any range.
bool inRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

void checkStep(const ScriptStep& step, int lines) {
    require(step.at >= 0, "a step's time is not negative", std::to_string(step.at));
    require(step.line >= 1 && step.line <= lines, "a step names a line of the text");
    using V = ScriptStep::Verb;
    if (step.verb == V::Press || step.verb == V::Type)
        require(!step.target.empty() && !hasBlank(step.target), "press and type name one object");
    // Drive takes a throttle of 0 to 1 only; Control may also go below zero, down to -1.
    if (step.verb == V::Drive || step.verb == V::Control)
        require(inRange(step.throttle, 0, 1) || (step.verb == V::Control && inRange(step.throttle, -1, 1)),
                "the throttle is in range");
    // At least one pedal must be exactly 0: throttle 0.5 with brake 0 passes, as do two zeros, but
    // 0.5 with 0.5 fails.
    if (step.verb == V::Drive)
        require(inRange(step.brake, 0, 1) && inRange(step.steer, -1, 1) &&
                    (step.throttle == 0 || step.brake == 0),
                "drive gives a throttle or a brake, and a steer in -1..1");
}

// Leaves out the line number, which changes when the script is written out again in another order.
// Numbers are compared exactly, so the written form must lose no precision.
bool sameStep(const ScriptStep& a, const ScriptStep& b) {
    return a.at == b.at && a.verb == b.verb && a.target == b.target && a.text == b.text &&
           a.throttle == b.throttle && a.brake == b.brake && a.steer == b.steer && a.x == b.x &&
           a.y == b.y && a.code == b.code && a.on == b.on;
}

void checkRoundTrip(const app::Script& script) {
    // A script can have settings and yet list none. That state needs its own line, or hasSettings
    // would come back false and the comparison below would fail.
    std::string text = script.hasSettings && script.settings.empty() ? "settings none\n" : "";
    for (const auto& entry : script.settings) text += app::formatSetting(entry) + "\n";
    // The options are one flat list in which a name is followed by its value, except for --offline
    // and names starting with --autoplay, which stand alone. So --offline, NAME, VALUE gives two
    // lines.
    for (std::size_t i = 0; i < script.options.size(); ++i) {
        const std::string& name = script.options[i];
        const bool valued = name != "--offline" && !name.starts_with("--autoplay");
        // The ++i takes the value and steps over it, so the loop's next turn starts at a name. A
        // valued name at the end of the list would make at() throw.
        text += app::formatOption(name, valued ? script.options.at(++i) : std::string()) + "\n";
    }
    for (const auto& run : script.frames) text += app::formatFrames(run) + "\n";
    for (const auto& step : script.steps) text += app::formatStep(step) + "\n";
    auto again = app::parseScript(kName, text);
    if (auto* error = std::get_if<std::string>(&again))
        require(false, "a written script reads back", *error + "\n  from: " + text);
    const auto& back = std::get<app::Script>(again);
    // Sizes are compared before the loops below, which index back with positions taken from
    // script.
    require(back.frames.size() == script.frames.size() && back.steps.size() == script.steps.size(),
            "a written script reads back whole", text);
    require(back.options == script.options, "option lines read back the same", text);
    require(back.hasSettings == script.hasSettings && back.settings.size() == script.settings.size(),
            "setting lines read back", text);
    for (std::size_t i = 0; i < script.settings.size(); ++i)
        require(back.settings[i].key == script.settings[i].key &&
                    back.settings[i].value == script.settings[i].value,
                "a setting reads back the same", app::formatSetting(script.settings[i]));
    for (std::size_t i = 0; i < script.frames.size(); ++i)
        require(back.frames[i].at == script.frames[i].at && back.frames[i].dt == script.frames[i].dt &&
                    back.frames[i].count == script.frames[i].count,
                "frames read back the same", app::formatFrames(script.frames[i]));
    for (std::size_t i = 0; i < script.steps.size(); ++i)
        require(sameStep(back.steps[i], script.steps[i]), "a step reads back the same",
                app::formatStep(script.steps[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 0;  // as std::getline counts them
    // A last line without a newline counts too, and a final newline opens no further line: "a\nb"
    // is 2, "a\n" is 1 and empty text is 0. With 0 lines no error could name a valid one, so empty
    // text has to parse.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || i + 1 == text.size()) ++lines;

    auto parsed = app::parseScript(kName, text);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        vr::fuzz::requireErrorLine(*error);
        vr::fuzz::requireNoControlBytes(*error);
        const std::string prefix = std::string(kName) + ":";
        require(error->starts_with(prefix), "the error starts with the script's name", *error);
        std::size_t pos = prefix.size();
        int line = 0;
        // The limit on line stops the reading before an int could overflow: the last digit is
        // added to at most 999999, giving 9999999 at the most.
        while (pos < error->size() && (*error)[pos] >= '0' && (*error)[pos] <= '9' && line < 1'000'000)
            line = line * 10 + ((*error)[pos++] - '0');
        // With no digits after the prefix, line is still 0 and fails here.
        require(line >= 1 && line <= lines, "the error names a line of the text", *error);
        // In "fuzz.txt:12: x" the prefix is 9 characters and the digits end at 11, so ": " must
        // stand there and something must follow from 13 on.
        require(error->compare(pos, 2, ": ") == 0 && error->size() > pos + 2,
                "the line number is followed by what was wrong", *error);
        return 0;
    }
    const auto& script = std::get<app::Script>(parsed);
    require(script.name == kName, "the script keeps its name");
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        checkStep(script.steps[i], lines);
        if (i == 0) continue;
        const ScriptStep& a = script.steps[i - 1];
        const ScriptStep& b = script.steps[i];
        // The line comparison is strict, so two steps with the same time must come from different
        // lines.
        require(a.at < b.at || (a.at == b.at && a.line < b.line),
                "steps are in time order, equal times in file order");
    }
    for (const auto& run : script.frames)
        require(run.dt > 0 && run.dt <= vr::kTicksPerSecond && run.count > 0 && run.at >= 0,
                "frames have a count and a time in (0, 1] s");
    checkRoundTrip(script);
    return 0;
}
