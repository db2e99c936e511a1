// The world's ambience, added to a scene while it is built: weather, lightning, traffic cars,
// music, spinning props and the orbit-camera drag area (gameplay), music and a turning prop (menu).
#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "platform/vehicle/orbit_camera.hpp"

namespace vr {
class Engine;
class SceneObject;
}  // namespace vr

namespace scenes {

/// Where a traffic car stands: its root's position (metres, on the ground) and heading (degrees
/// about y, 0 facing +z).
struct TrafficSpot {
    vr::Vec3 position;
    float yaw = 0.0f;
};

/// What the gameplay scene tells the ambience about itself.
struct WorldAmbienceHooks {
    /// The weather buttons go here (at its top right, 16 x 96 units in); nullptr: on a canvas of
    /// their own, drawn below the scene's other canvases.
    vr::SceneObject* uiParent = nullptr;
    /// One car each. A car is solid (1.9 x 4.4 m) and honks when the van comes within about 4 m.
    std::vector<TrafficSpot> trafficSpots;
    /// The scene's music source (an object with a vr::AudioSource): the Music button plays its
    /// random tracks there, in place of whatever it plays. nullptr: on a "musicplayer" of its own.
    vr::SceneObject* musicSource = nullptr;
    /// Turned by drags on the screen; may be absent.
    vr::Ref<vr::vehicle::OrbitCamera> orbitCamera;
    /// Spinning props (windmills and turning signs, alternately), metres, on the ground.
    std::vector<vr::Vec3> propSpots{{-45, 0, 60}, {48, 0, 140}, {-52, 0, 230}};
};

/// Adds to the scene being built: the sun "directionallight" (a directional vr::Light; the level
/// manager may share it), the "rain" effect, the "WeatherSetting" with its three skies, the
/// lightning "storm" and its flash "lightning", the weather strip (Day_Weather, Rain_Weather,
/// Evining_Weather, and PlayRandomMusic for the music source or the "musicplayer"), traffic cars
/// "trafficcar<i>", props "prop<i>" and the full-screen drag area "orbit_drag_area" below every
/// other canvas.
/// Fog on/off and density are left to the scene.
void buildWorldAmbience(vr::Engine& e, const WorldAmbienceHooks& hooks);

/// Adds to the menu scene: the "menumusic" player (buildMenuMusic) and a van turning on a
/// turntable in front of a camera of lowest priority.
void buildMenuAmbience(vr::Engine& e);

/// The "menumusic" player: a random track of the game's music, started when the scene starts
/// and gone with the scene.
void buildMenuMusic(vr::Engine& e);

}  // namespace scenes
