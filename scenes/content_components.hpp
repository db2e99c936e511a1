// Small behaviours of the gameplay scene's content that no game component owns: who is shown
// with whom, and which input reaches the driver on foot.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace vr {
class Text;
}
namespace vr::motion {
class CharacterController;
}
namespace vr::vehicle {
class VanController;
}

namespace scenes {

/// Hides its targets whenever its own object appears: once a seated driver shows in the van,
/// the driver on foot is gone.
class HideOnEnable : public vr::Component {
public:
    std::vector<vr::Ref<vr::SceneObject>> targets;

protected:
    void onEnable() override;
};

/// Shows its targets the first time its own object appears. On the driving camera it brings up
/// the engine start button in the level whose driver starts at the wheel (elsewhere the driver's
/// entry zone shows that button at the same moment anyway).
class ShowOnFirstEnable : public vr::Component {
public:
    std::vector<vr::Ref<vr::SceneObject>> targets;

protected:
    void onEnable() override;

private:
    bool shown_ = false;
};

/// The driver on foot listens to the keys and the on-screen arrows only while the on-foot
/// controls are shown, so driving the van does not also walk him. Sits before the controller on
/// the same object, so it decides before the controller moves.
class InputWhileShown : public vr::Component {
public:
    vr::Ref<vr::SceneObject> panel;
    vr::Ref<vr::motion::CharacterController> controller;

protected:
    void onUpdate() override;
};

/// The speedometer on the driving controls: the van's road speed in whole km/h. Like a van's
/// own digital one it reads the speed a few times a second, and the text is written only when
/// the whole number changes.
class Speedometer : public vr::Component {
public:
    static constexpr double kReadEvery = 0.2;  // seconds of game time

    vr::Ref<vr::vehicle::VanController> van;
    vr::Ref<vr::Text> readout;

protected:
    void onEnable() override;
    void onUpdate() override;

private:
    void read();

    int shown_ = -1;
    double sinceRead_ = 0;
};

}  // namespace scenes
