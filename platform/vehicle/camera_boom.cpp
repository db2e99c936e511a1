#include "platform/vehicle/camera_boom.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics.hpp"

namespace vr::vehicle {

namespace {
constexpr float kSkin = 0.01f;  // metres
}  // namespace

float boomReach(Engine& engine, const SceneObject& target, Vec3 pivot, Vec3 wanted,
                float radius) {
    const SceneObject* ignore[] = {&target};
    auto hit = engine.world<PhysicsWorld>().sphereCast(pivot, wanted, radius, ignore);
    // A little short of touching, so a move along the face from there is clear of it.
    return hit ? std::max(hit->distance - kSkin, 0.0f) : distance(pivot, wanted);
}

Vec3 clearBoom(Engine& engine, const SceneObject& target, Vec3 pivot, Vec3 wanted,
               float radius) {
    const float full = distance(pivot, wanted);
    const float reach = boomReach(engine, target, pivot, wanted, radius);
    const Vec3 at = full > 0 ? lerp(pivot, wanted, reach / full) : wanted;
    return liftClearOf(target, at, radius);
}

Vec3 liftClearOf(const SceneObject& target, Vec3 point, float radius) {
    const Quat q = target.rotation();
    const Vec3 axes[] = {q.right(), q.up(), q.forward()};
    for (const auto& c : target.components()) {
        const auto* box = dynamic_cast<const BoxVolume*>(c.get());
        if (!box || !box->isActiveAndEnabled()) continue;
        const Vec3 half = box->worldHalfExtents();
        const float h[] = {half.x, half.y, half.z};
        const Vec3 d = point - box->worldCenter();
        bool inside = true;
        float top = 0;  // metres from the box's centre up to its highest corner
        for (int i = 0; i < 3; ++i) {
            inside = inside && std::abs(dot(d, axes[i])) < h[i] + radius;
            top += std::abs(axes[i].y) * h[i];
        }
        if (inside) point.y = box->worldCenter().y + top + radius;
    }
    return point;
}

void ClearShot::onLateUpdate() {
    SceneObject& self = object();
    SceneObject* parent = self.parent();
    const Vec3 from = parent ? parent->toWorld(aim) : aim;
    const Vec3 wanted = parent ? parent->toWorld(place) : place;
    const Vec3 at = parent ? clearBoom(engine(), *parent, from, wanted) : wanted;
    const Quat look = Quat::lookRotation(from - at);
    if (!(at == self.position()) || !(look == self.rotation())) self.setPose(at, look);
}

}  // namespace vr::vehicle
