// The five missions as data: each level's road, its zones, the van's poses and the passengers'
// walks. The gameplay scene is built from these tables, and the autoplay pilot drives the same
// route, so the two never disagree.
//
// Frames: world axes are x right, y up, z forward; a pose's yaw turns about +y and 0 faces +z.
// The van's own frame has its origin on the ground under its centre, +z to the bonnet and +x
// to the kerb side, where the sliding door is. Lengths in metres, angles in degrees.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "game/gameplay/level_facts.hpp"

namespace scenes {

using game::Door;
using game::kLevelCount;
using game::kMaxPassengers;

struct Pose {
    vr::Vec3 position{};
    float yaw = 0;  // degrees

    vr::Quat rotation() const { return vr::Quat::yaw(yaw); }
    /// A point given in this pose's frame, in world space.
    vr::Vec3 toWorld(vr::Vec3 local) const { return position + rotation().rotate(local); }
};

/// A box-shaped trigger zone lying on the road, across it.
struct RoadZone {
    Pose pose;
    vr::Vec3 size{};
};

struct SpeedZone {
    float at = 0;         // metres along the route
    bool faster = false;  // "increas_speed" when set, else "decreas_speed"
};

/// A solid block beside the road, facing along it.
struct Building {
    Pose pose;
    vr::Vec3 size{};  // x across the road, z along it
    int colour = 0;   // index into the scene's facade palette
};

/// A fence closing the town off: a long low box, its x across and its z along it.
struct Barrier {
    Pose pose;
    vr::Vec3 size{};
};

/// One passenger: where it waits, and its walk through the van's door to its own seat. The
/// walk is authored against the van standing at its boarding pose.
struct PassengerWalk {
    std::string name;  // "Charactr1" ...; its seat bears the same name
    std::string tag;   // "enter", "enter1" or "Untagged"
    Pose start;
    std::vector<vr::Vec3> waypoints;  // world
};

struct LevelData {
    int index = 0;
    /// The passengers, doors and introduction: the game's table, which the game runs by too.
    const game::LevelFacts& facts() const { return game::levelFacts(index); }

    // Authored -------------------------------------------------------------------------------
    std::vector<vr::Vec3> route;  // road centreline, world, from the van's start on
    float pickAt = 0;             // metres along the route of the pick-point zone
    float finishAt = 0;           // metres along the route of the finish zone
    float checkpostAt = 0;        // metres along the route of the checkpost barrier
    std::vector<SpeedZone> speedZones;

    // Derived from the above by levelTable() ------------------------------------------------
    Pose vanStart;      // Startposi
    Pose driverStart;   // char_posi
    RoadZone pickZone;  // pickpoint
    Pose boarding;      // sliping's target: the van's pose while passengers board
    RoadZone finishZone;
    Pose drop;  // ending_slip's target
    std::vector<Building> buildings;
    /// A closed ring of fences round the road, in front of every facade and across both ends,
    /// so no gap between buildings leads out of the town.
    std::vector<Barrier> barriers;
    std::vector<PassengerWalk> walks;  // facts().passengers entries, "Charactr1" first
    std::vector<vr::Vec3> dropSpots;   // where the dropped-off group stands, world
    std::vector<Pose> arrows;          // direction arrows from the boarding pose to the finish
    std::vector<Pose> parkedCars;      // traffic parked on the pavement, clear of the stops
    std::vector<vr::Vec3> props;       // spinning landmarks well off the road
};

/// The table, built once.
const std::array<LevelData, kLevelCount>& levelTable();
const LevelData& level(int index);  // index clamped to 0..4

// Route geometry --------------------------------------------------------------------------

float routeLength(const std::vector<vr::Vec3>& route);
/// The centreline pose at a distance along the route (clamped to its ends), facing along it.
Pose routePose(const std::vector<vr::Vec3>& route, float at);
/// Distance along the route of the centreline point nearest to p, searched between `from` and
/// `to` metres so that a pilot's progress cannot jump to a leg that passes close by.
float routeProgress(const std::vector<vr::Vec3>& route, vr::Vec3 p, float from, float to);
/// Shortest distance from p to the centreline, in the ground plane.
float distanceToRoute(const std::vector<vr::Vec3>& route, vr::Vec3 p);

// The van, in its own frame --------------------------------------------------------------

inline constexpr vr::Vec3 kVanSize{2.0f, 2.3f, 5.2f};
/// Where the driver steps in (left front door), the driver entry zone's centre on the ground.
inline constexpr vr::Vec3 kDriverDoorPoint{-1.7f, 0, 1.3f};
inline constexpr vr::Vec3 kSideDoorZone{1.3f, 0.9f, 0.5f};
inline constexpr vr::Vec3 kBackDoorZone{0.45f, 0.9f, -3.0f};
inline constexpr vr::Vec3 kDoorZoneSize{0.9f, 1.8f, 1.0f};
inline constexpr vr::Vec3 kSeatSize{0.45f, 1.2f, 0.45f};
inline constexpr float kPassengerSpeed = 1.8f;  // m/s along the walk
inline constexpr float kRoadWidth = 10.0f;
inline constexpr float kKerbOffset = 2.5f;  // boarding and drop poses right of the centre
/// Metres from the centreline to the fence ring's middle: past the ends of the zones across the
/// street (10 m each side), in front of every facade.
inline constexpr float kFenceOffset = 10.2f;
inline constexpr float kFenceHeight = 1.2f;
inline constexpr float kFenceThickness = 0.3f;

/// Seat centre (on the floor) of seat n (0-based, "Charactr<n+1>") for passengers boarding by
/// `door`: the first to board takes the seat farthest from the door.
vr::Vec3 seatPosition(Door door, int seat);

}  // namespace scenes
