#include "platform/vehicle/camera_boom.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace vr::vehicle {

namespace {
constexpr float kSkin = 0.01f;  // metres
}  // namespace

void CameraClearance::begin(Engine& engine, SceneObject& target) {
    if (!physics_) physics_ = &engine.world<PhysicsWorld>();
    target_ = &target;
    const auto& components = target.components();
    if (scanned_.get() == &target && scannedCount_ == components.size()) return;
    scanned_ = target.shared_from_this();
    scannedCount_ = components.size();
    boxes_.clear();
    for (const auto& c : components)
        if (const Component& component = *c; typeid(component) == typeid(BoxVolume))
            boxes_.push_back(std::static_pointer_cast<BoxVolume>(c));
}

float CameraClearance::reach(Vec3 pivot, Vec3 wanted) const {
    const SceneObject* ignore[] = {target_};
    auto hit = physics_->sphereCast(pivot, wanted, radius, ignore);
    // A little short of touching, so a move along the face from there is clear of it.
    return hit ? std::max(hit->distance - kSkin, 0.0f) : distance(pivot, wanted);
}

Vec3 CameraClearance::clear(Vec3 pivot, Vec3 wanted) const {
    const float full = distance(pivot, wanted);
    return lift(full > 0 ? lerp(pivot, wanted, reach(pivot, wanted) / full) : wanted);
}

Vec3 CameraClearance::lift(Vec3 point) const {
    for (const Ref<BoxVolume>& ref : boxes_) {
        const BoxVolume* box = ref.get();
        if (!box || !box->isActiveAndEnabled()) continue;
        const Vec3 half = box->worldHalfExtents();
        const Vec3 centre = box->worldCenter();
        const Vec3 d = point - centre;
        const float around = half.length() + radius;  // a sphere holding the grown box
        if (d.lengthSquared() > around * around) continue;
        const Quat q = target_->rotation();
        const Vec3 axes[] = {q.right(), q.up(), q.forward()};
        const float h[] = {half.x, half.y, half.z};
        bool inside = true;
        float top = 0;  // metres from the box's centre up to its highest corner
        for (int i = 0; i < 3; ++i) {
            inside = inside && std::abs(dot(d, axes[i])) < h[i] + radius;
            top += std::abs(axes[i].y) * h[i];
        }
        if (inside) point.y = centre.y + top + radius;
    }
    return point;
}

void ClearShot::onLateUpdate() {
    SceneObject& self = object();
    SceneObject* parent = self.parent();
    if (!parent) return;
    // The line to the aim is looked at again only when the parent moved.
    if (placed_ && parent->position() == parentAt_ && parent->rotation() == parentTurn_) return;
    placed_ = true;
    parentAt_ = parent->position();
    parentTurn_ = parent->rotation();
    clearance_.begin(engine(), *parent);
    const Vec3 from = parent->toWorld(aim);
    const Vec3 at = clearance_.clear(from, parent->toWorld(place));
    self.setPose(at, Quat::lookRotation(from - at));
}

}  // namespace vr::vehicle
