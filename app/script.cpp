/*
 * Reads replay scripts, writes their lines back out, and plays them into a running engine.
 * loadScript hands a file's text to parseScript, which tries a line first as a header line and
 * then as a time with a verb, and collects header options, settings, steps and frame runs in a
 * Script. The format functions are the reverse way and must keep to the words the parser takes.
 * Times are compared as whole ticks, so text has to read back to the very same tick. ScriptPlayer
 * walks the sorted steps with a cursor before a frame and hands out the recorded frame lengths one
 * by one.
 */
#include "app/script.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/small_file.hpp"
#include "engine/text_escape.hpp"

namespace app {
namespace {

// A carriage return is dropped at the end only, so files with CRLF line ends parse like the
// others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

/// Splits off the first word.
std::string_view nextWord(std::string_view& rest) {
    // With nothing left this gives an empty word instead of an error, so callers have to check for
    // one. Only one blank after the word is cut off; further ones go at the next trim.
    rest = trim(rest);
    auto end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return word;
}

// The whole word must be the number: "12x" fails because from_chars stops before the x, and "+5"
// fails because from_chars takes no plus sign. from_chars does read "inf" and "nan" as
// floating-point values, hence the test for finite ones.
template <class Number>
std::optional<Number> number(std::string_view word) {
    Number v{};
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>)
        if (!std::isfinite(v)) return std::nullopt;
    return v;
}

/// A frame time: seconds as a decimal or a fraction, over 0 and at most 1 s.
std::optional<vr::Ticks> frameTime(std::string_view word) {
    vr::Ticks ticks = 0;
    if (auto slash = word.find('/'); slash != std::string_view::npos) {
        auto num = number<std::int64_t>(word.substr(0, slash));
        auto den = number<std::int64_t>(word.substr(slash + 1));
        // The numerator's bound keeps the products below in range.
        if (!num || !den || *num <= 0 || *den <= 0 || *num > *den || *num > 1'000'000'000)
            return std::nullopt;
        // Whole part and remainder are multiplied apart, which gives the same rounded-down result
        // as ticks * num / den without the large product. Were a second 1000 ticks, 2/3 would give
        // 333 * 2 + 1 * 2 / 3 = 666.
        ticks = vr::kTicksPerSecond / *den * *num + vr::kTicksPerSecond % *den * *num / *den;
    } else {
        auto s = number<double>(word);
        if (!s || *s <= 0 || *s > 1) return std::nullopt;
        ticks = vr::secondsToTicks(*s);
    }
    // A time shorter than one tick can come out as 0. parseScript divides by the frame time, so 0
    // must not get past here.
    if (ticks <= 0) return std::nullopt;
    return ticks;
}

std::string shortest(float v) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// The position of a name is the enum's value: the parser stores the index in step.code and the
// player casts it to vr::Key. The order must therefore follow the enum. If Count grows and no name
// is added, the last entry is an empty string.
constexpr std::array<std::string_view, static_cast<std::size_t>(vr::Key::Count)> kKeys = {
    "Up", "Down", "Left", "Right", "W", "A", "S", "D", "Space", "Enter", "Escape", "Shift", "E", "H", "C", "P"};
constexpr std::array<std::string_view, static_cast<std::size_t>(vr::GamepadAxis::Count)> kAxes = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
constexpr std::array<std::string_view, static_cast<std::size_t>(vr::GamepadButton::Count)> kButtons = {
    "South", "East", "West", "North", "Start", "Back"};
// These two are indexed by step.code as well, so their order has to match ScriptStep::Pointer and
// ScriptStep::AdAction. In kAd the first two belong to the verb "ad" and the last two to
// "consent"; the parser and formatStep both split them at index 2.
constexpr std::array<std::string_view, 3> kPointer = {"down", "move", "up"};
constexpr std::array<std::string_view, 4> kAd = {"close", "click", "yes", "no"};

// Exact match, upper and lower case told apart: "space" is not "Space".
template <std::size_t N>
std::optional<int> indexOf(const std::array<std::string_view, N>& names, std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == word) return static_cast<int>(i);
    return std::nullopt;
}

template <std::size_t N>
std::string list(const std::array<std::string_view, N>& names) {
    std::string out;
    for (auto n : names) {
        if (!out.empty()) out += ' ';
        out.append(n);
    }
    return out;
}

/// Options a recording's header may carry: those that shape what happens in the run.
constexpr std::array<std::string_view, 13> kHeaderOptions = {
    "--seed", "--clock", "--memory-mb", "--offline", "--analytics-status", "--level", "--dt",
    "--autoplay", "--autoplay-watch-intro", "--autoplay-rewards", "--ads", "--ads-test-panel",
    "--check-invariants"};
// Lists the flags, and the prefix test covers the three autoplay ones. An option not named here
// counts as taking a value, so a new flag in kHeaderOptions has to be added here too, or its line
// is refused for lacking one.
bool headerOptionTakesValue(std::string_view o) {
    return o != "--offline" && !o.starts_with("--autoplay") && o != "--ads-test-panel" &&
           o != "--check-invariants";
}

// As JSON the text stays on one line, since a line break becomes \n, and blanks at its ends are
// kept. With the replace handler, bytes that are not UTF-8 turn into the replacement character;
// the default handler would throw.
std::string jsonText(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// A header line (no time first); an empty string when it was one, else the error.
std::optional<std::string> parseHeader(std::string_view verb, std::string_view rest, Script& script) {
    // There are three outcomes: nullopt says the word is no header word and the line is still to
    // be read as a timed step, an empty string says the line is used up, and other text is the
    // error.
    if (verb == "option") {
        std::string_view name = nextWord(rest);
        if (!indexOf(kHeaderOptions, name))
            return "option takes one of " + list(kHeaderOptions) + ", got " + vr::quoteText(name);
        script.options.emplace_back(name);
        std::string_view value = trim(rest);
        if (headerOptionTakesValue(name)) {
            if (value.empty()) return std::string(name) + " needs a value";
            // Name and value go in as two entries, the way a command line passes them. The value
            // is the whole rest of the line, so blanks inside it do not split it.
            script.options.emplace_back(value);
        } else if (!value.empty()) {
            return std::string(name) + " takes no value, got " + vr::quoteText(value);
        }
        return std::string{};
    }
    if (verb == "ads-config") {
        // The arguments mean no callback and no exceptions: bad JSON comes back as a discarded
        // value, which the next line tests.
        auto json = nlohmann::json::parse(trim(rest), nullptr, false);
        if (json.is_discarded() || !json.is_object()) return "ads-config needs a JSON object on the line";
        // Keeps the text as written, not the parsed object. A second ads-config line replaces the
        // first.
        script.adsConfig = std::string(trim(rest));
        return std::string{};
    }
    if (verb == "settings") {
        if (trim(rest) != "none") return "settings takes none, got " + vr::quoteText(trim(rest));
        // "settings none" sets the flag and adds no entry, which tells a run that started from an
        // empty store apart from a script that says nothing about settings.
        script.hasSettings = true;
        return std::string{};
    }
    if (verb == "setting") {
        auto json = nlohmann::json::parse(trim(rest), nullptr, false);
        const char* shape = "setting needs [\"key\", \"int\"|\"float\"|\"string\", value]";
        if (json.is_discarded() || !json.is_array() || json.size() != 3 || !json[0].is_string() ||
            !json[1].is_string())
            return std::string(shape);
        vr::SettingEntry entry;
        entry.key = json[0].get<std::string>();
        const std::string type = json[1].get<std::string>();
        // An int must be written without a fraction: 3.0 parses as a floating-point number and is
        // refused for "int", while "float" takes 3 as well as 3.5. 2147483648 is one past int32
        // and is refused too.
        const auto& v = json[2];
        // As doubles: a number above int64's range must not wrap into int32's, nor one above
        // float's become infinite.
        if (type == "int" && v.is_number_integer() && v.get<double>() >= INT32_MIN &&
            v.get<double>() <= INT32_MAX)
            entry.value = static_cast<std::int32_t>(v.get<std::int64_t>());
        else if (type == "float" && v.is_number() &&
                 std::abs(v.get<double>()) <= std::numeric_limits<float>::max())
            entry.value = static_cast<float>(v.get<double>());
        else if (type == "string" && v.is_string())
            entry.value = v.get<std::string>();
        else
            return std::string(shape) + ", got " + vr::quoteText(trim(rest));
        script.hasSettings = true;
        script.settings.push_back(std::move(entry));
        return std::string{};
    }
    return std::nullopt;
}

/// The step's arguments after its verb; an error text, or empty.
std::string parseArguments(std::string_view verb, std::string_view rest, ScriptStep& step) {
    using V = ScriptStep::Verb;
    std::string said(verb);  // the verb as error lines name it
    auto noMore = [&]() -> std::string {
        if (trim(rest).empty()) return {};
        return std::string(verb) + " takes no more, got extra " + vr::quoteText(trim(rest));
    };
    // Reads one word for each pointer, in list order, and ends with noMore, so both missing and
    // extra words are errors. Values before a bad word are already stored by then; that does no
    // harm, as parseScript drops the step on an error.
    auto floats = [&](std::initializer_list<float*> out, float lo, float hi, const char* what) -> std::string {
        for (float* v : out) {
            std::string_view word = nextWord(rest);
            auto f = number<float>(word);
            if (!f || *f < lo || *f > hi) return said + " needs " + what + ", got " + vr::quoteText(word);
            *v = *f;
        }
        return noMore();
    };
    auto upDown = [&](std::string_view word) -> std::string {
        if (word != "down" && word != "up")
            return std::string(verb) + " ends with down or up, got " + vr::quoteText(word);
        step.on = word == "down";
        return noMore();
    };
    constexpr float kBig = 1e6f;  // pixels and degrees: anything a window or wheel gives
    if (verb == "press") {
        step.verb = V::Press;
        step.target = std::string(nextWord(rest));
        if (step.target.empty()) return "press needs a button name";
        if (!trim(rest).empty()) return "press takes one name, got extra " + vr::quoteText(trim(rest));
    } else if (verb == "type") {
        step.verb = V::Type;
        step.target = std::string(nextWord(rest));
        if (step.target.empty()) return "type needs a field name and text";
        // The text is the rest of the line, so it may hold blanks inside but loses those at its
        // ends. The verb "text" takes a JSON string, which keeps them.
        step.text = std::string(trim(rest));
    } else if (verb == "drive") {
        step.verb = V::Drive;
        float throttle = 0;
        auto e = floats({&throttle, &step.steer}, -1, 1, "a throttle and a steering value in -1..1");
        if (!e.empty()) return e;
        // One signed number stands for both pedals: "drive -0.5 0" gives throttle 0 and brake 0.5.
        // A step that holds both pedals at once needs "control", which has a number for each.
        step.throttle = throttle > 0 ? throttle : 0;
        step.brake = throttle < 0 ? -throttle : 0;
    } else if (verb == "control") {
        step.verb = V::Control;
        return floats({&step.throttle, &step.brake, &step.steer}, -1, 1, "throttle, brake and steer in -1..1");
    } else if (verb == "autopilot" || verb == "network") {
        step.verb = verb == "autopilot" ? V::Autopilot : V::Network;
        std::string_view mode = nextWord(rest);
        if (mode != "on" && mode != "off")
            return std::string(verb) + " takes on or off, got " + vr::quoteText(mode);
        step.on = mode == "on";
        return noMore();
    } else if (verb == "pointer") {
        step.verb = V::Pointer;
        std::string_view phase = nextWord(rest);
        auto p = indexOf(kPointer, phase);
        if (!p) return "pointer takes down, move or up, got " + vr::quoteText(phase);
        step.code = *p;
        return floats({&step.x, &step.y}, -kBig, kBig, "x and y in pixels");
    } else if (verb == "key") {
        step.verb = V::Key;
        std::string_view name = nextWord(rest);
        auto k = indexOf(kKeys, name);
        if (!k) return "key takes one of " + list(kKeys) + ", got " + vr::quoteText(name);
        step.code = *k;
        return upDown(nextWord(rest));
    } else if (verb == "pad") {
        // The two declarations run left to right, so kind takes the first word and name the
        // second. Passed as two arguments of one call, their order would be unspecified.
        std::string_view kind = nextWord(rest), name = nextWord(rest);
        if (kind == "axis") {
            step.verb = V::PadAxis;
            auto a = indexOf(kAxes, name);
            if (!a) return "pad axis takes one of " + list(kAxes) + ", got " + vr::quoteText(name);
            step.code = *a;
            // floats holds said by reference, so its error names "pad axis" and not just "pad".
            // This has to come before the call.
            said = "pad axis";
            return floats({&step.x}, -1, 1, "a value in -1..1");
        }
        if (kind == "button") {
            step.verb = V::PadButton;
            auto b = indexOf(kButtons, name);
            if (!b) return "pad button takes one of " + list(kButtons) + ", got " + vr::quoteText(name);
            step.code = *b;
            return upDown(nextWord(rest));
        }
        return "pad takes axis or button, got " + vr::quoteText(kind);
    } else if (verb == "wheel") {
        // Has to be tested before the number is read, as "release" would fail as degrees.
        if (trim(rest) == "release") {
            step.verb = V::WheelRelease;
            return {};
        }
        step.verb = V::Wheel;
        return floats({&step.x}, -kBig, kBig, "degrees or release");
    } else if (verb == "drag") {
        step.verb = V::Drag;
        return floats({&step.x, &step.y}, -kBig, kBig, "x and y in pixels");
    } else if (verb == "screen") {
        step.verb = V::Screen;
        return floats({&step.x, &step.y}, 1, 16384, "a width and a height in pixels");
    } else if (verb == "text") {
        step.verb = V::Text;
        auto json = nlohmann::json::parse(trim(rest), nullptr, false);
        if (json.is_discarded() || !json.is_string()) return "text needs a JSON string like \"Ada\"";
        step.text = json.get<std::string>();
    } else if (verb == "ad" || verb == "consent") {
        step.verb = V::Ad;
        std::string_view what = nextWord(rest);
        auto a = indexOf(kAd, what);
        // Refuses a known word under the wrong verb. For "ad yes" the index is 2, so the verb is
        // "ad" but the index is not below 2; the two sides differ and the line is an error.
        if (!a || (verb == "ad") != (*a < 2))
            return verb == "ad" ? "ad takes close or click, got " + vr::quoteText(what)
                                : "consent takes yes or no, got " + vr::quoteText(what);
        step.code = *a;
        return noMore();
    } else {
        // Verbs that stand alone. noMore turns down "quit now", so a stray word is reported and
        // not dropped.
        static const std::pair<std::string_view, V> kBare[] = {
            {"quit", V::Quit}, {"backspace", V::Backspace}, {"submit", V::Submit},
            {"background", V::Background}, {"foreground", V::Foreground}};
        for (auto [name, v] : kBare)
            if (verb == name) {
                step.verb = v;
                return noMore();
            }
        // The list is kept by hand and needs a new verb added. It names frames as well, though
        // parseScript handles that verb before it gets here.
        return "unknown step " + vr::quoteText(verb) +
               " (press, type, drive, autopilot, network, quit, pointer, key, pad, control, wheel, "
               "drag, text, backspace, submit, background, foreground, ad, consent, screen, frames)";
    }
    return {};
}

}  // namespace

std::variant<Script, std::string> parseScript(const std::string& name, const std::string& text) {
    Script script;
    script.name = name;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Where the frame runs read so far end, in ticks. The next run has to start exactly there.
    vr::Ticks framesEnd = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (raw.size() > kMaxScriptLineBytes)
            return name + ":" + std::to_string(lineNo) + ": the line is longer than 1 MiB (" +
                   std::to_string(raw.size()) + " bytes)";
        std::string_view rest = trim(raw);
        // A # opens a comment only as the first character after blanks; further along it is part
        // of the arguments.
        if (rest.empty() || rest.front() == '#') continue;
        auto where = name + ":" + std::to_string(lineNo) + ": ";
        std::string_view timeWord = nextWord(rest);
        {
            // Header words are looked for on lines between steps too, not just at the top. None of
            // them reads as a number, so this check cannot swallow a timed step.
            std::string_view headerRest = rest;
            if (auto header = parseHeader(timeWord, headerRest, script)) {
                if (!header->empty()) return where + *header;
                continue;
            }
        }
        auto seconds = number<double>(timeWord);
        // Ticks overflow past 1.3e10 s; 1e9 s (31 years) is beyond any run.
        if (!seconds || *seconds < 0 || *seconds > 1e9)
            return where + "expected a time in seconds first, got " + vr::quoteText(timeWord);
        const vr::Ticks at = vr::secondsToTicks(*seconds);
        std::string_view verb = nextWord(rest);
        if (verb == "frames") {
            std::string_view countWord = nextWord(rest), dtWord = nextWord(rest);
            auto count = number<std::uint64_t>(countWord);
            auto dt = frameTime(dtWord);
            if (!count || *count == 0 || !dt || !trim(rest).empty())
                return where + "frames needs a count and a frame time in (0, 1] s, got " +
                       vr::quoteText(std::string(countWord) + " " + std::string(dtWord));
            // Runs must join without gap or overlap, compared tick for tick. After "0 frames 60
            // 0.5" the next run has to start at 30.
            if (at != framesEnd)
                return where + "frames start at " + std::string(timeWord) + " s, but the frames before end at " +
                       exactSeconds(framesEnd) + " s";
            // Dividing the room left avoids count * dt, which could overflow for a huge count. The
            // check also keeps framesEnd within 1e9 s, so the difference never goes negative and
            // the product below fits.
            if (*count > static_cast<std::uint64_t>((vr::secondsToTicks(1e9) - framesEnd) / *dt))
                return where + "frames run past 1e9 s";
            script.frames.push_back({at, *dt, *count});
            framesEnd += static_cast<vr::Ticks>(*count) * *dt;
            continue;
        }
        ScriptStep step;
        step.at = at;
        // Kept for ScriptPlayer::fail, which reports a step that could not be done by its line.
        step.line = lineNo;
        if (auto error = parseArguments(verb, rest, step); !error.empty()) return where + error;
        script.steps.push_back(std::move(step));
    }
    // Steps may stand in the file out of order, but the player stops at the first one that is not
    // yet due, so they have to be sorted. Stable, because steps with the same time must keep their
    // file order: a pointer down and its up in one frame would otherwise be free to swap.
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
    return script;
}

