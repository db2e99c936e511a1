// Physics world. Sections:
//   1. shapes: world poses, oriented boxes, the overlap test and the ground-plane push-out
//   2. the hashed grid of ground-plane cells (the broadphase)
//   3. the world's state and the fixed step: re-pose the volumes that moved, move dynamic
//      bodies against solids, find trigger pairs, deliver enter and leave
//   4. the components and the public entry points
#include "engine/physics.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace vr {
namespace {

constexpr float kCellSize = 8.0f;         // metres; zones and vans are a few metres across
constexpr int kMaxCellsPerVolume = 1024;  // bigger boxes skip the grid and meet every query
constexpr int kMaxSubsteps = 64;
constexpr int kPushPasses = 4;           // corners need a second push
constexpr float kMinStepExtent = 0.05f;  // metres; bounds the sub-steps of a flat box
constexpr float kStepHeight = 0.25f;     // metres; a solid this little above a body's base is
                                         // ground it drives on (a slab, a kerb), not a wall
constexpr int kMaxChain = 32;            // deeper hierarchies fall back to the object's own API
constexpr float kInf = std::numeric_limits<float>::infinity();

// 1. Shapes ------------------------------------------------------------------------------------

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The pose walk runs for every volume every step; these stay inline (same formulas as Quat's).
Quat qmul(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Vec3 qrotate(const Quat& q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

struct WorldPose {
    Vec3 position;
    Quat rotation;
};

/// An object's ancestors, root last, walked once per step; the signature tells a re-parenting.
struct Chain {
    std::array<const SceneObject*, kMaxChain> objects;  // the first `count` are set
    int count = 0;
    bool truncated = false;
    std::uint64_t signature = 0;
};

Chain chainOf(const SceneObject& object) {
    Chain c;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (c.count < kMaxChain)
            c.objects[c.count++] = o;
        else
            c.truncated = true;
        c.signature = (c.signature ^ reinterpret_cast<std::uintptr_t>(o)) * 0x100000001b3ull;
    }
    return c;
}

/// Composes the chain the way SceneObject::position()/rotation() do, in one walk.
WorldPose worldPoseOf(const Chain& chain) {
    const SceneObject& self = *chain.objects[0];
    if (chain.truncated) return {self.position(), self.rotation()};
    const SceneObject* root = chain.objects[chain.count - 1];
    WorldPose w{root->localPosition(), root->localRotation()};
    for (int i = chain.count - 2; i >= 0; --i) {
        const SceneObject* parent = chain.objects[i + 1];
        const SceneObject* child = chain.objects[i];
        w.position =
            w.position + qrotate(w.rotation, mul(parent->localScale(), child->localPosition()));
        w.rotation = qmul(w.rotation, child->localRotation());
    }
    return w;
}

struct Aabb {
    Vec3 min{kInf, kInf, kInf};
    Vec3 max{-kInf, -kInf, -kInf};  // the default box overlaps nothing
};

bool overlaps(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

Aabb merged(const Aabb& a, const Aabb& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

struct Obb {
    Vec3 center;
    std::array<Vec3, 3> axis{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};  // unit, world
    std::array<float, 3> half{};                                            // metres
};

Obb makeObb(const WorldPose& pose, Vec3 scale, Vec3 center, Vec3 size) {
    Quat q = pose.rotation.normalized();
    Vec3 h = absolute(mul(size, scale)) * 0.5f;
    Obb b;
    b.center = pose.position + qrotate(pose.rotation, mul(scale, center));
    b.axis = {qrotate(q, {1, 0, 0}), qrotate(q, {0, 1, 0}), qrotate(q, {0, 0, 1})};
    b.half = {h.x, h.y, h.z};
    return b;
}

bool finite(const Obb& b) {
    return finite(b.center) && finite(b.axis[0]) && finite(b.axis[1]) && finite(b.axis[2]) &&
           std::isfinite(b.half[0]) && std::isfinite(b.half[1]) && std::isfinite(b.half[2]);
}

/// Half extents of the box's world-aligned bounds.
Vec3 reachOf(const Obb& b) {
    return absolute(b.axis[0]) * b.half[0] + absolute(b.axis[1]) * b.half[1] +
           absolute(b.axis[2]) * b.half[2];
}

Aabb aabbOf(const Obb& b) {
    Vec3 r = reachOf(b);
    return {b.center - r, b.center + r};
}

/// Separating-axis test of two oriented boxes: 3 + 3 face axes and 9 edge-pair axes. The small
/// term added to the rotation's magnitudes keeps near-parallel edges (a null cross product) from
/// reading as a separation. Touching boxes overlap.
bool obbOverlap(const Obb& a, const Obb& b) {
    constexpr float kParallel = 1e-6f;
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = dot(a.axis[i], b.axis[j]);
            ar[i][j] = std::abs(r[i][j]) + kParallel;
        }
    Vec3 d = b.center - a.center;
    const float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};
    const auto& ea = a.half;
    const auto& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
        float s = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(s) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
            float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            float s = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(s) > ra + rb) return false;
        }
    }
    return true;
}

