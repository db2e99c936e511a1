// The software mixer: voices follow their sources, pitch, the fixed bus gains, the soft limit at
// the output, and the loudness meter the capture reports with.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio.hpp"
#include "engine/audio_mixer.hpp"
#include "engine/scene_object.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr {
namespace {

using vr::testing::EngineTest;

constexpr int kRate = 22050;

AudioClipRef clipOf(std::string name, std::vector<float> samples) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    // Taken before the move on the next line, which leaves `samples` without a size to rely on.
    c->length = static_cast<double>(samples.size()) / kRate;
    c->samples = std::move(samples);
    return c;
}

/// A constant level, so the output shows the gain applied.
AudioClipRef dc(float level, double seconds, std::string name = "tone") {
    return clipOf(std::move(name), std::vector<float>(static_cast<std::size_t>(seconds * kRate), level));
}

/// A sine of `hz`, to count its zero crossings.
AudioClipRef sine(float hz, double seconds) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * static_cast<float>(std::sin(2 * kPi * hz * static_cast<double>(i) / kRate));
    return clipOf("tone", std::move(s));
}

class AudioMixerTest : public EngineTest {
protected:
    AudioSource& source(AudioClipRef clip, bool loop = true) {
        auto& s = engine.createObject("src" + std::to_string(++made_)).addComponent<AudioSource>();
        s.loop = loop;
        s.setClip(std::move(clip));
        return s;
    }
    /// One engine frame, then the mixer follows it and renders `frames` of output (left only).
    std::vector<float> frame(std::size_t frames = 2205) {
        // The engine steps first, so the mixer takes up the sources and events as the frame left
        // them.
        step();
        mixer.update(engine, engine.world<AudioSystem>().drainEvents());
        std::vector<float> stereo(frames * 2);
        mixer.render(stereo.data(), frames);
        std::vector<float> left(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
            left[i] = stereo[2 * i];
        }
        return left;
    }
    static float peak(const std::vector<float>& v) {
        float p = 0;
        for (float x : v) p = std::max(p, std::fabs(x));
        return p;
    }

    // The three gains differ, so a sound sent to the wrong bus comes out at a level the tests
    // would notice. Declared before `mixer`, whose initialiser reads it.
    MixBus bus{0.5f, 0.25f, 1.0f};
    AudioMixer mixer{kRate, bus};
    int made_ = 0;
};

// The clip's name is what sets the two groups apart here: "tone" is expected at the effects gain,
// "music_x" at the music gain.
TEST_F(AudioMixerTest, GainIsThePlayersVolumesTimesTheBusOfTheGroup) {
    auto& effect = source(dc(0.4f, 1.0));
    effect.volume = 0.5f;
    step();
    effect.play();
    auto out = frame();
    // The last sample is read because a gain change is ramped over the block and reaches its
    // target at the end.
    EXPECT_NEAR(out.back(), 0.4f * 0.5f * bus.effects, 1e-5f);
    EXPECT_FLOAT_EQ(mixer.mainGain(effect.id()), 0.5f) << "the player's gain, bus not included";

    effect.stop();
    auto& music = source(dc(0.4f, 1.0, "music_x"));
    step();
    music.play();
    engine.setMasterVolume(0.5f);
    out = frame();
    EXPECT_NEAR(out.back(), 0.4f * 0.5f * bus.music, 1e-5f);
    EXPECT_EQ(mixer.voicesOf(effect.id()), 0);
}

TEST_F(AudioMixerTest, AVolumeChangeRampsOverTheBlockInsteadOfJumping) {
    auto& s = source(dc(0.8f, 1.0));
    step();
    s.play();
    auto out = frame();
    const float full = out.back();
    // The volume drops between two blocks. The next block must begin near the old level, pass half
    // of it in the middle and not rise on the way, with 1e-6 allowed for rounding.
    s.volume = 0.0f;
    out = frame();
    EXPECT_NEAR(out.front(), full, full * 0.01f) << "starts where it was";
    EXPECT_NEAR(out[out.size() / 2], full / 2, full * 0.01f);
    for (std::size_t i = 1; i < out.size(); ++i) ASSERT_LE(out[i], out[i - 1] + 1e-6f);
    out = frame();
    EXPECT_EQ(peak(out), 0.0f);
}

TEST_F(AudioMixerTest, PitchPlaysTheMainClipFasterOrSlower) {
    auto crossings = [](const std::vector<float>& v) {
        int n = 0;
        // Adds one for a change of sign, zero counting as positive. A sine crosses twice a cycle,
        // so half a second of 100 Hz is 50 cycles and about 100 crossings.
        for (std::size_t i = 1; i < v.size(); ++i) n += (v[i - 1] < 0) != (v[i] < 0);
        return n;
    };
    // The three half-second blocks use up 0.5, 1.0 and 0.25 s of the clip, 1.75 s in all, so the 2
    // s clip does not wrap while crossings are counted.
    auto& s = source(sine(100, 2.0));
    step();
    s.play();
    const int atOne = crossings(frame(kRate / 2));
    EXPECT_NEAR(atOne, 100, 2);  // half a second of 100 Hz
    s.pitch = 2.0f;
    EXPECT_NEAR(crossings(frame(kRate / 2)), 2 * atOne, 3);
    s.pitch = 0.5f;
    EXPECT_NEAR(crossings(frame(kRate / 2)), atOne / 2, 2);
    EXPECT_FLOAT_EQ(mixer.mainPitch(s.id()), 0.5f);
    s.pitch = 100.0f;
    frame(16);
    EXPECT_FLOAT_EQ(mixer.mainPitch(s.id()), 4.0f) << "held to its range";
}

