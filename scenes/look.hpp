// The town's look, made in code: a palette picture and facade pictures, and the meshes of
// buildings, street legs, street furniture, cars, the van and people. Meshes and pictures are
// only described here; their triangles and pixels are made the first time they are drawn, so a
// headless run pays for a few shared descriptions and nothing more.
#pragma once

#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/mesh.hpp"
#include "engine/picture.hpp"
#include "engine/render.hpp"

namespace scenes::look {

/// Swatches of the shared palette picture.
enum class Swatch {
    // people
    Skin0, Skin1, Skin2, Skin3, Skin4, Skin5,
    Shirt0, Shirt1, Shirt2, Shirt3, Shirt4, Shirt5, Shirt6, Shirt7,
    Trousers0, Trousers1, Trousers2, Trousers3, Trousers4,
    Hair0, Hair1, Hair2, Hair3, Shoe, DriverShirt,
    // street
    Asphalt, Marking, Yellow, Kerb, Pavement, Leaf0, Leaf1, Bark, Pole, LampGlass, Wood,
    ShelterGlass, ShelterRoof, SignBlue,
    // vehicles
    Paint0, Paint1, Paint2, Paint3, Paint4, Paint5, Paint6, Paint7,
    Glass, Tyre, Rim, Chrome, Dark, TailLamp, HeadLamp,
    White,  // takes the material's colour
    Count
};
inline constexpr int kSkinTones = 6, kShirts = 8, kTrousers = 5, kHairs = 4, kPaints = 8;

vr::Vec2 swatch(Swatch s);
vr::UvRect swatchUv(Swatch s);
/// The palette every look mesh but the facades and the van's body is coloured from.
const vr::MaterialRef& paletteMaterial();

/// The material of every facade: window grids over a ground floor, with roof swatches, one
/// style a colour.
vr::MaterialRef facadeMaterial();

struct Building {
    vr::Vec3 at;      // the middle of its footprint on the ground, in the mesh's frame
    float yaw = 0;    // degrees
    vr::Vec3 size;    // x across the street, z along it
    int colour = 0;   // facade style
    int shape = 0;    // 0 flat roof, 1 a stair house and a tank, 2 pitched, 3 a set-back storey
};
/// Walls, windows, doors, cornices, roof edges and roofs of a group of buildings, one mesh.
vr::MeshSourceRef buildingsMesh(const std::string& name, std::vector<Building> buildings);

struct StreetLeg {
    float length = 0;     // metres of asphalt along z, centred on the origin
    float from = 0, to = 0;  // z of the kerbs' and lines' ends: short of the corners
    float roadWidth = 0;  // metres
    float pavementWidth = 0;
    std::vector<float> crossings;   // z of zebra crossings
    std::vector<float> clearSpans;  // pairs of z: no furniture within
    struct Stop {
        float z, side;
    };
    std::vector<Stop> stops;  // bus stop shelters
};
/// Kerbs and markings, trees, lamp posts, benches and shelters of one leg (the asphalt and the
/// pavements are plain boxes, cheaper to fill); the lamp heads apart in `lampHeads`, drawn with a
/// material of their own.
vr::MeshSourceRef streetMesh(const std::string& name, const StreetLeg& leg,
                             vr::MeshSourceRef* lampHeads);

/// A car of one of four shapes standing on the origin, facing +z: its paintwork (drawn in the
/// car's colour) or its glass and trim (on the palette). The wheels and lamps are apart.
vr::MeshSourceRef carMesh(int shape, bool paintwork);
vr::MeshSourceRef wheelMesh(float diameter, float width, bool spoked);

/// The van's body on its own texture (which the level changes): bevelled, windows, bumpers,
/// the dark door openings the doors uncover.
vr::MeshSourceRef vanBodyMesh();
/// A door leaf of `size` centred on `centre`, with a window in its upper part when `window`.
vr::MeshSourceRef vanDoorMesh(vr::Vec3 size, vr::Vec3 centre, bool window);

// People -----------------------------------------------------------------------------------------

struct Appearance {
    int skin = 0, shirt = 0, trousers = 0, hair = 0;
    bool driver = false;  // the company's blue shirt
};
/// The same name gives the same clothes and skin.
Appearance appearanceOf(const std::string& who);

/// Swings a figure's arms and legs by the distance its parent moves (within the parent's own
/// frame), and waves the right arm when `waving`. Children named "arm_l", "arm_r", "leg_l", "leg_r" are the limbs.
class LimbSwing : public vr::Component {
public:
    bool waving = false;
    float stride = 1.4f;  // metres of a full step cycle

protected:
    void onStart() override;
    void onUpdate() override;

private:
    vr::SceneObject* limbs_[4] = {};
    vr::Vec3 last_{};
    float phase_ = 0, swing_ = 0, waveTime_ = 0;
    bool seen_ = false;
};

/// The meshes of a person standing on `o`'s origin facing +z, or seated on a seat when
/// `seated`; with `limbs` (or `waving`) the limbs are child objects that swing, else the figure
/// is one mesh.
void figure(vr::Engine& e, vr::SceneObject& o, const Appearance& look, bool seated, bool waving,
            bool limbs);

/// Lights the lamps and vehicle lights under the evening sky: each material gets its glow
/// while the scene's sky is the evening one, none otherwise. One a scene (glowInEvening).
class EveningLights : public vr::Component {
public:
    struct Lamp {
        vr::MaterialRef material;
        vr::Color glow;
    };
    std::vector<Lamp> lamps;

protected:
    void onStart() override;
    void onUpdate() override;

private:
    vr::RenderState* render_ = nullptr;
    const vr::Material* sky_ = nullptr;
    bool seen_ = false;
};

/// `material` glows `glow` in the evening, by the scene's one EveningLights.
void glowInEvening(vr::Engine& e, vr::MaterialRef material, vr::Color glow);

}  // namespace scenes::look
