// World ambience content: weather, lightning, traffic cars, music, spinning props and the orbit
// drag area of the gameplay scene; music and a turning van in the menu.
//
//   helpers        scene-side components (blinking lamps, rain over the camera, music at start)
//   weather        sun, rain, skies, WeatherSetting, the lightning storm, the weather strip
//   traffic        one car per spot: body, lamps, horn, trigger zone
//   props          windmills and turning signs
//   entry points   buildWorldAmbience, buildMenuAmbience
#include "scenes/world_content.hpp"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/mesh.hpp"
#include "engine/physics.hpp"
#include "engine/pictures.hpp"
#include "engine/render.hpp"
#include "engine/sound_synth.hpp"
#include "engine/ui.hpp"
#include "game/world/lightning.hpp"
#include "game/world/random_sounds_script.hpp"
#include "game/world/rotation.hpp"
#include "game/world/traffic_behavior.hpp"
#include "game/world/ui_drag_handler.hpp"
#include "game/world/weather_setting.hpp"
#include "scenes/choice_highlight.hpp"
#include "scenes/look.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {
namespace {

using vr::Color;
using vr::MeshKind;
using vr::Vec3;

constexpr int kWeatherCanvasOrder = -1;  // under the scene's own canvases: its panels cover it
constexpr int kDragCanvasOrder = -100;  // below every other canvas: controls win the pointer
constexpr int kShowcaseCameraPriority = -100;

// Helpers -------------------------------------------------------------------------------------

/// Flashes the lamps on its children while its object is active.
class BlinkerFlash : public vr::Component {
public:
    static constexpr double kPeriod = 0.7;  // seconds, one on and one off

protected:
    void onEnable() override { since_ = engine().time().time(); }
    void onUpdate() override {
        const bool lit = std::fmod(engine().time().time() - since_, kPeriod) < kPeriod / 2;
        for (vr::SceneObject* lamp : object().children())
            if (auto* r = lamp->getComponent<vr::MeshRenderer>()) r->visible = lit;
    }

private:
    double since_ = 0;
};

/// Keeps the rain falling around whatever camera draws the frame.
class FollowCamera : public vr::Component {
public:
    static constexpr float kAbove = 5.0f;  // metres above the camera

protected:
    void onLateUpdate() override {
        if (vr::Camera* cam = engine().world<vr::RenderState>().activeCamera())
            object().setPosition(cam->object().position() + Vec3{0, kAbove, 0});
    }
};

/// Starts a random track of the RandomSoundsScript beside it when the scene starts.
class MusicAutoPlay : public vr::Component {
protected:
    // Starts after the RandomSoundsScript added before it, which has found its source by then.
    void onStart() override {
        if (auto* music = object().getComponent<game::RandomSoundsScript>()) music->PlayRandomMusic();
    }
};

vr::MeshRenderer& shape(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                        MeshKind kind, Vec3 size, Vec3 at, vr::MaterialRef material) {
    vr::SceneObject& o = e.createObject(name, &parent);
    o.setLocalPosition(at);
    auto& r = o.addComponent<vr::MeshRenderer>();
    r.kind = kind;
    r.size = size;
    r.material = std::move(material);
    return r;
}

std::vector<vr::AudioClipRef> musicTracks() {
    return {vr::makeSound(vr::SoundKind::Music1), vr::makeSound(vr::SoundKind::Music2),
            vr::makeSound(vr::SoundKind::Music3)};
}

vr::SceneObject& musicPlayer(vr::Engine& e, const std::string& name, float volume) {
    vr::SceneObject& o = e.createObject(name);
    auto& source = o.addComponent<vr::AudioSource>();
    source.loop = true;
    source.volume = volume;
    auto& music = o.addComponent<game::RandomSoundsScript>();
    music.musicList = musicTracks();
    music.audioSource = source.ref<vr::AudioSource>();
    return o;
}

/// The weather strip's music: on the scene's own music source when it has one, so a random
/// track replaces the level's and pauses with it; else on a player of its own.
game::RandomSoundsScript& randomMusic(vr::Engine& e, vr::SceneObject* source) {
    if (!source) return *musicPlayer(e, "musicplayer", 0.6f).getComponent<game::RandomSoundsScript>();
    auto& music = source->addComponent<game::RandomSoundsScript>();
    music.musicList = musicTracks();
    if (auto* own = source->getComponent<vr::AudioSource>()) music.audioSource = own->ref<vr::AudioSource>();
    return music;
}

// Weather -------------------------------------------------------------------------------------

vr::SceneObject& buildSun(vr::Engine& e) {
    vr::SceneObject& sun = e.createObject("directionallight");
    sun.setPosition({0, 50, 0});
    sun.setRotation(vr::Quat::euler(50, -30, 0));
    auto& light = sun.addComponent<vr::Light>();
    light.type = vr::LightType::Directional;
    // The start preset's look, so the first frame already matches it.
    light.color = Color::fromBytes(255, 255, 244);
    light.intensity = 1.5f;
    light.shadows = vr::LightShadows::Soft;
    return sun;
}

vr::SceneObject& buildRain(vr::Engine& e) {
    vr::SceneObject& rain = e.createObject("rain");
    auto& fx = rain.addComponent<vr::ParticleEffect>();
    fx.kind = vr::ParticleKind::Rain;
    fx.rate = 1500;
    fx.color = {0.75f, 0.8f, 0.9f, 0.55f};
    fx.area = {40, 20, 40};
    rain.addComponent<FollowCamera>();
    rain.setActive(false);
    return rain;
}

/// The flash, far off: a point light high up and a zig-zag bolt below it. It rides with the
/// rain around the camera, so the storm is always in sight.
vr::SceneObject& buildFlash(vr::Engine& e, vr::SceneObject& storm) {
    vr::SceneObject& flash = e.createObject("lightning", &storm);
    flash.setLocalPosition({70, -FollowCamera::kAbove, 180});
    vr::SceneObject& glow = e.createObject("lightning_light", &flash);
    glow.setLocalPosition({0, 60, 0});
    auto& light = glow.addComponent<vr::Light>();
    light.type = vr::LightType::Point;
    light.color = Color::fromBytes(220, 230, 255);
    light.intensity = 6.0f;
    light.range = 400.0f;
    auto bolt = vr::makeMaterial("lightning_bolt", Color::fromBytes(235, 240, 255));
    constexpr int kSegments = 4;
    constexpr float kSegment = 16.0f;  // metres
    for (int i = 0; i < kSegments; ++i) {
        const float tilt = i % 2 ? -14.0f : 14.0f;  // degrees
        vr::MeshRenderer& seg = shape(e, flash, "bolt" + std::to_string(i), MeshKind::Box,
                                      {0.5f, kSegment, 0.5f},
                                      {i % 2 ? 2.0f : 0.0f, 60 - (i + 0.5f) * kSegment, 0}, bolt);
        seg.object().setLocalRotation(vr::Quat::euler(0, 0, tilt));
    }
    flash.setActive(false);
    return flash;
}

/// Under the rain: a storm only ever comes with it, and switching the rain off silences it.
void buildStorm(vr::Engine& e, vr::SceneObject& rain) {
    vr::SceneObject& storm = e.createObject("storm", &rain);
    vr::SceneObject& flash = buildFlash(e, storm);
    storm.addComponent<vr::AudioSource>().volume = 0.9f;
    auto& lightning = storm.addComponent<game::Lightning>();
    lightning.lightning = flash.ref();
    constexpr int kThunders = 3;
    for (int i = 0; i < kThunders; ++i)
        lightning.Thunder.push_back(vr::makeSound(vr::SoundKind::Thunder,
                                                  static_cast<std::uint64_t>(i + 1),
                                                  "thunder" + std::to_string(i)));
}

void buildWeatherStrip(vr::Engine& e, vr::SceneObject& host, game::WeatherSetting& weather,
                       game::RandomSoundsScript& music) {
    constexpr float kW = 96, kH = 40, kGap = 8;  // canvas units
    constexpr int kButtons = 4;
    vr::SceneObject& strip = e.createObject("weather_strip", &host);
    auto& rt = strip.addComponent<vr::RectTransform>();
    rt.anchorMin = rt.anchorMax = {1, 0};
    rt.pivot = {1, 0};
    rt.anchoredPosition = {-16, 96};  // below the top bar's corner
    rt.sizeDelta = {kButtons * kW + (kButtons + 1) * kGap, kH + 2 * kGap};
    strip.addComponent<vr::Image>().color = {0, 0, 0, 0.35f};
    auto at = [&](int i) { return Box{kGap + i * (kW + kGap), kGap, kW, kH}; };
    auto& day = button(e, strip, "Day_Weather", at(0), "Day", "Day_Weather",
                       call(weather, &game::WeatherSetting::Day_Weather));
    auto& rain = button(e, strip, "Rain_Weather", at(1), "Rain", "Rain_Weather",
                        call(weather, &game::WeatherSetting::Rain_Weather));
    auto& evening = button(e, strip, "Evining_Weather", at(2), "Evening", "Evining_Weather",
                           call(weather, &game::WeatherSetting::Evining_Weather));
    button(e, strip, "PlayRandomMusic", at(3), "Music", "PlayRandomMusic",
           call(music, &game::RandomSoundsScript::PlayRandomMusic), kButtonDark);
    // Only the preset in use is lit; the start look is the day's.
    auto active = std::make_shared<int>(0);
    auto& lit = strip.addComponent<ChoiceHighlight>();
    int index = 0;
    for (vr::Button* b : {&day, &rain, &evening}) {
        lit.choices.push_back(b->object().getComponent<vr::Image>()->ref<vr::Image>());
        b->bindClick("weather_highlight", [active, index] { *active = index; });
        ++index;
    }
    lit.chosen = [active] { return *active; };
}

// Traffic -------------------------------------------------------------------------------------

struct CarLook {
    vr::MaterialRef glass, wheel, amber, lamp, red;
};

void buildTrafficCar(vr::Engine& e, int index, const TrafficSpot& spot, const CarLook& look) {
    static constexpr Color kPaints[] = {Color::fromBytes(200, 40, 40), Color::fromBytes(40, 90, 190),
                                        Color::fromBytes(235, 235, 235), Color::fromBytes(60, 60, 65),
                                        Color::fromBytes(230, 180, 30), Color::fromBytes(40, 140, 90),
                                        Color::fromBytes(150, 150, 160), Color::fromBytes(120, 40, 60)};
    const std::string id = std::to_string(index);
    vr::SceneObject& car = e.createObject("trafficcar" + id);
    car.setPose(spot.position, vr::Quat::yaw(spot.yaw));

    // The zone reaches about 4 m beyond the car on every side.
    auto& zone = car.addComponent<vr::BoxVolume>();
    zone.isTrigger = true;
    zone.center = {0, 1.5f, 0};
    zone.size = {10, 3, 12};

    auto paint = vr::makeMaterial("trafficcar_paint" + id,
                                  kPaints[static_cast<std::size_t>(index) % std::size(kPaints)]);
    vr::MeshRenderer& body = shape(e, car, "carbody", MeshKind::Box, {1.9f, 0.8f, 4.4f},
                                   {0, 0.75f, 0}, paint);
    auto& solid = body.object().addComponent<vr::BoxVolume>();
    solid.size = {1.9f, 1.5f, 4.4f};
    solid.center = {0, 0.0f, 0};
    // Four shapes in eight paints; the body mesh stands on the car's own origin.
    body.object().setLocalPosition({});
    solid.center = {0, 0.75f, 0};
    const int carShape = index * 3 + index / 4;
    vr::showMesh(body, scenes::look::carMesh(carShape, true));
    auto& trim = body.object().addComponent<vr::MeshRenderer>();
    vr::showMesh(trim, scenes::look::carMesh(carShape, false));
    trim.material = scenes::look::paletteMaterial();
    for (int w = 0; w < 4; ++w) {
        const float sx = w % 2 ? 0.85f : -0.85f, sz = w < 2 ? 1.4f : -1.4f;
        vr::MeshRenderer& wheel = shape(e, car, "wheel" + std::to_string(w), MeshKind::Wheel,
                                        {0.3f, 0.66f, 0.66f}, {sx, 0.33f, sz}, look.wheel);
        // The van's wheel made smaller: one mesh, one draw for every wheel in the street.
        vr::showMesh(wheel, scenes::look::wheelMesh(0.76f, 0.28f, true));
        wheel.object().setLocalScale({0.3f / 0.28f, 0.66f / 0.76f, 0.66f / 0.76f});
        wheel.material = scenes::look::paletteMaterial();
    }

    // Front and rear lamps on the left: the car is about to pull out.
    vr::SceneObject& blinker = e.createObject("Blinker", &car);
    shape(e, blinker, "blinker_front", MeshKind::Box, {0.2f, 0.12f, 0.06f}, {-0.8f, 0.85f, 2.21f},
          look.amber);
    shape(e, blinker, "blinker_rear", MeshKind::Box, {0.2f, 0.12f, 0.06f}, {-0.8f, 0.85f, -2.21f},
          look.amber);
    blinker.addComponent<BlinkerFlash>();
    blinker.setActive(false);

    vr::SceneObject& headlights = e.createObject("Headlights", &car);
    for (float sx : {-0.6f, 0.6f})
        shape(e, headlights, sx < 0 ? "headlight_left" : "headlight_right", MeshKind::Box,
              {0.35f, 0.18f, 0.06f}, {sx, 0.85f, 2.21f}, look.lamp);
    vr::SceneObject& beam = e.createObject("headlight_beam", &headlights);
    beam.setLocalPosition({0, 0.9f, 3.5f});
    auto& light = beam.addComponent<vr::Light>();
    light.type = vr::LightType::Point;
    light.color = Color::fromBytes(255, 244, 214);
    light.intensity = 0.8f;
    light.range = 12.0f;

    vr::SceneObject& brake = e.createObject("BrakeLights", &car);
    for (float sx : {-0.6f, 0.6f})
        shape(e, brake, sx < 0 ? "brakelight_left" : "brakelight_right", MeshKind::Box,
              {0.35f, 0.14f, 0.06f}, {sx, 0.9f, -2.21f}, look.red);

    vr::SceneObject& hornObject = e.createObject("horn", &car);
    hornObject.setLocalPosition({0, 0.8f, 2.0f});
    auto& horn = hornObject.addComponent<vr::AudioSource>();
    horn.setClip(vr::makeSound(vr::SoundKind::Horn, static_cast<std::uint64_t>(index + 1),
                               "horn" + id));
    horn.spatial = true;

    auto& traffic = car.addComponent<game::TrafficBehavior>();
    traffic.Blinker = blinker.ref();
    traffic.Headlights = headlights.ref();
    traffic.BrakeLights = brake.ref();
    traffic.horn = horn.ref<vr::AudioSource>();
}

// Props ---------------------------------------------------------------------------------------

void buildWindmill(vr::Engine& e, vr::SceneObject& prop, const vr::MaterialRef& white) {
    shape(e, prop, "tower", MeshKind::Cylinder, {1.2f, 18, 1.2f}, {0, 9, 0}, white);
    vr::SceneObject& rotor = e.createObject("rotor", &prop);
    rotor.setLocalPosition({0, 18, -0.8f});
    for (int b = 0; b < 3; ++b) {
        vr::MeshRenderer& blade = shape(e, rotor, "blade" + std::to_string(b), MeshKind::Box,
                                        {0.6f, 7, 0.15f}, {}, white);
        // Each blade reaches out from the hub, 120 degrees apart.
        const vr::Quat turn = vr::Quat::euler(0, 0, b * 120.0f);
        blade.center = {0, 3.5f, 0};
        blade.object().setLocalRotation(turn);
    }
    auto& spin = rotor.addComponent<game::Rotation>();
    spin.speed = 45.0f;
    spin.z = true;
}

void buildTurningSign(vr::Engine& e, vr::SceneObject& prop, const vr::MaterialRef& pole,
                      const vr::MaterialRef& face) {
    shape(e, prop, "pole", MeshKind::Cylinder, {0.3f, 5, 0.3f}, {0, 2.5f, 0}, pole);
    vr::SceneObject& board = e.createObject("board", &prop);
    board.setLocalPosition({0, 6, 0});
    shape(e, board, "board_face", MeshKind::Box, {3.5f, 2, 0.2f}, {}, face);
    auto& spin = board.addComponent<game::Rotation>();
    spin.speed = 30.0f;
    spin.y = true;
}

}  // namespace

