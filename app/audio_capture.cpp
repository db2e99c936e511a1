/*
 * Renders each engine frame's sound into interleaved stereo floats, meters them, and appends them
 * as 16-bit samples to a WAV file. The header's sizes are unknown until the end, so open() writes
 * one for zero frames, frame() counts what it appends, and finish() goes back to overwrite the
 * header with the real count. Call them in that order; summary() reads only the meters.
 */
#include "app/audio_capture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/scene_object.hpp"
#include "engine/sound_synth.hpp"
#include "platform/vehicle/van_controller.hpp"

namespace app {
namespace {

constexpr int kChannels = 2;
constexpr std::size_t kHeaderBytes = 44;

void put32(char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(char* at, std::uint16_t v) {
    at[0] = static_cast<char>(v & 0xFF);
    at[1] = static_cast<char>(v >> 8);
}

/// A 16-bit PCM WAV header for that many frames.
void header(char* h, int rate, std::uint64_t frames) {
    // Four bytes per frame: 1000 frames give 4000 here, and 4036 in the RIFF size below, which
    // leaves out its own first 8 bytes.
    const auto data = static_cast<std::uint32_t>(frames * kChannels * 2);
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, kChannels);
    put32(h + 24, static_cast<std::uint32_t>(rate));
    put32(h + 28, static_cast<std::uint32_t>(rate * kChannels * 2));
    put16(h + 32, kChannels * 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
}

bool isDriving(vr::Engine& engine) {
    // A missing van or controller, or an inactive van, counts as not driving, even if
    // engineRunning is still set.
    const vr::SceneObject* van = engine.findAny("PlayerVan1");
    const auto* controller = van ? van->getComponent<vr::vehicle::VanController>() : nullptr;
    return controller && van->activeInHierarchy() && controller->engineRunning;
}

std::string db(double v) {
    if (!std::isfinite(v)) return "-inf";
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", v);
    return s;
}

}  // namespace

AudioCapture::AudioCapture(std::filesystem::path path)
    : path_(std::move(path)), mixer_(vr::kSynthSampleRate) {}

bool AudioCapture::open(std::string* error) {
    file_.open(path_, std::ios::binary | std::ios::trunc);
    if (!file_) {
        *error = std::strerror(errno);
        return false;
    }
    char h[kHeaderBytes];
    header(h, mixer_.sampleRate(), 0);
    file_.write(h, sizeof h);
    return static_cast<bool>(file_);
}

void AudioCapture::frame(vr::Engine& engine, vr::Ticks dt) {
    // Runs before the early return below, so events are drained and reach the mixer even when no
    // output frame is due.
    mixer_.update(engine, engine.world<vr::AudioSystem>().drainEvents());
    owed_ += vr::ticksToSeconds(dt) * mixer_.sampleRate();
    const auto n = static_cast<std::size_t>(owed_);
    // Carrying the fraction keeps the file from drifting short: at rate 1000, two 16.5 ms frames
    // give 16 samples, then 17.
    owed_ -= static_cast<double>(n);
    if (n == 0) return;
    buffer_.resize(n * kChannels);
    mixer_.render(buffer_.data(), n);

    std::string name = engine.activeSceneName();
    if (name.empty()) name = "(no scene)";
    if (isDriving(engine)) name += " driving";
    // Parts are matched by name, so returning to a scene adds to its earlier entry.
    auto part = std::find_if(parts_.begin(), parts_.end(), [&](const Part& p) { return p.name == name; });
    if (part == parts_.end())
        part = parts_.insert(parts_.end(), {name, vr::LoudnessMeter(mixer_.sampleRate())});
    // The meter gets the floats before the clamp below limits them for the file.
    part->meter.add(buffer_.data(), n);

    pcm_.resize(buffer_.size());
    for (std::size_t i = 0; i < buffer_.size(); ++i)
        pcm_[i] = static_cast<std::int16_t>(std::lround(std::clamp(buffer_[i], -1.0f, 1.0f) * 32767.0f));
    // Little-endian, as the format wants: every machine we build for is.
    file_.write(reinterpret_cast<const char*>(pcm_.data()),
                static_cast<std::streamsize>(pcm_.size() * sizeof(std::int16_t)));
    frames_ += n;
}

bool AudioCapture::finish(std::string* error) {
    char h[kHeaderBytes];
    header(h, mixer_.sampleRate(), frames_);
    file_.seekp(0);
    file_.write(h, sizeof h);
    file_.close();
    // Stream errors stick, so this also catches a write that failed in an earlier frame().
    if (!file_) {
        *error = "the write failed";
        return false;
    }
    return true;
}

std::vector<std::string> AudioCapture::summary() const {
    std::vector<std::string> lines;
    for (const Part& p : parts_) {
        char span[32];
        std::snprintf(span, sizeof span, "%.1f s", p.meter.seconds());
        lines.push_back("audio capture: " + p.name + " " + span + " peak " + db(p.meter.peakDb()) +
                        " dBFS loudness " + db(p.meter.loudnessDb()) + " dB");
    }
    return lines;
}

}  // namespace app
