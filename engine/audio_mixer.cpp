/*
 * Turns play, pause, stop and one-shot events into voices and mixes them into interleaved stereo.
 * update() applies the events first, then derives each voice's target gain and pitch from its
 * source; render() reads clip samples at that pitch, ramps from the last applied gain to the
 * target and limits the sum. Voices point into the clip cache, so an entry has to outlive the
 * voices that use it. The loudness meter is independent of the mixer and measures stereo frames
 * handed to it.
 */
#include "engine/audio_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/render.hpp"
#include "engine/scene_object.hpp"

namespace vr {
namespace {

constexpr float kFullVolumeWithin = 5.0f;  // metres, spatial sources
constexpr float kRolloff = 10.0f;          // metres beyond that per halving-ish step
constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;

// Null entries and destroyed sources are passed over, so callers treat a destroyed source like an
// unknown id.
AudioSource* findSource(const std::vector<AudioSource*>& sources, std::uint64_t id) {
    for (AudioSource* s : sources)
        if (s && s->id() == id && !s->destroyed()) return s;
    return nullptr;
}

double toDb(double amplitude) {
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

}  // namespace

float softLimit(float x) {
    const float a = std::fabs(x);
    // The negated test also catches NaN, which becomes 0. Infinity goes on to the curve, where
    // tanh gives 1.
    if (!(a > kLimiterKnee)) return std::isfinite(x) ? x : 0.0f;
    // The room is 0.25, so an input of 1.0 gives 0.6 + 0.25 * tanh(1.6), about 0.83, and -1.0
    // gives about -0.83.
    constexpr float room = kLimiterCeiling - kLimiterKnee;
    // tanh keeps the slope 1 at the knee and never reaches the ceiling; rounding to float could,
    // so the result is held a hair below it.
    const float bent = kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room);
    return std::copysign(std::min(bent, kLimiterCeiling * 0.9999f), x);
}

// At least 1, because samplesFor() divides by the rate.
AudioMixer::AudioMixer(int sampleRate, MixBus bus) : sampleRate_(std::max(sampleRate, 1)), bus_(bus) {}

const AudioMixer::Samples* AudioMixer::samplesFor(const AudioClipRef& clip) {
    if (!clip || clip->sampleRate <= 0) return nullptr;
    // A clip without samples is cached too, with size 0, so later requests get nullptr without
    // asking it for samples again.
    if (auto it = clips_.find(clip.get()); it != clips_.end()) return it->second.size ? &it->second : nullptr;
    // A generated clip is synthesised here, the first time it is to be heard.
    const std::vector<float>& given = clip->sampleData();
    Samples s;
    s.clip = clip;
    // A 44100 Hz clip in a 22050 Hz mix has step 2: every output frame moves two clip samples on.
    s.step = static_cast<double>(clip->sampleRate) / sampleRate_;
    // Written as a negated <= so that NaN counts as a fault, along with infinities and values
    // beyond +-1.
    const bool faulty = std::any_of(given.begin(), given.end(),
                                    [](float v) { return !(std::fabs(v) <= 1.0f); });
    if (faulty) {
        s.clean.reserve(given.size());
        for (float v : given) s.clean.push_back(std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f);
        s.data = s.clean.data();
    } else {
        // Points into the clip's own vector, which must stay unchanged while the entry exists.
        s.data = given.data();
    }
    s.size = given.size();
    // References to unordered_map elements survive a rehash, so voices may keep the returned
    // pointer while more clips are added.
    auto [it, added] = clips_.emplace(clip.get(), std::move(s));
    if (faulty) it->second.data = it->second.clean.data();  // the copy moved with the map's node
    return it->second.size ? &it->second : nullptr;
}

void AudioMixer::add(Voice voice, Log& log) {
    // When all channels are taken the new sound is dropped and the playing ones go on. The message
    // is logged once per mixer, since clear() leaves the flag set.
    if (static_cast<int>(voices_.size()) >= kVoices) {
        if (!reportedFull_) {
            reportedFull_ = true;
            log.info("audio: all " + std::to_string(kVoices) + " channels busy; a sound was skipped");
        }
        return;
    }
    voices_.push_back(voice);
}

void AudioMixer::apply(const AudioEvent& e, const std::vector<AudioSource*>& sources, Log& log) {
    AudioSource* source = findSource(sources, e.source);
    auto ofSource = [&](const Voice& v) { return v.source == e.source; };
    switch (e.kind) {
        case AudioEvent::Kind::Play: {
            // The old main voice goes before the new clip is checked, so a Play without a usable
            // clip still ends what was playing. This also keeps one main voice per source at most.
            std::erase_if(voices_, [&](const Voice& v) { return ofSource(v) && v.main; });
            // What is left of the source are its one-shots; Play resumes them if they were paused.
            for (Voice& v : voices_)
                if (ofSource(v)) v.paused = false;
            const Samples* s = samplesFor(e.clip);
            if (!s || !source) return;
            Voice v;
            v.source = e.source;
            v.samples = s;
            v.main = true;
            v.loop = source->loop;
            add(v, log);
            return;
        }
        case AudioEvent::Kind::Pause:
        case AudioEvent::Kind::UnPause:
            for (Voice& v : voices_)
                if (ofSource(v)) v.paused = e.kind == AudioEvent::Kind::Pause;
            return;
        case AudioEvent::Kind::Stop: std::erase_if(voices_, ofSource); return;
        case AudioEvent::Kind::OneShot: {
            const Samples* s = samplesFor(e.clip);
            if (!s || !source) return;
            Voice v;
            v.source = e.source;
            v.samples = s;
            // The scale may exceed 1 to lift a quiet source; update() clamps the resulting level
            // to 1.
            v.volumeScale = std::max(e.volumeScale, 0.0f);
            v.group = audioGroupOf(e.clip.get());
            // A one-shot started on a paused source waits with the source's other voices until
            // UnPause or Play.
            v.paused = source->isPaused();
            add(v, log);
            return;
        }
    }
}

void AudioMixer::update(Engine& engine, const std::vector<AudioEvent>& events) {
    AudioSystem& audio = engine.world<AudioSystem>();
    const auto& sources = audio.sources();
    // Events come before the gain pass, so a voice added here has its gain and pitch before the
    // next render().
    for (const AudioEvent& e : events) apply(e, sources, engine.log());

    Vec3 listener{};
    if (Camera* cam = engine.world<RenderState>().activeCamera()) listener = cam->object().position();
    const float master = std::clamp(engine.masterVolume(), 0.0f, 1.0f);
    // The predicate also refreshes each voice it keeps. A source that is merely disabled loses its
    // voices altogether, so enabling it again does not resume them.
    std::erase_if(voices_, [&](Voice& v) {
        AudioSource* s = findSource(sources, v.source);
        // The source went without a stop reaching us (destroyed with its scene).
        if (!s || !s->isActiveAndEnabled()) return true;
        // The main voice looks its group up on each update and follows a change on the source; a
        // one-shot keeps the group it started with.
        const AudioGroup group = v.main ? s->group.value_or(audioGroupOf(s->clip().get())) : v.group;
        float level = master * audio.gain(group) * std::clamp(s->volume, 0.0f, 1.0f) *
                      (v.main ? 1.0f : v.volumeScale);
        if (s->spatial) {
            const float d = distance(s->position(), listener);
            // Full level up to 5 m, then 1 / (1 + excess / 10): 15 m gives 0.5 and 25 m gives a
            // third.
            level *= 1.0f / (1.0f + std::max(0.0f, d - kFullVolumeWithin) / kRolloff);
        }
        // Kept without the bus gain because mainGain() reports it. A non-finite product turns into
        // silence.
        v.level = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
        v.target = v.level * bus_.gain(group);
        if (v.fresh) v.gain = v.target;
        v.fresh = false;
        const float pitch = v.main ? s->pitch : 1.0f;
        // The lower bound keeps the read position moving forward even for a zero or negative
        // pitch.
        v.pitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
        return false;
    });
}

// out must have room for 2 * frames floats. Voices are summed in mono and the result is written to
// both channels.
void AudioMixer::render(float* out, std::size_t frames) {
    scratch_.assign(frames, 0.0f);
    float* mix = scratch_.data();
    const float inv = frames ? 1.0f / static_cast<float>(frames) : 0.0f;
    std::erase_if(voices_, [&](Voice& v) {
        // A paused voice keeps its position and gain, so it resumes where it stopped.
        if (v.paused || !v.samples) return false;
        const float* data = v.samples->data;
        const std::size_t size = v.samples->size;
        const double length = static_cast<double>(size);
        const double advance = v.samples->step * v.pitch;
        // The ramp lands on the target at the first frame of the next block: 0.2 to 0.6 over 4
        // frames plays 0.2, 0.3, 0.4, 0.5, and the next block starts at 0.6.
        const float from = v.gain, slope = (v.target - v.gain) * inv;
        double pos = v.position;
        bool over = false;
        for (std::size_t f = 0; f < frames; ++f) {
            if (pos >= length) {
                if (!v.loop) {
                    over = true;
                    break;
                }
                // Keeps the overshoot so the loop stays in time: position 101.5 in a clip of 100
                // samples continues at 1.5. The length is above 0, as samplesFor() never hands out
                // an empty clip.
                pos = std::fmod(pos, length);
            }
            const auto i = static_cast<std::size_t>(pos);
            const float frac = static_cast<float>(pos - static_cast<double>(i));
            const float a = data[i];
            // The last sample blends into the first one when looping, and into silence otherwise.
            const float b = i + 1 < size ? data[i + 1] : v.loop ? data[0] : 0.0f;
            mix[f] += (a + (b - a) * frac) * (from + slope * static_cast<float>(f));
            pos += advance;
        }
        v.position = pos;
        v.gain = v.target;
        return over;
    });
    for (std::size_t f = 0; f < frames; ++f) {
        // Limited after summing, since voices that are harmless alone can exceed the knee
        // together.
        const float y = softLimit(mix[f] * bus_.output);
        out[2 * f] = y;
        out[2 * f + 1] = y;
    }
}

// Both go together: a voice left behind would point into a freed cache entry.
void AudioMixer::clear() {
    voices_.clear();
    clips_.clear();
}

int AudioMixer::voicesOf(std::uint64_t source) const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == source; }));
}