/// The shortest move of `a` in the x/z plane that takes its shadow off the shadow of `b`. The
/// shadows are convex polygons whose edges are the boxes' projected edges, so the candidate
/// axes are the normals of the six projected edge directions. False when they do not overlap.
bool groundPush(const Obb& a, const Obb& b, Vec3 velocity, Vec3& push) {
    float best = kInf;
    Vec3 bestDir{};
    Vec3 d = b.center - a.center;
    for (const Obb* box : {&a, &b})
        for (const Vec3& e : box->axis) {
            float len = std::sqrt(e.x * e.x + e.z * e.z);
            if (len < 1e-4f) continue;  // an edge standing upright has no shadow
            Vec3 n{-e.z / len, 0, e.x / len};
            float ra = 0, rb = 0;
            for (int k = 0; k < 3; ++k) {
                ra += a.half[k] * std::abs(dot(a.axis[k], n));
                rb += b.half[k] * std::abs(dot(b.axis[k], n));
            }
            float dist = dot(d, n);
            float depth = ra + rb - std::abs(dist);
            if (depth <= 0) return false;
            if (depth < best) {
                best = depth;
                // Away from b; with the centres level on this axis, back against the motion.
                bool negative = dist > 0 || (dist == 0 && dot(velocity, n) > 0);
                bestDir = negative ? -n : n;
            }
        }
    if (best == kInf) return false;
    push = bestDir * best;
    return true;
}

/// What sliding along a solid leaves of the velocity along it: friction takes a share of the
/// speed the solid stopped (`stopped`, m/s, into its normal `n`), never more than there is.
Vec3 slideFriction(Vec3 velocity, Vec3 n, float stopped) {
    Vec3 along{velocity.x, 0, velocity.z};
    along -= n * dot(along, n);
    float speed = along.length();
    if (speed <= 0) return velocity;
    float keep = std::max(0.0f, speed - PhysicsWorld::kSlideFriction * stopped) / speed;
    return velocity - along * (1.0f - keep);
}

/// The component as a T, or nullptr: dynamic_cast's answer for a final class, at the cost of
/// comparing two type names rather than walking the class hierarchy (the step asks often).
template <class T>
T* exactly(Component& c) {
    static_assert(std::is_final_v<T>);
    return typeid(c) == typeid(T) ? static_cast<T*>(&c) : nullptr;
}

bool withinHierarchy(const SceneObject& object, const SceneObject& top) {
    return &object == &top || object.isDescendantOf(top);
}

// 2. Grid --------------------------------------------------------------------------------------

struct CellRange {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; the default is empty
    bool empty() const { return x1 < x0 || z1 < z0; }
    long long count() const {
        return empty() ? 0 : static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1);
    }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

int cellIndex(float v) {
    constexpr float kLimit = 1e9f;  // metres; keeps the index inside int
    return static_cast<int>(std::floor(std::clamp(v, -kLimit, kLimit) / kCellSize));
}

CellRange cellsOf(const Aabb& box) {
    if (!(box.min.x <= box.max.x && box.min.z <= box.max.z)) return {};
    return {cellIndex(box.min.x), cellIndex(box.min.z), cellIndex(box.max.x), cellIndex(box.max.z)};
}

/// Open-addressed table from a cell's key to its list of slots. Cells are never removed:
/// bodies come back to the cells they drove through, and a scene's cells are few.
class CellTable {
public:
    const std::vector<int>* find(std::uint64_t key) const {
        if (table_.empty()) return nullptr;
        for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            const Entry& e = table_[i];
            if (e.list < 0) return nullptr;
            if (e.key == key) return &lists_[e.list];
        }
    }
    std::vector<int>* findMutable(std::uint64_t key) {
        return const_cast<std::vector<int>*>(std::as_const(*this).find(key));
    }
    std::vector<int>& get(std::uint64_t key) {
        if ((lists_.size() + 1) * 2 > table_.size()) grow();
        for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            Entry& e = table_[i];
            if (e.list >= 0 && e.key == key) return lists_[e.list];
            if (e.list < 0) {
                e = {key, static_cast<int>(lists_.size())};
                return lists_.emplace_back();
            }
        }
    }
    template <class F>
    void forEach(F&& f) const {
        for (const Entry& e : table_)
            if (e.list >= 0) f(e.key, lists_[e.list]);
    }

private:
    struct Entry {
        std::uint64_t key = 0;
        int list = -1;  // index into lists_, -1 while the entry is empty
    };
    static std::size_t hash(std::uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return static_cast<std::size_t>(k);
    }
    void grow() {
        std::vector<Entry> old = std::move(table_);
        table_.assign(std::max<std::size_t>(64, old.size() * 2), Entry{});
        mask_ = table_.size() - 1;
        for (const Entry& e : old)
            if (e.list >= 0)
                for (std::size_t i = hash(e.key) & mask_;; i = (i + 1) & mask_)
                    if (table_[i].list < 0) {
                        table_[i] = e;
                        break;
                    }
    }

    std::vector<Entry> table_;
    std::vector<std::vector<int>> lists_;
    std::size_t mask_ = 0;
};

/// Slots by ground-plane cell. A slot is listed in every cell its box touches, so a query may
/// see it more than once; callers stamp what they have seen.
class Grid {
public:
    /// Changes whenever a slot is listed or unlisted: what a query returns is the same while it
    /// and the range are.
    std::uint64_t version() const { return version_; }