std::variant<Script, std::string> loadScript(const std::string& path) {
    std::string error;
    auto text = vr::readSmallFile(path, kMaxScriptBytes, error);
    if (!text) return "vanride: --script: " + vr::quoteText(path, 4096) + ": " + error;
    // The escaped path becomes the script's name, which starts the "name:line:" of its error
    // messages.
    return parseScript(vr::escapeText(path), *text);
}

// Adds decimals until the text reads back to the same tick, so the result is short and still
// exact. For 1.5 s, no decimals gives "2", which is another tick, and one decimal gives "1.5",
// which fits. The loop gives up after 12 decimals and returns the last try.
std::string exactSeconds(vr::Ticks ticks) {
    char buffer[48];
    for (int decimals = 0; decimals <= 12; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, vr::ticksToSeconds(ticks));
        if (vr::secondsToTicks(std::strtod(buffer, nullptr)) == ticks) break;
    }
    return buffer;
}

// These three index the tables without a check, so the argument must be a real enumerator below
// Count.
std::string_view keyName(vr::Key key) { return kKeys[static_cast<std::size_t>(key)]; }
std::string_view axisName(vr::GamepadAxis axis) { return kAxes[static_cast<std::size_t>(axis)]; }
std::string_view buttonName(vr::GamepadButton button) { return kButtons[static_cast<std::size_t>(button)]; }

