/*
 * Moves a character over the ground each frame, either toward the autopilot target or by the move
 * input, and turns it toward its travel. onUpdate first works out the next position, then compares
 * it with the current one; that comparison decides whether the object is written and what
 * setWalking reports.
 */
#include "platform/motion/character_controller.hpp"

#include "engine/engine.hpp"
#include "platform/motion/steering.hpp"

namespace vr::motion {

namespace {
constexpr float kDeadZone = 0.1f;          // of full stick deflection
constexpr float kArriveTolerance = 1e-4f;  // m: closer than this counts as on the target
}  // namespace

SceneObject& CharacterController::subject() const {
    SceneObject* c = character.get();
    return c ? *c : object();
}

// Exact comparison works because the arriving step copies the target's x and z instead of adding a
// distance.
bool CharacterController::atAutopilotTarget() const {
    if (!autopilotTarget) return false;
    Vec3 p = subject().position();
    return p.x == autopilotTarget->x && p.z == autopilotTarget->z;
}

void CharacterController::setWalking(bool value) {
    // Called every frame, so this keeps onWalkingChanged to real changes.
    if (walking_ == value) return;
    walking_ = value;
    if (onWalkingChanged) onWalkingChanged(value);
}

void CharacterController::onDisable() {
    basisYaw_.reset();
    setWalking(false);
}

void CharacterController::onUpdate() {
    SceneObject& self = subject();
    const float dt = static_cast<float>(engine().time().deltaTime());
    const Vec3 position = self.position();
    Vec3 next = position;

    if (autopilotTarget) {
        Vec3 toGoal{autopilotTarget->x - position.x, 0, autopilotTarget->z - position.z};
        float remaining = toGoal.length();
        float reach = walkSpeed * dt;
        // At 2.5 m/s and 0.02 s the reach is 0.05 m: with 0.03 m left the character lands on the
        // target, with 0.2 m left it covers a quarter of the way.
        if (remaining <= reach + kArriveTolerance)
            next = {autopilotTarget->x, position.y, autopilotTarget->z};
        else if (reach > 0)
            next = position + toGoal * (reach / remaining);
    } else if (inputEnabled) {
        Vec2 in = engine().input().moveInput();
        float amount = in.length();
        if (amount >= kDeadZone) {
            // Caps diagonals: (1, 1) has length 1.41 and is scaled to length 1. Shorter input is
            // kept, so half deflection walks at half speed.
            if (amount > 1) in = in * (1 / amount);
            // The camera's yaw as the input began: while it is held the directions stay put,
            // whatever the camera does meanwhile.
            if (!basisYaw_) {
                SceneObject* cam = camera.get();
                basisYaw_ = cam ? cam->rotation().yawDegrees() : 0.0f;
            }
            const Quat basis = Quat::yaw(*basisYaw_);
            Vec3 step = (basis.right() * in.x + basis.forward() * in.y) * (walkSpeed * dt);
            next = {position.x + step.x, position.y, position.z + step.z};
        } else {
            basisYaw_.reset();
        }
    }
    // Input that resumes after the autopilot or a disabled spell takes the camera's yaw afresh.
    if (autopilotTarget || !inputEnabled) basisYaw_.reset();

    // The landing frame still counts as moving; the stop is reported on the next update.
    bool moving = !(next == position);
    if (moving) {
        self.setPosition(next);
        Quat facing = turnYawToward(self.rotation(), next - position, turnSpeed * dt);
        if (!(facing == self.rotation())) self.setRotation(facing);
    }
    setWalking(moving);
}

}  // namespace vr::motion
