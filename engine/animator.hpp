// Animators: named flags that scripts set ("open", "walk", "bend") and pose drivers that turn
// those flags into motion of scene objects (a door swinging, a body bending or sitting).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/time.hpp"

namespace vr {

/// Named boolean flags and float parameters. A name never set reads as false / 0.
class Animator : public Component {
public:
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;

    const std::map<std::string, bool, std::less<>>& bools() const { return bools_; }
    /// Counts changes of the flags, so a reader can tell nothing changed without reading them.
    std::uint64_t flagsVersion() const { return flagsVersion_; }

private:
    std::map<std::string, bool, std::less<>> bools_;
    std::uint64_t flagsVersion_ = 0;
    std::map<std::string, float, std::less<>> floats_;
};

/// One state of a pose driver: while `flag` equals `value` the object heads for this local pose.
struct PoseRule {
    std::string flag;
    bool value = true;
    Vec3 position{};  // metres, local to the parent
    Quat rotation{};
};

/// Moves its object's local pose towards the target picked by the flags of the nearest Animator
/// on the object or above it: the last rule that matches, or the pose the object had when this
/// component was created. Each change of target starts a new transition from the current pose,
/// linear in scaled time, that lands exactly on the target after `transitionSeconds` counted
/// from the frame that sees the change. Without an Animator no rule matches.
///
/// The rule is picked again only when the Animator's flags change or the hierarchy does (an
/// object re-parented, a component added or destroyed), so `rules` are authored data: set them
/// before the object's first frame.
class PoseDriver : public Component {
public:
    std::vector<PoseRule> rules;
    float transitionSeconds = 0.5f;  // seconds of scaled time; 0 or less snaps

    /// Index of the rule being followed, -1 for the default pose.
    int targetRule() const { return target_; }
    /// Target reached and held.
    bool settled() const { return settled_; }
    Vec3 defaultPosition() const { return defaultPosition_; }
    Quat defaultRotation() const { return defaultRotation_; }

protected:
    void onCreate() override;
    // Late, so flags set by updates and timed sequences in the same frame are seen at once.
    void onLateUpdate() override;

private:
    int pickRule();

    Vec3 defaultPosition_{};
    Quat defaultRotation_{};
    Vec3 fromPosition_{};
    Quat fromRotation_{};
    Ticks fromTicks_ = 0;  // scaled time the current transition began
    int target_ = -1;
    bool settled_ = true;
    // The last pick and what it was picked from.
    const Animator* animator_ = nullptr;  // read only while the hierarchy is as it was seen
    std::uint64_t seenHierarchy_ = 0, seenFlags_ = 0;
    bool picked_ = false;
    int pick_ = -1;
};

}  // namespace vr