// Writes a step as a line that parseArguments reads back to the same verb and values. A new verb
// needs a case here, a branch there and one in ScriptPlayer::run. Names in press and type are
// written bare, so they have to be single words, and the text of type must not hold a line break.
std::string formatStep(const ScriptStep& s) {
    using V = ScriptStep::Verb;
    std::string out = exactSeconds(s.at) + " ";
    auto onOff = [](bool on) { return on ? "on" : "off"; };
    auto downUp = [](bool down) { return down ? " down" : " up"; };
    switch (s.verb) {
        case V::Press: return out + "press " + s.target;
        case V::Type: return out + "type " + s.target + " " + s.text;
        // Joins the two pedals into the signed number that the parser splits again: throttle 0 and
        // brake 0.5 give -0.5. This loses nothing only while one of them is 0.
        case V::Drive: return out + "drive " + shortest(s.throttle - s.brake) + " " + shortest(s.steer);
        case V::Autopilot: return out + "autopilot " + onOff(s.on);
        case V::Network: return out + "network " + onOff(s.on);
        case V::Quit: return out + "quit";
        case V::Pointer:
            return out + "pointer " + std::string(kPointer[static_cast<std::size_t>(s.code)]) + " " +
                   shortest(s.x) + " " + shortest(s.y);
        case V::Key: return out + "key " + std::string(kKeys[static_cast<std::size_t>(s.code)]) + downUp(s.on);
        case V::PadAxis: return out + "pad axis " + std::string(kAxes[static_cast<std::size_t>(s.code)]) + " " + shortest(s.x);
        case V::PadButton:
            return out + "pad button " + std::string(kButtons[static_cast<std::size_t>(s.code)]) + downUp(s.on);
        case V::Control:
            return out + "control " + shortest(s.throttle) + " " + shortest(s.brake) + " " + shortest(s.steer);
        case V::Wheel: return out + "wheel " + shortest(s.x);
        case V::WheelRelease: return out + "wheel release";
        case V::Drag: return out + "drag " + shortest(s.x) + " " + shortest(s.y);
        case V::Text: return out + "text " + jsonText(s.text);
        case V::Backspace: return out + "backspace";
        case V::Submit: return out + "submit";
        case V::Background: return out + "background";
        case V::Foreground: return out + "foreground";
        case V::Ad:
            // The index picks the verb, as in the parser: 0 and 1 are "ad", 2 and 3 are "consent".
            return out + (s.code < 2 ? "ad " : "consent ") + std::string(kAd[static_cast<std::size_t>(s.code)]);
        case V::Screen: return out + "screen " + shortest(s.x) + " " + shortest(s.y);
    }
    return out;
}

