// The splash scene: picks the graphics quality from the device memory, shows the logo and two
// loading panels, then loads the menu 12.5 s after it starts.
#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"

namespace game {

/// The graphics quality for the device's memory, as the splash sets it. A run that starts a level
/// straight away (past the splash) sets it the same way.
void pickQualityForDevice(vr::Engine& e);

class Splaash : public vr::Component {
public:
    vr::Ref<vr::SceneObject> logopnl;
    vr::Ref<vr::SceneObject> loading;
    vr::Ref<vr::SceneObject> loading1;

protected:
    void onStart() override;

private:
    vr::Sequence Wiat_loadscene();
};

}  // namespace game
