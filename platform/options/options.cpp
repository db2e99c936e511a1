#include "platform/options/options.hpp"

#include <cmath>
#include <optional>

#include "engine/log.hpp"
#include "engine/settings_store.hpp"

namespace vr::options {
namespace {

std::string inQuotes(std::string_view key) {
    // Built by appending: g++ 12 at -O3 warns falsely about "'" + std::string.
    std::string quoted;
    quoted.reserve(key.size() + 2);
    quoted += '\'';
    quoted += key;
    quoted += '\'';
    return quoted;
}

// The store logs a value of another type itself; only range faults are reported here.
float readVolume(const SettingsStore& store, Log& log, std::string_view key, float def) {
    if (!store.hasKey(key)) return def;
    const float v = store.getFloat(key, def);
    if (std::isfinite(v) && v >= 0.0f && v <= 1.0f) return v;
    log.error("options: " + inQuotes(key) + " holds " + formatSettingValue(v) +
              ", not a volume from 0 to 1; using " + formatSettingValue(def));
    return def;
}

std::optional<int> readInt(const SettingsStore& store, Log& log, std::string_view key, int def,
                           int lo, int hi) {
    if (!store.hasKey(key)) return std::nullopt;
    const int v = store.getInt(key, def);
    if (v >= lo && v <= hi) return v;
    log.error("options: " + inQuotes(key) + " holds " + std::to_string(v) + ", not from " +
              std::to_string(lo) + " to " + std::to_string(hi) + "; using " + std::to_string(def));
    return std::nullopt;
}

bool readFlag(const SettingsStore& store, Log& log, std::string_view key, bool def) {
    return readInt(store, log, key, def ? 1 : 0, 0, 1).value_or(def ? 1 : 0) == 1;
}

std::string readName(const SettingsStore& store, Log& log, const std::string& key,
                     std::string_view def) {
    if (!store.hasKey(key)) return std::string(def);
    const std::string* v = store.findString(key);
    if (!v) return std::string(def);
    if (validBindingName(*v)) return *v;
    log.error("options: " + inQuotes(key) + " holds a malformed binding name; using '" +
              std::string(def) + "'");
    return std::string(def);
}

}  // namespace

KeyNames defaultKeyNames() {
    KeyNames out;
    for (std::size_t i = 0; i < kKeySlots.size(); ++i) out[i] = kKeySlots[i].defaultName;
    return out;
}

PadNames defaultPadNames() {
    PadNames out;
    for (std::size_t i = 0; i < kPadSlots.size(); ++i) out[i] = kPadSlots[i].defaultName;
    return out;
}

std::size_t slotCount(BindingKind kind) {
    return kind == BindingKind::Key ? kKeySlots.size() : kPadSlots.size();
}

std::string bindingKey(BindingKind kind, std::size_t slot) {
    if (slot >= slotCount(kind)) return {};
    return kind == BindingKind::Key ? "opt.key." + std::string(kKeySlots[slot].id)
                                    : "opt.pad." + std::string(kPadSlots[slot].id);
}

std::string_view defaultBinding(BindingKind kind, std::size_t slot) {
    if (slot >= slotCount(kind)) return {};
    return kind == BindingKind::Key ? kKeySlots[slot].defaultName : kPadSlots[slot].defaultName;
}

bool validBindingName(std::string_view name) {
    if (name.empty() || name.size() > kMaxBindingName) return false;
    for (char c : name)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

Options loadOptions(const SettingsStore& store, Log& log) {
    Options o;
    o.masterVolume = readVolume(store, log, kMasterVolumeKey, o.masterVolume);
    o.musicVolume = readVolume(store, log, kMusicVolumeKey, o.musicVolume);
    o.effectsVolume = readVolume(store, log, kEffectsVolumeKey, o.effectsVolume);
    o.fullscreen = readFlag(store, log, kFullscreenKey, o.fullscreen);
    o.vsync = readFlag(store, log, kVsyncKey, o.vsync);
    if (auto mode = readInt(store, log, kControlModeKey, 0, 0, 2))
        o.controlMode = vehicle::controlModeFromIndex(*mode).value_or(o.controlMode);
    o.pauseWhenUnfocused = readFlag(store, log, kPauseUnfocusedKey, o.pauseWhenUnfocused);
    for (std::size_t i = 0; i < o.keys.size(); ++i)
        o.keys[i] = readName(store, log, bindingKey(BindingKind::Key, i), kKeySlots[i].defaultName);
    for (std::size_t i = 0; i < o.pad.size(); ++i)
        o.pad[i] = readName(store, log, bindingKey(BindingKind::Pad, i), kPadSlots[i].defaultName);
    return o;
}

}  // namespace vr::options
