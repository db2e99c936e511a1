// What the renderer draws, as plain descriptions: colours, materials, cameras, lights, primitive
// mesh renderers, particle effects, and the scene-wide render settings. Nothing here draws; the
// desktop front end reads RenderState each frame, and the headless runner ignores it.
//
// Cameras, lights, renderers and effects put themselves on RenderState's lists while they are
// active and enabled; the engine keeps the lists (Component::membership), whatever hooks a
// subclass overrides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/picture.hpp"

namespace vr {

/// Linear RGBA, each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    /// Channels from 8-bit values, each divided by 255 (as colour tables are authored).
    static constexpr Color fromBytes(int r, int g, int b, int a = 255) {
        return {byte(r) / 255.0f, byte(g) / 255.0f, byte(b) / 255.0f, byte(a) / 255.0f};
    }
    static constexpr Color grey(int value) { return fromBytes(value, value, value); }
    friend constexpr bool operator==(Color, Color) = default;

private:
    static constexpr float byte(int v) {
        return static_cast<float>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
};

constexpr Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};

/// Shared by every renderer that uses it: changing the texture of a van body material changes
/// every part drawn with it.
struct Material {
    std::string name;
    Color color = kWhite;
    PictureRef mainTexture;  // may be empty: plain colour
    /// Light the surface gives off itself, added after shading (lamps, lit windows, lights).
    /// Alpha 0: none.
    Color emissive{0, 0, 0, 0};
    // Sky materials only: the gradient the sky is drawn with (mainTexture, if set, wins).
    Color skyTop = Color::fromBytes(70, 120, 200);
    Color skyHorizon = Color::fromBytes(190, 215, 240);
    Color skyBottom = Color::fromBytes(110, 110, 110);
};

using MaterialRef = std::shared_ptr<Material>;

MaterialRef makeMaterial(std::string name, Color color, PictureRef texture = {});

// Components ---------------------------------------------------------------------------------

enum class CameraClear { Sky, SolidColor };

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // degrees, vertical
    float nearClip = 0.3f;      // metres
    float farClip = 1000.0f;    // metres
    /// Of the active and enabled cameras the one with the highest priority renders; on a tie,
    /// the one enabled last.
    int priority = 0;
    CameraClear clear = CameraClear::Sky;
    Color clearColor = Color::fromBytes(49, 77, 121);

    /// This is the camera the frame is drawn from.
    bool isRendering() const;

private:
    void membership(Membership stage) final;
};

enum class LightType { Directional, Point };
enum class LightShadows { None, Soft, Hard };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = kWhite;
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::None;
    float range = 10.0f;  // metres, point lights only

private:
    void membership(Membership stage) final;
};

enum class MeshKind { Box, Cylinder, Sphere, Plane, Capsule, Wheel, Custom };

struct MeshSource;  // engine/mesh.hpp
using MeshSourceRef = std::shared_ptr<const MeshSource>;

/// One primitive shape drawn at its object's world pose. The shape fills a box of `size`
/// (metres, before the object's scale) centred on `center`; see engine/mesh.hpp for each
/// kind's geometry. A Custom renderer draws `mesh` as authored in object space (scaled, not
/// sized); its size and centre are the mesh's bounds, which culling reads.
class MeshRenderer : public Component {
public:
    MeshKind kind = MeshKind::Box;
    Vec3 size{1, 1, 1};  // metres, full extents
    Vec3 center{};       // metres, object space
    MaterialRef material;
    MeshSourceRef mesh;  // Custom only
    bool visible = true;

    /// Product of the local scales from the root down to this object.
    Vec3 worldScale() const;
    Vec3 worldCenter() const;

private:
    void membership(Membership stage) final;
};

enum class ParticleKind { Rain, Fireworks, Smoke };

/// A particle system described, not simulated: the desktop spawns `rate` particles a second
/// (times the quality preset's density) in a box of `area` around the object while playing.
class ParticleEffect : public Component {
public:
    ParticleKind kind = ParticleKind::Rain;
    float rate = 200.0f;       // particles per second at full density
    Color color = kWhite;
    Vec3 area{20, 10, 20};     // metres, full extents
    bool playOnEnable = true;
    bool playing = false;

private:
    void membership(Membership stage) final;
};

// Render state -------------------------------------------------------------------------------

enum class FogMode { Linear, Exponential, ExponentialSquared };

/// Scene-wide settings. Each scene starts from these defaults and sets its own.
struct RenderSettings {
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor = Color::grey(128);
    float fogDensity = 0.01f;  // per metre
    Color ambientSky = Color::fromBytes(54, 58, 66);
    Color ambientEquator = Color::fromBytes(29, 32, 34);
    Color ambientGround = Color::fromBytes(12, 11, 9);
    MaterialRef skyMaterial;
    /// 0 dry to 1 soaked: how wet what faces up looks (darker, with a sheen of the sky).
    float wetness = 0;
};

/// What one graphics quality level means to the renderer.
struct QualityPreset {
    const char* name;
    bool shadows;               // whether lights may cast shadows at all
    int shadowResolution;       // texels per side of the shadow map; 0 without shadows
    float drawDistanceFactor;   // fraction of the camera's far clip within which props are drawn
    int antialiasing;           // multisample count; 0 or 1 means none
    float particleDensity;      // multiplies each effect's rate
};

inline constexpr int kQualityLevels = 4;

/// The preset of levels 0 (lowest) to 3 (highest); other levels clamp to the nearest one, so the
/// engine's "not chosen yet" level of -1 draws at the lowest.
const QualityPreset& qualityPreset(int level);

class RenderState : public EngineSystem {
public:
    explicit RenderState(Engine& engine);

    /// Changes are not traced: there would be too many to read.
    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }

    /// Active and enabled ones, in the order they were enabled.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<ParticleEffect*>& effects() const { return effects_; }

    /// The camera the frame is drawn from, or nullptr.
    Camera* activeCamera() const;
    /// The brightest directional light (first enabled on a tie), or nullptr.
    Light* sun() const;
    const QualityPreset& quality() const { return qualityPreset(engine_.qualityLevel()); }

    /// One line of the settings, for tests and debugging.
    std::string describe() const;

    void sceneUnloading() override {
        settings_ = {};
        ++sceneLoads_;
    }
    /// Counts the scenes unloaded: what a renderer caches for a level is stale once it moves.
    std::uint64_t sceneLoads() const { return sceneLoads_; }

private:
    friend class Camera;
    friend class Light;
    friend class MeshRenderer;
    friend class ParticleEffect;

    Engine& engine_;
    RenderSettings settings_;
    std::uint64_t sceneLoads_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleEffect*> effects_;
};

}  // namespace vr