    void insert(int slot, const CellRange& r) {
        if (r.empty()) return;
        ++version_;
        if (r.count() > kMaxCellsPerVolume) {
            oversize_.push_back(slot);
            return;
        }
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z) cells_.get(key(x, z)).push_back(slot);
    }

    void erase(int slot, const CellRange& r) {
        if (r.empty()) return;
        ++version_;
        if (r.count() > kMaxCellsPerVolume) {
            dropFrom(oversize_, slot);
            return;
        }
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z)
                if (auto* slots = cells_.findMutable(key(x, z))) dropFrom(*slots, slot);
    }

    template <class F>
    void query(const CellRange& r, F&& f) const {
        for (int slot : oversize_) f(slot);
        if (r.empty()) return;
        if (r.count() > kMaxCellsPerVolume) {
            // A huge querying box walks the listed cells rather than its own.
            cells_.forEach([&](std::uint64_t k, const std::vector<int>& slots) {
                int x = static_cast<int>(static_cast<std::uint32_t>(k >> 32));
                int z = static_cast<int>(static_cast<std::uint32_t>(k));
                if (x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1)
                    for (int slot : slots) f(slot);
            });
            return;
        }
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z)
                if (const auto* slots = cells_.find(key(x, z)))
                    for (int slot : *slots) f(slot);
    }

private:
    static std::uint64_t key(int x, int z) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
               static_cast<std::uint32_t>(z);
    }
    static void dropFrom(std::vector<int>& slots, int slot) {
        auto it = std::find(slots.begin(), slots.end(), slot);
        if (it == slots.end()) return;
        *it = slots.back();
        slots.pop_back();
    }

    CellTable cells_;
    std::vector<int> oversize_;
    std::uint64_t version_ = 0;
};

}  // namespace

