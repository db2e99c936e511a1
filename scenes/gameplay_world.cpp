// Each level's world: its road and buildings, the speed zones, the checkpost, the pick point and
// finish zones, the direction arrows, the waiting and the dropped-off passengers, its start poses
// and its introduction cut-scene.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <string>
#include <utility>

#include "engine/animator.hpp"
#include "engine/physics.hpp"
#include "game/gameplay/pick_passanger.hpp"
#include "game/gameplay/play_animation.hpp"
#include "game/gameplay/van_manager.hpp"
#include "platform/motion/cut_scene.hpp"
#include "platform/motion/path_follower.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/look.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes::gameplay {
namespace {

using vr::MeshKind;
using vr::Quat;
using vr::Vec3;

constexpr float kPavementWidth = 18.0f;  // metres, kerb to kerb plus both pavements
constexpr int kIntroCameraPriority = 20;
constexpr int kIntroCanvasOrder = kGameplayCanvasOrder - 1;
constexpr float kBarrierOpen = -80.0f;  // degrees about the arm's pivot, raised
constexpr float kFlightHeight = 32.0f;  // metres: the introduction's flight, over every roof
constexpr double kClimbShare = 0.3;     // of a leg, rising from the van or coming down to it

std::string indexed(const char* name, int i) {
    return name + std::to_string(i);
}

vr::BoxVolume& trigger(vr::SceneObject& o, Vec3 size) {
    auto& box = o.addComponent<vr::BoxVolume>();
    box.isTrigger = true;
    box.size = size;
    box.center = {0, size.y / 2, 0};
    return box;
}

/// Metres along leg a-b of the point p, and which side of it p lies (+1 right).
struct Along {
    float z, side, off;
};
Along along(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 dir = (b - a).normalized(), right{dir.z, 0, -dir.x};
    const Vec3 mid = lerp(a, b, 0.5f);
    const float x = dot(p - mid, right);
    return {dot(p - mid, dir), x < 0 ? -1.0f : 1.0f, std::abs(x)};
}

void road(vr::Engine& e, vr::SceneObject& root, const LevelData& d, const Materials& m) {
    // The road runs on past its first and last points, and each leg overlaps the next by half a
    // road width so corners are paved.
    std::vector<Vec3> pts = d.route;
    Vec3 first = (pts[1] - pts[0]).normalized(),
         last = (pts.back() - pts[pts.size() - 2]).normalized();
    pts.front() = pts.front() - first * 15.0f;
    pts.back() = pts.back() + last * 15.0f;
    struct LegLook {
        vr::MeshSourceRef street, heads;
        Vec3 at;
        Quat turn;
    };
    std::vector<LegLook> legs;
    Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec3 a = pts[i], b = pts[i + 1];
        float length = distance(a, b) + kRoadWidth;
        vr::SceneObject& leg = place(e, indexed("road", static_cast<int>(i)), &root,
                                     lerp(a, b, 0.5f), Quat::lookRotation(b - a));
        look::StreetLeg street;
        street.length = length;
        // At a corner the kerbs stop where the crossing road's begin; at the road's ends they run on.
        const float half = distance(a, b) / 2, kerbGap = kRoadWidth / 2 + 0.3f;
        street.from = i > 0 ? -half + kerbGap : -half - kRoadWidth / 2;
        street.to = i + 2 < pts.size() ? half - kerbGap : half + kRoadWidth / 2;
        street.roadWidth = kRoadWidth;
        street.pavementWidth = kPavementWidth;
        // Nothing where people walk, cars park or the checkpost stands; a shelter where they wait.
        auto keepClear = [&](Vec3 p, float reach) {
            const Along at = along(a, b, p);
            if (at.off < kPavementWidth && std::abs(at.z) < length / 2 + reach) {
                street.clearSpans.push_back(at.z - reach);
                street.clearSpans.push_back(at.z + reach);
            }
            return at;
        };
        const Along pick = keepClear(d.pickZone.pose.position, 12);
        if (pick.off < kPavementWidth && std::abs(pick.z) < length / 2) {
            float side = 1;
            if (!d.walks.empty()) side = along(a, b, d.walks.front().start.position).side;
            street.stops.push_back({pick.z - 7, side});
            street.crossings.push_back(pick.z + 12);
        }
        keepClear(d.finishZone.pose.position, 10);
        keepClear(d.drop.position, 12);
        keepClear(d.vanStart.position, 8);
        keepClear(routePose(d.route, d.checkpostAt).position, 10);
        for (const Pose& car : d.parkedCars) keepClear(car.position, 6);
        for (Vec3 prop : d.props) keepClear(prop, 4);
        if (length > 60 && i + 2 < pts.size()) street.crossings.push_back(street.to - 4);
        shape(leg, MeshKind::Box, {kPavementWidth, 0.1f, length + 8}, {0, -0.05f, 0}, m.pavement);
        shape(leg, MeshKind::Box, {kRoadWidth, 0.1f, length}, {0, -0.03f, 0}, m.asphalt);
        vr::MeshSourceRef heads;
        vr::MeshSourceRef furniture = look::streetMesh(leg.name(), street, &heads);
        legs.push_back({std::move(furniture), std::move(heads), leg.localPosition(), leg.localRotation()});
        for (Vec3 p : {a, b}) {
            lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), 6, std::max(hi.z, p.z)};
        }
    }
    // The whole road's kerbs, markings and furniture in one mesh and its lamp heads in another
    // (they glow in the evening): two draws however long the road.
    const Vec3 middle = (lo + hi) * 0.5f, reach = hi - lo + Vec3{kPavementWidth, 1, kPavementWidth};
    auto merged = [&legs](vr::MeshSourceRef LegLook::*part) {
        return [legs, part] {
            vr::MeshBuilder all;
            for (const LegLook& l : legs) all.append((l.*part)->data(), l.at, l.turn);
            return all.take();
        };
    };
    vr::SceneObject& streetLook = place(e, "street_look", &root, Vec3{});
    auto& furniture = streetLook.addComponent<vr::MeshRenderer>();
    vr::showMesh(furniture, vr::makeMeshSource("street_look", {middle.x, 3.5f, middle.z}, reach + Vec3{0, 6, 0},
                                               merged(&LegLook::street), /*ground=*/true));
    furniture.material = look::paletteMaterial();
    vr::SceneObject& heads = place(e, "street_lamps", &root, Vec3{});
    auto& glow = heads.addComponent<vr::MeshRenderer>();
    vr::showMesh(glow, vr::makeMeshSource("street_lamps", {middle.x, 5.3f, middle.z}, reach, merged(&LegLook::heads)));
    glow.material = m.lampGlow;
}

