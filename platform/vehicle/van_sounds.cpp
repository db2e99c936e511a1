#include "platform/vehicle/van_sounds.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "platform/vehicle/van_controller.hpp"

namespace vr::vehicle {

namespace {
// How much of the engine's speed the road speed makes; the throttle gives the rest, so the
// engine rises as the pedal goes down, before the van has picked up speed.
constexpr float kRoadShare = 0.75f;
}  // namespace

VanController* VanSounds::controller() {
    if (!controller_)
        if (auto* c = object().getComponent<VanController>()) controller_ = c->ref<VanController>();
    return controller_.get();
}

Body* VanSounds::body() {
    if (!body_)
        if (auto* b = object().getComponent<Body>()) body_ = b->ref<Body>();
    return body_.get();
}

float VanSounds::thumpVolume(float impactSpeed) const {
    if (!(impactSpeed >= minImpact)) return 0.0f;
    const float span = std::max(fullImpact - minImpact, 1e-3f);
    // A hit just over the threshold is still heard.
    return std::clamp(0.15f + 0.85f * (impactSpeed - minImpact) / span, 0.0f, 1.0f);
}

void VanSounds::onUpdate() {
    const auto seconds = static_cast<float>(engine().time().deltaTime());
    VanController* van = controller();
    const bool running = van && van->engineRunning;
    float target = 0;
    if (running) {
        const float top = std::max(van->maxSpeed, 1.0f);
        target = kRoadShare * std::clamp(van->speedKmh() / top, 0.0f, 1.0f) +
                 (1 - kRoadShare) * std::clamp(van->lastInput().throttle, 0.0f, 1.0f);
    }
    const float ease = std::clamp(revRate * seconds, 0.0f, 1.0f);
    engineSpeed_ += (target - engineSpeed_) * ease;
    if (AudioSource* source = engineSource.get()) follow(*source, running, seconds);
}

void VanSounds::follow(AudioSource& source, bool running, float seconds) {
    const float step = fadeOut > 0 ? seconds / fadeOut : 1.0f;
    level_ = std::clamp(level_ + (running ? step : -step), 0.0f, 1.0f);
    source.pitch = idlePitch + (topPitch - idlePitch) * engineSpeed_;
    source.volume = (idleVolume + (topVolume - idleVolume) * engineSpeed_) * level_;
    if (!source.isActiveAndEnabled()) return;
    if (running) {
        if (source.isPaused()) {
            source.unPause();
        } else if (!source.isPlaying() && engineClip) {
            source.loop = true;
            source.setClip(engineClip);
            source.play();
        }
    } else if (level_ == 0 && source.isPlaying()) {
        source.pause();  // faded out: held, so the next start picks the loop up where it was
    }
}

void VanSounds::onFixedUpdate() {
    sinceThump_ += Engine::kFixedStep;
    if (sinceThump_ < minThumpInterval || !thumpClip) return;
    AudioSource* source = impactSource.get();
    const Body* hull = source ? body() : nullptr;
    if (!hull) return;
    const float volume = thumpVolume(hull->impactSpeed());
    if (volume <= 0 || !source->isActiveAndEnabled()) return;
    source->playOneShot(thumpClip, volume);
    sinceThump_ = 0;
}

}  // namespace vr::vehicle
