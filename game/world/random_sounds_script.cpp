/*
 * Finds the audio source on its own object at start, then on request gives that source a randomly
 * picked track and plays it.
 */
#include "game/world/random_sounds_script.hpp"

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace game {

void RandomSoundsScript::onStart() {
    Instannce = ref<RandomSoundsScript>();
    auto* own = object().getComponent<vr::AudioSource>();
    audioSource = own ? own->ref<vr::AudioSource>() : vr::Ref<vr::AudioSource>{};
}

void RandomSoundsScript::PlayRandomMusic() {
    // Must come before the draw, since an empty list has no valid index.
    if (musicList.empty()) return;
    engine().log().info("play");
    const int pick = engine().random().index(static_cast<int>(musicList.size()));
    // The source holds one clip, so a new request replaces the track of the last one.
    audioSource->setClip(musicList[static_cast<std::size_t>(pick)]);
    audioSource->play();
}

}  // namespace game