/// A box standing on its object's origin that stops the van.
void solidBox(vr::SceneObject& o, Vec3 size, vr::MaterialRef material) {
    shape(o, MeshKind::Box, size, {0, size.y / 2, 0}, std::move(material));
    auto& solid = o.addComponent<vr::BoxVolume>();
    solid.size = size;
    solid.center = {0, size.y / 2, 0};
}

void buildings(vr::Engine& e, vr::SceneObject& root, const LevelData& d, const Materials& m) {
    // The look of the buildings in each square of the town is one mesh, one draw; the boxes
    // that stop the van stay one a building.
    constexpr float kBlock = 200.0f;  // metres, a square's side
    std::map<std::pair<int, int>, std::vector<look::Building>> squares;
    int n = 0;
    for (const Building& b : d.buildings) {
        const int index = n;
        vr::SceneObject& o = placePose(e, indexed("building", n++), &root, b.pose);
        auto& solid = o.addComponent<vr::BoxVolume>();
        solid.size = b.size;
        solid.center = {0, b.size.y / 2, 0};
        // A few roof shapes: low houses may get a pitched roof, tall blocks a set-back storey.
        int roof = (index * 7 + b.colour) % 4;
        if (roof == 2 && b.size.y > 14) roof = 1;
        if (roof == 3 && b.size.y < 10) roof = 0;
        const std::pair<int, int> square{static_cast<int>(std::floor(b.pose.position.x / kBlock)),
                                         static_cast<int>(std::floor(b.pose.position.z / kBlock))};
        squares[square].push_back({b.pose.position, b.pose.yaw, b.size, b.colour, roof});
    }
    int k = 0;
    for (auto& [square, group] : squares) {
        const Vec3 origin{(static_cast<float>(square.first) + 0.5f) * kBlock, 0,
                          (static_cast<float>(square.second) + 0.5f) * kBlock};
        for (look::Building& b : group) b.at = b.at - origin;
        vr::SceneObject& o = place(e, indexed("buildings_look", k++), &root, origin);
        auto& facade = o.addComponent<vr::MeshRenderer>();
        vr::showMesh(facade, look::buildingsMesh(o.name(), std::move(group)));
        facade.material = m.facade;
    }
}

