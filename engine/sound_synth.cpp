// Sections: building blocks (random, oscillators, filters, envelopes), effects, music, entry.
#include "engine/sound_synth.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace vr {
namespace {

constexpr float kRate = static_cast<float>(kSynthSampleRate);
constexpr double kTau = 6.283185307179586;
constexpr float kNyquistGuard = 0.45f * kRate;  // partials above this would alias

using Buffer = std::vector<float>;

int samplesFor(double seconds) {
    return static_cast<int>(std::lround(seconds * kSynthSampleRate));
}

// Building blocks ---------------------------------------------------------------------------

/// splitmix64: our own arithmetic, so a seed gives the same sound with any standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
    float bipolar() { return unit() * 2.0f - 1.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int index(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }

private:
    std::uint64_t state_;
};

/// sin(2 pi x) for x in cycles; a parabola with one correction step, error about 0.001.
float sinCycles(float x) {
    x -= std::floor(x + 0.5f);  // [-0.5, 0.5)
    float y = 8.0f * x - 16.0f * x * std::fabs(x);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

/// Topology-preserving state-variable filter: stays stable while its cutoff moves.
class Svf {
public:
    Svf(float cutoffHz, float q) { set(cutoffHz, q); }
    void set(float cutoffHz, float q) {
        float g = std::tan(kPi * std::clamp(cutoffHz, 10.0f, 0.49f * kRate) / kRate);
        k_ = 1.0f / q;
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    void process(float x) {
        float v3 = x - ic2_;
        band_ = a1_ * ic1_ + a2_ * v3;
        low_ = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * band_ - ic1_;
        ic2_ = 2.0f * low_ - ic2_;
        high_ = x - k_ * band_ - low_;
    }
    float low(float x) {
        process(x);
        return low_;
    }
    float band(float x) {
        process(x);
        return band_;
    }
    float high(float x) {
        process(x);
        return high_;
    }

private:
    float k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
    float ic1_ = 0, ic2_ = 0, low_ = 0, band_ = 0, high_ = 0;
};

/// Rise over `attack`, exponential fall with time constant `decay` (0 holds), and a linear
/// fade over the last `release` seconds so every note ends on silence.
struct Envelope {
    float attack = 0.005f;  // s
    float decay = 0.0f;     // s
    float release = 0.02f;  // s
};

/// Sines by a recurrence four samples apart, y[n] = 2 cos(4w) y[n-4] - y[n-8]: the four
/// lanes are independent, so the loop runs on throughput rather than on one long chain.
class PartialBank {
public:
    static constexpr int kMax = 12;

    void add(float hz, double phase, float weight) {
        if (count_ == kMax) return;
        const double w = kTau * hz / kRate;
        c_[count_] = 2.0 * std::cos(4.0 * w);
        for (int q = 0; q < 4; ++q) {
            prev_[count_][q] = std::sin(phase + (q - 4) * w);
            prev2_[count_][q] = std::sin(phase + (q - 8) * w);
        }
        weight_[count_++] = weight;
    }
    bool empty() const { return count_ == 0; }

    /// Writes the weighted sum of the next m samples (m a multiple of 4) to out.
    void render(double* out, int m) {
        for (int p = 0; p < count_; ++p) {
            double a[4], b[4];
            std::copy_n(prev_[p], 4, a);
            std::copy_n(prev2_[p], 4, b);
            const double c = c_[p], w = weight_[p];
            const bool first = p == 0;  // overwrites, so out needs no clearing
            for (int j = 0; j < m; j += 4) {
                double y[4];
                for (int q = 0; q < 4; ++q) y[q] = c * a[q] - b[q];
                for (int q = 0; q < 4; ++q) {
                    b[q] = a[q];
                    a[q] = y[q];
                    out[j + q] = (first ? 0.0 : out[j + q]) + w * y[q];
                }
            }
            std::copy_n(a, 4, prev_[p]);
            std::copy_n(b, 4, prev2_[p]);
        }
    }

private:
    int count_ = 0;
    double c_[kMax]{};
    double prev_[kMax][4]{}, prev2_[kMax][4]{};
    double weight_[kMax]{};
};

/// Adds a note of harmonic partials (weights for harmonics 1, 2, 3 ...) into b.
void addTone(Buffer& b, double startSec, double durSec, float hz, float amp,
             std::initializer_list<float> harmonics, Envelope e, double phase = 0) {
    const int start = samplesFor(startSec);
    const int total = static_cast<int>(b.size());
    if (start >= total || hz <= 0) return;
    const int n = std::min(samplesFor(durSec), total - start);
    PartialBank bank;
    int k = 1;
    for (float w : harmonics) {
        if (hz * static_cast<float>(k) > kNyquistGuard) break;
        if (w != 0) bank.add(hz * static_cast<float>(k), phase * k, w);
        ++k;
    }
    if (bank.empty()) return;

    constexpr int kBlock = 64;
    const float fall = e.decay > 0 ? std::exp(-1.0f / (e.decay * kRate)) : 1.0f;
    float falls[kBlock];  // fall^j within a block
    falls[0] = 1.0f;
    for (int j = 1; j < kBlock; ++j) falls[j] = falls[j - 1] * fall;
    const float blockFall = falls[kBlock - 1] * fall;
    const float invAttack = 1.0f / static_cast<float>(std::max(1, samplesFor(e.attack)));
    const float invRelease = 1.0f / static_cast<float>(std::max(1, samplesFor(e.release)));

    double voice[kBlock];
    float g = amp;
    float* out = b.data() + start;
    for (int base = 0; base < n; base += kBlock) {
        const int m = std::min(kBlock, n - base);
        bank.render(voice, (m + 3) & ~3);
        for (int j = 0; j < m; ++j) {
            const int i = base + j;
            const float rise = static_cast<float>(i) * invAttack;
            const float fade = static_cast<float>(n - i) * invRelease;
            const float shape = (rise < 1.0f ? rise : 1.0f) * (fade < 1.0f ? fade : 1.0f);
            out[i] += g * falls[j] * shape * static_cast<float>(voice[j]);
        }
        g *= blockFall;
    }
}

/// A burst of white noise through a filter: low-pass when cutoff > 0, high-pass when < 0.
void addNoise(Buffer& b, Rng& rng, double startSec, double durSec, float cutoffHz, float decay,
              float amp) {
    int start = samplesFor(startSec);
    int total = static_cast<int>(b.size());
    if (start >= total) return;
    int n = std::min(samplesFor(durSec), total - start);
    Svf f(std::fabs(cutoffHz), 0.707f);
    const float fall = decay > 0 ? std::exp(-1.0f / (decay * kRate)) : 1.0f;
    const float release = static_cast<float>(std::max(1, n / 8));
    float g = amp;
    for (int i = 0; i < n; ++i) {
        float x = rng.bipolar();
        float y = cutoffHz > 0 ? f.low(x) : f.high(x);
        b[static_cast<std::size_t>(start + i)] +=
            g * y * std::min(1.0f, static_cast<float>(n - i) / release);
        g *= fall;
    }
}

/// A door or body hitting home: a sine falling in pitch plus a dull noise burst.
void addThump(Buffer& b, Rng& rng, double startSec, float fromHz, float toHz, float amp) {
    int start = samplesFor(startSec);
    int total = static_cast<int>(b.size());
    int n = std::min(samplesFor(0.3), total - start);
    const float fall = std::exp(-1.0f / (0.07f * kRate));
    const float glide = std::exp(-1.0f / (0.05f * kRate));
    float g = amp, hz = fromHz, phase = 0;
    for (int i = 0; i < n; ++i) {
        phase += hz / kRate;
        hz = toHz + (hz - toHz) * glide;
        float attack = std::min(1.0f, static_cast<float>(i) / 40.0f);
        b[static_cast<std::size_t>(start + i)] += g * attack * sinCycles(phase);
        g *= fall;
    }
    addNoise(b, rng, startSec, 0.15, 400.0f, 0.04f, amp * 0.9f);
}

/// The metallic tick of a latch.
void addLatch(Buffer& b, Rng& rng, double startSec, float amp) {
    addNoise(b, rng, startSec, 0.02, -2500.0f, 0.003f, amp);
    addTone(b, startSec, 0.03, 2300.0f + 300.0f * rng.bipolar(), amp * 0.3f, {1},
            {0.0005f, 0.006f, 0.005f});
}

void softClip(Buffer& b, float drive) {
    for (float& x : b) {
        float y = x * drive;
        x = y / (1.0f + std::fabs(y));
    }
}

/// Scales to the peak given, clipped to [-1, 1].
void normalise(Buffer& b, float peak) {
    float top = 0;
    for (float x : b) top = std::max(top, std::fabs(x));
    const float scale = top > 0 ? peak / top : 0.0f;
    for (float& x : b) x = std::clamp(x * scale, -1.0f, 1.0f);
}

Buffer silence(double seconds) {
    return Buffer(static_cast<std::size_t>(samplesFor(seconds)));
}

double lengthOf(const Buffer& b) {
    return static_cast<double>(b.size()) / kSynthSampleRate;
}

// Effects -----------------------------------------------------------------------------------

void horn(Rng& rng, Buffer& b) {
    const float detune = 1.0f + 0.01f * rng.bipolar();
    const Envelope e{0.015f, 0.0f, 0.06f};
    // Two reeds a third apart, rich in harmonics like a sawtooth.
    const auto reed = {1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f, 0.14f, 0.12f, 0.1f, 0.09f};
    addTone(b, 0, 0.7, 392.0f * detune, 0.5f, reed, e);
    addTone(b, 0, 0.7, 494.0f * detune, 0.45f, reed, e, 0.3);
    softClip(b, 1.8f);
}

void doorOpen(Rng& rng, Buffer& b) {
    addLatch(b, rng, 0.0, 0.8f);
    // Hinge creak: a slipping sawtooth through a narrow resonance.
    const int start = samplesFor(0.06), n = samplesFor(0.5);
    Svf body(900.0f + 200.0f * rng.unit(), 4.0f);
    const float wobble = rng.range(2.5f, 4.0f);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float hz = 80.0f + 120.0f * t + 12.0f * sinCycles(wobble * t);
        phase += hz / kRate;
        float saw = 2.0f * (phase - std::floor(phase + 0.5f));
        float env = std::min(1.0f, t / 0.05f) * std::min(1.0f, (0.5f - t) / 0.15f);
        b[static_cast<std::size_t>(start + i)] +=
            0.6f * env * body.band(saw + 0.2f * rng.bipolar());
    }
}

void doorClose(Rng& rng, Buffer& b) {
    addThump(b, rng, 0.0, 75.0f, 45.0f, 1.0f);
    const double latch = 0.02 + 0.01 * rng.unit();
    addLatch(b, rng, latch, 0.5f);
    addLatch(b, rng, latch + 0.035, 0.25f);
}

void sideDoor(Rng& rng, Buffer& b) {
    // Rollers running along the track, then the door slamming into its latch.
    const int n = samplesFor(1.0);
    Svf track(500.0f, 0.8f);
    const float rollHz = rng.range(8.0f, 11.0f);
    for (int i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = std::min(1.0f, t / 0.08f) * std::min(1.0f, (1.0f - t) / 0.1f);
        float roll = 0.6f + 0.4f * std::fabs(sinCycles(rollHz * t));
        b[static_cast<std::size_t>(i)] +=
            env * (0.8f * roll * track.low(rng.bipolar()) + 0.15f * sinCycles(60.0f * t));
    }
    addThump(b, rng, 1.0, 90.0f, 50.0f, 0.9f);
    addLatch(b, rng, 1.02, 0.6f);
}

void boarding(Rng& rng, Buffer& b) {
    const double length = lengthOf(b);
    // Several voices talking: pitched pulses through two moving formants, syllable by
    // syllable. Syllables end before the clip does, so it loops without a seam.
    for (int voice = 0; voice < 6; ++voice) {
        const float f0 = rng.range(95.0f, 230.0f);
        const float level = rng.range(0.5f, 1.0f);
        double t = rng.range(0.05f, 0.5f);
        while (t < length - 0.35) {
            const double dur = rng.range(0.08f, 0.26f);
            const float fromHz = f0 * (1.0f + 0.1f * rng.bipolar());
            const float toHz = f0 * (1.0f + 0.1f * rng.bipolar());
            Svf f1(rng.range(350.0f, 850.0f), 5.0f), f2(rng.range(900.0f, 2200.0f), 5.0f);
            const int start = samplesFor(t), n = samplesFor(dur);
            float phase = 0;
            for (int i = 0; i < n; ++i) {
                float u = static_cast<float>(i) / static_cast<float>(n);
                phase += (fromHz + (toHz - fromHz) * u) / kRate;
                float saw = 2.0f * (phase - std::floor(phase + 0.5f));
                float env = sinCycles(0.5f * u);  // a half sine over the syllable
                b[static_cast<std::size_t>(start + i)] +=
                    level * env * (f1.band(saw) + 0.6f * f2.band(saw));
            }
            t += dur + rng.range(0.03f, 0.25f);
            if (rng.unit() < 0.15f) t += 0.4;  // end of a phrase
        }
    }
}

void victory(Rng& rng, Buffer& b) {
    const auto bell = {1.0f, 0.4f, 0.2f, 0.1f};
    const float notes[] = {523.25f, 659.26f, 783.99f, 1046.5f};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        addTone(b, 0.12 * i, 0.3, notes[i], 0.35f, bell, {0.005f, 0.15f, 0.05f});
    for (float hz : notes) addTone(b, 0.5, 1.7, hz, 0.22f, bell, {0.01f, 0.8f, 0.3f});
    addTone(b, 0.5, 1.7, 130.81f, 0.35f, {1.0f, 0.5f, 0.25f}, {0.01f, 0.9f, 0.3f});
    // A few sparkles above the chord, placed by the seed.
    for (int i = 0; i < 3; ++i) {
        const float sparkle[] = {2093.0f, 2637.0f, 3136.0f};
        addTone(b, 0.6 + 1.0 * rng.unit(), 0.25, sparkle[rng.index(3)], 0.08f, {1.0f},
                {0.002f, 0.08f, 0.05f});
    }
}

void thunder(Rng& rng, Buffer& b) {
    const int total = static_cast<int>(b.size());

    // The crack: noise whose cutoff sweeps down fast.
    const int crackStart = samplesFor(rng.range(0.0f, 0.15f));
    Svf crack(4000.0f, 0.7f);
    const int crackLength = samplesFor(0.9);
    const float crackFall = std::exp(-1.0f / (0.18f * kRate));
    float g = 1.0f;
    for (int i = 0; i < crackLength && crackStart + i < total; ++i) {
        if (i % 32 == 0) {
            float t = static_cast<float>(i) / kRate;
            crack.set(250.0f + 3750.0f * std::exp(-t / 0.12f), 0.7f);
        }
        float attack = std::min(1.0f, static_cast<float>(i) / 66.0f);  // 3 ms
        b[static_cast<std::size_t>(crackStart + i)] += g * attack * crack.low(rng.bipolar());
        g *= crackFall;
    }

    // The rumble: brown noise under a few rolls that swell and die away.
    Buffer rolls(b.size());
    const int rollCount = 3 + rng.index(4);
    for (int r = 0; r < rollCount; ++r) {
        // The first roll follows the crack; the others come at random.
        const int start = r == 0 ? crackStart + samplesFor(rng.range(0.05f, 0.4f))
                                 : samplesFor(rng.range(0.1f, 2.8f));
        const float attack = static_cast<float>(samplesFor(rng.range(0.05f, 0.3f)));
        const float fall = std::exp(-1.0f / (rng.range(0.4f, 1.2f) * kRate));
        const float amp = rng.range(0.4f, 1.0f);
        float level = amp;
        for (int i = 0; start + i < total; ++i) {
            float rise = std::min(1.0f, static_cast<float>(i) / attack);
            rolls[static_cast<std::size_t>(start + i)] += level * rise;
            if (static_cast<float>(i) >= attack) level *= fall;
        }
    }
    Svf low1(150.0f, 0.7f), low2(90.0f, 0.7f), dcBlock(25.0f, 0.7f);
    const float fade = static_cast<float>(samplesFor(0.6));
    for (int i = 0; i < total; ++i) {
        const auto at = static_cast<std::size_t>(i);
        float rumble = low2.low(low1.low(rng.bipolar()));
        float tail = std::min(1.0f, static_cast<float>(total - i) / fade);
        b[at] = dcBlock.high(b[at] + 6.0f * rolls[at] * rumble) * tail;
    }
}

void engineLoop(Rng& rng, Buffer& b) {
    // 45 Hz idle: one cycle is exactly 490 samples, tiled 90 times; the slow swells make whole
    // cycles in 2 s, so the clip loops without a seam.
    constexpr int kCycle = kSynthSampleRate / 45;
    Buffer cycle(kCycle);
    for (int k = 1; k <= 30; ++k) {
        const float amp =
            rng.range(0.3f, 1.0f) / std::pow(static_cast<float>(k), k <= 14 ? 0.8f : 2.0f);
        const float phase = rng.unit();
        for (int i = 0; i < kCycle; ++i)
            cycle[static_cast<std::size_t>(i)] +=
                amp * sinCycles(phase + static_cast<float>(k * i) / static_cast<float>(kCycle));
    }
    const float firingPhase = rng.unit();
    for (std::size_t i = 0; i < b.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float swell = 1.0f + 0.15f * sinCycles(1.5f * t);
        float firing = 1.0f + 0.25f * sinCycles(22.5f * t + firingPhase);
        b[i] = cycle[i % kCycle] * swell * firing;
    }
}

void click(Rng& rng, Buffer& b) {
    addTone(b, 0, 0.06, 1800.0f, 0.8f, {1.0f, 0.3f}, {0.0005f, 0.008f, 0.01f});
    addNoise(b, rng, 0, 0.004, -3000.0f, 0.001f, 0.6f);
}

void coin(Rng& /*rng*/, Buffer& b) {
    const auto square = {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.14f};
    addTone(b, 0, 0.08, 987.77f, 0.5f, square, {0.002f, 0.0f, 0.005f});      // B5
    addTone(b, 0.08, 0.32, 1318.51f, 0.5f, square, {0.002f, 0.12f, 0.05f});  // E6
}

void spinTick(Rng& rng, Buffer& b) {
    addTone(b, 0, 0.035, 2800.0f, 0.7f, {1.0f}, {0.0003f, 0.004f, 0.008f});
    addNoise(b, rng, 0, 0.002, -4000.0f, 0.0005f, 0.5f);
}

void thump(Rng& rng, Buffer& b) {
    // A dull knock whose pitch sags as it dies, over a short burst of muffled noise.
    Svf muffle(500.0f, 0.7f);
    float phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        phase += (50.0f + 70.0f * std::exp(-t * 30.0f)) / kRate;
        const float attack = std::min(1.0f, t / 0.002f);
        b[i] = attack * (std::exp(-t * 12.0f) * sinCycles(phase) +
                         0.6f * std::exp(-t * 45.0f) * muffle.low(rng.bipolar()));
    }
}

// Music -------------------------------------------------------------------------------------

struct Chord {
    int root;      // MIDI note of the bass
    int tones[3];  // MIDI notes of the triad
};

struct Song {
    float bpm;
    int bars;
    std::vector<Chord> chords;  // one per bar, repeated
    bool hats;
};

float midiHz(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

double barSeconds(const Song& song) {
    return 4 * (60.0 / song.bpm);
}

double songSeconds(const Song& song) {
    return song.bars * barSeconds(song);
}

/// Pad, bass and an eighth-note arpeggio over the chords; every note ends inside the loop.
void music(Rng& rng, const Song& song, Buffer& b) {
    const double beat = 60.0 / song.bpm, bar = barSeconds(song), eighth = beat / 2;
    static constexpr int kPatterns[][8] = {
        {0, 1, 2, 3, 2, 1, 0, 1}, {0, 2, 1, 3, 0, 2, 1, 3}, {0, 1, 2, 1, 3, 2, 1, 2}};
    const int* pattern = kPatterns[rng.index(3)];
    for (int i = 0; i < song.bars; ++i) {
        const Chord& c = song.chords[static_cast<std::size_t>(i) % song.chords.size()];
        const double at = i * bar;
        for (int tone : c.tones)
            addTone(b, at, bar, midiHz(tone), 0.12f, {1.0f, 0.3f}, {0.15f, 0.0f, 0.25f});
        for (int half = 0; half < 2; ++half)
            addTone(b, at + half * 2 * beat, 2 * beat, midiHz(c.root), 0.35f, {1.0f, 0.5f, 0.25f},
                    {0.005f, 0.3f, 0.05f});
        const int arp[4] = {c.tones[0] + 12, c.tones[1] + 12, c.tones[2] + 12, c.tones[0] + 24};
        for (int step = 0; step < 8; ++step)
            addTone(b, at + step * eighth, eighth * 0.95, midiHz(arp[pattern[step]]), 0.18f,
                    {1.0f, 0.5f, 0.2f, 0.1f}, {0.003f, 0.18f, 0.03f});
        if (song.hats)
            for (int k = 0; k < 4; ++k)
                addNoise(b, rng, at + k * beat + eighth, 0.05, -6000.0f, 0.02f, 0.1f);
    }
}

const Song kSong1{120.0f,
                  4,
                  {{48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}}},
                  false};
const Song kSong2{96.0f,
                  4,
                  {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}},
                  false};