// Both times have to be exact. A dt one tick off would shift the end of a 1000-frame run by 1000
// ticks, and parseScript would refuse the run after it.
std::string formatFrames(const FrameRun& run) {
    return exactSeconds(run.at) + " frames " + std::to_string(run.count) + " " + exactSeconds(run.dt);
}

// An empty value stands for a flag and leaves no blank at the end.
std::string formatOption(const std::string& name, const std::string& value) {
    return "option " + name + (value.empty() ? "" : " " + value);
}

// The type goes beside the value because a JSON number alone would not say whether 3 was an int or
// a float.
std::string formatSetting(const vr::SettingEntry& entry) {
    nlohmann::json line = nlohmann::json::array();
    line.push_back(entry.key);
    switch (entry.type()) {
        case vr::SettingType::Int:
            line.push_back("int");
            line.push_back(std::get<std::int32_t>(entry.value));
            break;
        case vr::SettingType::Float:
            line.push_back("float");
            // The float is stored as a double, which is exact, so it may print with more digits
            // than expected, such as 0.10000000149011612 for 0.1f, and still reads back to the
            // same float.
            line.push_back(std::get<float>(entry.value));
            break;
        case vr::SettingType::String:
            line.push_back("string");
            line.push_back(std::get<std::string>(entry.value));
            break;
    }
    return "setting " + line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Parses twice: the first pass only has to find the script's path, the second takes the options
// from its header along with the arguments. Of the script loaded here just the options and the ads
// config are used.
ParseResult parseWithScript(const std::vector<std::string>& args) {
    // A failed parse, another command or a run without a script returns this first result as it
    // is, error included.
    ParseResult parsed = parseOptions(args);
    if (!parsed.options || parsed.options->command != Command::Run || !parsed.options->scriptPath)
        return parsed;
    auto loaded = loadScript(*parsed.options->scriptPath);
    if (auto* error = std::get_if<std::string>(&loaded)) return {std::nullopt, *error};
    const Script& script = std::get<Script>(loaded);
    if (script.options.empty() && !script.adsConfig) return parsed;
    std::vector<std::string> all = script.options;
    // The header's options go in front, so parseOptions meets those of the command line after
    // them.
    all.insert(all.end(), args.begin(), args.end());
    ParseResult merged = parseOptions(all);
    // The arguments passed on their own above, so a failure now is put down to the script's option
    // lines.
    if (!merged.options) return {std::nullopt, script.name + ": option line: " + merged.error};
    // A config file named in the options wins over the one written in the script.
    if (script.adsConfig && !merged.options->adsConfigPath) merged.options->adsConfigText = script.adsConfig;
    return merged;
}

}  // namespace app

