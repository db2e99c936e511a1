#include "desktop/render_budget.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vr::desktop {

int roundDetailFor(float radius, float distance, float fovY, int screenHeight) {
    // Pixels across the shape on screen; a facet of the level spans about that times pi over
    // its segments.
    const float d = std::max(distance, 1e-3f);
    const float perPixel = 2 * d * std::tan(std::clamp(fovY, 1.0f, 179.0f) * 0.5f * kDegToRad) /
                           static_cast<float>(std::max(screenHeight, 1));
    const float across = 2 * std::max(radius, 0.0f) / perPixel;
    constexpr float kFacetPixels = 12.0f;
    for (int level = 0; level + 1 < kRoundDetailLevels; ++level)
        if (across * kPi / static_cast<float>(kRoundDetails[level + 1].segments) > kFacetPixels)
            return level;
    return kRoundDetailLevels - 1;
}

int depthBand(float distance, float radius, bool flat) {
    // Few bands: each splits the instanced calls of a mesh, and a call costs a software
    // rasteriser about what a few thousand pixels do.
    if (radius > distance) return flat ? kDepthBands - 1 : 1;  // the eye is inside its bounds
    constexpr float kNear = 25;                                 // metres
    return distance < kNear ? 0 : 2;
}

bool underShadowMap(Vec3 centre, float radius, Vec3 mapCentre, float mapRadius, Quat light) {
    // Orthographic along the light: a sphere is a disc of its radius on the map. The margin
    // covers the map's snapping to whole texels.
    constexpr float kMargin = 1.0f;  // metres
    const Vec3 d = centre - mapCentre;
    const float reach = mapRadius + radius + kMargin;
    return std::abs(dot(d, light.right())) < reach && std::abs(dot(d, light.up())) < reach;
}

bool operator==(const CasterPose& a, const CasterPose& b) {
    return std::equal(std::begin(a.data), std::end(a.data), std::begin(b.data));
}

bool StillCasters::still(const void* id, const CasterPose& pose, std::uint64_t frame) {
    auto [it, added] = entries_.try_emplace(id, Entry{pose, frame, false});
    Entry& e = it->second;
    if (!added) {
        if (!e.moved && !(e.pose == pose)) e.moved = true;
        e.pose = pose;
        e.seen = frame;
    }
    return !e.moved;
}

void StillCasters::prune(std::uint64_t frame) {
    std::erase_if(entries_, [frame](const auto& kv) { return kv.second.seen < frame; });
}

void CasterSet::add(const void* id) {
    // splitmix64 of the address: sums of neighbouring addresses stay distinct.
    std::uint64_t z = reinterpret_cast<std::uintptr_t>(id) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    sum_ += z ^ (z >> 31);
    ++count_;
}

bool StaticShadowCache::offCentre(Vec3 viewCentre, float reach) const {
    const float dx = viewCentre.x - centre_.x, dz = viewCentre.z - centre_.z;
    return !valid_ || dx * dx + dz * dz > reach * reach;
}

bool StaticShadowCache::stale(const Key& key, Vec3 centre) const {
    if (!valid_ || !(centre == centre_)) return true;
    // A sun turned by less than about a twentieth of a degree casts the same shadows.
    constexpr float kSameSun = 0.999999f;
    return dot(key.sunDir, key_.sunDir) < kSameSun || key.level != key_.level ||
           key.casters != key_.casters || key.resolution != key_.resolution;
}

void StaticShadowCache::drawn(const Key& key, Vec3 centre) {
    key_ = key;
    centre_ = centre;
    valid_ = true;
}

}  // namespace vr::desktop
