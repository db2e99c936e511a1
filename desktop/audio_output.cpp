#include "desktop/audio_output.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render.hpp"
#include "engine/scene_object.hpp"
#include "engine/sound_synth.hpp"

namespace vr::desktop {
namespace {

// The engine's sounds are all made at 22050 Hz: mixing at their rate spares a resampling and
// halves the memory of every converted clip.
constexpr int kFrequency = 22050;    // Hz
constexpr int kBufferSamples = 512;  // per channel, about 23 ms
constexpr float kFullVolumeWithin = 5.0f;  // metres, spatial sources
constexpr float kRolloff = 10.0f;          // metres beyond that per halving-ish step

bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kBufferSamples) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

AudioSource* findSource(const std::vector<AudioSource*>& sources, std::uint64_t id) {
    for (AudioSource* s : sources)
        if (s && s->id() == id && !s->destroyed()) return s;
    return nullptr;
}

}  // namespace

AudioOutput::~AudioOutput() { close(); }

bool AudioOutput::open() {
    if (open_) return true;
    if (!openDevice()) {
        const std::string why = SDL_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openDevice()) {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            log_.info("audio: no sound device (" + why + "); the game runs silent");
            return false;
        }
        dummy_ = true;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the next open tries for a real device again
        log_.info("audio: no sound device (" + why + "); mixing into SDL's silent dummy driver");
    } else if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::strcmp(driver, "dummy") == 0) {
        dummy_ = true;
    }
    int channels = 0;
    Mix_QuerySpec(&frequency_, &format_, &channels);
    channelsOut_ = channels;
    Mix_AllocateChannels(kChannels);
    open_ = true;
    startWarming();
    return true;
}

void AudioOutput::startWarming() {
    warmStop_ = false;
    soundsSeen_ = warmWanted_ = 0;
    warmer_ = std::thread([this] { warm(); });
}

void AudioOutput::stopWarming() {
    if (!warmer_.joinable()) return;
    {
        std::lock_guard lock(warmMutex_);
        warmStop_ = true;
    }
    warmWake_.notify_one();
    warmer_.join();
}

void AudioOutput::warm() {
    std::size_t done = 0;
    std::unique_lock lock(warmMutex_);
    for (;;) {
        warmWake_.wait(lock, [&] { return warmStop_ || warmWanted_ != done; });
        if (warmStop_) return;
        done = warmWanted_;
        lock.unlock();
        synthesiseMadeSounds();
        lock.lock();
    }
}

void AudioOutput::close() {
    if (!open_) return;
    stopWarming();
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::fill(channels_.begin(), channels_.end(), Channel{});
    open_ = false;
}

Mix_Chunk* AudioOutput::chunkFor(const AudioClipRef& clip) {
    if (!clip || clip->sampleRate <= 0) return nullptr;
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    // A generated clip is synthesised here, the first time a device is to play it.
    const std::vector<float>& samples = clip->sampleData();
    if (samples.empty()) return nullptr;
    Chunk c;
    c.clip = clip;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip->sampleRate, format_,
                          static_cast<Uint8>(channelsOut_), frequency_) < 0) {
        log_.error("audio: cannot convert clip '" + clip->name + "': " + SDL_GetError());
        chunks_.emplace(clip.get(), std::move(c));
        return nullptr;
    }
    const std::size_t bytes = samples.size() * sizeof(float);
    cvt.len = static_cast<int>(bytes);
    c.data.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    auto* out = reinterpret_cast<float*>(c.data.data());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float v = samples[i];
        out[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    cvt.buf = c.data.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        log_.error("audio: cannot convert clip '" + clip->name + "': " + SDL_GetError());
        chunks_.emplace(clip.get(), std::move(c));
        return nullptr;
    }
    const auto length = static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
    c.data.resize(length);  // the conversion needed room to work in; the result may be smaller
    c.data.shrink_to_fit();
    c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(length));
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(clip.get(), std::move(c));  // the bytes stay put: a vector's buffer moves with it
    return chunk;
}

int AudioOutput::play(Mix_Chunk* chunk, bool loop) {
    sweep();
    const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 && !reportedFull_) {
        reportedFull_ = true;
        log_.info("audio: all " + std::to_string(kChannels) + " channels busy; a sound was skipped");
    }
    return ch;
}

void AudioOutput::forSource(std::uint64_t source, void (*op)(int channel)) {
    for (int ch = 0; ch < kChannels; ++ch)
        if (channels_[static_cast<std::size_t>(ch)].source == source) op(ch);
}

