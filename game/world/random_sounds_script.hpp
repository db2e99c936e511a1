// A music player that plays a random track of its list on request.
#pragma once

#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace game {

class RandomSoundsScript : public vr::Component {
public:
    std::vector<vr::AudioClipRef> musicList;
    /// Replaced at start by the audio source on the component's own object.
    vr::Ref<vr::AudioSource> audioSource;
    /// The last one started; nothing reads it.
    static inline vr::Ref<RandomSoundsScript> Instannce;

    /// Plays a uniformly chosen track from its start; nothing with an empty list.
    void PlayRandomMusic();

protected:
    void onStart() override;
};

}  // namespace game
