// The van: body and wheels, its three animated doors, the driver's door and seated drivers,
// the door zones that bend passengers, each level's seats and driver entry zone with its
// boarding cut-scene, and the fixed cameras that ride with it.
#include <string>

#include "engine/animator.hpp"
#include "engine/physics.hpp"
#include "game/gameplay/bend_anim_true.hpp"
#include "game/gameplay/char_player.hpp"
#include "game/gameplay/player_van.hpp"
#include "game/gameplay/sit_character.hpp"
#include "game/gameplay/sliping.hpp"
#include "game/gameplay/van_manager.hpp"
#include "platform/motion/cut_scene.hpp"
#include "engine/audio.hpp"
#include "engine/sound_synth.hpp"
#include "platform/vehicle/camera_boom.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "platform/vehicle/van_sounds.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/look.hpp"

namespace scenes::gameplay {
namespace {

using vr::MeshKind;
using vr::Quat;
using vr::Vec3;

constexpr float kTopSpeed = 50.0f;         // km/h until a speed zone says otherwise
constexpr float kGlideTurn = 30.0f;        // degrees/s into the boarding and drop poses
constexpr float kGlideMove = 5.0f;         // m/s
constexpr double kBoardingCutScene = 6.5;  // s, the driver's walk-in shot
constexpr int kFixedCameraPriority = 10;
constexpr int kDriverCamPriority = 15;

vr::MeshRenderer& leaf(vr::SceneObject& o, Vec3 size, Vec3 centre, const Materials& m);

/// A door hinged (or sliding) at `pivot`: its Animator's open flag takes it to the open pose,
/// the close flag back.
vr::SceneObject& door(vr::Engine& e, vr::SceneObject& van, const std::string& name, Vec3 pivot,
                      const char* openFlag, const char* closeFlag, Vec3 openPosition,
                      Quat openRotation, Vec3 leafSize, Vec3 leafCentre, const Materials& m) {
    vr::SceneObject& d = place(e, name, &van, pivot);
    d.addComponent<vr::Animator>();
    auto& pose = d.addComponent<vr::PoseDriver>();
    pose.transitionSeconds = 0.8f;
    pose.rules = {{closeFlag, true, pivot, {}}, {openFlag, true, openPosition, openRotation}};
    leaf(d, leafSize, leafCentre, m);
    return d;
}

/// A door leaf with its window, on the van's paint.
vr::MeshRenderer& leaf(vr::SceneObject& o, Vec3 size, Vec3 centre, const Materials& m) {
    auto& r = o.addComponent<vr::MeshRenderer>();
    // Made about the leaf's own middle, so leaves of one size share a mesh wherever they hang.
    vr::showMesh(r, look::vanDoorMesh(size, {0, centre.y, centre.z}, true));
    r.center = centre;
    r.material = m.vanBody;
    return r;
}

/// A plain lens: drawn with every other plain box.
void lamp(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Vec3 at, Vec3 size,
          vr::MaterialRef material) {
    vr::SceneObject& o = place(e, name, &parent, at);
    shape(o, MeshKind::Box, size, {}, std::move(material));
}

void bodywork(vr::Engine& e, vr::SceneObject& van, const Materials& m) {
    auto& body = van.addComponent<vr::MeshRenderer>();
    vr::showMesh(body, look::vanBodyMesh());
    body.material = m.vanBody;
    shape(van, MeshKind::Box, {2.06f, 0.25f, 0.2f}, {0, 0.45f, 2.65f}, m.chrome);  // bumpers
    shape(van, MeshKind::Box, {2.06f, 0.25f, 0.2f}, {0, 0.45f, -2.65f}, m.chrome);
    for (float x : {-0.7f, 0.7f})
        lamp(e, van, x < 0 ? "headlamp_left" : "headlamp_right", {x, 0.85f, 2.61f}, {0.36f, 0.2f, 0.04f},
             m.headLamp);
    look::glowInEvening(e, m.headLamp, vr::Color::fromBytes(255, 245, 210));
    look::glowInEvening(e, m.tailLamp, vr::Color::fromBytes(255, 40, 30));
}

/// `controller`, when there is one, turns and steers them.
void wheels(vr::Engine& e, vr::SceneObject& van, vr::vehicle::VanController* controller) {
    const struct {
        const char* name;
        Vec3 at;
        bool steers;
    } kWheels[] = {{"wheel_fl", {-0.95f, 0.38f, 1.65f}, true},
                   {"wheel_fr", {0.95f, 0.38f, 1.65f}, true},
                   {"wheel_rl", {-0.95f, 0.38f, -1.65f}, false},
                   {"wheel_rr", {0.95f, 0.38f, -1.65f}, false}};
    for (const auto& w : kWheels) {
        vr::SceneObject& o = place(e, w.name, &van, w.at);
        auto& r = o.addComponent<vr::MeshRenderer>();
        vr::showMesh(r, look::wheelMesh(0.76f, 0.28f, true));
        r.material = look::paletteMaterial();
        if (controller) controller->wheels.push_back({o.ref(), w.steers});
    }
}

/// The seats of one level, each with its seated passenger (hidden) as child 0.
vr::SceneObject& seats(vr::Engine& e, vr::SceneObject& van, int L, const Materials& m,
                       bool dressed) {
    const LevelData& d = level(L);
    vr::SceneObject& group = place(e, "sit_passangr" + std::to_string(L), &van, Vec3{});
    group.setActive(false);
    for (int i = 0; i < d.facts().passengers; ++i) {
        const std::string name = "Charactr" + std::to_string(i + 1);
        vr::SceneObject& seat = place(e, name, &group, seatPosition(d.facts().pickDoor, i));
        auto& zone = seat.addComponent<vr::BoxVolume>();
        zone.isTrigger = true;
        zone.size = kSeatSize;
        zone.center = {0, kSeatSize.y / 2, 0};
        seat.addComponent<game::SitCharacter>();
        vr::SceneObject& seated = place(e, name + "_seated", &seat, Vec3{0, 0.1f, 0});
        seated.addComponent<vr::Animator>().setBool("sit", true);
        seated.setActive(false);
        if (!dressed) continue;
        figure(e, seated, std::to_string(L) + name, true);
        shape(seat, MeshKind::Box, {0.5f, 0.45f, 0.5f}, {0, 0.225f, -0.05f}, m.doorPanel);
    }
    return group;
}

/// The boarding shot of level L: from behind the driver past the cab to where the chase camera
/// takes over, keyed on the van's start, never inside the van.
void boardingShot(vr::motion::CutScene& cut, const Pose& van) {
    struct Key {
        double t;
        Vec3 at, look;
    };
    const Key keys[] = {{0, {-6.0f, 2.4f, -2.5f}, {-1.5f, 1.0f, 1.0f}},
                        {3.0, {-4.5f, 1.9f, 3.8f}, {-1.2f, 1.2f, 1.3f}},
                        {kBoardingCutScene, {0, 2.8f, -7.0f}, {0, 1.2f, 4.0f}}};
    for (const Key& k : keys) {
        Vec3 at = van.toWorld(k.at);
        cut.keys.push_back({k.t, at, Quat::lookRotation(van.toWorld(k.look) - at)});
    }
    cut.duration = kBoardingCutScene;
}

void entryZones(vr::Engine& e, vr::SceneObject& van, game::Van_manager& vm, const Materials& m,
                vr::SceneObject& drivercam, vr::SceneObject& openDoor, vr::SceneObject& shutDoor) {
    for (int L = 0; L < kLevelCount; ++L) {
        vr::SceneObject& zone = place(e, "doorpoint" + std::to_string(L), &van, kDriverDoorPoint);
        zone.setActive(false);
        auto& box = zone.addComponent<vr::BoxVolume>();
        box.isTrigger = true;
        box.size = {1.2f, 2.0f, 1.4f};
        box.center = {0, 1.0f, 0};
        auto& entry = zone.addComponent<game::char_player>();

        vr::SceneObject& marker = place(e, zone.name() + "_marker", &zone, Vec3{});
        shape(marker, MeshKind::Cylinder, {1.2f, 0.05f, 1.2f}, {0, 0.03f, 0}, m.driverMarker);

        vr::SceneObject& shot = place(e, "timeline", &zone, Vec3{});
        shot.setActive(false);
        auto& cut = shot.addComponent<vr::motion::CutScene>();
        cut.cameraObject = drivercam.ref();
        boardingShot(cut, level(L).vanStart);

        entry.drivercam = drivercam.ref();
        entry.timeline = shot.ref();
        entry.door = {openDoor.ref(), shutDoor.ref()};
        vm.doorpoint.push_back(zone.ref());
    }
}

void doorZone(vr::Engine& e, vr::SceneObject& van, const std::string& name, Vec3 at) {
    vr::SceneObject& o = place(e, name, &van, at);
    auto& box = o.addComponent<vr::BoxVolume>();
    box.isTrigger = true;
    box.size = kDoorZoneSize;
    o.addComponent<game::Bend_animTrue>();
}

void fixedCameras(vr::Engine& e, vr::SceneObject& van, game::Van_manager& vm) {
    const struct {
        Vec3 at, look;
    } kViews[] = {
        {{9.5f, 4.5f, -2.5f}, {0.5f, 0.8f, 0.5f}},  // 0 side: the sliding door, over the queue
        {{6.5f, 3.5f, 7.0f}, {0, 1.0f, 0}},         // 1 drop of level 0, from ahead
        {{6.5f, 3.0f, -6.0f}, {0, 1.0f, 0}},        // 2 drop of level 4, from behind
        {{2.5f, 2.6f, -10.0f}, {0, 1.0f, -2.6f}},   // 3 back: the rear door
    };
    for (int i = 0; i < 4; ++i) {
        vr::SceneObject& cam = lookingCamera(e, "playercamera" + std::to_string(i), &van,
                                             kViews[i].at, kViews[i].look, kFixedCameraPriority);
        // Pulled in front of whatever stands between it and the van where it stops.
        auto& shot = cam.addComponent<vr::vehicle::ClearShot>();
        shot.place = kViews[i].at;
        shot.aim = kViews[i].look;
        cam.setActive(false);
        vm.playercamera.push_back(cam.ref());
    }
}

}  // namespace

void buildVan(vr::Engine& e, game::Van_manager& vm, const Materials& m, int dressed) {
    vr::SceneObject& van = placePose(e, "PlayerVan1", nullptr, level(dressed).vanStart);
    van.setTag("Player");
    auto& body = van.addComponent<vr::Body>();
    body.isKinematic = true;  // held until the introduction ends
    body.drag = 0.01f;
    auto& hull = van.addComponent<vr::BoxVolume>();
    hull.size = kVanSize;
    hull.center = {0, kVanSize.y / 2, 0};
    auto& controller = van.addComponent<vr::vehicle::VanController>();
    controller.maxSpeed = kTopSpeed;
    auto& sounds = van.addComponent<vr::vehicle::VanSounds>();
    sounds.engineClip = vr::makeSound(vr::SoundKind::EngineLoop);
    sounds.thumpClip = vr::makeSound(vr::SoundKind::Thump);
    sounds.engineSource =
        e.createObject("engine_sound", &van).addComponent<vr::AudioSource>().ref<vr::AudioSource>();
    sounds.impactSource =
        e.createObject("impact_sound", &van).addComponent<vr::AudioSource>().ref<vr::AudioSource>();
    van.addComponent<game::Player_van>();
    auto& glide = van.addComponent<game::sliping>();
    glide.setEnabled(false);
    glide.speed = kGlideTurn;
    glide.moveSpeed = kGlideMove;
    auto& dropGlide = van.addComponent<game::ending_slip>();
    dropGlide.setEnabled(false);
    dropGlide.speed = kGlideTurn;
    dropGlide.movespeed = kGlideMove;
    for (int L = 0; L < kLevelCount; ++L) {
        glide.target.push_back(
            placePose(e, "target" + std::to_string(L), nullptr, level(L).boarding).ref());
        dropGlide.targetposi.push_back(
            placePose(e, "targetposi" + std::to_string(L), nullptr, level(L).drop).ref());
    }

    bodywork(e, van, m);
    wheels(e, van, &controller);

    const Vec3 leafSize{0.06f, 1.2f, 1.0f};
    vr::SceneObject& front =
        door(e, van, "frontdoor", {1.0f, 0.45f, 2.2f}, "frontdoropen", "frontdoorclos",
             {1.0f, 0.45f, 2.2f}, Quat::yaw(-70), leafSize, {0.03f, 0.65f, -0.5f}, m);
    vr::SceneObject& side =
        door(e, van, "sidedoor", {1.04f, 0.45f, 0.5f}, "sidedooropn", "sidedoorclose",
             {1.2f, 0.45f, -0.9f}, {}, {0.06f, 1.55f, 1.3f}, {0, 0.8f, 0}, m);
    vr::SceneObject& back = door(e, van, "backdoor", {0, 2.15f, -2.62f}, "backdoropn",
                                 "backdorclos", {0, 2.15f, -2.62f}, Quat::angleAxis(80, {1, 0, 0}),
                                 {1.9f, 1.7f, 0.06f}, {0, -0.85f, 0}, m);
    // The tail lamps sit on the back door's edges and rise with it.
    for (float x : {-0.8f, 0.8f})
        lamp(e, back, x < 0 ? "taillamp_left" : "taillamp_right", {x, -1.45f, -0.04f},
             {0.2f, 0.32f, 0.04f}, m.tailLamp);

    // The driver's door stands open until the driver is in; the shut one replaces it.
    vr::SceneObject& openDoor = place(e, "driverdoor", &van, {-1.0f, 0.45f, 2.2f}, Quat::yaw(70));
    leaf(openDoor, leafSize, {-0.03f, 0.65f, -0.5f}, m);
    // Named as the entry zones' second `door` element.
    vr::SceneObject& shutDoor = place(e, "door1", &van, {-1.0f, 0.45f, 2.2f});
    leaf(shutDoor, leafSize, {-0.03f, 0.65f, -0.5f}, m);
    shutDoor.setActive(false);

    vr::SceneObject& driver = place(e, "driver", &van, {-0.5f, 0.1f, 1.4f});
    figure(e, driver, "driver", true, false, true);
    driver.setActive(false);
    vr::SceneObject& driver1 = place(e, "driver1", &van, {-0.5f, 0.1f, 1.4f});
    figure(e, driver1, "driver", true, false, true);
    vr::SceneObject& driver1Door = place(e, "driver1_door", &driver1, {-0.5f, 0.35f, 0.8f});
    leaf(driver1Door, leafSize, {-0.03f, 0.65f, -0.5f}, m);
    driver1.setActive(false);

    doorZone(e, van, "sidedoor_zone", kSideDoorZone);
    doorZone(e, van, "backdoor_zone", kBackDoorZone);

    vr::SceneObject& drivercam = place(e, "drivercam", nullptr, Vec3{});
    drivercam.addComponent<vr::Camera>().priority = kDriverCamPriority;
    drivercam.setActive(false);
    entryZones(e, van, vm, m, drivercam, openDoor, shutDoor);
    for (int L = 0; L < kLevelCount; ++L)
        vm.sit_passangr.push_back(seats(e, van, L, m, L == dressed).ref());
    fixedCameras(e, van, vm);

    vr::SceneObject& firework = place(e, "firework", &van, {0, 7.0f, 0});
    auto& sparks = firework.addComponent<vr::ParticleEffect>();
    sparks.kind = vr::ParticleKind::Fireworks;
    sparks.rate = 60;
    sparks.area = {14, 8, 14};
    firework.setActive(false);

    vm.PlayerVan1 = van.ref();
    vm.frontdoor = front.ref();
    vm.sidedoor = side.ref();
    vm.backdoor = back.ref();
    vm.driverdoor = openDoor.ref();
    vm.driver = driver.ref();
    vm.driver1 = driver1.ref();
    vm.firework = firework.ref();
    vm.bodymatrial = {m.vanBody};
}

void dressVan(vr::Engine& e, vr::SceneObject& van, const Materials& m) {
    bodywork(e, van, m);
    wheels(e, van, nullptr);
}

}  // namespace scenes::gameplay