const Song kSong3{140.0f,
                  8,
                  {{43, {55, 59, 62}},
                   {38, {54, 57, 62}},
                   {40, {55, 59, 64}},
                   {48, {55, 60, 64}},
                   {43, {55, 59, 62}},
                   {38, {54, 57, 62}},
                   {48, {55, 60, 64}},
                   {38, {54, 57, 62}}},
                  true};

void music1(Rng& rng, Buffer& b) { music(rng, kSong1, b); }
void music2(Rng& rng, Buffer& b) { music(rng, kSong2, b); }
void music3(Rng& rng, Buffer& b) { music(rng, kSong3, b); }

struct KindInfo {
    std::string_view name;
    bool loops;
    float peak;      // loudness relative to full scale
    double seconds;  // the clip's length, rounded to whole samples
    void (*make)(Rng&, Buffer&);  // adds the sound into silence of that length
};

const KindInfo& info(SoundKind kind) {
    static const KindInfo kTable[] = {
        {"horn", false, 0.9f, 0.7, horn},
        {"door_open", false, 0.8f, 0.6, doorOpen},
        {"door_close", false, 0.9f, 0.45, doorClose},
        {"side_door", false, 0.85f, 1.3, sideDoor},
        {"boarding", true, 0.6f, 4.0, boarding},
        {"victory", false, 0.8f, 2.2, victory},
        {"thunder", false, 0.95f, 4.5, thunder},
        {"engine_loop", true, 0.6f, 2.0, engineLoop},
        {"click", false, 0.7f, 0.06, click},
        {"coin", false, 0.7f, 0.4, coin},
        {"spin_tick", false, 0.6f, 0.035, spinTick},
        {"music_1", true, 0.7f, songSeconds(kSong1), music1},
        {"music_2", true, 0.7f, songSeconds(kSong2), music2},
        {"music_3", true, 0.7f, songSeconds(kSong3), music3},
        {"thump", false, 0.9f, 0.35, thump},
    };
    static_assert(std::size(kTable) == kAllSoundKinds.size());
    return kTable[static_cast<std::size_t>(kind)];
}

