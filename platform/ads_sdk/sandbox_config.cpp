/*
 * Turns JSON text into a SandboxConfig and works out how one ad unit behaves under it.
 * loadSandboxConfig reads the file and passes it to parseSandboxConfig, whose readConfig walks the
 * keys through forEachKey and hands each value to a small typed reader. A reader returns an empty
 * Error on success; the first filled one stops the walk and becomes the single line the caller
 * gets. Parsing starts from the defaults, so a key left out keeps its default. behaviourFor is
 * used afterwards and combines the format's settings with those of the unit.
 */
#include "platform/ads_sdk/sandbox_config.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/small_file.hpp"
#include "engine/text_escape.hpp"

namespace vr::ads {

// Builds the result in layers, later ones winning: the format, then the test-identifier rule, then
// the unit's own entry. With a format of fill "error" and latency 2, and a unit entry that sets
// only fill "ad", the unit fills after 2 seconds.
FormatBehaviour SandboxConfig::behaviourFor(AdFormat f, std::string_view unitId) const {
    FormatBehaviour b = format(f);
    // Latency and loadError still come from the format. The rate has to be raised along with fill,
    // or a format rate of 0.5 would still turn away about half of these loads.
    if (testIdsAlwaysFill && testUnitFormat(unitId)) {
        b.fill = Fill::Ad;
        b.openError.reset();
        b.fillRate = 1.0;
    }
    // Comes after the test-identifier rule so that an entry naming a test unit can still make it
    // fail. The map's std::less<> lets find take the string_view without building a string.
    if (auto it = units.find(unitId); it != units.end()) {
        const UnitOverride& o = it->second;
        if (o.fill) b.fill = *o.fill;
        if (o.latencySeconds) b.latencySeconds = *o.latencySeconds;
        if (o.loadError) b.loadError = *o.loadError;
        // There are two optionals here. The outer one says whether the unit mentions openError;
        // the inner one may be empty, which comes from a JSON null and clears the error set by the
        // format.
        if (o.openError) b.openError = *o.openError;
        if (o.fillRate) b.fillRate = *o.fillRate;
    }
    return b;
}

namespace {

using nlohmann::json;
/// An error line without the file name, or nothing.
using Error = std::optional<std::string>;

// A day of real time is far beyond any sensible latency; it also keeps tick sums in range.
constexpr double kMaxSeconds = 86400.0;
// A config is a few hundred bytes; the cap only keeps a wrong file from being read whole.
constexpr std::uint64_t kMaxConfigBytes = 1u << 20;

// Gives a short form of a value for error lines. A flat container such as {"a":1} is still
// printed; only one with a container inside is reduced to its kind.
std::string shown(const json& v) {
    // Dumping recurses once per level of nesting (a deep file overflows the stack), so a value
    // that holds containers is only named.
    if (v.is_structured())
        for (const auto& item : v)
            if (item.is_structured()) return v.is_array() ? "an array" : "an object";
    std::string s = v.dump();
    // 37 characters and three dots make 40, so the result never exceeds that length. A dump of
    // exactly 40 is kept whole.
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Joins the parts into a line such as: init.latency: expected seconds (a number), got "fast". The
// result is always filled, so returning it means failure.
Error expected(const std::string& path, std::string_view what, const json& v) {
    return path + ": expected " + std::string(what) + ", got " + shown(v);
}

Error unknownKey(const std::string& path) {
    return "unknown key '" + path + "'";
}

// Like the other simple readers, it writes out only after the value has passed, so a refused value
// leaves the old one in place. There is no conversion: 0 and 1 are refused.
Error readBool(const json& v, const std::string& path, bool& out) {
    if (!v.is_boolean()) return expected(path, "true or false", v);
    out = v.get<bool>();
    return {};
}

// Both ends are allowed, so 0 and 86400 pass while -1 and 86401 are refused.
Error readSeconds(const json& v, const std::string& path, double& out) {
    if (!v.is_number()) return expected(path, "seconds (a number)", v);
    double s = v.get<double>();
    if (!std::isfinite(s) || s < 0 || s > kMaxSeconds)
        return expected(path, "seconds from 0 to 86400", v);
    out = s;
    return {};
}

Error readString(const json& v, const std::string& path, std::string& out) {
    if (!v.is_string()) return expected(path, "a string", v);
    out = v.get<std::string>();
    return {};
}

// Accepts lo and hi themselves. A number written as 5.0 is a floating-point value to the JSON
// library and is refused, even though it is whole.
Error readInt(const json& v, const std::string& path, std::int64_t lo, std::int64_t hi,
              std::int64_t& out) {
    if (!v.is_number_integer()) return expected(path, "a whole number", v);
    // The library stores large positive numbers as unsigned, and reading one as int64_t would
    // wrap: 9223372036854775808 would turn negative and be reported as a number the file does not
    // contain.
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return expected(path, "a smaller whole number", v);
    std::int64_t n = v.get<std::int64_t>();
    if (n < lo || n > hi)
        return path + ": expected a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ", got " + shown(v);
    out = n;
    return {};
}

Error readRate(const json& v, const std::string& path, double& out) {
    // The type test has to come first, because get<double>() throws on a string or an object and
    // nothing around the readers catches that.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
        v.get<double>() > 1)
        return expected(path, "a rate from 0 to 1", v);
    out = v.get<double>();
    return {};
}

// A value that is not a string leaves s empty, matches no name and so ends in the same error as a
// misspelt one.
Error readFill(const json& v, const std::string& path, Fill& out) {
    std::string s;
    if (v.is_string()) s = v.get<std::string>();
    if (s == "ad")
        out = Fill::Ad;
    else if (s == "error")
        out = Fill::Error;
    else if (s == "none")
        out = Fill::None;
    else
        return expected(path, "\"ad\", \"error\" or \"none\"", v);
    return {};
}

// Both keys are optional, and one left out keeps what out already held. For a format, {"code": 7}
// changes the code and leaves the message as it was.
Error readAdError(const json& v, const std::string& path, AdError& out) {
    if (!v.is_object()) return expected(path, "an object with code and message", v);
    for (const auto& [key, item] : v.items()) {
        std::string p = path + "." + key;
        Error e;
        if (key == "code") {
            std::int64_t code = 0;
            // The upper limit is the largest int, so the cast on the next line cannot lose
            // anything.
            e = readInt(item, p, 0, std::numeric_limits<int>::max(), code);
            out.code = static_cast<int>(code);
        } else if (key == "message") {
            e = readString(item, p, out.message);
        } else {
            e = unknownKey(p);
        }
        if (e) return e;
    }
    return {};
}

// Null is a real setting here, meaning "no error", and is different from leaving the key out,
// which never reaches this reader.
Error readOptionalAdError(const json& v, const std::string& path, std::optional<AdError>& out) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    // Read into a fresh AdError, so nothing from an error already in out is mixed into the new
    // one.
    AdError error;
    if (Error e = readAdError(v, path, error)) return e;
    out = std::move(error);
    return {};
}

/// Walks the keys of an object, handing each to `read(key, value, path)`.
template <class Read>
Error forEachKey(const json& v, const std::string& path, Read&& read) {
    // The JSON library keeps object keys sorted, so with two bad keys the one reported is the
    // first by key order, not by place in the file.
    if (!v.is_object()) return expected(path, "an object", v);
    for (const auto& [key, item] : v.items()) {
        // Extends the path for error lines: "latency" under "init" gives "init.latency". At the
        // top level the path is empty and the key stands alone, without a leading dot.
        std::string p = path.empty() ? key : path + "." + key;
        if (Error e = read(key, item, p)) return e;
    }
    return {};
}

// Writes straight into the format's existing behaviour, so settings the object does not name keep
// their defaults.
Error readFormat(const json& v, const std::string& path, FormatBehaviour& out) {
    return forEachKey(v, path, [&](const std::string& key, const json& item, const std::string& p) {
        if (key == "fill") return readFill(item, p, out.fill);
        if (key == "latency") return readSeconds(item, p, out.latencySeconds);
        if (key == "loadError") return readAdError(item, p, out.loadError);
        if (key == "openError") return readOptionalAdError(item, p, out.openError);
        if (key == "fillRate") return readRate(item, p, out.fillRate);
        return unknownKey(p);
    });
}

// Each value goes through a local first, because the readers need a plain variable while the
// fields are optional. A field is set even when its reader failed; that does no harm, as the
// returned error makes parseSandboxConfig drop the whole config.
Error readUnit(const json& v, const std::string& path, UnitOverride& out) {
    return forEachKey(v, path, [&](const std::string& key, const json& item, const std::string& p) {
        Error e;
        if (key == "fill") {
            Fill fill{};
            e = readFill(item, p, fill);
            out.fill = fill;
        } else if (key == "latency") {
            double s = 0;
            e = readSeconds(item, p, s);
            out.latencySeconds = s;
        } else if (key == "loadError") {
            // Starts from an empty AdError and not from the format's, so a unit that gives only a
            // code does not take over the format's message.
            AdError error;
            e = readAdError(item, p, error);
            out.loadError = std::move(error);
        } else if (key == "openError") {
            std::optional<AdError> error;
            e = readOptionalAdError(item, p, error);
            // The outer optional is set even when the JSON said null. That is what lets
            // behaviourFor tell "no open error for this unit" from "not mentioned".
            out.openError = std::move(error);
        } else if (key == "fillRate") {
            double rate = 1;
            e = readRate(item, p, rate);
            out.fillRate = rate;
        } else {
            e = unknownKey(p);
        }
        return e;
    });
}

Error readConsent(const json& v, const std::string& path, SandboxConfig::Consent& out) {
    return forEachKey(
        v, path, [&](const std::string& key, const json& item, const std::string& p) -> Error {
            if (key == "status") {
                // A value that is not a string takes the same path as an unknown name, so both get
                // the message listing the allowed ones.
                auto status = item.is_string() ? consentStatusFromName(item.get<std::string>())
                                               : std::nullopt;
                if (!status)
                    return expected(
                        p, "\"unknown\", \"not_required\", \"required\" or \"obtained\"", item);
                out.status = *status;
                return {};
            }
            if (key == "required") return readBool(item, p, out.required);
            if (key == "form") {
                std::string s = item.is_string() ? item.get<std::string>() : std::string();
                if (s != "consent" && s != "dismiss")
                    return expected(p, "\"consent\" or \"dismiss\"", item);
                // The two names are stored as one flag: "consent" gives true and "dismiss" gives
                // false.
                out.formConsents = s == "consent";
                return {};
            }
            if (key == "formSeconds") return readSeconds(item, p, out.formSeconds);
            if (key == "latency") return readSeconds(item, p, out.latencySeconds);
            if (key == "error") {
                if (item.is_null()) {
                    out.error.reset();
                    return {};
                }
                std::string text;
                if (Error e = readString(item, p, text)) return e;
                // A set error means that gathering fails, so an empty text is refused; null is the
                // way to say there is no error.
                if (text.empty()) return expected(p, "an error text or null", item);
                out.error = std::move(text);
                return {};
            }
            return unknownKey(p);
        });
}

// Maps each top-level key to its reader or to a nested walk. A new setting needs a branch here, or
// files that use it are refused as having an unknown key.
Error readConfig(const json& root, SandboxConfig& config) {
    return forEachKey(
        root, "", [&](const std::string& key, const json& item, const std::string& p) -> Error {
            if (key == "testIdsAlwaysFill") return readBool(item, p, config.testIdsAlwaysFill);
            if (key == "fullScreenSeconds") return readSeconds(item, p, config.fullScreenSeconds);
            if (key == "seed") {
                std::int64_t seed = 0;
                // readInt works on signed values, so the largest seed accepted is
                // 9223372036854775807, although the field is unsigned. With 0 as the lower limit,
                // the cast below keeps the value unchanged.
                if (Error e = readInt(item, p, 0, std::numeric_limits<std::int64_t>::max(), seed))
                    return e;
                config.seed = static_cast<std::uint64_t>(seed);
                return {};
            }
            if (key == "init")
                return forEachKey(item, p,
                                  [&](const std::string& k, const json& i, const std::string& q) {
                                      if (k == "status")
                                          return readBool(i, q, config.init.withStatus);
                                      if (k == "latency")
                                          return readSeconds(i, q, config.init.latencySeconds);
                                      return unknownKey(q);
                                  });
            if (key == "consent") return readConsent(item, p, config.consent);
            if (key == "reward")
                return forEachKey(
                    item, p,
                    [&](const std::string& k, const json& i, const std::string& q) -> Error {
                        if (k == "earned") return readBool(i, q, config.reward.earned);
                        if (k == "type") return readString(i, q, config.reward.type);
                        if (k == "amount") {
                            // There is no upper limit, and fractions such as 2.5 are allowed. The
                            // type is tested first because get<double>() throws on anything that
                            // is not a number.
                            if (!i.is_number() || !std::isfinite(i.get<double>()) ||
                                i.get<double>() < 0)
                                return expected(q, "an amount of 0 or more", i);
                            config.reward.amount = i.get<double>();
                            return {};
                        }
                        return unknownKey(q);
                    });
            if (key == "paid")
                return forEachKey(
                    item, p,
                    [&](const std::string& k, const json& i, const std::string& q) -> Error {
                        if (k == "value") return readBool(i, q, config.paid.withValue);
                        if (k == "micros")
                            return readInt(i, q, 0, std::numeric_limits<std::int64_t>::max(),
                                           config.paid.micros);
                        if (k == "currency") {
                            std::string code;
                            if (Error e = readString(i, q, code)) return e;
                            if (code.size() != 3)
                                return expected(q, "a three-letter currency code", i);
                            config.paid.currency = std::move(code);
                            return {};
                        }
                        if (k == "precision") {
                            std::string s = i.is_string() ? i.get<std::string>() : std::string();
                            // Compares against precisionName so that the spelling is not repeated
                            // in the test. A precision added to the enum must also be added to
                            // this list and to the message below.
                            for (auto pr :
                                 {AdValuePrecision::Unknown, AdValuePrecision::Estimated,
                                  AdValuePrecision::PublisherProvided, AdValuePrecision::Precise})
                                if (s == precisionName(pr)) {
                                    config.paid.precision = pr;
                                    return {};
                                }
                            return expected(
                                q,
                                "\"unknown\", \"estimated\", \"publisher_provided\" or \"precise\"",
                                i);
                        }
                        return unknownKey(q);
                    });
            if (key == "formats")
                return forEachKey(
                    item, p,
                    [&](const std::string& k, const json& i, const std::string& q) -> Error {
                        // The key itself picks the slot in the formats array, so a misspelt format
                        // is reported as an unknown key before its contents are looked at.
                        auto format = formatFromName(k);
                        if (!format) return unknownKey(q);
                        return readFormat(i, q, config.format(*format));
                    });
            if (key == "units")
                return forEachKey(
                    item, p,
                    [&](const std::string& k, const json& i, const std::string& q) -> Error {
                        if (k.empty()) return std::string(p) + ": a unit id must not be empty";
                        // Indexing creates the entry, so "units": {"u1": {}} adds one with every
                        // field unset, and behaviourFor then gives u1 its format's settings.
                        return readUnit(i, q, config.units[k]);
                    });
            return unknownKey(p);
        });
}

}  // namespace

