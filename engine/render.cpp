/*
 * Keeps the scene's active cameras, lights, mesh renderers and particle effects on lists and
 * answers questions from them. Each component's membership hook passes its lifecycle stage to
 * enlist, which adds it to or drops it from the RenderState list for its type. activeCamera and
 * sun scan those lists on every call and store no result, so list order settles ties.
 */
#include "engine/render.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/scene_object.hpp"

namespace vr {

MaterialRef makeMaterial(std::string name, Color color, PictureRef texture) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->mainTexture = std::move(texture);
    return m;
}

// Quality -------------------------------------------------------------------------------------

namespace {

// The row index is the level. On Medium an effect with rate 200 spawns 100 particles a second, and
// a camera with a far clip of 1000 draws props out to 700 metres.
constexpr QualityPreset kPresets[kQualityLevels] = {
    {"Low", false, 0, 0.5f, 0, 0.25f},
    {"Medium", true, 512, 0.7f, 0, 0.5f},
    {"High", true, 1024, 0.85f, 2, 0.75f},
    {"Ultra", true, 2048, 1.0f, 4, 1.0f},
};

/// On the list while effective, in the order the components became so.
template <class T>
void enlist(std::vector<T*>& list, T* item, Component::Membership stage) {
    if (stage == Component::Membership::Enabled) {
        // A repeated Enabled keeps the item's first place, so it is never listed twice.
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    } else if (stage != Component::Membership::Created) {
        // Erasing an item that is not listed does nothing, so several leaving stages in a row are
        // harmless.
        std::erase(list, item);
    }
}

}  // namespace

const QualityPreset& qualityPreset(int level) {
    return kPresets[std::clamp(level, 0, kQualityLevels - 1)];
}

// Components ----------------------------------------------------------------------------------

bool Camera::isRendering() const {
    return isActiveAndEnabled() && engine().world<RenderState>().activeCamera() == this;
}
void Camera::membership(Membership stage) { enlist(engine().world<RenderState>().cameras_, this, stage); }
void Light::membership(Membership stage) { enlist(engine().world<RenderState>().lights_, this, stage); }

// Multiplies axis by axis and ignores rotation: a local scale of (2, 1, 1) under a root scaled (3,
// 3, 3) gives (6, 3, 3).
Vec3 MeshRenderer::worldScale() const {
    Vec3 s{1, 1, 1};
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        Vec3 l = o->localScale();
        s = mul(s, l);
    }
    return s;
}
Vec3 MeshRenderer::worldCenter() const { return object().toWorld(center); }
void MeshRenderer::membership(Membership stage) {
    enlist(engine().world<RenderState>().renderers_, this, stage);
}

void ParticleEffect::membership(Membership stage) {
    // Without playOnEnable, enabling leaves playing as it was set.
    if (stage == Membership::Enabled && playOnEnable) playing = true;
    if (stage == Membership::Disabled) playing = false;
    enlist(engine().world<RenderState>().effects_, this, stage);
}

// Render state --------------------------------------------------------------------------------

RenderState::RenderState(Engine& engine) : engine_(engine) {}

Camera* RenderState::activeCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)  // >= so that the later enabled wins a tie
        if (!best || c->priority >= best->priority) best = c;
    return best;
}

// The strict comparison keeps the earlier light: directional intensities 1, 2, 2 give the second.
// Point lights are passed over however bright.
Light* RenderState::sun() const {
    Light* best = nullptr;
    for (Light* l : lights_)
        if (l->type == LightType::Directional && (!best || l->intensity > best->intensity))
            best = l;
    return best;
}

namespace {

void appendColor(std::string& out, const char* key, Color c) {
    char buf[96];
    // Seven significant digits, no trailing zeros: a channel of 128/255 prints as 0.5019608.
    std::snprintf(buf, sizeof buf, " %s=%.7g,%.7g,%.7g,%.7g", key, c.r, c.g, c.b, c.a);
    out += buf;
}

const char* fogModeName(FogMode m) {
    switch (m) {
        case FogMode::Linear: return "linear";
        case FogMode::Exponential: return "exp";
        case FogMode::ExponentialSquared: return "exp2";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

}  // namespace

std::string RenderState::describe() const {
    const RenderSettings& s = settings_;
    std::string out = s.fog ? "fog=on" : "fog=off";
    out += " fogMode=";
    out += fogModeName(s.fogMode);
    char buf[48];
    std::snprintf(buf, sizeof buf, " fogDensity=%.7g", s.fogDensity);
    out += buf;
    appendColor(out, "fogColor", s.fogColor);
    appendColor(out, "ambientSky", s.ambientSky);
    appendColor(out, "ambientEquator", s.ambientEquator);
    appendColor(out, "ambientGround", s.ambientGround);
    out += " sky=";
    out += s.skyMaterial ? (s.skyMaterial->name.empty() ? "(unnamed)" : s.skyMaterial->name)
                         : "none";
    return out;
}

}  // namespace vr
