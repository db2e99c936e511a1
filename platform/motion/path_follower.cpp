#include "platform/motion/path_follower.hpp"

#include <cmath>
#include <string>

#include "engine/animator.hpp"
#include "engine/engine.hpp"
#include "platform/motion/steering.hpp"

namespace vr::motion {

namespace {
// Float steps of a frame's travel leave a sliver short of a waypoint; within this distance the
// waypoint counts as reached, so arrival lands on the frame the speed predicts.
constexpr double kArriveTolerance = 1e-4;  // m
}  // namespace

void PathFollower::onEnable() {
    if (!begun_ || (finished_ && restartOnEnable)) {
        begin();
        return;
    }
    if (!finished_) setWalking(true);
}

void PathFollower::onDisable() { setWalking(false); }

void PathFollower::begin() {
    begun_ = true;
    finished_ = false;
    target_ = 0;
    route_.clear();
    if (SceneObject* p = path.get()) {
        for (SceneObject* c : p->children())
            if (c != &object()) route_.push_back(c->position());
    } else {
        route_ = waypoints;
    }
    if (route_.empty()) {
        engine().log().error("PathFollower on " + object().path() + ": no waypoints; not moving");
        finish();
        return;
    }
    if (!(speed > 0) || !std::isfinite(speed)) {
        engine().log().error("PathFollower on " + object().path() + ": speed " +
                             std::to_string(speed) + " m/s is not positive; not moving");
        finish();
        return;
    }
    setWalking(true);
}

void PathFollower::finish() {
    finished_ = true;
    setWalking(false);
}

void PathFollower::setWalking(bool value) {
    if (walking_ == value) return;
    walking_ = value;
    if (!walkFlag.empty()) {
        if (auto* animator = object().getComponentInParent<Animator>())
            animator->setBool(walkFlag, value);
        else
            engine().log().error("PathFollower on " + object().path() + ": no animator for flag " +
                                 walkFlag);
    }
    if (onWalkingChanged) onWalkingChanged(value);
}

void PathFollower::onUpdate() {
    if (!walking_) return;
    SceneObject& self = object();
    Vec3 position = self.position();
    double budget = static_cast<double>(speed) * engine().time().deltaTime();
    // Travel left over at a waypoint carries on to the next, so corners cost no time. A loop
    // of near-zero length would spin here, hence the cap of one lap per frame.
    for (std::size_t arrivals = 0; budget > 0 && arrivals <= route_.size(); ++arrivals) {
        Vec3 goal = route_[target_];
        double remaining = distance(position, goal);
        if (remaining > budget + kArriveTolerance) {
            position += (goal - position) * static_cast<float>(budget / remaining);
            budget = 0;
            break;
        }
        position = goal;
        budget -= remaining;
        if (target_ + 1 < route_.size()) {
            ++target_;
        } else if (loop) {
            target_ = 0;
        } else {
            self.setPosition(position);
            finish();
            return;
        }
    }
    Vec3 heading = route_[target_] - position;
    self.setPosition(position);
    float turn = rotationSpeed * static_cast<float>(engine().time().deltaTime());
    Quat facing = turnYawToward(self.rotation(), heading, turn);
    if (!(facing == self.rotation())) self.setRotation(facing);
}

}  // namespace vr::motion