TEST_F(AudioMixerTest, PauseHoldsAndOneShotsEndAndAGoneSourceFallsSilent) {
    auto& s = source(dc(0.5f, 1.0));
    step();
    s.play();
    // The one-shot is 1102 samples long: the 16-frame block leaves it sounding as the second
    // voice, and the 2205 frames after unPause outlast it.
    s.playOneShot(dc(0.5f, 0.05), 0.5f);
    frame(16);
    EXPECT_EQ(mixer.voicesOf(s.id()), 2);
    s.pause();
    auto out = frame();
    EXPECT_TRUE(mixer.paused(s.id()));
    EXPECT_EQ(peak(out), 0.0f);
    s.unPause();
    frame();  // 0.1 s: the one-shot is over
    EXPECT_EQ(mixer.voicesOf(s.id()), 1);
    // Copied now, since the source is gone once the next frame ends, while the mixer is still
    // asked by id.
    const std::uint64_t id = s.id();
    engine.destroy(s.object());
    out = frame();
    EXPECT_EQ(mixer.voicesOf(id), 0);
    EXPECT_EQ(peak(out), 0.0f);
}

TEST_F(AudioMixerTest, NoSampleReachesTheCeilingHoweverManySoundsPileUp) {
    AudioMixer loud{kRate, MixBus{1.0f, 1.0f, 1.0f}};
    std::vector<AudioSource*> all;
    for (int i = 0; i < 12; ++i) all.push_back(&source(dc(i % 2 ? 1.0f : -1.0f, 1.0)));
    all.push_back(&source(clipOf("faulty", {NAN, 5.0f, -INFINITY, 0.5f})));
    step();
    for (AudioSource* s : all) s->play();
    for (int i = 0; i < 3; ++i) {
        step();
        loud.update(engine, engine.world<AudioSystem>().drainEvents());
        std::vector<float> out(2 * 2205);
        loud.render(out.data(), 2205);
        // A NaN would fail this as well, since comparisons with NaN are false, so the broken
        // samples of "faulty" must not come through either.
        for (float x : out) ASSERT_LT(std::fabs(x), kLimiterCeiling);
    }
    // Below the knee the limit changes nothing; above it, it only ever bends towards the ceiling.
    EXPECT_EQ(softLimit(0.5f), 0.5f);
    EXPECT_EQ(softLimit(-kLimiterKnee), -kLimiterKnee);
    EXPECT_LT(softLimit(0.7f), 0.7f);
    EXPECT_GT(softLimit(0.8f), softLimit(0.7f));
    EXPECT_LT(softLimit(1e9f), kLimiterCeiling);
    EXPECT_EQ(softLimit(NAN), 0.0f);
    EXPECT_LT(20 * std::log10(kLimiterCeiling), -1.0f) << "the ceiling is below -1 dBFS";
}

TEST(LoudnessMeterTest, PeakAndGatedLoudnessOfKnownSignals) {
    LoudnessMeter meter(kRate);
    // That is 26460 frames, or 1.2 s, which at 440 Hz is 528 full cycles, so no part cycle skews
    // the mean level.
    constexpr int kTone = kRate * 6 / 5;  // three whole blocks
    std::vector<float> stereo(2 * kTone);
    for (int i = 0; i < kTone; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = 0.5f * static_cast<float>(std::sin(2 * kPi * 440 * i / kRate));
    meter.add(stereo.data(), kTone);
    // A peak of 0.5 is about -6.02 dB. A sine's RMS is its peak over the root of two, so its
    // loudness is about -9.03 dB.
    EXPECT_NEAR(meter.peakDb(), 20 * std::log10(0.5), 0.05);
    EXPECT_NEAR(meter.loudnessDb(), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
    // Silence after it is gated out: the loudness stays that of the tone.
    std::vector<float> quiet(2 * kRate, 0.0f);
    // Without the gate, 1 s of silence after 1.2 s of tone would cut the mean power to 1.2/2.2,
    // about 2.6 dB lower and far outside the 0.1 allowed.
    meter.add(quiet.data(), kRate);
    EXPECT_NEAR(meter.loudnessDb(), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
    EXPECT_DOUBLE_EQ(meter.seconds(), 2.2);

    LoudnessMeter silent(kRate);
    silent.add(quiet.data(), kRate);
    EXPECT_TRUE(std::isinf(silent.peakDb()));
    EXPECT_TRUE(std::isinf(silent.loudnessDb()));
}

}  // namespace
}  // namespace vr