// 3. The world ---------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    enum class Member : std::uint8_t { None, Trigger, Solid };

    // Per slot, split by how often the step reads it: every volume every step, one that moved.
    struct Proxy {
        BoxVolume* volume = nullptr;  // nullptr while the slot is free
        SceneObject* object = nullptr;
        Body* body = nullptr;
        std::uint64_t chainSignature = 0;
        std::uint32_t serial = 0;  // unique per registration; pairs and events name it
        Member member = Member::None;
        bool bodyStale = true;
        bool dirty = false;  // listed in `dirty`: to be re-posed at the next step
        bool reposeAfterMove = false;  // dirty, on a dynamic body: re-posed after it moves
        std::uint64_t changedStep = 0;  // the last step that re-posed it or gave it a body
        bool posed = false;
        bool finite = true;
        bool reportedBad = false;
    };
    struct PoseInputs {  // of the last pose, to tell a volume that did not move
        Vec3 position;
        Quat rotation;
        Vec3 scale, center, size;
    };
    struct Shape {
        Obb obb;
        CellRange cells;
        // Of the last full build: the box's centre from its object's origin, and its world box's
        // half extents. A move that keeps rotation, scale and size only shifts both.
        Vec3 offset;
        Vec3 reach;
    };

    struct BodyRecord {
        Body* body;
        std::vector<int> volumes;  // in slot order; rebuilt when a volume changes body
        bool kinematic = false;    // as the last step saw it
        // Stopped and not pushed at the last step: its next move is the same nothing unless
        // it or a solid within its box changed, so it is skipped.
        bool resting = false;
        Aabb restBox;  // its solid volumes' boxes when it came to rest
    };

    struct Pair {
        int zone, other;
        std::uint64_t step;
    };

    struct Event {
        bool enter;
        int zone, other;
        std::uint32_t zoneSerial, otherSerial;
    };

    explicit Impl(Engine& e) : engine(e) {}

    Engine& engine;
    std::vector<Proxy> proxies;
    std::vector<PoseInputs> inputs;
    std::vector<Shape> shapes;
    std::vector<Aabb> boxes;
    std::vector<std::uint32_t> seen;
    std::uint32_t seenStamp = 0;
    std::vector<int> freeSlots;
    std::uint32_t nextSerial = 0;
    std::vector<BodyRecord> bodies;
    Grid triggers, solids;
    std::vector<int> colliders;  // slots of volumes with a body, in slot order
    bool bodiesChanged = true;   // colliders and the bodies' volumes need rebuilding
    std::vector<int> dirty;      // slots whose pose, body or kind may have changed
    std::vector<Chain> dirtyChains;
    std::uint64_t stepNumber = 0;
    std::vector<Aabb> solidsChanged;  // boxes of the solids placed in this step
    // The zones a collider was found in, and the step that found them: kept while neither it
    // nor any trigger changed since.
    std::vector<std::vector<int>> foundBy;
    std::vector<std::uint64_t> foundStep;
    // Per collider, the trigger slots listed in its cells (each once, itself left out): a van
    // stays in the same cells for many steps, so the grid is asked again only when it leaves
    // them or a zone is listed or unlisted.
    struct NearZones {
        std::vector<int> slots;
        CellRange cells;
        std::uint64_t gridVersion = 0;
        bool valid = false;
    };
    std::vector<NearZones> nearZones;
    bool triggersChanged = true;
    std::uint64_t triggersChangedStep = 0;
    std::vector<std::pair<int, int>> found;
    std::unordered_map<std::uint64_t, Pair> pairs;
    std::uint64_t stepCount = 0;
    std::vector<Event> events, delivering;
    std::vector<Obb> bodyBoxes;
    std::vector<int> candidates;

    static std::uint64_t pairKey(std::uint32_t zone, std::uint32_t other) {
        return (static_cast<std::uint64_t>(zone) << 32) | other;
    }

    bool alive(int slot, std::uint32_t serial) const {
        return slot >= 0 && static_cast<std::size_t>(slot) < proxies.size() &&
               proxies[slot].volume && proxies[slot].serial == serial;
    }

    std::uint32_t nextStamp() {
        if (++seenStamp == 0) {  // wrapped: forget every old stamp
            std::fill(seen.begin(), seen.end(), 0);
            seenStamp = 1;
        }
        return seenStamp;
    }

    void markDirty(int slot) {
        Proxy& p = proxies[slot];
        if (p.dirty || !p.volume) return;
        p.dirty = true;
        dirty.push_back(slot);
    }

    /// Everything at or below a moved object moved with it.
    void markMovedBelow(const SceneObject& object) {
        if (object.volumes_ > 0)
            for (const auto& c : object.components())
                if (auto* v = exactly<BoxVolume>(*c); v && v->proxy_ >= 0)
                    markDirty(v->proxy_);
        for (const SceneObject* child : object.children()) markMovedBelow(*child);
    }

    Grid* gridOf(Member m) {
        return m == Member::Trigger ? &triggers : m == Member::Solid ? &solids : nullptr;
    }

    static Body* nearestBody(const SceneObject& object) {
        for (const SceneObject* o = &object; o; o = o->parent())
            for (const auto& c : o->components())
                if (auto* b = exactly<Body>(*c); b && b->slot_ >= 0 && !b->destroyed())
                    return b;
        return nullptr;
    }

    // Volumes -----------------------------------------------------------------------------------

    int addVolume(BoxVolume& v) {
        int slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = static_cast<int>(proxies.size());
            proxies.emplace_back();
            inputs.emplace_back();
            shapes.emplace_back();
            boxes.emplace_back();
            seen.push_back(0);
            foundBy.emplace_back();
            foundStep.push_back(0);
            nearZones.emplace_back();
        }
        if (++nextSerial == 0) nextSerial = 1;
        proxies[slot] = Proxy{};
        proxies[slot].volume = &v;
        proxies[slot].object = &v.object();
        proxies[slot].serial = nextSerial;
        shapes[slot] = Shape{};
        boxes[slot] = Aabb{};
        foundBy[slot].clear();
        foundStep[slot] = 0;
        nearZones[slot].valid = false;
        markDirty(slot);
        return slot;
    }

    void removeVolume(int slot) {
        Proxy& p = proxies[slot];
        if (Grid* g = gridOf(p.member)) g->erase(slot, shapes[slot].cells);
        triggersChanged = true;
        p = Proxy{};  // a slot still listed as dirty is skipped: its volume is gone
        boxes[slot] = Aabb{};
        freeSlots.push_back(slot);
        bodiesChanged = true;
        // Pairs naming it are dropped, without a leave, at the next step.
    }

    Member memberOf(const Proxy& p) const {
        if (p.volume->isTrigger) return Member::Trigger;
        return !p.body || p.body->isKinematic ? Member::Solid : Member::None;
    }

    /// Brings a volume's box and grid cells up to date; a volume that did not move costs the
    /// pose walk and a compare.
    void refreshPose(int slot, const Chain& chain) {
        Proxy& p = proxies[slot];
        PoseInputs& in = inputs[slot];
        const BoxVolume& v = *p.volume;
        WorldPose pose = worldPoseOf(chain);
        Vec3 scale = chain.objects[0]->localScale();
        Member want = memberOf(p);
        if (p.posed && want == p.member && pose.position == in.position &&
            pose.rotation == in.rotation && scale == in.scale && v.center == in.center &&
            v.size == in.size)
            return;
        Shape& shape = shapes[slot];
        if (p.posed && p.finite && pose.rotation == in.rotation && scale == in.scale &&
            v.center == in.center && v.size == in.size && finite(pose.position)) {
            // Translated only: the same sums makeObb and aabbOf would do, without the rotations.
            in.position = pose.position;
            shape.obb.center = pose.position + shape.offset;
            boxes[slot] = {shape.obb.center - shape.reach, shape.obb.center + shape.reach};
            moveInGrid(slot, p, want);
            return;
        }
        p.posed = true;
        in = {pose.position, pose.rotation, scale, v.center, v.size};
        shape.obb = makeObb(pose, scale, v.center, v.size);
        shape.offset = qrotate(pose.rotation, mul(scale, v.center));
        p.finite = finite(shape.obb);
        if (!p.finite) {
            if (!p.reportedBad)
                engine.log().error("box volume on " + p.object->path() +
                                   " has a non-finite pose or size; it is ignored until fixed");
            p.reportedBad = true;
            want = Member::None;
        }
        shape.reach = reachOf(shape.obb);
        boxes[slot] = p.finite ? Aabb{shape.obb.center - shape.reach, shape.obb.center + shape.reach}
                               : Aabb{};
        moveInGrid(slot, p, want);
    }

    void moveInGrid(int slot, Proxy& p, Member want) {
        Shape& shape = shapes[slot];
        CellRange cells = cellsOf(boxes[slot]);
        if (want == p.member && cells == shape.cells) return;
        if (Grid* g = gridOf(p.member)) g->erase(slot, shape.cells);
        if (Grid* g = gridOf(want)) g->insert(slot, cells);
        p.member = want;
        shape.cells = cells;
    }

    // Bodies ------------------------------------------------------------------------------------

    void addBody(Body& b) {
        b.slot_ = static_cast<int>(bodies.size());
        bodies.push_back({&b, {}, b.isKinematic, false, {}});
        b.previousPosition_ = b.object().position();
        b.previousRotation_ = b.object().rotation();
        markVolumesBelow(b.object());
    }

    void removeBody(Body& b) {
        int slot = b.slot_;
        b.slot_ = -1;
        if (slot < 0 || static_cast<std::size_t>(slot) >= bodies.size() || bodies[slot].body != &b)
            return;
        // Every volume bound to it was listed under it in the last step.
        for (int v : bodies[slot].volumes)
            if (proxies[v].body == &b) {
                proxies[v].body = nullptr;
                proxies[v].bodyStale = true;
                markDirty(v);
            }
        bodiesChanged = true;
        if (static_cast<std::size_t>(slot) != bodies.size() - 1) {
            bodies[slot] = std::move(bodies.back());
            bodies[slot].body->slot_ = slot;
        }
        bodies.pop_back();
    }

    void markVolumesBelow(SceneObject& object) {
        for (const auto& c : object.components())
            if (auto* v = exactly<BoxVolume>(*c); v && v->proxy_ >= 0) {
                proxies[v->proxy_].bodyStale = true;
                markDirty(v->proxy_);
            }
        for (SceneObject* child : object.children()) markVolumesBelow(*child);
    }

    /// Moves a dynamic body by its velocity, stopped by the solids it meets. The move is cut
    /// into sub-steps no longer than the body's smallest half extent, so a box cannot pass a
    /// solid in one step and is pushed back out on the side it came from.
    void moveDynamic(BodyRecord& rec, float dt) {
        Body& b = *rec.body;
        SceneObject& object = b.object();
        Vec3 start = object.position();
        Vec3 move = b.velocity * dt;

        bodyBoxes.clear();
        float minHalf = kInf;
        float base = kInf;
        Aabb swept;
        for (int slot : rec.volumes) {
            const Proxy& p = proxies[slot];
            const BoxVolume& v = *p.volume;
            if (v.isTrigger) continue;
            Obb box;
            if (p.posed && p.finite && !p.reposeAfterMove && !movedInStep(*p.object)) {
                box = shapes[slot].obb;  // posed after the last move, and nothing moved it since
            } else {
                Chain chain = chainOf(v.object());
                box = makeObb(worldPoseOf(chain), chain.objects[0]->localScale(), v.center, v.size);
            }
            if (!finite(box)) continue;
            bodyBoxes.push_back(box);
            minHalf = std::min({minHalf, box.half[0], box.half[2]});
            Aabb a = aabbOf(box);
            base = std::min(base, a.min.y);
            swept = merged(swept, merged(a, {a.min + move, a.max + move}));
        }

        rec.restBox = swept;
        candidates.clear();
        if (!bodyBoxes.empty()) {
            std::uint32_t stamp = nextStamp();
            solids.query(cellsOf(swept), [&](int s) {
                if (seen[s] == stamp) return;
                seen[s] = stamp;
                if (overlaps(boxes[s], swept) && boxes[s].max.y > base + kStepHeight &&
                    !withinHierarchy(*proxies[s].object, object))
                    candidates.push_back(s);
            });
        }
        if (candidates.empty()) {
            if (move != Vec3{}) object.setPosition(start + move);
            return;
        }

        float horizontal = std::sqrt(move.x * move.x + move.z * move.z);
        float stepLength = std::max(minHalf, kMinStepExtent);
        int steps =
            std::clamp(static_cast<int>(std::ceil(horizontal / stepLength)), 1, kMaxSubsteps);
        float subDt = dt / static_cast<float>(steps);
        Vec3 offset{};
        for (int i = 0; i < steps; ++i) {
            offset += b.velocity * subDt;
            for (int pass = 0; pass < kPushPasses; ++pass) {
                bool pushed = false;
                for (const Obb& base : bodyBoxes) {
                    Obb box = base;
                    box.center = base.center + offset;
                    Aabb a = aabbOf(box);
                    for (int s : candidates) {
                        const Obb& solid = shapes[s].obb;
                        if (!overlaps(a, boxes[s]) || !obbOverlap(box, solid)) continue;
                        Vec3 push;
                        if (!groundPush(box, solid, b.velocity, push)) continue;
                        offset += push;
                        box.center = base.center + offset;
                        a = aabbOf(box);
                        pushed = true;
                        Vec3 n = push.normalized();
                        float into = dot(b.velocity, n);
                        if (into < 0) {
                            b.velocity -= n * into;
                            b.impactSpeed_ = std::max(b.impactSpeed_, -into);
                            b.velocity = slideFriction(b.velocity, n, -into);
                            b.contactNormal_ = n;
                        }
                    }
                }
                if (!pushed) break;
            }
        }
        object.setPosition(start + offset);
    }

    void integrate(float dt) {
        for (auto& rec : bodies) {
            Body& b = *rec.body;
            SceneObject& object = b.object();
            b.previousPosition_ = object.position();
            b.previousRotation_ = object.rotation();
            b.impactSpeed_ = 0;
            b.contactNormal_ = {};
            if (b.isKinematic) continue;
            if (!finite(b.velocity) || !finite(b.angularVelocity)) {
                engine.log().error("body on " + object.path() +
                                   " has a non-finite velocity; it is set to zero");
                b.velocity = {};
                b.angularVelocity = {};
            }
            b.velocity *= 1.0f / (1.0f + std::max(b.drag, 0.0f) * dt);
            b.angularVelocity *= 1.0f / (1.0f + std::max(b.angularDrag, 0.0f) * dt);
            const bool still = b.velocity == Vec3{} && b.angularVelocity == Vec3{};
            if (still && rec.resting && !meetsChangedSolid(rec.restBox)) continue;
            float rate = b.angularVelocity.length();
            if (rate > 0) {
                Quat turn = Quat::angleAxis(rate * dt * kRadToDeg, b.angularVelocity / rate);
                object.setRotation((turn * b.previousRotation_).normalized());
            }
            moveDynamic(rec, dt);
            // Marks were taken at the step's start: one now means this move changed the pose.
            rec.resting = still && !object.moved_ && b.velocity == Vec3{};
        }
    }

    /// A solid placed in this step overlaps the box: it may push what rests there. (One that
    /// left cannot: it pushed nothing.)
    bool meetsChangedSolid(const Aabb& box) const {
        for (const Aabb& s : solidsChanged)
            if (overlaps(s, box)) return true;
        return false;
    }

    /// A dynamic body's volume moved in this step's integration (its body or one above it).
    static bool movedInStep(const SceneObject& object) {
        for (const SceneObject* o = &object; o; o = o->parent())
            if (o->moved_) return true;
        return false;
    }

    // Triggers ----------------------------------------------------------------------------------

    /// Zones each collider (a volume with a body) is inside this step, as (zone, other) slots.
    void findPairs() {
        found.clear();
        if (triggersChanged) triggersChangedStep = stepNumber;
        triggersChanged = false;
        for (int c : colliders) {
            const Proxy& pc = proxies[c];
            std::vector<int>& zones = foundBy[c];
            if (foundStep[c] >= pc.changedStep && foundStep[c] >= triggersChangedStep) {
                for (int z : zones) found.emplace_back(z, c);
                continue;
            }
            foundStep[c] = stepNumber;
            zones.clear();
            if (!pc.finite || !pc.body) continue;
            const Aabb& box = boxes[c];
            for (int z : zonesNear(c)) {
                if (!overlaps(boxes[z], box)) continue;
                const Proxy& pz = proxies[z];
                if (pz.body) {
                    // A zone riding on a body never sees that body.
                    if (pz.body == pc.body || withinHierarchy(*pz.object, pc.body->object()))
                        continue;
                    // Two triggers on two bodies see each other both ways; keep one pair, named
                    // after the older zone.
                    if (pc.volume->isTrigger && pz.serial > pc.serial &&
                        !withinHierarchy(*pc.object, pz.body->object()))
                        continue;
                }
                if (!obbOverlap(shapes[z].obb, shapes[c].obb)) continue;
                found.emplace_back(z, c);
                zones.push_back(z);
            }
        }
    }

    const std::vector<int>& zonesNear(int c) {
        NearZones& near = nearZones[c];
        const CellRange& cells = shapes[c].cells;
        if (near.valid && near.cells == cells && near.gridVersion == triggers.version())
            return near.slots;
        near.slots.clear();
        std::uint32_t stamp = nextStamp();
        triggers.query(cells, [&](int z) {
            if (z == c || seen[z] == stamp) return;
            seen[z] = stamp;
            near.slots.push_back(z);
        });
        near.cells = cells;
        near.gridVersion = triggers.version();
        near.valid = true;
        return near.slots;
    }

    void diffPairs() {
        ++stepCount;
        for (auto [z, c] : found) {
            std::uint32_t zs = proxies[z].serial, cs = proxies[c].serial;
            auto [it, inserted] = pairs.try_emplace(pairKey(zs, cs), Pair{z, c, stepCount});
            if (inserted)
                events.push_back({true, z, c, zs, cs});
            else
                it->second.step = stepCount;
        }
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->second.step == stepCount) {
                ++it;
                continue;
            }
            auto zs = static_cast<std::uint32_t>(it->first >> 32);
            auto cs = static_cast<std::uint32_t>(it->first);
            // A volume gone (disabled, deactivated, destroyed) leaves silently.
            if (alive(it->second.zone, zs) && alive(it->second.other, cs))
                events.push_back({false, it->second.zone, it->second.other, zs, cs});
            it = pairs.erase(it);
        }
        // Leaves before enters, each in registration order: independent of hashing.
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            if (a.enter != b.enter) return !a.enter;
            if (a.zoneSerial != b.zoneSerial) return a.zoneSerial < b.zoneSerial;
            return a.otherSerial < b.otherSerial;
        });
    }

    void tell(SceneObject& object, BoxVolume& other, bool enter) {
        auto keep = object.shared_from_this();
        const char* hook = enter ? "onTriggerEnter" : "onTriggerLeave";
        // Handlers may add components; the list only shrinks at frame end.
        std::size_t count = object.components().size();
        for (std::size_t i = 0; i < count && i < object.components().size(); ++i) {
            if (!object.activeInHierarchy()) return;
            std::shared_ptr<Component> c = object.components()[i];
            if (c->destroyed()) continue;
            engine.guarded(*c, hook, [&] { BoxVolume::callTriggerHook(*c, other, enter); });
        }
    }

    void deliver() {
        delivering.swap(events);
        events.clear();
        for (const Event& ev : delivering) {
            // Checked per event: an earlier handler may have switched either side off.
            if (!alive(ev.zone, ev.zoneSerial) || !alive(ev.other, ev.otherSerial)) continue;
            auto zone =
                std::static_pointer_cast<BoxVolume>(proxies[ev.zone].volume->shared_from_this());
            auto other =
                std::static_pointer_cast<BoxVolume>(proxies[ev.other].volume->shared_from_this());
            engine.trace()
                .event("trigger")
                .str("op", ev.enter ? "enter" : "leave")
                .str("zone", zone->object().name())
                .str("other", other->object().name());
            tell(zone->object(), *other, ev.enter);
            SceneObject& otherObject = other->object();
            tell(otherObject, *zone, ev.enter);
            if (Body* body = other->attachedBody(); body && &body->object() != &otherObject)
                tell(body->object(), *zone, ev.enter);
        }
        delivering.clear();
    }

    // Casts -----------------------------------------------------------------------------------

    /// Where the segment from + along * [0, 1] enters the box grown by `radius` on every side (a
    /// little more than the sphere's sweep at edges and corners), by the slab test in the box's
    /// axes; 0 when it starts inside.
    static bool enterGrown(const Obb& box, Vec3 from, Vec3 along, float radius, float& t,
                           Vec3& normal) {
        const Vec3 d = from - box.center;
        float enter = -kInf, exit = kInf;
        for (int i = 0; i < 3; ++i) {
            const float o = dot(d, box.axis[i]), v = dot(along, box.axis[i]);
            const float h = box.half[i] + radius;
            if (std::abs(v) < 1e-12f) {
                if (std::abs(o) > h) return false;
                continue;
            }
            float t0 = (-h - o) / v, t1 = (h - o) / v;
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) {
                enter = t0;
                normal = v > 0 ? -box.axis[i] : box.axis[i];
            }
            exit = std::min(exit, t1);
            if (enter > exit) return false;
        }
        if (exit < 0 || enter > 1) return false;
        if (enter < 0) {
            enter = 0;
            normal = -along.normalized();
        }
        t = enter;
        return true;
    }

    std::optional<CastHit> cast(Vec3 from, Vec3 to, float radius,
                                std::span<const SceneObject* const> ignore) {
        radius = std::max(radius, 0.0f);
        if (!finite(from) || !finite(to) || !std::isfinite(radius)) return std::nullopt;
        const Vec3 along = to - from;
        const Vec3 r{radius, radius, radius};
        const Aabb sweep = merged({from - r, from + r}, {to - r, to + r});
        std::optional<CastHit> best;
        auto consider = [&](int slot) {
            const Proxy& p = proxies[slot];
            if (!p.volume || !p.posed || !p.finite || !overlaps(boxes[slot], sweep)) return;
            for (const SceneObject* top : ignore)
                if (top && withinHierarchy(*p.object, *top)) return;
            float t;
            Vec3 normal;
            if (!enterGrown(shapes[slot].obb, from, along, radius, t, normal)) return;
            const float at = t * along.length();
            if (best && best->distance <= at) return;
            best = CastHit{at, from + along * t, normal, p.volume};
        };
        const std::uint32_t stamp = nextStamp();
        solids.query(cellsOf(sweep), [&](int s) {
            if (seen[s] == stamp) return;
            seen[s] = stamp;
            consider(s);
        });
        for (int c : colliders)  // dynamic bodies' own boxes are in no grid
            if (const Proxy& p = proxies[c]; p.volume && !p.volume->isTrigger && p.body &&
                                             !p.body->isKinematic && p.member == Member::None)
                consider(c);
        return best;
    }

    // The step ----------------------------------------------------------------------------------

    void changed(Proxy& p) {
        p.changedStep = stepNumber;
        if (p.volume->isTrigger) triggersChanged = true;
    }

    /// Slots of volumes with a body, and each body's own, in slot order as before.
    void rebuildBodyLists() {
        bodiesChanged = false;
        triggersChanged = true;  // zones that gained or lost a body see others anew
        for (auto& rec : bodies) rec.resting = false;
        colliders.clear();
        for (auto& rec : bodies) rec.volumes.clear();
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            const Proxy& p = proxies[i];
            if (!p.volume || !p.body) continue;
            bodies[p.body->slot_].volumes.push_back(static_cast<int>(i));
            colliders.push_back(static_cast<int>(i));
        }
    }

    void step(double seconds) {
        const float dt = static_cast<float>(seconds);
        ++stepNumber;

        // What may have changed since the last step: moved objects, volumes come or gone, and
        // bodies that turned kinematic or dynamic (which makes their volumes solid or not).
        engine.takeMoved([&](const SceneObject& o) { markMovedBelow(o); });
        for (auto& rec : bodies)
            if (rec.kinematic != rec.body->isKinematic) {
                rec.kinematic = rec.body->isKinematic;
                for (int slot : rec.volumes) markDirty(slot);
            }
        std::sort(dirty.begin(), dirty.end());
        // A slot freed and taken again is listed twice.
        dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
        dirtyChains.resize(dirty.size());
        for (std::size_t k = 0; k < dirty.size(); ++k) {
            Proxy& p = proxies[dirty[k]];
            if (!p.volume) continue;
            const Chain& chain = dirtyChains[k] = chainOf(*p.object);
            if (p.bodyStale || chain.signature != p.chainSignature) {
                Body* body = nearestBody(*p.object);
                if (body != p.body) bodiesChanged = true;
                p.body = body;
                p.bodyStale = false;
                p.chainSignature = chain.signature;
            }
        }
        if (bodiesChanged) rebuildBodyLists();

        // Volumes not carried by a dynamic body are placed first: they are what bodies meet.
        for (std::size_t k = 0; k < dirty.size(); ++k) {
            Proxy& p = proxies[dirty[k]];
            p.dirty = false;
            if (!p.volume) continue;
            changed(p);
            if (p.body && !p.body->isKinematic) {
                bodies[p.body->slot_].resting = false;
                p.reposeAfterMove = true;
                continue;
            }
            refreshPose(dirty[k], dirtyChains[k]);
            if (p.member == Member::Solid) solidsChanged.push_back(boxes[dirty[k]]);
        }
        dirty.clear();

        integrate(dt);
        solidsChanged.clear();
        for (auto& rec : bodies)
            if (!rec.body->isKinematic)
                for (int slot : rec.volumes)
                    if (Proxy& p = proxies[slot]; p.reposeAfterMove || movedInStep(*p.object)) {
                        p.reposeAfterMove = false;
                        changed(p);
                        refreshPose(slot, chainOf(*p.object));
                    }

        findPairs();
        diffPairs();
        deliver();
    }

    void sceneUnloading() {
        // Pairs between two kept-alive volumes stay; the rest go without a leave.
        auto kept = [&](int slot) {
            const Proxy& p = proxies[slot];
            return p.volume && p.object->root().keptAlive();
        };
        std::erase_if(pairs, [&](const auto& kv) {
            return !(kept(kv.second.zone) && kept(kv.second.other));
        });
        events.clear();
    }
};

