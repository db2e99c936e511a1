// Sound through SDL2_mixer. Follows the engine's AudioSystem: each queued change (play, pause,
// unpause, stop, one-shot) becomes a mixer call on the source's channels, and every frame each
// channel's volume is set to master x the player's mix for the sound's group x source volume
// (x the one-shot's scale, x distance for spatial sources). Clips are converted to the
// device's format once and kept. While a device is open, a worker thread synthesises every
// generated sound the game has made so far, so no first play waits for its samples.
//
// No audio device is not an error: the device is retried with SDL's dummy driver, and failing
// that the game runs silent after one info line.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"
#include "engine/engine.hpp"

struct Mix_Chunk;

namespace vr::desktop {

class AudioOutput {
public:
    static constexpr int kChannels = 32;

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
    /// The mixer volume (0..128) of the source's main channel, or -1 without one.
    int mainVolume(std::uint64_t source) const;
    bool paused(std::uint64_t source) const;
    std::size_t clipsConverted() const { return chunks_.size(); }

private:
    struct Chunk {
        AudioClipRef clip;  // held so the key is not reused while the chunk lives
        std::vector<std::uint8_t> data;
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        std::uint64_t source = 0;  // 0: free
        bool main = false;
        float volumeScale = 1.0f;
        AudioGroup oneShotGroup = AudioGroup::Effects;
    };

    Mix_Chunk* chunkFor(const AudioClipRef& clip);
    int play(Mix_Chunk* chunk, bool loop);
    void forSource(std::uint64_t source, void (*op)(int channel));
    void apply(const AudioEvent& e, const std::vector<AudioSource*>& sources);
    void sweep();
    void startWarming();
    void stopWarming();
    void warm();

    Log& log_;
    bool open_ = false;
    bool dummy_ = false;
    bool reportedFull_ = false;
    int frequency_ = 0, channelsOut_ = 0;
    std::uint16_t format_ = 0;
    std::unordered_map<const AudioClip*, Chunk> chunks_;
    std::vector<Channel> channels_ = std::vector<Channel>(kChannels);

    // The sound-warming worker: woken when the game has made sounds it has not seen.
    std::thread warmer_;
    std::mutex warmMutex_;
    std::condition_variable warmWake_;
    bool warmStop_ = false;
    std::size_t warmWanted_ = 0;  // soundsMade() when last woken; guarded by warmMutex_
    std::size_t soundsSeen_ = 0;  // main thread's
};

}  // namespace vr::desktop
