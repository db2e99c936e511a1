// A small level scene for the driving-level components, built in the test: the van with its
// parts, the level manager with every authored reference (objects named after the fields, array
// elements with the index appended), every level's passengers and the boarding and drop
// targets. Nothing of the game's real content.
#pragma once

#include <string>
#include <string_view>

#include "engine/animator.hpp"
#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "game/gameplay/level_facts.hpp"
#include "game/gameplay/pick_passanger.hpp"
#include "game/gameplay/sliping.hpp"
#include "game/gameplay/van_manager.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game::testing {

inline constexpr int kFps = 60;
inline constexpr float kFarClip = 1000;      // metres, the main camera as authored
inline constexpr float kFogDensity = 0.01f;  // as authored, with fog on

/// Frames of 1/60 s in a whole number of tenths of a second.
constexpr int frames(double seconds) {
    return static_cast<int>(seconds * kFps + 0.5);
}

class GameplayTest : public vr::testing::EngineTest {
protected:
    GameplayTest();
    ~GameplayTest() override;

    /// Builds the scene for the level index and runs its first frame (the components start).
    void start(int level);
    /// Builds without stepping, for tests that adjust the scene before it starts.
    void build(int level);

    /// The object of that name, active or not; fails the test when there is none.
    vr::SceneObject& named(std::string_view name);
    bool active(std::string_view name) { return named(name).activeSelf(); }
    vr::Animator& animator(std::string_view name) {
        return *named(name).getComponent<vr::Animator>();
    }
    vr::AudioSource& audio(int index) { return *vm->Audio.at(index).operator->(); }

    /// A static trigger zone with a marker child 0, `size` metres across, at `position`.
    vr::SceneObject& zone(const std::string& name, const std::string& tag, vr::Vec3 position,
                          float size = 6.0f);
    /// Teleports the kinematic van and steps until a physics step has seen it there.
    void moveVan(vr::Vec3 position);

    // The van and its parts; the level manager and the pickup.
    vr::SceneObject* van = nullptr;
    vr::Body* body = nullptr;
    vr::vehicle::VanController* controller = nullptr;
    sliping* slip = nullptr;
    ending_slip* endSlip = nullptr;
    Van_manager* vm = nullptr;
    Pick_passanger* pick = nullptr;
    vr::MaterialRef bodyMaterial;

    static constexpr int kPassengers = kAllPassengers;  // every level's, in one list
};

/// Where the level's van starts; everything of a level is placed around it.
vr::Vec3 startOf(int level);

}  // namespace game::testing