void fences(vr::Engine& e, vr::SceneObject& root, const LevelData& d, const Materials& m) {
    int n = 0;
    for (const Barrier& b : d.barriers)
        solidBox(placePose(e, indexed("fence", n++), &root, b.pose), b.size, m.fence);
}

void speedZones(vr::Engine& e, vr::SceneObject& root, const LevelData& d, const Materials& m,
                bool dressed) {
    int n = 0;
    for (const SpeedZone& z : d.speedZones) {
        vr::SceneObject& o =
            placePose(e, indexed("speedzone", n++), &root, routePose(d.route, z.at));
        o.setTag(z.faster ? "increas_speed" : "decreas_speed");
        trigger(o, {kRoadWidth, 3, 2});
        if (dressed)
            // A centimetre above the asphalt (its top is at 0.02 m), so the two never fight.
            shape(o, MeshKind::Box, {kRoadWidth, 0.02f, 1.2f}, {0, 0.02f, 0},
                  z.faster ? m.faster : m.slower);
    }
}

void checkpost(vr::Engine& e, vr::SceneObject& root, const LevelData& d, const Materials& m,
               bool dressed) {
    const Pose at = routePose(d.route, d.checkpostAt);
    if (dressed) {
        vr::SceneObject& booth =
            place(e, "checkpost_booth", &root, at.toWorld({7.5f, 0, 0}), at.rotation());
        solidBox(booth, {2.5f, 2.8f, 2.5f}, m.booth);
        vr::SceneObject& pillar =
            place(e, "checkpost_pillar", &root, at.toWorld({5.6f, 0, 0}), at.rotation());
        shape(pillar, MeshKind::Box, {0.4f, 1.1f, 0.4f}, {0, 0.55f, 0}, m.booth);
    }

    // The arm reaches across the road from its pivot on the pillar and swings up to open.
    const Vec3 pivot = at.toWorld({5.6f, 1.0f, 0});
    vr::SceneObject& barrier = place(e, "checkpost", &root, pivot, at.rotation());
    barrier.addComponent<vr::Animator>();
    auto& swing = barrier.addComponent<vr::PoseDriver>();
    swing.transitionSeconds = 0.8f;
    swing.rules = {
        {"chekpstclose", true, pivot, at.rotation()},
        {"chekpstopn", true, pivot, at.rotation() * Quat::angleAxis(kBarrierOpen, {0, 0, 1})}};
    if (dressed) shape(barrier, MeshKind::Box, {9.5f, 0.15f, 0.15f}, {-4.75f, 0, 0}, m.barrier);

    // The zone reaches 20 m before the barrier and 4 m past it: open before the van gets
    // there, closed behind it.
    vr::SceneObject& zone =
        placePose(e, "checkpost_zone", &root, routePose(d.route, d.checkpostAt - 8));
    trigger(zone, {kRoadWidth + 2, 3, 24});
    zone.addComponent<game::play_animation>().checkpost = barrier.ref();
}

/// A zone across the road with its marker as child 0.
vr::SceneObject& markedZone(vr::Engine& e, vr::SceneObject& root, const std::string& name,
                            const char* tag, const RoadZone& z, vr::MaterialRef colour,
                            bool dressed) {
    vr::SceneObject& o = placePose(e, name, &root, z.pose);
    o.setTag(tag);
    trigger(o, z.size);
    vr::SceneObject& marker = place(e, name + "_marker", &o, Vec3{});
    if (!dressed) return o;
    shape(marker, MeshKind::Cylinder, {6, 0.04f, 6}, {0, 0.04f, 0}, colour);
    shape(marker, MeshKind::Cylinder, {0.4f, 6, 0.4f}, {kRoadWidth / 2 + 1, 3, 0},
          std::move(colour));
    return o;
}