// 4. Components and entry points ---------------------------------------------------------------

Body* BoxVolume::attachedBody() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* b = exactly<Body>(*c); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

Vec3 BoxVolume::worldCenter() const {
    return object().toWorld(center);
}

Vec3 BoxVolume::worldHalfExtents() const {
    return absolute(mul(size, object().localScale())) * 0.5f;
}

void BoxVolume::membership(Membership stage) {
    if (stage == Membership::Enabled) engine().world<PhysicsWorld>().add(*this);
    if (stage == Membership::Disabled) engine().world<PhysicsWorld>().remove(*this);
}

void BoxVolume::callTriggerHook(Component& target, BoxVolume& other, bool enter) {
    // Named through this class, the protected hooks may be taken as member pointers.
    auto hook = enter ? &BoxVolume::onTriggerEnter : &BoxVolume::onTriggerLeave;
    (target.*hook)(other);
}

void Body::membership(Membership stage) {
    if (stage == Membership::Enabled) engine().world<PhysicsWorld>().add(*this);
    if (stage == Membership::Disabled) engine().world<PhysicsWorld>().remove(*this);
}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixedStep(double seconds) {
    impl_->step(seconds);
}
void PhysicsWorld::sceneUnloading() {
    impl_->sceneUnloading();
}

void PhysicsWorld::add(BoxVolume& volume) {
    if (volume.proxy_ >= 0) return;
    volume.proxy_ = impl_->addVolume(volume);
    ++volume.object().volumes_;
}

void PhysicsWorld::remove(BoxVolume& volume) {
    int slot = volume.proxy_;
    volume.proxy_ = -1;
    if (slot < 0 || static_cast<std::size_t>(slot) >= impl_->proxies.size() ||
        impl_->proxies[slot].volume != &volume)
        return;
    --volume.object().volumes_;
    impl_->removeVolume(slot);
}

void PhysicsWorld::add(Body& body) {
    if (body.slot_ >= 0) return;
    impl_->addBody(body);
}

void PhysicsWorld::remove(Body& body) {
    impl_->removeBody(body);
}

std::optional<CastHit> PhysicsWorld::sphereCast(Vec3 from, Vec3 to, float radius,
                                                std::span<const SceneObject* const> ignore) {
    return impl_->cast(from, to, radius, ignore);
}

}  // namespace vr
