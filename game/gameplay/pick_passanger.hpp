// Boarding at a pick point: the door button sends the level's waiting passengers walking to
// the van one after another, then shows the close button that hands the van back.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"

namespace game {

class Pick_passanger : public vr::Component {
public:
    /// Every passenger of every level in level order (game::firstPassenger gives a level's first). Each carries an
    /// animator with "idle" and "walk" and a disabled vr::motion::PathFollower.
    std::vector<vr::Ref<vr::SceneObject>> Passanger;
    static inline vr::Ref<Pick_passanger> instance;

    /// The door button: boarding for the current level.
    void Pickpasangr();

protected:
    void onStart() override;

private:
    // Started under the names Pickpoint_lvl1 .. Pickpoint_lvl5.
    vr::Sequence Pickpoint_lvl(int level);
    void startWalking(int index);
};

}  // namespace game
