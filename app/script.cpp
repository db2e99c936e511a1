#include "app/script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace app {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

/// Splits off the first word.
std::string_view nextWord(std::string_view& rest) {
    rest = trim(rest);
    auto end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return word;
}

}  // namespace

std::variant<Script, std::string> parseScript(const std::string& name, const std::string& text) {
    Script script{name, {}};
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string_view rest = trim(raw);
        if (rest.empty() || rest.front() == '#') continue;
        auto where = name + ":" + std::to_string(lineNo) + ": ";
        std::string_view timeWord = nextWord(rest);
        double seconds = 0;
        auto [end, ec] = std::from_chars(timeWord.data(), timeWord.data() + timeWord.size(), seconds);
        if (ec != std::errc() || end != timeWord.data() + timeWord.size() || !std::isfinite(seconds) ||
            seconds < 0)
            return where + "expected a time in seconds first, got '" + std::string(timeWord) + "'";
        ScriptStep step;
        step.at = vr::secondsToTicks(seconds);
        step.line = lineNo;
        std::string_view verb = nextWord(rest);
        if (verb == "press") {
            step.verb = ScriptStep::Verb::Press;
            step.target = std::string(nextWord(rest));
            if (step.target.empty()) return where + "press needs a button name";
            if (!trim(rest).empty())
                return where + "press takes one name, got extra '" + std::string(trim(rest)) + "'";
        } else if (verb == "type") {
            step.verb = ScriptStep::Verb::Type;
            step.target = std::string(nextWord(rest));
            if (step.target.empty()) return where + "type needs a field name and text";
            step.text = std::string(trim(rest));
        } else if (verb == "drive") {
            step.verb = ScriptStep::Verb::Drive;
            float values[2];
            for (float& v : values) {
                std::string_view word = nextWord(rest);
                auto [p, e] = std::from_chars(word.data(), word.data() + word.size(), v);
                if (word.empty() || e != std::errc() || p != word.data() + word.size() ||
                    !(v >= -1 && v <= 1))
                    return where + "drive needs a throttle and a steering value in -1..1, got '" +
                           std::string(word) + "'";
            }
            step.throttle = values[0];
            step.steer = values[1];
        } else if (verb == "autopilot") {
            step.verb = ScriptStep::Verb::Autopilot;
            std::string_view mode = nextWord(rest);
            if (mode != "on" && mode != "off")
                return where + "autopilot takes on or off, got '" + std::string(mode) + "'";
            step.on = mode == "on";
        } else {
            return where + "unknown step '" + std::string(verb) + "' (press, type, drive, autopilot)";
        }
        script.steps.push_back(std::move(step));
    }
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    return script;
}

std::variant<Script, std::string> loadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "vanride: --script: cannot read '" + path + "'";
    std::stringstream text;
    text << in.rdbuf();
    return parseScript(path, text.str());
}

}  // namespace app

#include "engine/engine.hpp"
#include "engine/ui.hpp"

namespace app {

void ScriptPlayer::beforeFrame() {
    while (next_ < script_.steps.size() && script_.steps[next_].at <= engine_.time().realTicks())
        run(script_.steps[next_++]);
}

void ScriptPlayer::fail(const ScriptStep& step, const std::string& what) {
    engine_.log().error(script_.name + ":" + std::to_string(step.line) + ": " + what);
}

void ScriptPlayer::run(const ScriptStep& step) {
    switch (step.verb) {
        case ScriptStep::Verb::Press: {
            auto result = engine_.world<vr::UiSystem>().press(step.target);
            if (result == vr::PressResult::NotFound)
                fail(step, "no button named '" + step.target + "'");
            else if (result == vr::PressResult::Inactive)
                fail(step, "button '" + step.target + "' is inactive or disabled");
            else if (result == vr::PressResult::NotInteractable)
                fail(step, "button '" + step.target + "' is not interactable");
            break;
        }
        case ScriptStep::Verb::Drive: {
            auto& input = engine_.input();
            input.throttle = step.throttle > 0 ? step.throttle : 0;
            input.brake = step.throttle < 0 ? -step.throttle : 0;
            input.steer = step.steer;
            break;
        }
        case ScriptStep::Verb::Autopilot:
            if (autopilot_) autopilot_(step.on);
            break;
        case ScriptStep::Verb::Type: {
            vr::TextField* field = nullptr;
            for (auto& o : engine_.objects())
                if (o->name() == step.target && o->activeInHierarchy())
                    if ((field = o->getComponent<vr::TextField>())) break;
            if (!field) {
                fail(step, "no active text field named '" + step.target + "'");
                break;
            }
            // Typing replaces what the field holds, as selecting it all first would.
            field->focus();
            field->setText("");
            field->type(step.text);
            field->endEdit();
            break;
        }
    }
}

}  // namespace app
