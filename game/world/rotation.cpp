#include "game/world/rotation.hpp"

#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/scene_object.hpp"

namespace game {

void Rotation::onUpdate() {
    if (!x && !y && !z) return;
    const float degrees = speed * static_cast<float>(engine().time().deltaTime());
    vr::Quat q = object().localRotation();
    // Multiplying on the right turns about the object's own axes.
    if (x) q = q * vr::Quat::angleAxis(degrees, {1, 0, 0});
    if (y) q = q * vr::Quat::angleAxis(degrees, {0, 1, 0});
    if (z) q = q * vr::Quat::angleAxis(degrees, {0, 0, 1});
    // Renormalised so that hours of spinning do not drift off unit length.
    object().setLocalRotation(q.normalized());
}

}  // namespace game
