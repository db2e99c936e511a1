// Physics: box volumes (triggers and solids) and bodies, stepped at the engine's fixed step.
// Trigger enter and leave are gathered during a step and delivered after it, to the components
// of both the zone's object and the body's object, so handlers may move, disable or destroy.
//
// A trigger zone reports a body when any volume carried by that body (solid or trigger, other
// than the zone itself) overlaps it; touching counts. A zone carried by a body never reports
// that body. Each (zone, volume) pair enters once and leaves once; the zone's object is told
// with the volume, the volume's object and its body's object are told with the zone, and the
// trace gets a "trigger" line. A volume that is disabled, deactivated or destroyed goes silent:
// no leave, and nothing still queued in the same delivery. Every live component of an active
// object is told, enabled or not.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/math.hpp"

namespace vr {

class Body;
class PhysicsWorld;

/// An oriented box on a scene object, moving with the object's world pose. A trigger reports
/// bodies entering and leaving it; a solid (not a trigger, carried by no dynamic body) stops
/// dynamic bodies in the ground plane. A solid whose top is within 0.25 m of a body's base is
/// ground the body drives over, not a wall. The step re-poses a volume only when it or its
/// object moved, so center, size and isTrigger are authored data: set them before the volume's
/// first step; a later change is seen when its object next moves or it is enabled again.
class BoxVolume final : public Component {
public:
    Vec3 center{};       // metres, in the object's local space
    Vec3 size{1, 1, 1};  // metres, full extents, scaled by the object's scale
    bool isTrigger = false;

    /// The body this volume moves with: its own object's or the nearest one above it that is
    /// active and enabled; nullptr for a static volume.
    Body* attachedBody() const;
    Vec3 worldCenter() const;       // metres
    Vec3 worldHalfExtents() const;  // metres, along the object's own axes

private:
    friend class PhysicsWorld;
    void membership(Membership stage) final;
    /// Calls a component's trigger hook; the hooks are protected, a volume may reach them.
    static void callTriggerHook(Component& target, BoxVolume& other, bool enter);
    int proxy_ = -1;  // the world's slot for this volume
};

/// A moving body. Dynamic bodies integrate their velocity each fixed step (damped first, then
/// moved) and are pushed out of solid boxes in the x/z plane, losing the velocity into them and
/// a little of the rest to friction, so they slide along; kinematic ones move only when their
/// pose is set. Either kind triggers zones.
class Body final : public Component {
public:
    bool isKinematic = false;
    float drag = 0.0f;          // linear damping, 1/s: v *= 1 / (1 + drag * dt) each step
    float angularDrag = 0.05f;  // the same for the angular velocity
    bool interpolate = false;   // the renderer shows a pose between the last two steps
    Vec3 velocity{};            // m/s, world
    Vec3 angularVelocity{};     // rad/s, world (the game turns about y)

    /// The hardest hit on a solid in the last fixed step: the speed lost into it, m/s (0 when
    /// the body met nothing). For impact sounds and the like; read it in onFixedUpdate.
    float impactSpeed() const { return impactSpeed_; }

    /// Pose at the previous fixed step, for interpolation.
    Vec3 previousPosition() const { return previousPosition_; }
    Quat previousRotation() const { return previousRotation_; }
    /// Out of the last solid that took velocity from this body in the last step (ground
    /// plane, unit length); zero when none did.
    Vec3 contactNormal() const { return contactNormal_; }

private:
    friend class PhysicsWorld;
    void membership(Membership stage) final;
    Vec3 previousPosition_{};
    Quat previousRotation_{};
    Vec3 contactNormal_{};
    float impactSpeed_ = 0;
    int slot_ = -1;  // the world's slot for this body while it is registered
};

/// The first volume a cast meets.
struct CastHit {
    float distance = 0;  // metres along the cast to where the sphere first touches; 0 inside
    Vec3 point{};        // the sphere's centre there, world
    Vec3 normal{};       // the face it touched, outward, world; against the cast when inside
    const BoxVolume* volume = nullptr;
};

class PhysicsWorld : public EngineSystem {
public:
    /// A body sliding along a solid loses this share of the speed the solid stopped from its
    /// speed along it.
    static constexpr float kSlideFriction = 0.2f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    void fixedStep(double seconds) override;
    void sceneUnloading() override;

    // Registration, called by the components.
    void add(BoxVolume& volume);
    void remove(BoxVolume& volume);
    void add(Body& body);
    void remove(Body& body);

    /// Sweeps a sphere of `radius` (0: a ray) from `from` to `to` and returns the first solid it
    /// meets: the solids that stop bodies and the boxes of dynamic bodies, as posed at the last
    /// step; never a trigger. Objects in `ignore` are skipped with everything below them. A
    /// start inside a solid hits at distance 0. Reads the world only; the step is unchanged.
    std::optional<CastHit> sphereCast(Vec3 from, Vec3 to, float radius,
                                      std::span<const SceneObject* const> ignore = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vr
