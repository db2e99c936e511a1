/*
 * Holds four fixed presets and applies one by writing it to the rain object, the world's render
 * settings and the sun's light. Start-up and the three public methods differ only in the preset
 * they hand to apply(), which does all the work. The component remembers no current preset: each
 * call overwrites the same values, so the last one wins. A missing rain object, sky material or
 * light is logged and skipped, and the rest of the preset still takes effect.
 */
#include "game/world/weather_setting.hpp"

#include <cstddef>
#include <string>

#include "engine/engine.hpp"
#include "game/world/memory_tier.hpp"

namespace game {

// Declared in namespace game, not in the unnamed one, because the header forward-declares it
// there. The presets use designated initialisers, which must follow the order of these fields:
// moving a field here means moving it in each preset.
struct WeatherPreset {
    const char* name;  // as the trace shows it
    bool rain;
    std::size_t sky;  // index into Skybox
    vr::Color sun;
    vr::LightShadows shadows;
    float intensity;
    vr::Color ambientSky, ambientEquator, ambientGround;
    vr::Color fog;
};

namespace {

using vr::Color;
using vr::LightShadows;

// The colours are authored as 8-bit values.
constexpr WeatherPreset kStart{.name = "start", .rain = false, .sky = 0,
                               .sun = Color::fromBytes(255, 255, 244),
                               .shadows = LightShadows::Soft, .intensity = 1.5f,
                               .ambientSky = Color::fromBytes(255, 255, 255),
                               .ambientEquator = Color::grey(214),
                               .ambientGround = Color::grey(188),
                               .fog = Color::fromBytes(224, 217, 202)};
// Differs from the start preset only in its name and in the sun and ambient sky colours.
constexpr WeatherPreset kDay{.name = "day", .rain = false, .sky = 0,
                             .sun = Color::fromBytes(245, 245, 245),
                             .shadows = LightShadows::Soft, .intensity = 1.5f,
                             .ambientSky = Color::fromBytes(217, 201, 185),
                             .ambientEquator = Color::grey(214),
                             .ambientGround = Color::grey(188),
                             .fog = Color::fromBytes(224, 217, 202)};
// The one preset that asks for no shadows, so the sun casts none in it on any device.
constexpr WeatherPreset kRain{.name = "rain", .rain = true, .sky = 1,
                              .sun = Color::fromBytes(229, 229, 229),
                              .shadows = LightShadows::None, .intensity = 1.0f,
                              .ambientSky = Color::fromBytes(138, 138, 138),
                              .ambientEquator = Color::grey(125),
                              .ambientGround = Color::grey(94),
                              .fog = Color::grey(106)};
constexpr WeatherPreset kEvening{.name = "evening", .rain = false, .sky = 2,
                                 .sun = Color::fromBytes(255, 255, 255),
                                 .shadows = LightShadows::Soft, .intensity = 1.0f,
                                 .ambientSky = Color::fromBytes(240, 214, 192),
                                 .ambientEquator = Color::fromBytes(202, 193, 188),
                                 .ambientGround = Color::grey(188),
                                 .fog = Color::fromBytes(219, 199, 199)};

}  // namespace

void WeatherSetting::onStart() { apply(kStart); }
void WeatherSetting::Day_Weather() { apply(kDay); }
void WeatherSetting::Rain_Weather() { apply(kRain); }
void WeatherSetting::Evining_Weather() { apply(kEvening); }

void WeatherSetting::apply(const WeatherPreset& p) {
    vr::Engine& e = engine();
    const std::string where = "WeatherSetting on " + object().name() + ", preset " + p.name;
    // In this order: rain, sky, sun, ambient, fog.
    if (vr::SceneObject* r = rain.get())
        r->setActive(p.rain);
    else
        e.log().error(where + ": no rain object; rain left as it is");

    // A reference into the world's render state: the assignments below change the world directly.
    vr::RenderSettings& settings = e.world<vr::RenderState>().settings();
    // With a single material in Skybox, start and day (index 0) get their sky, while rain (1) and
    // evening (2) log the error and keep the sky that was there.
    if (p.sky < Skybox.size())
        settings.skyMaterial = Skybox[p.sky];
    else
        e.log().error(where + ": no sky material " + std::to_string(p.sky) + " (Skybox has " +
                      std::to_string(Skybox.size()) + "); sky left as it is");

    vr::SceneObject* sunObject = directionallight.get();
    // Null both when there is no sun object and when the object has no light; the error branch
    // tells the two apart by sunObject.
    if (vr::Light* sun = sunObject ? sunObject->getComponent<vr::Light>() : nullptr) {
        sun->color = p.sun;
        // A low-memory device keeps the shadows its level switched off.
        sun->shadows = lowMemoryDevice(e) ? vr::LightShadows::None : p.shadows;
        sun->intensity = p.intensity;
    } else {
        e.log().error(where + (sunObject ? ": " + sunObject->name() + " has no light"
                                         : std::string(": no directional light object")) +
                      "; sun left as it is");
    }

    // These need no scene object, so they are set even when a part above was skipped.
    settings.ambientSky = p.ambientSky;
    settings.ambientEquator = p.ambientEquator;
    settings.ambientGround = p.ambientGround;
    settings.fogColor = p.fog;
    // Follows the preset's flag, not the rain object, so the world turns wet even if that object
    // is missing.
    settings.wetness = p.rain ? 1.0f : 0.0f;
    // Written also after a skipped part: the event tells which preset was applied, not that every
    // part of it took effect.
    e.trace().event("weather").str("preset", p.name);
}

}  // namespace game