// Returns either a complete config or one error line starting with the name, so a caller never
// sees settings from a file that failed halfway.
std::variant<SandboxConfig, std::string> parseSandboxConfig(std::string_view text,
                                                            std::string_view name) {
    const std::string prefix = std::string(name) + ": ";
    json root;
    try {
        // Only this call is guarded. The readers test a value's type before taking it, so they
        // report errors by return value and not by exception.
        root = json::parse(text);
    } catch (const json::exception& e) {  // a number too big for a double is out_of_range
        // The library's text after its "[json.exception...] " tag says where it broke.
        std::string what = e.what();
        if (auto tag = what.find("] "); tag != std::string::npos) what = what.substr(tag + 2);
        return prefix + "not valid JSON: " + what;
    }
    // An array or a bare number is valid JSON too. forEachKey would also refuse it, but with an
    // empty path in front of its message.
    if (!root.is_object()) return prefix + "expected a JSON object at the top";
    SandboxConfig config;
    if (Error e = readConfig(root, config)) {
        // Keys are echoed as they are; a control character in one must not break the line.
        for (char& c : *e)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        return prefix + *e;
    }
    return config;
}

// The path also serves as the name in parse errors. A file that cannot be read gives the path in
// quoted form and the reader's own message instead.
std::variant<SandboxConfig, std::string> loadSandboxConfig(const std::string& path) {
    std::string error;
    auto text = vr::readSmallFile(path, kMaxConfigBytes, error);
    if (!text) return vr::quoteText(path, 4096) + ": " + error;
    return parseSandboxConfig(*text, path);
}

}  // namespace vr::ads
