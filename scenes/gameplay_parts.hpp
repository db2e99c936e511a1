// The gameplay scene's builders, one file each, and what they share: the materials and clips
// of a load and a few shape helpers. Internal to scenes/.
//
//   gameplay_scene.cpp   the managers, cameras, light, sound, and the order of building
//   gameplay_van.cpp     the van: body, doors, seats, entry zones, fixed cameras
//   gameplay_world.cpp   each level: road, buildings, zones, checkpost, passengers, cut-scene
//   gameplay_ui.cpp      the panels and buttons
#pragma once

#include <array>
#include <string>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/picture.hpp"
#include "engine/render.hpp"
#include "scenes/level_data.hpp"

namespace game {
class Van_manager;
class Pick_passanger;
}  // namespace game

namespace scenes::gameplay {

/// The canvas of the panels and buttons; its full-screen panels block every canvas below it.
inline constexpr int kGameplayCanvasOrder = 1;
inline constexpr int kShirtColours = 7;

/// Materials of one load: the van's body material is changed by the level manager, so none of
/// these outlive the scene.
struct Materials {
    vr::MaterialRef asphalt, pavement, roadLine, grass, glass, tyre, chrome, doorPanel;
    vr::MaterialRef vanBody, pickMarker, finishMarker, driverMarker, faster, slower, arrow;
    vr::MaterialRef booth, barrier, fence, skin, driverShirt;
    vr::MaterialRef lampGlow, headLamp, tailLamp;  // given a glow in the evening
    vr::MaterialRef facade;  // every facade style, in one picture
    std::array<vr::MaterialRef, kShirtColours> shirts;
};
Materials makeMaterials();

/// Procedural sounds and van pictures, made once per process: they never change.
struct Assets {
    vr::AudioClipRef doorOpen, doorClose, sideDoor, boarding, horn, victory;
    std::array<vr::AudioClipRef, kLevelCount> music;
    std::array<vr::PictureRef, kLevelCount> vanTextures;
};
const Assets& assets();

// Shapes ----------------------------------------------------------------------------------

vr::SceneObject& place(vr::Engine& e, const std::string& name, vr::SceneObject* parent,
                       vr::Vec3 position, vr::Quat rotation = {});
vr::SceneObject& placePose(vr::Engine& e, const std::string& name, vr::SceneObject* parent,
                           const Pose& pose);
vr::MeshRenderer& shape(vr::SceneObject& o, vr::MeshKind kind, vr::Vec3 size, vr::Vec3 centre,
                        vr::MaterialRef material);
/// A person of about 1.8 m standing on the object's origin, facing +z, or seated on a seat about
/// 0.45 m high; `who` picks the clothes and skin, the same for the same name.
/// One that never `moves` is a single mesh; one that does swings its limbs as it goes.
void figure(vr::Engine& e, vr::SceneObject& o, const std::string& who, bool seated = false,
            bool waving = false, bool driver = false, bool moves = true);
/// A camera at `position` looking at `target`, both in the parent's frame.
vr::SceneObject& lookingCamera(vr::Engine& e, const std::string& name, vr::SceneObject* parent,
                               vr::Vec3 position, vr::Vec3 target, int priority);

// Builders --------------------------------------------------------------------------------

// Each fills the level manager's (and the boarding manager's) fields for what it builds. Called
// in this order: the UI reads the van's fields.
//
// Every level gets every object a component refers to or acts on (zones, passengers with their
// animators and paths, seats, cut-scenes), so the per-level arrays are complete; only the level
// being loaded (`dressed`) also gets its road, buildings and figures. A level is only ever seen
// by loading the scene for it, and the bare levels cost the frame next to nothing.
void buildVan(vr::Engine& e, game::Van_manager& vm, const Materials& m, int dressed);
void buildLevels(vr::Engine& e, game::Van_manager& vm, game::Pick_passanger& pick,
                 const Materials& m, int dressed);
void buildUi(vr::Engine& e, game::Van_manager& vm, game::Pick_passanger& pick);

// The same looks for the menu's street scene -------------------------------------------------

/// The road and the buildings of `d` (its route and buildings only) under `root`.
void dressStreet(vr::Engine& e, vr::SceneObject& root, const LevelData& d, const Materials& m);
/// The van's body and wheels on `van`, with nothing that drives it.
void dressVan(vr::Engine& e, vr::SceneObject& van, const Materials& m);

}  // namespace scenes::gameplay
