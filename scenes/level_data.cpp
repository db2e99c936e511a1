/*
 * Turns short hand-written routes into complete level layouts: start poses, zones, buildings,
 * fences, passenger paths, arrows, parked cars and props. authoredLevels() supplies points and
 * distances, derive() shifts them to the level's own place and works out the rest, and
 * levelTable() keeps the results, which level() hands out. Nearly everything is positioned by a
 * distance in metres along the route, which routePose() turns into a point and a heading. Building
 * placement is random but seeded by the level's index, so a level comes out the same on each run.
 */
#include "scenes/level_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/random.hpp"

namespace scenes {
namespace {

using vr::Vec3;

constexpr float kPickToBoarding = 8.0f;      // metres on from the pick zone the van pulls in
constexpr float kFinishToDrop = 8.0f;        // the same for the drop pose
constexpr float kArrowSpacing = 25.0f;       // metres between direction arrows
// Also sets the width of the pick and finish zones, which derive() makes twice this, so they keep
// reaching the facades if it changes.
constexpr float kBuildingClearance = 10.0f;  // metres from the centreline to any facade corner
// road() in gameplay_world.cpp lengthens the road it draws by its own 15 m; change both together,
// or buildings are cleared against a road of another length.
constexpr float kRoadApron = 15.0f;          // road drawn behind the start and past the end
constexpr float kFenceEnds = 18.0f;          // metres past the route's ends, 3 past the road
// Has to exceed the widest road plus its buildings. Level 1 runs back to x = -110, so it begins at
// 490 in the world, 390 m clear of level 0's last leg at x = 100.
constexpr float kLevelSpacing = 600.0f;      // metres along x between the levels' origins
// An upper limit: parkCars() may find fewer free places.
constexpr std::size_t kParkedCarsPerLevel = 2;
constexpr float kParkedOffset = 7.0f;  // metres from the centreline: on the pavement
constexpr float kPropOffset = 40.0f;   // metres from the centreline, behind the buildings

// Every passenger's first steps: the queue on the pavement, in boarding order, as offsets
// along the van from the middle of the queue.
constexpr std::array<float, kMaxPassengers> kQueueOffsets{0, 0.8f, -0.8f, 1.6f, -1.6f, 2.4f, -2.4f};
constexpr float kQueueSide = 3.4f;  // metres right of the van's centre
constexpr float kAisle = 0.45f;     // x of the gangway inside the van

// Two seats to a row, the last passenger alone in the fourth. Every x is left of kAisle, so nobody
// sits in the gangway.
constexpr std::array<float, kMaxPassengers> kSeatX{-0.65f, -0.1f, -0.65f, -0.1f,
                                                   -0.65f, -0.1f, -0.65f};
// Seen from the side door: the back row first.
constexpr std::array<float, kMaxPassengers> kSeatZ{-2.0f, -2.0f, -1.2f, -1.2f, -0.4f, -0.4f, 0.4f};
// Seen from the back door the rows come in the other order, about the middle of the benches.
constexpr float kSeatMirror = -1.6f;

// The distances are metres along the route, so shifting the route by the level's offset leaves
// them valid.
struct Authored {
    std::vector<Vec3> route;  // before the level's offset
    float pickAt = 0, finishAt = 0, checkpostAt = 0;
    std::vector<SpeedZone> speedZones;
};

std::vector<Authored> authoredLevels() {
    auto p = [](float x, float z) { return Vec3{x, 0, z}; };
    // The entries below are filled by index, so kLevelCount must be at least 5; a higher count
    // without a new entry leaves an empty route, which derive() cannot handle.
    std::vector<Authored> levels(kLevelCount);
    // The legs are 120, 100 and 140 m, 360 in all. Pick at 170 is therefore halfway along the
    // second leg, and finish at 320 leaves 40 m, room for the drop pose 8 m further on.
    levels[0] = {.route = {p(0, 0), p(0, 120), p(100, 120), p(100, 260)},
                 .pickAt = 170,
                 .finishAt = 320,
                 .checkpostAt = 70,
                 .speedZones = {{25, true}, {95, false}, {240, true}, {285, false}}};
    levels[1] = {.route = {p(0, 0), p(0, 90), p(-110, 90), p(-110, 200), p(10, 200)},
                 .pickAt = 250,
                 .finishAt = 370,
                 .checkpostAt = 150,
                 .speedZones = {{25, true}, {70, false}, {285, true}, {340, false}}};
    // Here the checkpost comes after the pick zone, 210 against 80, so the van passes it between
    // pick and finish; the same holds for the last level.
    levels[2] = {.route = {p(0, 0), p(0, 150), p(120, 150), p(120, 80), p(250, 80)},
                 .pickAt = 80,
                 .finishAt = 400,
                 .checkpostAt = 210,
                 .speedZones = {{20, true}, {55, false}, {110, true}, {360, false}}};
    levels[3] = {.route = {p(0, 0), p(0, 100), p(90, 100), p(90, 180), p(-60, 180)},
                 .pickAt = 140,
                 .finishAt = 340,
                 .checkpostAt = 50,
                 .speedZones = {{20, true}, {85, false}, {205, true}, {300, false}}};
    levels[4] = {.route = {p(0, 0), p(0, 60), p(-80, 60), p(-80, 160), p(40, 160), p(40, 260)},
                 .pickAt = 190,
                 .finishAt = 420,
                 .checkpostAt = 290,
                 .speedZones = {{20, true}, {45, false}, {215, true}, {390, false}}};
    return levels;
}

// Degrees from +z towards +x: a leg along +z gives 0, one along +x gives 90.
float yawOf(Vec3 d) {
    return std::atan2(d.x, d.z) * vr::kRadToDeg;
}

Vec3 ground(Vec3 v) {
    return {v.x, 0, v.z};
}

// Distance on the ground from p to the segment, heights ignored; along receives the metres from a
// to the nearest point. The clamp keeps that point on the segment: for a 120 m leg along +z, a
// point 5 m aside and 150 m on gives along 120 and a distance of about 30.4. A zero-length segment
// counts as the point a.
float segmentDistance(Vec3 p, Vec3 a, Vec3 b, float* along = nullptr) {
    Vec3 ab = ground(b - a), ap = ground(p - a);
    float len2 = ab.lengthSquared();
    float t = len2 > 0 ? std::clamp(dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    if (along) *along = t * std::sqrt(len2);
    return (ap - ab * t).length();
}

/// The centreline with its aprons, as the road is drawn.
std::vector<Vec3> drawnRoad(const std::vector<Vec3>& route) {
    // Needs at least two points, with the first two and the last two distinct, since their
    // directions are normalized. The aprons become legs of their own, so a route of four points
    // gives six.
    std::vector<Vec3> road = route;
    Vec3 first = (route[1] - route[0]).normalized();
    Vec3 last = (route.back() - route[route.size() - 2]).normalized();
    road.insert(road.begin(), route.front() - first * kRoadApron);
    road.push_back(route.back() + last * kRoadApron);
    return road;
}

std::vector<Building> placeBuildings(const std::vector<Vec3>& route, int level) {
    const std::vector<Vec3> road = drawnRoad(route);
    // The layout depends on the order of the draws as well as the seed: adding, removing or moving
    // one random call below rearranges the whole level.
    vr::Random random(0x5eed0 + static_cast<std::uint64_t>(level));
    std::vector<Building> out;
    for (std::size_t leg = 0; leg + 1 < road.size(); ++leg) {
        Vec3 a = road[leg], b = road[leg + 1];
        Vec3 dir = (b - a).normalized();
        Vec3 right{dir.z, 0, -dir.x};
        float length = distance(a, b);
        for (float side : {-1.0f, 1.0f}) {
            for (float t = random.range(2.0f, 6.0f); t < length;) {
                float width = random.range(8.0f, 14.0f);
                float depth = random.range(8.0f, 12.0f);
                float height = random.range(6.0f, 22.0f);
                // The near face stands 10.5 to 13.5 m from its own leg, so the clearance test
                // below rejects a building because of some other leg, typically near a corner.
                float setback = kBuildingClearance + 0.5f + random.range(0.0f, 3.0f);
                Vec3 centre = a + dir * (t + width / 2) + right * (side * (setback + depth / 2));
                // Advanced before the tests, so a rejected building still uses up its stretch of
                // road and the loop always moves on.
                t += width + random.range(2.0f, 7.0f);
                bool clear = distanceToRoute(road, centre) >= kBuildingClearance;
                for (float u : {-0.5f, 0.5f})
                    for (float v : {-0.5f, 0.5f}) {
                        Vec3 corner = centre + dir * (u * width) + right * (v * depth);
                        clear = clear && distanceToRoute(road, corner) >= kBuildingClearance;
                    }
                // Compares centres using the longer side of each footprint, so it works whatever
                // way the two are turned. Footprints of 12 by 10 and 14 by 8 need more than 0.5 *
                // (12 + 14) + 1 = 14 m between centres.
                for (const Building& other : out)
                    clear = clear && distance(other.pose.position, centre) >
                                         0.5f * (std::max(other.size.x, other.size.z) +
                                                 std::max(width, depth)) +
                                             1.0f;
                if (!clear) continue;
                // The box faces along the road: its x across it, its z along it.
                out.push_back({{centre, yawOf(dir)}, {depth, height, width}, random.index(6)});
            }
        }
    }
    return out;
}

/// The fence ring: the route's ends pushed out, its two sides offset with mitred corners (at
/// the same distance from both legs), joined across the ends. Each side of the ring is one box,
/// a thickness longer than its side so the corners close.
std::vector<Barrier> placeBarriers(const std::vector<Vec3>& route) {
    std::vector<Vec3> line = route;
    line.front() = line.front() - (route[1] - route[0]).normalized() * kFenceEnds;
    line.back() = line.back() + (route.back() - route[route.size() - 2]).normalized() * kFenceEnds;
    auto rightOf = [&](std::size_t leg) {
        Vec3 d = ground(line[leg + 1] - line[leg]).normalized();
        return Vec3{d.z, 0, -d.x};
    };
    const std::size_t n = line.size();
    std::vector<Vec3> ring(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // The first and last points have one leg only, which serves as both before and after, so
        // the offset there is square to the road.
        Vec3 before = rightOf(i > 0 ? i - 1 : 0), after = rightOf(i + 1 < n ? i : n - 2);
        // On a straight the dot product is 1 and the offset is exactly kFenceOffset; at a right
        // angle it is 0 and the corner moves out by kFenceOffset along both normals. A route must
        // not double back on itself, as the divisor would reach zero.
        Vec3 mitre = (before + after) * (kFenceOffset / (1 + dot(before, after)));
        ring[i] = line[i] + mitre;              // the right side, forwards
        ring[2 * n - 1 - i] = line[i] - mitre;  // the left side, backwards
    }
    std::vector<Barrier> out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // The modulo closes the ring. The side from n - 1 to n crosses the road's far end and the
        // last one, back to 0, crosses behind the start; four points give eight fences.
        Vec3 a = ring[i], b = ring[(i + 1) % ring.size()];
        out.push_back({{lerp(a, b, 0.5f), yawOf(b - a)},
                       {kFenceThickness, kFenceHeight, distance(a, b) + kFenceThickness}});
    }
    return out;
}

// Paths are laid out in the van's own frame and moved to the world through the boarding pose, so
// they fit only a van standing there. count must not exceed kMaxPassengers, because the queue
// offsets are read without a check.
std::vector<PassengerWalk> passengerWalks(const Pose& boarding, Door door, int count) {
    static const char* const kTags[] = {"enter", "enter1", "Untagged"};
    std::vector<PassengerWalk> walks;
    const float queueMiddle = door == Door::Side ? kSideDoorZone.z : -3.2f;
    for (int i = 0; i < count; ++i) {
        PassengerWalk w;
        w.name = "Charactr" + std::to_string(i + 1);
        w.tag = kTags[i % 3];
        Vec3 queue{kQueueSide, 0, queueMiddle + kQueueOffsets[static_cast<std::size_t>(i)]};
        Vec3 seat = seatPosition(door, i);
        std::vector<Vec3> local;
        if (door == Door::Side) {
            // Line up with the side door, go through it, then reach the gangway, all at the door's
            // z so that nobody cuts through the van's side.
            local = {{2.6f, 0, kSideDoorZone.z},
                     {kSideDoorZone.x, 0, kSideDoorZone.z},
                     {kAisle, 0, kSideDoorZone.z}};
        } else {
            // Gather behind the van in line with the back door, go straight in, then step across
            // to the gangway.
            local = {{kBackDoorZone.x, 0, -4.2f},
                     {kBackDoorZone.x, 0, kBackDoorZone.z},
                     {kAisle, 0, -2.1f}};
        }
        // Along the gangway to the seat's own row first, and only then sideways into the seat, so
        // the path does not cross other rows.
        local.push_back({kAisle, 0, seat.z});
        local.push_back(seat);
        Vec3 start = boarding.toWorld(queue);
        // Faces the first waypoint, so the passenger need not turn before setting off.
        w.start = {start, yawOf(boarding.toWorld(local.front()) - start)};
        for (Vec3 l : local) w.waypoints.push_back(boarding.toWorld(l));
        walks.push_back(std::move(w));
    }
    return walks;
}

std::vector<Vec3> dropSpots(const Pose& drop, Door door, int count) {
    std::vector<Vec3> out;
    for (int i = 0; i < count; ++i) {
        // Rows of four, each further row 0.8 m further out from the side door or 0.9 m further
        // behind the back door. The sixth passenger (i = 5) stands at x 4.2, z 0.7 for the side
        // door and at x -0.4, z -5.3 for the back.
        Vec3 local = door == Door::Side ? Vec3{kQueueSide + 0.8f * static_cast<float>(i / 4), 0,
                                               1.6f - 0.9f * static_cast<float>(i % 4)}
                                        : Vec3{-1.2f + 0.8f * static_cast<float>(i % 4), 0,
                                               -4.4f - 0.9f * static_cast<float>(i / 4)};
        out.push_back(drop.toWorld(local));
    }
    return out;
}

/// Distances along the route of its corners.
std::vector<float> cornerDistances(const std::vector<Vec3>& route) {
    // Inner points only, as the two ends are not corners: level 0 gives 120 and 220.
    std::vector<float> out;
    float walked = 0;
    for (std::size_t i = 1; i + 1 < route.size(); ++i) {
        walked += distance(route[i - 1], route[i]);
        out.push_back(walked);
    }
    return out;
}

std::vector<Pose> parkCars(const LevelData& d) {
    // Not near a corner, where the van cuts in, nor where it stops, nor by the checkpost booth.
    const float stops[] = {d.pickAt, d.pickAt + kPickToBoarding, d.finishAt,
                           d.finishAt + kFinishToDrop, d.checkpostAt};
    const std::vector<float> corners = cornerDistances(d.route);
    const float length = routeLength(d.route);
    std::vector<Pose> out;
    float side = 1;
    // Tries a place every 35 m until there are enough. In level 0, 30 is free, 65 is too near the
    // checkpost at 70, and 100 is exactly 20 m from the corner at 120, which still passes.
    for (float s = 30; s < length - 15 && out.size() < kParkedCarsPerLevel; s += 35) {
        bool clear = true;
        for (float stop : stops) clear = clear && std::abs(s - stop) >= 25;
        for (float corner : corners) clear = clear && std::abs(s - corner) >= 20;
        if (!clear) continue;
        Pose p = routePose(d.route, s);
        p.position = p.toWorld({side * kParkedOffset, 0, 0});
        // Swapped only after a car is placed, so the cars alternate sides whatever places were
        // skipped.
        side = -side;
        out.push_back(p);
    }
    return out;
}

std::vector<Vec3> placeProps(const LevelData& d) {
    const float length = routeLength(d.route);
    // The middle of the route is preferred, then 30% and 70%, the right side before the left; the
    // first spot that fits is the only prop.
    for (float s : {0.5f * length, 0.3f * length, 0.7f * length})
        for (float side : {1.0f, -1.0f}) {
            Pose p = routePose(d.route, s);
            Vec3 spot = p.toWorld({side * kPropOffset, 0, 0});
            // The spot is 40 m from its own leg, but another leg may bend towards it. In level 0
            // the first try is (60, 80), 60 m from the first leg and 56 m from the third, so it is
            // taken.
            if (distanceToRoute(d.route, spot) >= kPropOffset - 5) return {spot};
        }
    return {};
}

// Order matters: parkCars() and placeProps() read the route and the distances from d, and the
// walks and drop spots need the boarding and drop poses.
LevelData derive(const Authored& a, int index) {
    LevelData d;
    // Each level has its own stretch of the world, so what stands beside one road never blocks
    // another.
    const Vec3 origin{kLevelSpacing * static_cast<float>(index), 0, 0};
    for (Vec3 p : a.route) d.route.push_back(p + origin);
    d.pickAt = a.pickAt;
    d.finishAt = a.finishAt;
    d.checkpostAt = a.checkpostAt;
    d.speedZones = a.speedZones;
    d.index = index;
    const game::LevelFacts& facts = d.facts();

    d.vanStart = routePose(d.route, 0);
    // The driver starts 4.5 m to the left and 2 m back from the van's centre, facing the door
    // point.
    Vec3 driver = d.vanStart.toWorld({-4.5f, 0, -2.0f});
    d.driverStart = {driver, yawOf(d.vanStart.toWorld(kDriverDoorPoint) - driver)};

    // A point on the route moved sideways by kKerbOffset, still heading along the road.
    auto kerbPose = [&](float at) {
        Pose p = routePose(d.route, at);
        p.position = p.toWorld({kKerbOffset, 0, 0});
        return p;
    };
    // Both zones reach from facade to facade: the pavements are drivable, and a van on them
    // must stop too.
    const vr::Vec3 acrossTheStreet{2 * kBuildingClearance, 3, 4};
    d.pickZone = {routePose(d.route, d.pickAt), acrossTheStreet};
    d.boarding = kerbPose(d.pickAt + kPickToBoarding);
    d.finishZone = {routePose(d.route, d.finishAt), acrossTheStreet};
    d.drop = kerbPose(d.finishAt + kFinishToDrop);
    d.buildings = placeBuildings(d.route, index);
    d.barriers = placeBarriers(d.route);
    d.walks = passengerWalks(d.boarding, facts.pickDoor, facts.passengers);
    d.dropSpots = dropSpots(d.drop, facts.dropDoor, facts.passengers);
    // Arrows begin 12 m past the boarding pose and stop short of the finish zone. Level 0 gets
    // them at 190, 215, 240, 265 and 290.
    for (float s = d.pickAt + kPickToBoarding + 12; s < d.finishAt - 8; s += kArrowSpacing)
        d.arrows.push_back(routePose(d.route, s));
    d.parkedCars = parkCars(d);
    d.props = placeProps(d);
    return d;
}

}  // namespace

const std::array<LevelData, kLevelCount>& levelTable() {
    // Built on the first call and kept until the program ends, so references from level() stay
    // valid.
    static const std::array<LevelData, kLevelCount> table = [] {
        std::array<LevelData, kLevelCount> t;
        auto authored = authoredLevels();
        for (int i = 0; i < kLevelCount; ++i)
            t[static_cast<std::size_t>(i)] = derive(authored[static_cast<std::size_t>(i)], i);
        return t;
    }();
    return table;
}

const LevelData& level(int index) {
    // An index out of range gives the nearest level, the first for -1, instead of reading outside
    // the table.
    return levelTable()[static_cast<std::size_t>(std::clamp(index, 0, kLevelCount - 1))];
}

float routeLength(const std::vector<Vec3>& route) {
    float total = 0;
    for (std::size_t i = 1; i < route.size(); ++i) total += distance(route[i - 1], route[i]);
    return total;
}

// Distances before the start or past the end are held to the route's ends. In level 0, 170 falls
// 50 m into the 100 m second leg, so t is 0.5 and the pose is (50, 120) with yaw 90.
Pose routePose(const std::vector<Vec3>& route, float at) {
    if (route.empty()) return {};
    if (route.size() == 1) return {route[0], 0};
    float walked = 0;
    for (std::size_t i = 1; i < route.size(); ++i) {
        Vec3 a = route[i - 1], b = route[i];
        float len = distance(a, b);
        bool last = i + 1 == route.size();
        // A distance exactly at a corner belongs to the leg that ends there, so the heading
        // changes only beyond it.
        if (at <= walked + len || last) {
            float t = len > 0 ? std::clamp((at - walked) / len, 0.0f, 1.0f) : 0.0f;
            return {lerp(a, b, t), yawOf(b - a)};
        }
        walked += len;
    }
    return {route.back(), 0};
}

// How far along the route p is, looking only at legs that touch the window from..to, so a distant
// stretch that passes close by cannot capture the result. from must not exceed to, as std::clamp
// requires; if no leg touches the window, the answer is from.
float routeProgress(const std::vector<Vec3>& route, Vec3 p, float from, float to) {
    float best = std::numeric_limits<float>::infinity();
    float bestAt = from;
    float walked = 0;
    for (std::size_t i = 1; i < route.size(); ++i) {
        float len = distance(route[i - 1], route[i]);
        if (walked + len >= from && walked <= to) {
            float along = 0;
            float d = segmentDistance(p, route[i - 1], route[i], &along);
            // d is still measured to the whole leg; only the reported distance is held to the
            // window.
            float at = std::clamp(walked + along, from, to);
            // Strictly less, so on a tie, as at a shared corner, the earlier leg wins.
            if (d < best) {
                best = d;
                bestAt = at;
            }
        }
        walked += len;
    }
    return bestAt;
}

// A route with fewer than two points has no legs and gives infinity, which passes every clearance
// test.
float distanceToRoute(const std::vector<Vec3>& route, Vec3 p) {
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 1; i < route.size(); ++i)
        best = std::min(best, segmentDistance(p, route[i - 1], route[i]));
    return best;
}

Vec3 seatPosition(Door door, int seat) {
    auto i = static_cast<std::size_t>(std::clamp(seat, 0, kMaxPassengers - 1));
    // The row farthest from the door fills first. Seat 0 is at z -2.0 for the side door and at
    // -1.6 + 2.0 = 0.4 for the back door; seat 6 has the two values the other way round.
    float z = door == Door::Side ? kSeatZ[i] : kSeatMirror - kSeatZ[i];
    return {kSeatX[i], 0, z};
}

}  // namespace scenes
