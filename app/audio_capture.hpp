// --audio-capture: a headless run's sound, mixed frame by frame through the engine's own mixer
// as a device would hear it, into a WAV file, with the peak and loudness of each part of the
// run: each scene, and in the gameplay scene the time the van's engine runs ("driving") apart
// from the rest. The sounds are synthesised for it, which a plain headless run never does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio_mixer.hpp"
#include "engine/engine.hpp"

namespace app {

class AudioCapture {
public:
    /// All the time of one part of the run, in the order the parts were first heard.
    struct Part {
        std::string name;  // the scene's, with " driving" while the van's engine runs
        vr::LoudnessMeter meter;
    };

    explicit AudioCapture(std::filesystem::path path);
    /// Opens the file; false with a reason in `error`.
    bool open(std::string* error);
    /// After each engine frame: follows the sources and mixes the frame's time.
    void frame(vr::Engine& engine, vr::Ticks dt);
    /// Completes the file; false with a reason in `error`.
    bool finish(std::string* error);

    const std::vector<Part>& parts() const { return parts_; }
    /// One line per part: "audio capture: Van_menu 12.4 s peak -9.1 dBFS loudness -27.3 dB".
    std::vector<std::string> summary() const;

private:
    std::filesystem::path path_;
    std::ofstream file_;
    vr::AudioMixer mixer_;
    std::vector<float> buffer_;
    std::vector<std::int16_t> pcm_;
    std::vector<Part> parts_;
    std::uint64_t frames_ = 0;
    double owed_ = 0;  // fractional output frames carried to the next engine frame
};

}  // namespace app
