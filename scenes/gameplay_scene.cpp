// The gameplay scene "Van-gameplay": the level manager and the boarding manager with every
// object they refer to, and the world's ambience. All five levels are built, the one VanLevels
// selects with its road, buildings and figures; the level manager switches it on.
#include <algorithm>
#include <string>

#include "engine/animator.hpp"
#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/pictures.hpp"
#include "game/gameplay/pick_passanger.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/motion/character_controller.hpp"
#include "platform/vehicle/driving_camera.hpp"
#include "scenes/content_components.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/scenes.hpp"
#include "scenes/world_content.hpp"

namespace scenes {
namespace {

using namespace gameplay;
using vr::Vec3;

constexpr int kDrivingCameraPriority = 5;

/// The sun, the weather, the traffic and the landmarks come from the world's ambience; the
/// scene sets the fog, which the weather presets leave alone.
void world(vr::Engine& e, game::Van_manager& vm, const Materials& m, int dressed) {
    vr::RenderSettings& render = e.world<vr::RenderState>().settings();
    render.fog = true;
    render.fogDensity = 0.004f;

    // Traffic and landmarks of the level being loaded only, as with its buildings.
    const LevelData& d = level(dressed);
    WorldAmbienceHooks hooks;
    for (const Pose& p : d.parkedCars) hooks.trafficSpots.push_back({p.position, p.yaw});
    hooks.propSpots = d.props;
    // One music at a time: the Music button changes the level's track, and the pause pauses it.
    hooks.musicSource = &vm.Audio.at(0)->object();
    buildWorldAmbience(e, hooks);
    if (vr::SceneObject* sun = e.findAny("directionallight")) vm.directionallight = sun->ref();

    // Under all five levels, which lie side by side along x.
    vr::SceneObject& ground = place(e, "ground", nullptr, Vec3{1200, -0.12f, 130});
    shape(ground, vr::MeshKind::Plane, {3600, 0, 1400}, {}, m.grass);
}

void sound(vr::Engine& e, game::Van_manager& vm) {
    const Assets& a = assets();
    // 0 music, 1 door opening, 2 door closing, 3 side door, 4 boarding, 5 horn, 6 victory.
    const vr::AudioClipRef clips[] = {nullptr,    a.doorOpen, a.doorClose, a.sideDoor,
                                      a.boarding, a.horn,     a.victory};
    vr::SceneObject& group = e.createObject("Audio");
    for (int i = 0; i < static_cast<int>(std::size(clips)); ++i) {
        auto& source =
            e.createObject("Audio" + std::to_string(i), &group).addComponent<vr::AudioSource>();
        source.setClip(clips[i]);
        source.loop = i == 0 || i == 4;
        source.volume = i == 0 ? 0.6f : 1.0f;
        vm.Audio.push_back(source.ref<vr::AudioSource>());
    }
    vm.musiclist.assign(a.music.begin(), a.music.end());
    vm.plyrtexture.assign(a.vanTextures.begin(), a.vanTextures.end());
}

/// The driver on foot, with the camera that follows him.
void driverOnFoot(vr::Engine& e, game::Van_manager& vm, const Materials&, int dressed) {
    const Pose start = level(dressed).driverStart;
    vr::SceneObject& walker = placePose(e, "thirdperson", nullptr, start);
    walker.setTag("Player");
    auto& listen = walker.addComponent<InputWhileShown>();
    walker.addComponent<vr::Body>().isKinematic = true;
    auto& box = walker.addComponent<vr::BoxVolume>();
    // A trigger, so the standing driver never blocks the van.
    box.isTrigger = true;
    box.size = {0.5f, 1.8f, 0.5f};
    box.center = {0, 0.9f, 0};
    auto& animator = walker.addComponent<vr::Animator>();
    animator.setBool("idle", true);
    auto& legs = walker.addComponent<vr::motion::CharacterController>();
    vr::Ref<vr::Animator> flags = animator.ref<vr::Animator>();
    legs.onWalkingChanged = [flags](bool walking) {
        if (auto* a = flags.get()) {
            a->setBool("idle", !walking);
            a->setBool("walk", walking);
        }
    };
    vr::SceneObject& body = place(e, "thirdperson_figure", &walker, Vec3{});
    body.addComponent<vr::PoseDriver>().rules = {
        {"walk", true, {}, vr::Quat::angleAxis(6, {1, 0, 0})}};
    figure(e, body, "driver", false, false, true);
    listen.panel = vm.char_control;
    listen.controller = legs.ref<vr::motion::CharacterController>();

    vr::SceneObject& cam = place(e, "mycam", nullptr, start.toWorld({0, 2.2f, -4.5f}));
    auto& lens = cam.addComponent<vr::Camera>();
    lens.farClip = 600;
    auto& follow = cam.addComponent<vr::vehicle::DrivingCamera>();
    follow.target = walker.ref();
    follow.distance = 4.5f;
    follow.height = 2.2f;
    follow.lookHeight = 1.3f;
    follow.lookAhead = 1.0f;
    // Held still: the walking keys keep their directions on screen.
    follow.yawFollow = 0;
    legs.camera = cam.ref();
    vm.mycam = lens.ref<vr::Camera>();
    vm.thirdperson = walker.ref();

    // Whichever seated driver appears, the one on foot is gone.
    vm.driver->addComponent<HideOnEnable>().targets = {walker.ref()};
    vm.driver1->addComponent<HideOnEnable>().targets = {walker.ref()};
}

void drivingCamera(vr::Engine& e, game::Van_manager& vm) {
    vr::SceneObject& cam = place(e, "drivr_camra", nullptr, Vec3{0, 3, -7});
    auto& lens = cam.addComponent<vr::Camera>();
    lens.priority = kDrivingCameraPriority;
    lens.farClip = 600;
    cam.addComponent<vr::vehicle::DrivingCamera>().target = vm.PlayerVan1;
    // Where the driver starts at the wheel nothing else shows the start button.
    cam.addComponent<ShowOnFirstEnable>().targets = {vm.startbtn};
    cam.setActive(false);
    vm.drivr_camra = cam.ref();
}

}  // namespace

void buildGameplay(vr::Engine& e) {
    const Materials m = makeMaterials();
    auto& vm = e.createObject("Van_manager").addComponent<game::Van_manager>();
    auto& pick = e.createObject("Pick_passanger").addComponent<game::Pick_passanger>();

    const int dressed = std::clamp(game::Menu_manager::VanLevels(e), 0, kLevelCount - 1);
    sound(e, vm);
    world(e, vm, m, dressed);
    buildVan(e, vm, m, dressed);
    buildLevels(e, vm, pick, m, dressed);
    buildUi(e, vm, pick);
    driverOnFoot(e, vm, m, dressed);
    drivingCamera(e, vm);
}

}  // namespace scenes
