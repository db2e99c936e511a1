// What keeps a frame inside a software rasteriser's budget, as plain decisions the scene
// renderer asks for: how finely a round mesh is cut for its size on screen, the order opaque
// instances are drawn in, which shadow casters never move, and when the cached shadow map of
// those must be drawn again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "engine/math.hpp"

namespace vr::desktop {

// Level of detail ----------------------------------------------------------------------------

struct RoundDetail {
    int segments, rings;
};

/// Finest first; the finest is what a round mesh had before it had levels.
inline constexpr RoundDetail kRoundDetails[] = {{24, 12}, {16, 8}, {10, 6}, {6, 4}};
inline constexpr int kRoundDetailLevels = 4;

/// The level (index into kRoundDetails) for a round shape of bounding `radius` metres seen from
/// `distance` metres with a vertical field of view of `fovY` degrees on `screenHeight` pixels:
/// a facet stays a few pixels long at any size.
int roundDetailFor(float radius, float distance, float fovY, int screenHeight);

// Draw order ---------------------------------------------------------------------------------

/// Opaque instances are drawn near band first, so the depth test spares the shading of what
/// lies behind; within a band they stay grouped by mesh and texture (one instanced call each).
/// What surrounds the eye comes after the near band when it stands up (a block of buildings
/// round the camera: nearer things hide some of it, it hides what lies beyond) and last when it
/// is `flat` (a ground plane, a road under the camera: everything else stands on it and hides
/// part of it).
int depthBand(float distance, float radius, bool flat);
inline constexpr int kDepthBands = 4;

// Shadow lookups -----------------------------------------------------------------------------

/// Whether any of a sphere can fall inside a shadow map that sees a square `mapRadius` round
/// `mapCentre` along the light turned by `light`. A flat receiver wholly outside every map is
/// lit all over: it can be shaded per vertex, which costs a software rasteriser far less.
bool underShadowMap(Vec3 centre, float radius, Vec3 mapCentre, float mapRadius, Quat light);

// Shadow casters that never move -------------------------------------------------------------

/// A caster's world pose as drawn: position, rotation, scale.
struct CasterPose {
    float data[10];
    friend bool operator==(const CasterPose& a, const CasterPose& b);
};

/// Remembers each caster's pose from frame to frame. A caster is still until its pose changes
/// once; from then on it moves (until forget()). Casters not seen for a while are dropped.
class StillCasters {
public:
    /// Records `pose` for `id` in frame `frame` and answers whether it is still.
    bool still(const void* id, const CasterPose& pose, std::uint64_t frame);
    /// Drops casters not seen since `frame` (destroyed or switched off).
    void prune(std::uint64_t frame);
    /// A new level: every caster starts still again.
    void forget() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        CasterPose pose;
        std::uint64_t seen;
        bool moved;
    };
    std::unordered_map<const void*, Entry> entries_;
};

/// An order-independent fingerprint of a set of still casters: which ones, by id.
class CasterSet {
public:
    void add(const void* id);
    std::uint64_t value() const { return sum_ ^ (count_ * 0x9e3779b97f4a7c15ull); }

private:
    std::uint64_t sum_ = 0, count_ = 0;
};

/// When the cached map of the still casters is out of date: the sun turned, another level was
/// loaded, the set of still casters changed (one started to move, one came or went), or the view
/// went so far from the map's centre that what it shadows may fall off the map.
class StaticShadowCache {
public:
    struct Key {
        Vec3 sunDir;
        std::uint64_t level = 0;
        std::uint64_t casters = 0;
        int resolution = 0;
    };

    /// Whether the view's centre (of what it needs shadowed) is further than `reach` from the
    /// map's, on the ground: then the caller picks a new centre before gathering the casters.
    bool offCentre(Vec3 viewCentre, float reach) const;
    /// Whether a map for `key` round `centre` must be drawn: nothing drawn yet, or anything
    /// differs from what the drawn one was made for.
    bool stale(const Key& key, Vec3 centre) const;
    void drawn(const Key& key, Vec3 centre);
    void invalidate() { valid_ = false; }
    bool valid() const { return valid_; }
    Vec3 centre() const { return centre_; }

private:
    Key key_;
    Vec3 centre_{};
    bool valid_ = false;
};

}  // namespace vr::desktop