void AudioOutput::sweep() {
    for (int ch = 0; ch < kChannels; ++ch) {
        Channel& c = channels_[static_cast<std::size_t>(ch)];
        if (c.source && !Mix_Playing(ch)) c = Channel{};  // finished (paused channels still play)
    }
}

void AudioOutput::apply(const AudioEvent& e, const std::vector<AudioSource*>& sources) {
    AudioSource* source = findSource(sources, e.source);
    switch (e.kind) {
        case AudioEvent::Kind::Play: {
            for (int ch = 0; ch < kChannels; ++ch) {
                Channel& c = channels_[static_cast<std::size_t>(ch)];
                if (c.source == e.source && c.main) {
                    Mix_HaltChannel(ch);
                    c = Channel{};
                }
            }
            forSource(e.source, [](int ch) { Mix_Resume(ch); });
            Mix_Chunk* chunk = chunkFor(e.clip);
            if (!chunk || !source) return;
            if (int ch = play(chunk, source->loop); ch >= 0) {
                Mix_Volume(ch, 0);  // set properly before the frame ends
                channels_[static_cast<std::size_t>(ch)] = {e.source, true, 1.0f};
            }
            return;
        }
        case AudioEvent::Kind::Pause: forSource(e.source, [](int ch) { Mix_Pause(ch); }); return;
        case AudioEvent::Kind::UnPause: forSource(e.source, [](int ch) { Mix_Resume(ch); }); return;
        case AudioEvent::Kind::Stop:
            for (int ch = 0; ch < kChannels; ++ch) {
                Channel& c = channels_[static_cast<std::size_t>(ch)];
                if (c.source == e.source) {
                    Mix_HaltChannel(ch);
                    c = Channel{};
                }
            }
            return;
        case AudioEvent::Kind::OneShot: {
            Mix_Chunk* chunk = chunkFor(e.clip);
            if (!chunk || !source) return;
            if (int ch = play(chunk, false); ch >= 0) {
                Mix_Volume(ch, 0);
                channels_[static_cast<std::size_t>(ch)] = {
                    e.source, false, std::max(e.volumeScale, 0.0f), audioGroupOf(e.clip.get())};
                if (source->isPaused()) Mix_Pause(ch);
            }
            return;
        }
    }
}

void AudioOutput::update(Engine& engine) {
    AudioSystem& audio = engine.world<AudioSystem>();
    const std::vector<AudioEvent> events = audio.drainEvents();
    if (!open_) return;
    if (const std::size_t made = soundsMade(); made != soundsSeen_) {
        soundsSeen_ = made;
        {
            std::lock_guard lock(warmMutex_);
            warmWanted_ = made;
        }
        warmWake_.notify_one();
    }
    const auto& sources = audio.sources();
    for (const AudioEvent& e : events) apply(e, sources);

    Vec3 listener{};
    if (Camera* cam = engine.world<RenderState>().activeCamera()) listener = cam->object().position();
    const float master = std::clamp(engine.masterVolume(), 0.0f, 1.0f);
    for (int ch = 0; ch < kChannels; ++ch) {
        Channel& c = channels_[static_cast<std::size_t>(ch)];
        if (!c.source) continue;
        AudioSource* s = findSource(sources, c.source);
        if (!s || !s->isActiveAndEnabled()) {
            // The source went without a stop reaching us (destroyed with its scene).
            Mix_HaltChannel(ch);
            c = Channel{};
            continue;
        }
        const float mix = c.main ? audio.gainFor(*s) : audio.gain(c.oneShotGroup);
        float v = master * mix * std::clamp(s->volume, 0.0f, 1.0f) * (c.main ? 1.0f : c.volumeScale);
        if (s->spatial) {
            const float d = distance(s->position(), listener);
            v *= 1.0f / (1.0f + std::max(0.0f, d - kFullVolumeWithin) / kRolloff);
        }
        Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
}

int AudioOutput::channelsOf(std::uint64_t source) const {
    int n = 0;
    for (int ch = 0; ch < kChannels; ++ch)
        if (channels_[static_cast<std::size_t>(ch)].source == source && Mix_Playing(ch)) ++n;
    return n;
}

int AudioOutput::mainVolume(std::uint64_t source) const {
    for (int ch = 0; ch < kChannels; ++ch) {
        const Channel& c = channels_[static_cast<std::size_t>(ch)];
        if (c.source == source && c.main) return Mix_Volume(ch, -1);
    }
    return -1;
}

bool AudioOutput::paused(std::uint64_t source) const {
    for (int ch = 0; ch < kChannels; ++ch)
        if (channels_[static_cast<std::size_t>(ch)].source == source && Mix_Paused(ch)) return true;
    return false;
}

}  // namespace vr::desktop