/// The samples of a kind and seed, made once per process when a mixer first asks, and shared
/// by every clip (every name) made of them.
std::shared_ptr<const MadeOnce<std::vector<float>>> samplesOf(SoundKind kind, std::uint64_t seed) {
    static std::mutex mutex;
    static std::map<std::pair<SoundKind, std::uint64_t>,
                    std::shared_ptr<const MadeOnce<std::vector<float>>>>
        made;
    std::lock_guard lock(mutex);
    auto& slot = made[{kind, seed}];
    if (!slot)
        slot = std::make_shared<const MadeOnce<std::vector<float>>>([kind, seed] {
            const KindInfo& k = info(kind);
            // Mixing in the kind keeps two kinds with one seed from sharing their noise.
            Rng rng(seed * 0xD1B54A32D192ED03ull + static_cast<std::uint64_t>(kind) + 1);
            Buffer b = silence(k.seconds);
            k.make(rng, b);
            normalise(b, k.peak);
            return b;
        });
    return slot;
}

}  // namespace

std::string_view soundName(SoundKind kind) {
    return info(kind).name;
}

bool soundLoops(SoundKind kind) {
    return info(kind).loops;
}

AudioClipRef makeSound(SoundKind kind, std::uint64_t seed) {
    return makeSound(kind, seed, std::string(soundName(kind)));
}

