/*
 * Keeps playback as arithmetic on the real-time clock, without touching samples. A voice stores
 * the ticks banked before its current run and when that run began; whether it is over follows from
 * those and the clip's length. Calls that start, pause or stop sound drop voices that have run out
 * before they change state, then queue a matching event for the mixer. A source must be enabled,
 * and so joined to the system, before it can play or queue anything.
 */
#include "engine/audio.hpp"

#include <algorithm>
#include <string_view>

#include "engine/scene_object.hpp"

namespace vr {

AudioClipRef makeSilentClip(std::string name, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = seconds > 0 ? seconds : 0;
    return clip;
}

AudioGroup audioGroupOf(const AudioClip* clip) {
    return clip && std::string_view(clip->name).starts_with("music") ? AudioGroup::Music
                                                                     : AudioGroup::Effects;
}

float AudioMix::gain(AudioGroup g) const {
    const float group = g == AudioGroup::Music ? music : effects;
    // Each volume is clamped before multiplying, so a master of 2 cannot make up for a group at
    // 0.5: the gain is 0.5.
    return std::clamp(master, 0.0f, 1.0f) * std::clamp(group, 0.0f, 1.0f);
}

// AudioSource -----------------------------------------------------------------------------------

Ticks AudioSource::now() const {
    return engine().time().realTicks();
}

Ticks AudioSource::played(const Voice& v) const {
    // 3 s banked plus a run begun 2 s ago give 5 s. While paused only the banked part counts, so
    // pause() has to bank the run before it sets paused_.
    return v.playedBefore + (paused_ ? 0 : now() - v.since);
}

bool AudioSource::over(const Voice& v, bool looping) const {
    if (!v.clip) return true;
    // The loop flag is read at the moment of asking: clearing it on a 2 s clip that has looped for
    // 5 s ends the clip at once.
    return !looping && played(v) >= secondsToTicks(v.clip->length);
}

bool AudioSource::sounding() const {
    if (hasMain_ && !over(main_, loop)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [this](const Voice& v) { return !over(v, false); });
}

void AudioSource::settle() {
    if (hasMain_ && over(main_, loop)) {
        hasMain_ = false;
        main_ = {};
    }
    std::erase_if(oneShots_, [this](const Voice& v) { return over(v, false); });
    // With nothing left to hold, the pause goes too; otherwise a later one-shot would wait for an
    // unPause().
    if (!hasMain_ && oneShots_.empty()) paused_ = false;
}

void AudioSource::trace(const char* op, const AudioClipRef& clip) {
    engine()
        .trace()
        .event("sound")
        .str("source", object().name())
        .str("op", op)
        .str("clip", clip ? std::string_view(clip->name) : std::string_view());
}

void AudioSource::queue(AudioEvent::Kind kind, AudioClipRef clip, float volumeScale) {
    if (system_) system_->push({kind, id_, std::move(clip), volumeScale});
}

void AudioSource::setClip(AudioClipRef clip) {
    if (clip == clip_) return;
    settle();
    // Stopped before clip_ changes, so the trace line and the Stop event still name the old clip.
    if (sounding()) stop();
    clip_ = std::move(clip);
}

void AudioSource::play() {
    if (!system_) {
        engine().log().error("AudioSource on " + object().name() + " cannot play " +
                             (clip_ ? clip_->name : std::string("(no clip)")) +
                             ": the source is inactive");
        return;
    }
    settle();
    trace("play", clip_);
    // Without a clip the call is traced but leaves whatever is sounding, and a pause, as they are.
    if (!clip_) return;
    const Ticks t = now();
    if (paused_) {
        // The pause is lifted for the one-shots too.
        for (auto& v : oneShots_) v.since = t;
        paused_ = false;
    }
    hasMain_ = true;
    main_ = {clip_, 0, t};
    queue(AudioEvent::Kind::Play, clip_);
}

void AudioSource::pause() {
    trace("pause", clip_);
    settle();
    if (paused_ || !sounding()) return;
    if (hasMain_) main_.playedBefore = played(main_);
    for (auto& v : oneShots_) v.playedBefore = played(v);
    paused_ = true;
    queue(AudioEvent::Kind::Pause, clip_);
}

void AudioSource::unPause() {
    trace("unpause", clip_);
    if (!paused_) return;
    const Ticks t = now();
    // Runs restart now, so the time spent paused is not counted as played.
    main_.since = t;
    for (auto& v : oneShots_) v.since = t;
    paused_ = false;
    queue(AudioEvent::Kind::UnPause, clip_);
}

void AudioSource::stop() {
    trace("stop", clip_);
    halt();
}

void AudioSource::halt() {
    settle();
    // Taken after settle(), so a source whose sounds have all run out queues no Stop.
    const bool any = hasMain_ || !oneShots_.empty();
    hasMain_ = false;
    main_ = {};
    oneShots_.clear();
    paused_ = false;
    if (any) queue(AudioEvent::Kind::Stop, clip_);
}

void AudioSource::playOneShot(AudioClipRef clip, float volumeScale) {
    if (!clip) {
        engine().log().error("AudioSource on " + object().name() + ": playOneShot without a clip");
        return;
    }
    if (!system_) {
        engine().log().error("AudioSource on " + object().name() + " cannot play " + clip->name +
                             ": the source is inactive");
        return;
    }
    settle();
    trace("oneshot", clip);
    // On a paused source the one-shot waits for unPause, like everything else on it.
    oneShots_.push_back({clip, 0, now()});
    queue(AudioEvent::Kind::OneShot, std::move(clip), volumeScale);
}

bool AudioSource::isPlaying() const {
    return hasMain_ && !paused_ && !over(main_, loop);
}

bool AudioSource::isPaused() const {
    return paused_ && sounding();
}

double AudioSource::time() const {
    if (!hasMain_ || over(main_, loop)) return 0;
    Ticks p = played(main_);
    const Ticks length = secondsToTicks(main_.clip->length);
    // 5 s into a looping 2 s clip reads as 1 s; the length check avoids a remainder by 0.
    if (loop && length > 0) p %= length;
    return ticksToSeconds(p);
}

int AudioSource::oneShotsPlaying() const {
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [this](const Voice& v) { return !over(v, false); }));
}