// Entry points --------------------------------------------------------------------------------

void buildWorldAmbience(vr::Engine& e, const WorldAmbienceHooks& hooks) {
    vr::SceneObject& sun = buildSun(e);
    vr::SceneObject& rain = buildRain(e);
    auto& weather = e.createObject("WeatherSetting").addComponent<game::WeatherSetting>();
    weather.directionallight = sun.ref();
    weather.rain = rain.ref();
    weather.Skybox = {vr::makeSkyMaterial(vr::SkyKind::Clear), vr::makeSkyMaterial(vr::SkyKind::Rain),
                      vr::makeSkyMaterial(vr::SkyKind::Evening)};
    buildStorm(e, rain);

    auto& music = randomMusic(e, hooks.musicSource);
    vr::SceneObject& host =
        hooks.uiParent ? *hooks.uiParent : makeCanvas(e, "WeatherCanvas", kWeatherCanvasOrder);
    buildWeatherStrip(e, host, weather, music);

    const CarLook look{vr::makeMaterial("trafficcar_glass", Color::fromBytes(40, 55, 70)),
                       vr::makeMaterial("trafficcar_wheel", Color::fromBytes(25, 25, 25)),
                       vr::makeMaterial("trafficcar_amber", Color::fromBytes(255, 150, 0)),
                       vr::makeMaterial("trafficcar_lamp", Color::fromBytes(255, 250, 225)),
                       vr::makeMaterial("trafficcar_red", Color::fromBytes(200, 0, 0))};
    for (std::size_t i = 0; i < hooks.trafficSpots.size(); ++i)
        buildTrafficCar(e, static_cast<int>(i), hooks.trafficSpots[i], look);
    scenes::look::glowInEvening(e, look.lamp, Color::fromBytes(255, 245, 210));
    scenes::look::glowInEvening(e, look.red, Color::fromBytes(255, 30, 20));
    scenes::look::glowInEvening(e, look.amber, Color::fromBytes(255, 160, 20));

    auto white = vr::makeMaterial("prop_white", Color::fromBytes(235, 235, 230));
    auto pole = vr::makeMaterial("prop_pole", Color::fromBytes(90, 90, 95));
    auto face = vr::makeMaterial("prop_sign", Color::fromBytes(30, 140, 60));
    for (std::size_t i = 0; i < hooks.propSpots.size(); ++i) {
        vr::SceneObject& prop = e.createObject("prop" + std::to_string(i));
        prop.setPosition(hooks.propSpots[i]);
        if (i % 2 == 0)
            buildWindmill(e, prop, white);
        else
            buildTurningSign(e, prop, pole, face);
    }

    vr::SceneObject& dragCanvas = makeCanvas(e, "OrbitDragCanvas", kDragCanvasOrder);
    auto& drag = filler(e, dragCanvas, "orbit_drag_area").addComponent<game::UIDragHandler>();
    drag.cameraController = hooks.orbitCamera;
}

