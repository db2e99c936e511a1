#include "scenes/ui_sound.hpp"

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sound_synth.hpp"
#include "engine/ui.hpp"

namespace scenes {
namespace {
constexpr float kClickVolume = 0.8f;
// Presses closer than this (a script's, or a tap that both presses and clicks "back") give one
// click, not a burst that piles up.
constexpr double kMinClickGap = 0.05;  // real seconds
}  // namespace

void registerClickSound(vr::Engine& engine) {
    engine.world<vr::UiSystem>().setClickHook(
        [&engine, source = vr::Ref<vr::AudioSource>(), clip = vr::AudioClipRef(),
         last = -1.0](vr::Button&) mutable {
            const double now = engine.time().realTime();
            if (last >= 0 && now - last < kMinClickGap) return;
            if (!source) {
                // Made at the first click, so a run that never clicks has no extra object.
                vr::SceneObject& o = engine.createObject(kUiSoundObject);
                engine.keepAlive(o);
                source = o.addComponent<vr::AudioSource>().ref<vr::AudioSource>();
                source->volume = kClickVolume;
                clip = vr::makeSound(vr::SoundKind::Click);
            }
            if (!source->isActiveAndEnabled()) return;
            source->playOneShot(clip);
            last = now;
        });
}

}  // namespace scenes
