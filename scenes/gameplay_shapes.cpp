// Materials, procedural assets and shape helpers of the gameplay scene.
#include <string>

#include "engine/pictures.hpp"
#include "engine/sound_synth.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/look.hpp"

namespace scenes::gameplay {

using vr::Color;
using vr::makeMaterial;

// Each call goes through makeMaterial again, unlike assets(), which keeps its result. Build the
// set once per scene and pass it on, so that objects meant to look alike take their material from
// the same Materials value.
Materials makeMaterials() {
    Materials m;
    m.asphalt = makeMaterial("asphalt", Color::fromBytes(62, 64, 68));
    m.pavement = makeMaterial("pavement", Color::fromBytes(94, 91, 86));
    m.roadLine = makeMaterial("road_line", Color::fromBytes(240, 240, 230));
    m.grass = makeMaterial("grass", Color::fromBytes(92, 140, 70));
    // The fourth byte is alpha: 200 of 255 leaves the glass about 78% opaque, while the pick and
    // finish markers at 150 are about 59%.
    m.glass = makeMaterial("glass", Color::fromBytes(40, 60, 80, 200));
    m.tyre = makeMaterial("tyre", Color::grey(25));
    m.chrome = makeMaterial("chrome", Color::grey(190));
    m.doorPanel = makeMaterial("door_panel", Color::fromBytes(235, 235, 240));
    m.vanBody = makeMaterial("van_body", vr::kWhite);
    m.pickMarker = makeMaterial("pick_marker", Color::fromBytes(255, 200, 40, 150));
    m.finishMarker = makeMaterial("finish_marker", Color::fromBytes(60, 220, 90, 150));
    m.driverMarker = makeMaterial("driver_marker", Color::fromBytes(80, 170, 255, 160));
    m.faster = makeMaterial("faster", Color::fromBytes(60, 200, 90));
    m.slower = makeMaterial("slower", Color::fromBytes(220, 70, 60));
    m.arrow = makeMaterial("arrow", Color::fromBytes(255, 220, 60));
    m.booth = makeMaterial("booth", Color::fromBytes(70, 90, 140));
    m.barrier = makeMaterial("barrier", Color::fromBytes(230, 40, 40));
    m.fence = makeMaterial("fence", Color::fromBytes(95, 105, 100));
    m.skin = makeMaterial("skin", Color::fromBytes(224, 172, 130));
    m.driverShirt = makeMaterial("driver_shirt", Color::fromBytes(30, 90, 170));
    m.lampGlow = makeMaterial("lamp_glow", Color::fromBytes(255, 245, 205));
    m.headLamp = makeMaterial("van_headlamp", Color::fromBytes(255, 250, 225));
    m.tailLamp = makeMaterial("van_taillamp", Color::fromBytes(200, 20, 20));
    m.facade = look::facadeMaterial();
    // The list is sized by kShirtColours. A count below the seven entries here fails to compile,
    // and a larger one leaves the extra shirts with a default Color.
    const Color shirts[kShirtColours] = {
        Color::fromBytes(200, 50, 50),  Color::fromBytes(50, 140, 60),
        Color::fromBytes(230, 180, 40), Color::fromBytes(120, 60, 160),
        Color::fromBytes(40, 150, 170), Color::fromBytes(230, 120, 40),
        Color::fromBytes(90, 90, 90)};
    for (int i = 0; i < kShirtColours; ++i)
        m.shirts[static_cast<std::size_t>(i)] =
            makeMaterial("shirt" + std::to_string(i), shirts[i]);
    return m;
}

// The set is built inside a static local's initialiser, so the first call pays for making all
// sounds and textures and later calls return the same object. C++ runs that initialiser once even
// if threads call together.
const Assets& assets() {
    static const Assets a = [] {
        using vr::SoundKind;
        Assets out;
        out.doorOpen = vr::makeSound(SoundKind::DoorOpen);
        out.doorClose = vr::makeSound(SoundKind::DoorClose);
        out.sideDoor = vr::makeSound(SoundKind::SideDoor);
        out.boarding = vr::makeSound(SoundKind::Boarding);
        out.horn = vr::makeSound(SoundKind::Horn);
        out.victory = vr::makeSound(SoundKind::Victory);
        auto music1 = vr::makeSound(SoundKind::Music1);
        auto music2 = vr::makeSound(SoundKind::Music2);
        // Levels 3 and 4 replay the first two tunes under names of their own: copying the
        // samples is cheaper than making them again.
        auto renamed = [](const vr::AudioClipRef& clip, std::string name) {
            // The clip is copied before it is renamed because the reference is shared: renaming
            // through it would also change the name of the first tune.
            auto copy = std::make_shared<vr::AudioClip>(*clip);
            copy->name = std::move(name);
            return vr::AudioClipRef(std::move(copy));
        };
        // The order is the level order. Positions count from zero and the names from one, so
        // position 3 holds the copy of the first tune, called "music_4".
        out.music = {music1, music2, vr::makeSound(SoundKind::Music3), renamed(music1, "music_4"),
                     renamed(music2, "music_5")};
        for (int i = 0; i < kLevelCount; ++i)
            out.vanTextures[static_cast<std::size_t>(i)] = vr::makeVanTexture(i);
        return out;
    }();
    return a;
}

vr::SceneObject& place(vr::Engine& e, const std::string& name, vr::SceneObject* parent,
                       vr::Vec3 position, vr::Quat rotation) {
    // The pose is set as a local one, so under a parent the numbers are in that parent's frame and
    // the object moves with it.
    vr::SceneObject& o = e.createObject(name, parent);
    o.setLocalPosition(position);
    o.setLocalRotation(rotation);
    return o;
}

vr::SceneObject& placePose(vr::Engine& e, const std::string& name, vr::SceneObject* parent,
                           const Pose& pose) {
    return place(e, name, parent, pose.position, pose.rotation());
}

vr::MeshRenderer& shape(vr::SceneObject& o, vr::MeshKind kind, vr::Vec3 size, vr::Vec3 centre,
                        vr::MaterialRef material) {
    // Each call adds another renderer instead of reusing one, so a single object can carry several
    // shapes; the van's two bumpers are added to the van itself this way.
    auto& r = o.addComponent<vr::MeshRenderer>();
    r.kind = kind;
    r.size = size;
    r.center = centre;
    r.material = std::move(material);
    return r;
}

void figure(vr::Engine& e, vr::SceneObject& o, const std::string& who, bool seated, bool waving,
            bool driver, bool moves) {
    look::Appearance a = look::appearanceOf(who);
    // Set after the lookup, so the caller's flag replaces whatever appearanceOf chose for this
    // name.
    a.driver = driver;
    // A seated figure is never passed on as moving, even when the caller asks for it.
    look::figure(e, o, a, seated, waving, moves && !seated);
}

vr::SceneObject& lookingCamera(vr::Engine& e, const std::string& name, vr::SceneObject* parent,
                               vr::Vec3 position, vr::Vec3 target, int priority) {
    vr::SceneObject& o =
        place(e, name, parent, position, vr::Quat::lookRotation(target - position));
    auto& cam = o.addComponent<vr::Camera>();
    cam.priority = priority;
    cam.farClip = 600;
    return o;
}

}  // namespace scenes::gameplay