void buildMenuMusic(vr::Engine& e) {
    // About as loud as a drive (a level's music under the engine), so the step from the
    // menu to the road keeps the loudness.
    musicPlayer(e, "menumusic", 0.7f).addComponent<MusicAutoPlay>();
}

void buildMenuAmbience(vr::Engine& e) {
    buildMenuMusic(e);

    vr::SceneObject& showcase = e.createObject("menu_showcase");
    vr::SceneObject& cameraObject = e.createObject("menu_camera", &showcase);
    const Vec3 eye{0, 2.4f, -7.5f}, focus{0, 0.9f, 0};
    cameraObject.setLocalPosition(eye);
    cameraObject.setLocalRotation(vr::Quat::lookRotation(focus - eye));
    // Any camera of the menu's own wins over this one.
    cameraObject.addComponent<vr::Camera>().priority = kShowcaseCameraPriority;
    vr::SceneObject& sunObject = e.createObject("menu_sun", &showcase);
    sunObject.setLocalRotation(vr::Quat::euler(45, 30, 0));
    sunObject.addComponent<vr::Light>().type = vr::LightType::Directional;

    vr::SceneObject& turntable = e.createObject("turntable", &showcase);
    shape(e, turntable, "turntable_disc", MeshKind::Cylinder, {6, 0.2f, 6}, {0, 0.1f, 0},
          vr::makeMaterial("turntable", Color::fromBytes(70, 75, 85)));
    auto paint = vr::makeMaterial("showcase_van", vr::kWhite, vr::makeVanTexture(0));
    vr::MeshRenderer& van = shape(e, turntable, "showcase_van", MeshKind::Box, {2.0f, 2.2f, 5.0f},
                                  {0, 0.2f, 0}, paint);
    vr::showMesh(van, scenes::look::vanBodyMesh());
    for (int w = 0; w < 4; ++w) {
        vr::MeshRenderer& wheel =
            shape(e, van.object(), "showcase_wheel" + std::to_string(w), MeshKind::Wheel, {0.28f, 0.76f, 0.76f},
                  {w % 2 ? 0.95f : -0.95f, 0.38f, w < 2 ? 1.65f : -1.65f}, scenes::look::paletteMaterial());
        vr::showMesh(wheel, scenes::look::wheelMesh(0.76f, 0.28f, true));
    }
    auto& spin = turntable.addComponent<game::Rotation>();
    spin.speed = 20.0f;
    spin.y = true;
}

}  // namespace scenes
