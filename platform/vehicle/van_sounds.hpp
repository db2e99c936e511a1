// What the van sounds like: an engine loop that follows the engine's speed, and a thump for
// each hard knock on something solid. Sits on the van's root object next to the VanController
// and its Body; plays through two audio sources the scene gives it.
#pragma once

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace vr {
class Body;
}

namespace vr::vehicle {

class VanController;

class VanSounds : public Component {
public:
    // Authored settings -----------------------------------------------------------------------
    Ref<AudioSource> engineSource;  // loops the engine clip
    Ref<AudioSource> impactSource;  // the thumps, as one-shots
    AudioClipRef engineClip;
    AudioClipRef thumpClip;

    float idlePitch = 0.8f;      // at rest with the engine running
    float topPitch = 2.2f;       // at the top speed under full throttle
    float idleVolume = 0.25f;    // the source's volume at idle
    float topVolume = 0.6f;      // flat out
    float revRate = 4.0f;        // 1/s: how fast the engine speed follows the van
    float fadeOut = 0.4f;        // seconds from engine off to silence

    float minImpact = 1.5f;      // m/s lost into a solid below which nothing sounds
    float fullImpact = 9.0f;     // m/s at which a thump plays at full volume
    float minThumpInterval = 0.25f;  // seconds between two thumps

    // State -----------------------------------------------------------------------------------
    /// 0 at idle to 1 flat out at the top speed; it eases toward what the van does.
    float engineSpeed() const { return engineSpeed_; }
    /// The volume scale of a thump for a hit at this speed (0: none).
    float thumpVolume(float impactSpeed) const;

protected:
    void onUpdate() override;
    void onFixedUpdate() override;

private:
    /// Found on the object once, not every frame.
    VanController* controller();
    Body* body();
    void follow(AudioSource& source, bool running, float seconds);

    Ref<VanController> controller_;
    Ref<Body> body_;
    float engineSpeed_ = 0;
    float level_ = 0;               // 0..1 of the running volume: fades in and out with the engine
    double sinceThump_ = 1e9;       // seconds of fixed steps since the last thump
};

}  // namespace vr::vehicle
