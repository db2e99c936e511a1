// A parked or waiting traffic car: blinks while the player's van is near and honks once per
// approach.
#pragma once

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"

namespace game {

/// Sits on the object of the car's trigger zone. Only volumes on objects tagged "Player" count.
/// The horn is ready again 5 s (scaled) after each exit, so a quick return blinks but stays quiet.
class TrafficBehavior : public vr::Component {
public:
    vr::Ref<vr::SceneObject> Blinker;
    vr::Ref<vr::SceneObject> Headlights;   // not switched by the car
    vr::Ref<vr::SceneObject> BrakeLights;  // not switched by the car
    vr::Ref<vr::AudioSource> horn;

protected:
    void onTriggerEnter(vr::BoxVolume& other) override;
    void onTriggerLeave(vr::BoxVolume& other) override;

private:
    vr::Sequence Hornoff();

    bool hornPlayed = false;  // the horn sounded during the current approach
};

}  // namespace game