vr::SceneObject& arrows(vr::Engine& e, vr::SceneObject& root, int L, const LevelData& d,
                        const Materials& m, bool dressed) {
    vr::SceneObject& group = place(e, indexed("Arrows", L), &root, Vec3{});
    group.setActive(false);
    if (!dressed) return group;
    int n = 0;
    for (const Pose& p : d.arrows) {
        vr::SceneObject& a =
            place(e, indexed("arrow", n++), &group, p.position + Vec3{0, 0.03f, 0}, p.rotation());
        shape(a, MeshKind::Box, {0.6f, 0.03f, 2.4f}, {0, 0, -0.6f}, m.arrow);
        for (float side : {-1.0f, 1.0f}) {
            vr::SceneObject& head =
                place(e, "head", &a, {side * 0.45f, 0, 0.65f}, Quat::yaw(side * 45));
            shape(head, MeshKind::Box, {0.5f, 0.03f, 1.5f}, {}, m.arrow);
        }
    }
    return group;
}

/// The passenger's poses by animator flag, on the figure under its root; the later rules win.
std::vector<vr::PoseRule> passengerPoses() {
    return {{"idle", true, {}, {}},
            {"walk", true, {}, Quat::angleAxis(6, {1, 0, 0})},
            {"infront", true, {0, 0, 0.15f}, Quat::angleAxis(12, {1, 0, 0})},
            {"bend", true, {0, -0.1f, 0}, Quat::angleAxis(35, {1, 0, 0})},
            {"sit", true, {0, -0.45f, 0}, {}}};
}

vr::SceneObject& passengers(vr::Engine& e, int L, const LevelData& d, const Materials&,
                            game::Pick_passanger& pick, bool dressed) {
    vr::SceneObject& group = place(e, indexed("move_passangrs", L), nullptr, Vec3{});
    group.setActive(false);
    int n = 0;
    for (const PassengerWalk& w : d.walks) {
        vr::SceneObject& p = placePose(e, w.name, &group, w.start);
        p.setTag(w.tag);
        p.addComponent<vr::Animator>().setBool("idle", true);
        p.addComponent<vr::Body>().isKinematic = true;
        trigger(p, {0.4f, 1.7f, 0.4f});
        auto& walk = p.addComponent<vr::motion::PathFollower>();
        walk.waypoints = w.waypoints;
        walk.speed = kPassengerSpeed;
        walk.rotationSpeed = 540;
        walk.setEnabled(false);
        pick.Passanger.push_back(p.ref());
        if (!dressed) continue;
        vr::SceneObject& body = place(e, w.name + "_figure", &p, Vec3{});
        auto& poses = body.addComponent<vr::PoseDriver>();
        poses.rules = passengerPoses();
        poses.transitionSeconds = 0.3f;
        figure(e, body, std::to_string(L) + w.name);
        ++n;
    }
    return group;
}

vr::SceneObject& dropGroup(vr::Engine& e, int L, const LevelData& d, const Materials&,
                           bool dressed) {
    vr::SceneObject& group = place(e, indexed("drop_passangr", L), nullptr, Vec3{});
    group.setActive(false);
    if (!dressed) return group;
    int n = 0;
    for (Vec3 spot : d.dropSpots) {
        // They turn away from the van, towards the pavement.
        vr::SceneObject& p =
            place(e, indexed("dropped", n), &group, spot,
                  Quat::yaw(d.drop.yaw + (d.facts().dropDoor == Door::Side ? 90.0f : 180.0f)));
        figure(e, p, std::to_string(L) + "Charactr" + std::to_string(n + 1), false, false, false, false);
        ++n;
    }
    return group;
}