namespace {

// Clips are immutable and every scene load asks for the same ones again: each is made once
// per process, and its samples only when a mixer wants them.
struct MadeClips {
    std::mutex mutex;
    std::map<std::tuple<SoundKind, std::uint64_t, std::string>, AudioClipRef> clips;
};

MadeClips& madeClips() {
    static MadeClips made;
    return made;
}

}  // namespace

std::size_t soundsMade() {
    MadeClips& m = madeClips();
    std::lock_guard lock(m.mutex);
    return m.clips.size();
}

void synthesiseMadeSounds() {
    std::vector<AudioClipRef> clips;
    {
        MadeClips& m = madeClips();
        std::lock_guard lock(m.mutex);
        for (const auto& [key, clip] : m.clips) clips.push_back(clip);
    }
    for (const AudioClipRef& clip : clips) clip->sampleData();  // each makes itself once
}

AudioClipRef makeSound(SoundKind kind, std::uint64_t seed, std::string name) {
    MadeClips& m = madeClips();
    std::lock_guard lock(m.mutex);
    auto [it, fresh] = m.clips.try_emplace({kind, seed, name});
    if (fresh) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = std::move(name);
        clip->sampleRate = kSynthSampleRate;
        clip->length = static_cast<double>(samplesFor(info(kind).seconds)) / kSynthSampleRate;
        clip->generated = samplesOf(kind, seed);
        it->second = std::move(clip);
    }
    return it->second;
}

}  // namespace vr
