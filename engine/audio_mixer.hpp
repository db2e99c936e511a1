// The software mixer: what the player hears of the AudioSystem, as samples. The desktop feeds a
// device from it; a headless run can render it into a file. Both call it the same way: once a
// frame update() with the changes drained from the AudioSystem, and render() for as many
// frames as the output wants. The caller keeps the two from running at once (the desktop holds
// the device's lock around update()).
//
// The mix: each voice is a clip at its source's gain (the engine's master volume x the player's
// volume for the group x the source's volume, x distance for spatial sources) and, on the main
// clip, its source's pitch. On top sit fixed bus gains per group, so a full mix leaves
// headroom, and a soft limit at the output that no sample passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"

namespace vr {

/// Fixed gains under the player's volumes: music sits below the effects, and the sum of a
/// loud moment (music, engine, a thunder) stays below the limiter's knee most of the time.
struct MixBus {
    float music = 0.45f;
    float effects = 0.5f;
    float output = 1.0f;
    float gain(AudioGroup group) const { return group == AudioGroup::Music ? music : effects; }
};

/// Leaves samples below kLimiterKnee alone and bends louder ones toward kLimiterCeiling, which
/// no output reaches: about -1.4 dBFS.
inline constexpr float kLimiterKnee = 0.6f;
inline constexpr float kLimiterCeiling = 0.85f;
float softLimit(float x);

class AudioMixer {
public:
    static constexpr int kVoices = 32;

    explicit AudioMixer(int sampleRate = 22050, MixBus bus = {});

    int sampleRate() const { return sampleRate_; }
    const MixBus& bus() const { return bus_; }

    /// Follows the changes (play, pause, unpause, stop, one-shot), then sets every voice's gain
    /// and pitch from its source. A voice whose source is gone or inactive falls silent.
    void update(Engine& engine, const std::vector<AudioEvent>& events);
    /// Writes frames x 2 interleaved stereo floats, every one within +-kLimiterCeiling. Gain
    /// changes since the last call ramp over the block, so volume moves do not click.
    void render(float* out, std::size_t frames);
    /// Drops every voice and clip.
    void clear();

    // What the voices do, for tests and the front end.
    /// Voices of the source (main and one-shots, paused ones included).
    int voicesOf(std::uint64_t source) const;
    /// The player's gain (0..1, bus gains not included) on the source's main voice; -1 without.
    float mainGain(std::uint64_t source) const;
    /// The pitch of the source's main voice; 0 without.
    float mainPitch(std::uint64_t source) const;
    bool paused(std::uint64_t source) const;
    /// Distinct clips held for playing.
    std::size_t clipsHeld() const { return clips_.size(); }

private:
    struct Samples {
        AudioClipRef clip;          // held so the pointer key is not reused
        std::vector<float> clean;   // a copy, when the clip's own samples had faults
        const float* data = nullptr;
        std::size_t size = 0;
        double step = 1;  // clip samples per output frame at pitch 1
    };
    struct Voice {
        std::uint64_t source = 0;
        const Samples* samples = nullptr;
        bool main = false;
        bool loop = false;
        bool paused = false;
        bool fresh = true;  // takes its gain at once, not by a ramp from 0
        AudioGroup group = AudioGroup::Effects;
        float volumeScale = 1.0f;
        float level = 0;    // the player's gain
        float gain = 0;     // applied, bus included
        float target = 0;
        float pitch = 1.0f;
        double position = 0;  // in clip samples
    };

    const Samples* samplesFor(const AudioClipRef& clip);
    void add(Voice voice, Log& log);
    void apply(const AudioEvent& e, const std::vector<AudioSource*>& sources, Log& log);

    int sampleRate_;
    MixBus bus_;
    std::unordered_map<const AudioClip*, Samples> clips_;
    std::vector<Voice> voices_;
    std::vector<float> scratch_;
    bool reportedFull_ = false;
};

/// Peak and loudness of a stretch of output: the peak sample, and the RMS of 400 ms blocks
/// gated like a loudness meter (blocks below -70 dB, then those 10 dB below the mean of the
/// rest, are left out), without the meter's frequency weighting.
class LoudnessMeter {
public:
    explicit LoudnessMeter(int sampleRate);
    /// Interleaved stereo.
    void add(const float* stereo, std::size_t frames);
    double seconds() const;
    double peakDb() const;      // dBFS; -inf for silence
    double loudnessDb() const;  // dB of full-scale RMS; -inf when every block is gated
private:
    int sampleRate_;
    std::size_t blockFrames_;
    std::size_t frames_ = 0, inBlock_ = 0;
    double sum_ = 0;  // of squares in the block being filled
    float peak_ = 0;
    std::vector<double> blocks_;  // mean squares
};

}  // namespace vr
