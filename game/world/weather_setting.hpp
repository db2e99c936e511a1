// Lighting presets of a level's world: the sun, the ambient and fog colours, the sky and the rain.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/render.hpp"
#include "engine/scene_object.hpp"

namespace game {

struct WeatherPreset;

/// Applies the start preset when it starts; the three public presets are bound to scene controls.
/// Each preset leaves fog on/off, fog mode and density as the scene set them; on a low-memory
/// device (game/world/memory_tier.hpp) the sun casts no shadows whatever the preset.
class WeatherSetting : public vr::Component {
public:
    vr::Ref<vr::SceneObject> directionallight;  // carries the sun's vr::Light
    vr::Ref<vr::SceneObject> rain;              // the rain effect, on only in the rain preset
    std::vector<vr::MaterialRef> Skybox;        // 0 clear sky, 1 rain sky, 2 evening sky

    void Day_Weather();
    void Rain_Weather();
    void Evining_Weather();

protected:
    void onStart() override;

private:
    void apply(const WeatherPreset& preset);
};

}  // namespace game
