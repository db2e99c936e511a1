// The driver's entry zone at the van (Van_manager::doorpoint[L]): when the on-foot driver
// arrives, a short boarding cut-scene plays, then the driver sits at the wheel and the engine
// start button and the level's pick point appear.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"

namespace game {

class char_player : public vr::Component {
public:
    vr::Ref<vr::SceneObject> drivercam;  // camera of the boarding cut-scene
    vr::Ref<vr::SceneObject> timeline;   // the boarding cut-scene
    /// Element 0 is hidden and element 1 shown once the driver is seated.
    std::vector<vr::Ref<vr::SceneObject>> door;

protected:
    void onTriggerEnter(vr::BoxVolume& other) override;

private:
    vr::Sequence Time1();
};

}  // namespace game