#include "engine/engine.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/vehicle/orbit_camera.hpp"
#include "platform/vehicle/van_controller.hpp"

namespace app {

// Runs the steps whose time has come, in order. With frames of 0.5 s, a step at 0.7 is not due at
// 0.5 and runs before the frame that starts at 1.0. The cursor moves on before the step runs, so a
// step is not taken twice, and ran_ is told before the step has had its effect.
void ScriptPlayer::beforeFrame() {
    while (next_ < script_.steps.size() && script_.steps[next_].at <= engine_.time().realTicks()) {
        const ScriptStep& step = script_.steps[next_++];
        if (ran_) ran_(step);
        run(step);
    }
}

// Gives the length of the next recorded frame, or nullopt when the runs are used up, which for a
// script without frames lines is at once. With runs of 2 and 1 frames, the first two calls return
// the first dt, the third moves on to the second run, and the fourth returns nullopt.
std::optional<vr::Ticks> ScriptPlayer::nextFrame() {
    while (frameRun_ < script_.frames.size() && frameInRun_ >= script_.frames[frameRun_].count) {
        ++frameRun_;
        frameInRun_ = 0;
    }
    if (frameRun_ >= script_.frames.size()) return std::nullopt;
    ++frameInRun_;
    return script_.frames[frameRun_].dt;
}

// Only logs: the step is skipped and the ones after it still run.
void ScriptPlayer::fail(const ScriptStep& step, const std::string& what) {
    engine_.log().error(script_.name + ":" + std::to_string(step.line) + ": " + what);
}

void ScriptPlayer::run(const ScriptStep& step) {
    using V = ScriptStep::Verb;
    auto& input = engine_.input();
    auto& ui = engine_.world<vr::UiSystem>();
    switch (step.verb) {
        case V::Press: {
            auto result = ui.press(step.target);
            if (result == vr::PressResult::NotFound)
                fail(step, "no button named " + vr::quoteText(step.target));
            else if (result == vr::PressResult::Inactive)
                fail(step, "button " + vr::quoteText(step.target) + " is inactive or disabled");
            else if (result == vr::PressResult::NotInteractable)
                fail(step, "button " + vr::quoteText(step.target) + " is not interactable");
            break;
        }
        // The parser has already split drive's signed number into the two pedals, so both verbs
        // set the same three fields.
        case V::Drive:
        case V::Control:
            input.throttle = step.throttle;
            input.brake = step.brake;
            input.steer = step.steer;
            break;
        case V::Autopilot:
            // The callbacks for autopilot and network may be empty; the step then does nothing and
            // logs nothing.
            if (autopilot_) autopilot_(step.on);
            break;
        case V::Network:
            if (network_) network_(step.on);
            break;
        case V::Quit: engine_.quit(); break;
        case V::Type: {
            // Takes the first active object of that name that has a text field. Objects that share
            // the name but have no field are passed over, so the search goes on behind them.
            vr::TextField* field = nullptr;
            for (auto& o : engine_.objects())
                if (o->name() == step.target && o->activeInHierarchy())
                    if ((field = o->getComponent<vr::TextField>())) break;
            if (!field) {
                fail(step, "no active text field named " + vr::quoteText(step.target));
                break;
            }
            // Typing replaces what the field holds, as selecting it all first would.
            field->focus();
            field->setText("");
            field->type(step.text);
            field->endEdit();
            break;
        }
        case V::Pointer: {
            // The pointer comes from the steps now, as from a window's events.
            ui.pollInput = false;
            const vr::Vec2 p{step.x, step.y};
            // The input state is set before the UI is told, so whatever the UI calls from here
            // already sees the new position and button. Both are kept up to date because code may
            // read either one.
            input.pointer = p;
            if (step.code == static_cast<int>(ScriptStep::Pointer::Down)) {
                input.pointerDown = true;
                ui.pointerDown(p);
            } else if (step.code == static_cast<int>(ScriptStep::Pointer::Move)) {
                ui.pointerMove(p);
            } else {
                input.pointerDown = false;
                ui.pointerUp(p);
            }
            break;
        }
        case V::Key: input.setKey(static_cast<vr::Key>(step.code), step.on); break;
        case V::PadAxis: input.setAxis(static_cast<vr::GamepadAxis>(step.code), step.x); break;
        case V::PadButton: input.setButton(static_cast<vr::GamepadButton>(step.code), step.on); break;
        case V::Wheel:
        case V::WheelRelease: {
            // A scene need not have a van. A wheel step without one is logged, as the run has then
            // left the course the script expects.
            auto* van = engine_.findComponent<vr::vehicle::VanController>();
            if (!van) {
                fail(step, "no van to steer");
                break;
            }
            if (step.verb == V::Wheel)
                van->steeringWheel.setAngle(step.x);
            else
                van->steeringWheel.release();
            break;
        }
        case V::Drag: {
            // As the window turns it: only a camera on screen.
            auto* orbit = engine_.findComponent<vr::vehicle::OrbitCamera>();
            // Unlike a wheel step, a drag that finds no camera in use is dropped without a log
            // line. An orbit on an object with no Camera component still takes the drag.
            if (!orbit || !orbit->isActiveAndEnabled()) break;
            auto* cam = orbit->object().getComponent<vr::Camera>();
            if (cam && !cam->isRendering()) break;
            orbit->addDrag({step.x, step.y});
            break;
        }
        // These three name no field and leave it to the UI where they go, whereas type looks up
        // its own field by name.
        case V::Text: ui.typeText(step.text); break;
        case V::Backspace: ui.backspace(); break;
        case V::Submit: ui.submit(); break;
        case V::Background:
        case V::Foreground:
            engine_.world<vr::ads::AdsSandbox>().setAppState(
                step.verb == V::Foreground ? vr::ads::AppState::Foreground : vr::ads::AppState::Background);
            break;
        case V::Ad: {
            auto& ads = engine_.world<vr::ads::AdsSandbox>();
            // step.code is the index in kAd, so the cases rely on that table's order. The two
            // consent answers go to the consent part and not to the ad on screen.
            switch (static_cast<ScriptStep::AdAction>(step.code)) {
                case ScriptStep::AdAction::Close: ads.closeFullScreenAd(); break;
                case ScriptStep::AdAction::Click: ads.clickFullScreenAd(); break;
                case ScriptStep::AdAction::Consent: ads.consent().answerForm(true); break;
                case ScriptStep::AdAction::DoNotConsent: ads.consent().answerForm(false); break;
            }
            break;
        }
        case V::Screen: {
            // Fractions are cut off, 720.5 to 720, before either side is told, so the UI and the
            // ads get the same whole size.
            const int w = static_cast<int>(step.x), h = static_cast<int>(step.y);
            ui.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
            engine_.world<vr::ads::AdsSandbox>().setScreenSize(w, h);
            break;
        }
    }
}

}  // namespace app
