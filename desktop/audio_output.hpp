// Sound through an SDL audio device fed by the engine's AudioMixer: each frame the changes the
// AudioSystem queued and the sources' volumes and pitches go to the mixer, under the device's
// lock; the device's thread renders from it. While a device is open, a worker thread
// synthesises every generated sound the game has made so far, so no first play waits for its
// samples (and a first play never synthesises under the device's lock).
//
// No audio device is not an error: the device is retried with SDL's dummy driver, and failing
// that the game runs silent after one info line.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.hpp"
#include "engine/audio_mixer.hpp"
#include "engine/engine.hpp"

namespace vr::desktop {

class AudioOutput {
public:
    static constexpr int kChannels = AudioMixer::kVoices;

    explicit AudioOutput(Log& log) : log_(log) {}
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    /// Opens the device; false when the game must run silent (logged once).
    bool open();
    void close();
    /// The device is SDL's dummy driver: mixing happens, nothing is heard.
    bool silentDriver() const { return dummy_; }

    /// Once a frame, after the engine's frame.
    void update(Engine& engine);

    /// Channels the source sounds on now (main and one-shots, paused ones included).
    int channelsOf(std::uint64_t source) const;
    /// The player's volume (0..128) of the source's main channel, or -1 without one.
    int mainVolume(std::uint64_t source) const;
    bool paused(std::uint64_t source) const;
    std::size_t clipsConverted() const;

private:
    static void feed(void* self, std::uint8_t* stream, int bytes);
    void startWarming();
    void stopWarming();
    void warm();

    Log& log_;
    bool open_ = false;
    bool dummy_ = false;
    std::uint32_t device_ = 0;
    AudioMixer mixer_;  // the device's thread renders from it; guarded by the device's lock

    // The sound-warming worker: woken when the game has made sounds it has not seen.
    std::thread warmer_;
    std::mutex warmMutex_;
    std::condition_variable warmWake_;
    bool warmStop_ = false;
    std::size_t warmWanted_ = 0;  // soundsMade() when last woken; guarded by warmMutex_
    std::size_t soundsSeen_ = 0;  // main thread's
};

}  // namespace vr::desktop
