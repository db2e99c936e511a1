/*
 * Opens one stereo float device through SDL and shares a mixer between two threads: the main
 * thread passes it events in update(), and the device's callback pulls frames from it in feed().
 * While the device is open, updates and queries from the main thread take SDL's device lock. A
 * third thread synthesises sounds and is steered by a count and a stop flag under their own mutex.
 * close() ends both other threads before it clears the mixer.
 */
#include "desktop/audio_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/sound_synth.hpp"

namespace vr::desktop {
namespace {

// The engine's sounds are all made at 22050 Hz: mixing at their rate spares a resampling; SDL
// converts to whatever the device wants.
constexpr int kFrequency = kSynthSampleRate;  // Hz
constexpr int kBufferSamples = 512;           // per channel, about 23 ms

// On success one reference on SDL's audio subsystem stays held until close(). A failure gives it
// back, so the next attempt initialises audio again and a changed driver hint takes effect.
SDL_AudioDeviceID openDevice(SDL_AudioCallback feed, void* self) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{};
    want.freq = kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferSamples;
    want.callback = feed;
    want.userdata = self;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

}  // namespace

AudioOutput::~AudioOutput() { close(); }

// Runs on the device's thread, with SDL holding the device lock. A frame is one float per channel:
// 4096 bytes / (2 * 4) = 512 frames.
void AudioOutput::feed(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    out->mixer_.render(reinterpret_cast<float*>(stream), frames);
}

bool AudioOutput::open() {
    if (open_) return true;
    device_ = openDevice(&AudioOutput::feed, this);
    if (device_ == 0) {
        // Copied now, because the second attempt may overwrite SDL's error text.
        const std::string why = SDL_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        device_ = openDevice(&AudioOutput::feed, this);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the next open tries for a real device again
        if (device_ == 0) {
            log_.info("audio: no sound device (" + why + "); the game runs silent");
            return false;
        }
        dummy_ = true;
        log_.info("audio: no sound device (" + why + "); mixing into SDL's silent dummy driver");
    } else if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::strcmp(driver, "dummy") == 0) {
        dummy_ = true;
    }
    open_ = true;
    startWarming();
    // SDL opens a device paused; feed() is not called before this.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::startWarming() {
    warmStop_ = false;
    // From zero, the next update() takes the sounds already made as new and wakes the worker for
    // them.
    soundsSeen_ = warmWanted_ = 0;
    warmer_ = std::thread([this] { warm(); });
}

void AudioOutput::stopWarming() {
    if (!warmer_.joinable()) return;
    {
        std::lock_guard lock(warmMutex_);
        // Set under the mutex, or the worker could test the flag, miss the wake-up and sleep on
        // while join() waits.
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
        // Several wake-ups during one synthesis collapse into a single further pass, since just
        // the latest count matters.
        done = warmWanted_;
        lock.unlock();
        synthesiseMadeSounds();
        lock.lock();
    }
}

void AudioOutput::close() {
    if (!open_) return;
    stopWarming();
    SDL_CloseAudioDevice(device_);  // waits for the device's thread to leave the mixer
    device_ = 0;
    mixer_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

void AudioOutput::update(Engine& engine) {
    AudioSystem& audio = engine.world<AudioSystem>();
    // Drained even when no device is open, so the queue does not grow in a silent game.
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
    // A clip the worker has not reached yet is made here, not while the device waits.
    for (const AudioEvent& e : events)
        if (e.clip) e.clip->sampleData();
    SDL_LockAudioDevice(device_);
    mixer_.update(engine, events);
    SDL_UnlockAudioDevice(device_);
}

int AudioOutput::channelsOf(std::uint64_t source) const {
    if (!open_) return 0;
    SDL_LockAudioDevice(device_);
    const int n = mixer_.voicesOf(source);
    SDL_UnlockAudioDevice(device_);
    return n;
}

int AudioOutput::mainVolume(std::uint64_t source) const {
    if (!open_) return -1;
    SDL_LockAudioDevice(device_);
    const float gain = mixer_.mainGain(source);
    SDL_UnlockAudioDevice(device_);
    // A negative gain means no main channel; otherwise 0.5 becomes 64.
    return gain < 0 ? -1 : static_cast<int>(std::lround(gain * 128.0f));
}

bool AudioOutput::paused(std::uint64_t source) const {
    if (!open_) return false;
    SDL_LockAudioDevice(device_);
    const bool p = mixer_.paused(source);
    SDL_UnlockAudioDevice(device_);
    return p;
}

std::size_t AudioOutput::clipsConverted() const {
    if (!open_) return 0;
    SDL_LockAudioDevice(device_);
    const std::size_t n = mixer_.clipsHeld();
    SDL_UnlockAudioDevice(device_);
    return n;
}

}  // namespace vr::desktop
