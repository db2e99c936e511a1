// What each level is, as far as both its components and its scene act on it: the introduction,
// who starts at the wheel, the passengers, the doors they board and leave by and the boarding's
// pace. One table with no engine in it: the game's components run by it, the gameplay scene is
// built from it (scenes/level_data.hpp adds the roads and poses) and the tests check by it.
#pragma once

#include <array>
#include <cstddef>

namespace game {

inline constexpr int kLevelCount = 5;
inline constexpr int kMaxPassengers = 7;

enum class Door { Side, Back };

struct LevelFacts {
    // The introduction.
    const char* introSequence;  // its name, as stopByName and the trace see it
    double introSeconds;        // scaled time until it ends by itself
    int bodyTexture;            // plyrtexture element for the van body
    bool driverAtWheel;         // starts seated, no walk to the van; ends on the driving camera

    // Boarding at the pick point.
    int passengers;
    Door pickDoor;  // the door passengers board by
    const char* pickSequence;
    bool opensFrontDoor;                      // before the first passenger walks
    double opening;                           // seconds before the first passenger walks
    std::array<double, kMaxPassengers> gaps;  // seconds after each passenger sets off

    // The drop-off at the finish.
    Door dropDoor;  // the door they leave by
    const char* dropSequence;
    int dropCamera;  // playercamera element that watches it
};

// Level 4 reuses the first body texture, as the level was authored.
inline constexpr std::array<LevelFacts, kLevelCount> kLevelFacts{{
    {"Delaytime_lvl1", 45.5, 0, false, 5, Door::Side, "Pickpoint_lvl1", false, 2.0,
     {1, 1.2, 1, 1, 3.5}, Door::Side, "Waittime_lvlv1", 1},
    {"Delaytime_lvl2", 43.5, 1, false, 7, Door::Side, "Pickpoint_lvl2", false, 2.0,
     {1, 1.5, 1, 1, 1, 1, 5.5}, Door::Side, "Waittime_lvlv1", 0},
    {"Delaytime_lvl3", 62.0, 2, true, 7, Door::Side, "Pickpoint_lvl3", true, 1.5,
     {1, 1.5, 1, 1, 1, 1, 5.5}, Door::Back, "Waittime_lvlv3", 3},
    {"Delaytime_lvl4", 50.0, 3, false, 7, Door::Back, "Pickpoint_lvl4", true, 1.5,
     {1, 1.5, 1, 1, 1, 1, 5.5}, Door::Back, "Waittime_lvlv3", 3},
    {"Delaytime_lvl5", 38.5, 0, false, 7, Door::Side, "Pickpoint_lvl5", false, 2.0,
     {1, 1.5, 1, 1, 1, 1, 5.5}, Door::Side, "Waittime_lvlv1", 2},
}};

constexpr bool hasLevel(int level) { return level >= 0 && level < kLevelCount; }

/// The facts of a level; `level` must be one (hasLevel).
constexpr const LevelFacts& levelFacts(int level) {
    return kLevelFacts[static_cast<std::size_t>(level)];
}

/// The element of Van_manager::Passanger that is the level's first passenger: every level's
/// waiting passengers in one list, level by level.
constexpr int firstPassenger(int level) {
    int first = 0;
    for (int L = 0; L < level && L < kLevelCount; ++L) first += levelFacts(L).passengers;
    return first;
}

/// Every level's waiting passengers together.
inline constexpr int kAllPassengers = firstPassenger(kLevelCount);

}  // namespace game
