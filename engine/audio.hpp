// Audio: clips, sources on scene objects and the world's list of them. Playback is kept as
// state on the engine's real-time clock (sound ignores the time scale), so a headless run knows
// what is sounding without a mixer; the desktop mixer drains the queued changes and reads the
// sources each frame (AudioMixer), scaling every volume by the engine's master volume and by
// the player's mix (a master, a music and an effects volume; see AudioMix).
//
// Each play, pause, unpause, one-shot and stop call writes a "sound" trace line, and so does a
// deactivation that silences a source (op "stop").
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/made_once.hpp"
#include "engine/math.hpp"
#include "engine/time.hpp"

namespace vr {

/// Mono sound, shared and immutable once made. A generated clip knows its name and length at
/// once and makes its samples only when a mixer first asks for them (sampleData()).
struct AudioClip {
    std::string name;
    double length = 0;           // seconds; sampleData().size() / sampleRate when it has samples
    int sampleRate = 22050;      // Hz
    std::vector<float> samples;  // in [-1, 1]; given with the clip, empty for a generated one
    /// A generated clip's samples, shared by the clips made of them (renamed copies too).
    std::shared_ptr<const MadeOnce<std::vector<float>>> generated;

    /// The samples: those given, or the generated ones, made on the first call (thread-safe).
    const std::vector<float>& sampleData() const { return generated ? generated->get() : samples; }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

/// A clip without samples, for tests and content that need only a name and a length.
AudioClipRef makeSilentClip(std::string name, double seconds);

/// A change the mixer must follow; volume, loop and position it reads from the source.
struct AudioEvent {
    enum class Kind {
        Play,   // start `clip` from 0 on the source's main channel; a pause is lifted
        Pause,  // everything on the source
        UnPause,
        Stop,     // everything on the source, one-shots included
        OneShot,  // `clip` once on a channel of its own, at volumeScale; held while paused
    };
    Kind kind = Kind::Play;
    std::uint64_t source = 0;  // AudioSource::id()
    AudioClipRef clip;
    float volumeScale = 1.0f;
};

class AudioSystem;

/// Which of the player's volume controls a sound follows.
enum class AudioGroup : std::uint8_t { Effects, Music };

/// Music for clips named "music..." (the generated tracks), effects for everything else.
AudioGroup audioGroupOf(const AudioClip* clip);

/// The player's volumes, each 0..1, on top of the engine's master volume (which the game
/// itself turns down while paused).
struct AudioMix {
    float master = 1.0f;
    float music = 1.0f;
    float effects = 1.0f;
    /// master x the group's volume.
    float gain(AudioGroup group) const;
    friend bool operator==(const AudioMix&, const AudioMix&) = default;
};

/// Plays a clip at its object's position. Deactivating the object or disabling the component
/// stops it, and it cannot start while so.
class AudioSource : public Component {
public:
    bool loop = false;
    float volume = 1.0f;       // 0..1
    bool playOnAwake = false;  // plays the clip each time the source becomes enabled
    bool spatial = false;      // the mixer attenuates it by distance from the listener
    /// The main clip's playback rate, 0.25..4, for loops such as an engine's: the mixer's
    /// alone (time() and a clip's length count at 1); one-shots play at 1.
    float pitch = 1.0f;
    /// The volume control the main clip follows; none: by the clip's name (audioGroupOf).
    std::optional<AudioGroup> group;

    const AudioClipRef& clip() const { return clip_; }
    /// A different clip stops a source that is sounding.
    void setClip(AudioClipRef clip);

    /// Starts the clip from its beginning.
    void play();
    /// Holds the clip and the one-shots where they are.
    void pause();
    void unPause();
    /// Ends the clip and the one-shots.
    void stop();
    /// Plays a clip once on top of whatever is playing; `clip()` stays as it is.
    void playOneShot(AudioClipRef clip, float volumeScale = 1.0f);

    /// The clip is sounding: played, not paused, and (unless looping) its length not yet over.
    bool isPlaying() const;
    /// Paused with something left to play.
    bool isPaused() const;
    /// Seconds into the clip, wrapped when looping; 0 when it is not playing or paused.
    double time() const;
    /// One-shots not yet over (paused ones included).
    int oneShotsPlaying() const;

    /// Given when first enabled and kept for the source's lifetime; the mixer keys its channels
    /// on it. 0 before.
    std::uint64_t id() const { return id_; }
    Vec3 position() const;

private:
    friend class AudioSystem;
    /// Joins the mixer while effective (and plays on awake); falls silent and leaves it when not.
    void membership(Membership stage) final;

    struct Voice {
        AudioClipRef clip;
        Ticks playedBefore = 0;  // real ticks played before the current run
        Ticks since = 0;         // real time the current run began
    };

    Ticks now() const;
    Ticks played(const Voice& v) const;
    bool over(const Voice& v, bool looping) const;
    bool sounding() const;
    /// Forgets playback that is over, so later calls see it stopped.
    void settle();
    void halt();
    void trace(const char* op, const AudioClipRef& clip);
    void queue(AudioEvent::Kind kind, AudioClipRef clip, float volumeScale = 1.0f);

    AudioClipRef clip_;
    bool hasMain_ = false;  // the clip was played and not stopped
    Voice main_;
    std::vector<Voice> oneShots_;
    bool paused_ = false;
    AudioSystem* system_ = nullptr;  // set while enabled
    std::uint64_t id_ = 0;
};

/// Every enabled source, in the order they became enabled, and the queue of changes for a mixer.
class AudioSystem : public EngineSystem {
public:
    /// A headless run has no mixer to drain the queue; it keeps only the newest changes.
    static constexpr std::size_t kMaxQueuedEvents = 1024;

    explicit AudioSystem(Engine& engine) : engine_(engine) {}

    /// Valid until the next frame.
    const std::vector<AudioSource*>& sources() const { return sources_; }
    std::vector<AudioEvent> drainEvents();
    std::size_t queuedEvents() const { return events_.size(); }

    /// The player's volumes; a change writes the trace line "mix" (master, music, effects, muted).
    void setMix(const AudioMix& mix);
    const AudioMix& mix() const { return mix_; }
    /// Silences everything, volumes kept (the window lost the focus); traced as "mix" too.
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    /// The gain for a group: 0 while muted, else the mix's.
    float gain(AudioGroup group) const { return muted_ ? 0.0f : mix_.gain(group); }
    /// The gain for the source's main clip (one-shots follow their own clip's group).
    float gainFor(const AudioSource& source) const;

    void lateFrame() override;

private:
    friend class AudioSource;
    void add(AudioSource& source);
    void remove(AudioSource& source);
    void push(AudioEvent event);
    void traceMix();

    std::vector<AudioSource*> sources_;
    Engine& engine_;
    std::deque<AudioEvent> events_;
    std::uint64_t nextId_ = 1;
    AudioMix mix_;
    bool muted_ = false;
};

}  // namespace vr