/// The introduction: a fly-over from the van along the road to the finish and back, with the
/// skip button on a canvas of its own that goes when the cut-scene goes.
vr::SceneObject& introduction(vr::Engine& e, int L, const LevelData& d, game::Van_manager& vm) {
    vr::SceneObject& root = place(e, indexed("timeline", L), nullptr, Vec3{});
    root.setActive(false);
    auto& cut = root.addComponent<vr::motion::CutScene>();
    const float stops[] = {0, d.checkpostAt, d.pickAt, d.finishAt, routeLength(d.route), 0};
    const int count = static_cast<int>(std::size(stops));
    const double leg = d.facts().introSeconds / (count - 1);
    auto key = [&](double t, const Pose& p, Vec3 offset) {
        Vec3 eye = p.toWorld(offset);
        Vec3 look = p.position + Vec3{0, 1, 0};
        cut.keys.push_back({t, eye, Quat::lookRotation(look - eye)});
    };
    for (int i = 0; i < count; ++i) {
        Pose p = routePose(d.route, stops[i]);
        // High above the road, clear of the roofs; near the van it climbs and comes down
        // straight, so no leg cuts through a building.
        const Vec3 close{3, 8, -16}, above{3, kFlightHeight, -16};
        const double t = leg * i;
        if (i == 0) {
            key(t, p, close);
            key(t + leg * kClimbShare, p, above);
        } else if (i == count - 1) {
            key(t - leg * kClimbShare, p, above);
            key(t, p, close);
        } else {
            key(t, p, {0, kFlightHeight, -40});
        }
    }
    cut.duration = d.facts().introSeconds;
    vr::SceneObject& cam = place(e, indexed("timeline", L) + "_camera", &root, cut.keys[0].position,
                                 cut.keys[0].rotation);
    auto& lens = cam.addComponent<vr::Camera>();
    lens.priority = kIntroCameraPriority;
    lens.farClip = 800;

    // Below the scene's own canvas, so its loading, pause and complete panels cover the skip
    // button as they cover everything else.
    vr::SceneObject& ui = e.createObject(indexed("timeline", L) + "_ui", &root);
    ui.addComponent<vr::Canvas>().sortOrder = kIntroCanvasOrder;
    ui.addComponent<vr::RectTransform>().stretch();
    button(e, ui, "Skip", {1090, 620, 170, 64}, "Skip", "Skip", call(vm, &game::Van_manager::Skip));
    return root;
}

}  // namespace

void buildLevels(vr::Engine& e, game::Van_manager& vm, game::Pick_passanger& pick,
                 const Materials& m, int dressedLevel) {
    for (int L = 0; L < kLevelCount; ++L) {
        const LevelData& d = level(L);
        const bool dressed = L == dressedLevel;
        vm.Startposi.push_back(placePose(e, indexed("Startposi", L), nullptr, d.vanStart).ref());
        vm.char_posi.push_back(placePose(e, indexed("char_posi", L), nullptr, d.driverStart).ref());

        vr::SceneObject& root = place(e, indexed("levels", L), nullptr, Vec3{});
        root.setActive(false);
        if (dressed) {
            road(e, root, d, m);
            buildings(e, root, d, m);
            fences(e, root, d, m);
            look::glowInEvening(e, m.lampGlow, vr::Color::fromBytes(255, 220, 150));
        }
        speedZones(e, root, d, m, dressed);
        checkpost(e, root, d, m, dressed);
        vr::SceneObject& pickpoint = markedZone(e, root, indexed("pickpoint", L), "Pick_point1",
                                                d.pickZone, m.pickMarker, dressed);
        // Shown when the driver sits down; a driver who starts at the wheel sees it at once.
        pickpoint.setActive(d.facts().driverAtWheel);
        // The finish counts only once the passengers are in: it comes up with the arrows that
        // lead to it when the van is handed back after boarding.
        vr::SceneObject& arrowGroup = arrows(e, root, L, d, m, dressed);
        markedZone(e, arrowGroup, indexed("finish", L), "Finish", d.finishZone, m.finishMarker,
                   dressed);
        vm.Arrows.push_back(arrowGroup.ref());
        vm.levels.push_back(root.ref());
        vm.pickpoint.push_back(pickpoint.ref());

        vm.move_passangrs.push_back(passengers(e, L, d, m, pick, dressed).ref());
        vm.drop_passangr.push_back(dropGroup(e, L, d, m, dressed).ref());
        vm.timeline.push_back(introduction(e, L, d, vm).ref());

        if (d.facts().pickDoor == Door::Back) {
            // A station hand waves the passengers into the back; gone once the door shuts.
            vr::SceneObject& waver = place(e, "waver", &root, d.boarding.toWorld({-2.2f, 0, -5.0f}),
                                           Quat::yaw(d.boarding.yaw + 45));
            if (dressed) figure(e, waver, "waver", false, true, true);
            vm.waver = waver.ref();
        }
    }
}

void dressStreet(vr::Engine& e, vr::SceneObject& root, const LevelData& d, const Materials& m) {
    road(e, root, d, m);
    buildings(e, root, d, m);
}

}  // namespace scenes::gameplay