float AudioMixer::mainGain(std::uint64_t source) const {
    for (const Voice& v : voices_)
        if (v.source == source && v.main) return v.level;
    return -1.0f;
}

float AudioMixer::mainPitch(std::uint64_t source) const {
    for (const Voice& v : voices_)
        if (v.source == source && v.main) return v.pitch;
    return 0.0f;
}

bool AudioMixer::paused(std::uint64_t source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.source == source && v.paused; });
}

// LoudnessMeter -------------------------------------------------------------------------------

LoudnessMeter::LoudnessMeter(int sampleRate)
    : sampleRate_(std::max(sampleRate, 1)),
      blockFrames_(std::max<std::size_t>(1, static_cast<std::size_t>(sampleRate_) * 2 / 5)) {}

// A block may span several calls. An unfinished block counts toward the peak and the seconds but
// not toward the loudness.
void LoudnessMeter::add(const float* stereo, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        const float l = stereo[2 * f], r = stereo[2 * f + 1];
        peak_ = std::max({peak_, std::fabs(l), std::fabs(r)});
        // The mean of both channels' squares, so equal channels measure the same as either one
        // alone.
        sum_ += 0.5 * (static_cast<double>(l) * l + static_cast<double>(r) * r);
        if (++inBlock_ == blockFrames_) {
            blocks_.push_back(sum_ / static_cast<double>(blockFrames_));
            sum_ = 0;
            inBlock_ = 0;
        }
    }
    frames_ += frames;
}

double LoudnessMeter::seconds() const {
    return static_cast<double>(frames_) / sampleRate_;
}

double LoudnessMeter::peakDb() const {
    return toDb(peak_);
}

double LoudnessMeter::loudnessDb() const {
    // Mean of the blocks above the floor, or 0 when none passes.
    auto meanOf = [&](double floor) {
        double sum = 0;
        std::size_t n = 0;
        for (double b : blocks_)
            if (b > floor) {
                sum += b;
                ++n;
            }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const double absolute = std::pow(10.0, -70.0 / 10.0);  // mean squares are power
    const double ungated = meanOf(absolute);
    if (ungated <= 0) return -std::numeric_limits<double>::infinity();
    // The second gate is a tenth of the first mean. Blocks of 0.01 and 0.0001 average 0.00505, the
    // gate becomes 0.000505, only 0.01 passes, and the result is -20 dB.
    const double gated = meanOf(ungated * std::pow(10.0, -10.0 / 10.0));
    return gated > 0 ? 10.0 * std::log10(gated) : -std::numeric_limits<double>::infinity();
}

}  // namespace vr