Vec3 AudioSource::position() const {
    return object().position();
}

void AudioSource::membership(Membership stage) {
    if (stage == Membership::Enabled) {
        system_ = &engine().world<AudioSystem>();
        // system_ and the id that add() gives must be in place before play(), which refuses
        // without a system and queues its event under that id.
        system_->add(*this);
        if (playOnAwake && clip_) play();
    } else if (stage == Membership::Disabled) {
        settle();
        if (sounding()) trace("stop", clip_);
        // Halting comes before system_ is cleared, as queue() drops events without it.
        halt();
        if (system_) system_->remove(*this);
        system_ = nullptr;
    }
}

// AudioSystem -----------------------------------------------------------------------------------

void AudioSystem::add(AudioSource& source) {
    if (source.id_ == 0) source.id_ = nextId_++;
    sources_.push_back(&source);
}

void AudioSystem::remove(AudioSource& source) {
    std::erase(sources_, &source);
}

void AudioSystem::push(AudioEvent event) {
    events_.push_back(std::move(event));
    if (events_.size() > kMaxQueuedEvents) events_.pop_front();
}

std::vector<AudioEvent> AudioSystem::drainEvents() {
    std::vector<AudioEvent> out(std::make_move_iterator(events_.begin()),
                                std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

void AudioSystem::setMix(const AudioMix& mix) {
    if (mix == mix_) return;
    mix_ = mix;
    traceMix();
}

void AudioSystem::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    traceMix();
}

void AudioSystem::traceMix() {
    engine_.trace()
        .event("mix")
        .realf("master", mix_.master)
        .realf("music", mix_.music)
        .realf("effects", mix_.effects)
        .flag("muted", muted_);
}

float AudioSystem::gainFor(const AudioSource& source) const {
    // A group set on the source wins over the clip's name; with neither a group nor a clip the
    // source counts as Effects.
    return gain(source.group.value_or(audioGroupOf(source.clip().get())));
}

void AudioSystem::lateFrame() {
    // A sound that runs out is dropped here without queuing an event, so the queue never marks a
    // natural end.
    for (auto* s : sources_) s->settle();
}

}  // namespace vr
