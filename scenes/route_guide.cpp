#include "scenes/route_guide.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "engine/pictures.hpp"
#include "game/gameplay/van_manager.hpp"

namespace scenes {
namespace {

using vr::Vec3;

constexpr float kLineWidth = 1.2f;        // metres
constexpr float kLineHeight = 0.06f;      // metres above the ground, over the road's markings
constexpr float kMoveStep = 1.0f;         // metres the van moves before the guide reads again
constexpr float kTurnStepCos = 0.99985f;  // or turns 2°: the cosine of half that
constexpr int kLookEvery = 3;             // frames between looks at the van
constexpr int kIdleLooks = 4;             // looks between looks at the pause and the goal
constexpr float kAimPastGoal = 6.0f;      // metres: near the goal the arrow points on through it
constexpr float kArrowStep = 360.0f / static_cast<float>(vr::kArrowSteps);
constexpr int kDistanceStep = 10;  // metres the shown distance moves in
constexpr vr::UiColor kToPick{1.0f, 0.80f, 0.20f, 1};
constexpr vr::UiColor kToFinish{0.30f, 0.90f, 0.40f, 1};

float wrapDegrees(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

int stepOf(float degrees) {
    return static_cast<int>(std::lround(wrapDegrees(degrees) / kArrowStep));
}

bool shown(const vr::Ref<vr::SceneObject>& o) {
    const vr::SceneObject* p = o.get();
    return p && p->activeInHierarchy();
}

}  // namespace

RouteGoal routeGoal(const game::Van_manager& vm, int L) {
    const LevelData& d = level(L);
    const auto at = static_cast<std::size_t>(std::clamp(L, 0, kLevelCount - 1));
    const vr::SceneObject* zone = at < vm.pickpoint.size() ? vm.pickpoint[at].get() : nullptr;
    const vr::SceneObject* marker = zone ? zone->child(0) : nullptr;
    if (marker && !marker->activeSelf()) return {d.pickAt, d.finishAt, true};
    return {0, d.pickAt, false};
}

GuideReading readGuide(const std::vector<Vec3>& route, const RouteGoal& goal, Vec3 van,
                       float vanYaw) {
    GuideReading r;
    r.progress = routeProgress(route, van, goal.from, goal.at);
    r.remaining = std::max(0.0f, goal.at - r.progress);
    const Vec3 aim =
        routePose(route, std::min(r.progress + kGuideLookAhead, goal.at + kAimPastGoal)).position;
    const Vec3 way{aim.x - van.x, 0, aim.z - van.z};
    if (way.lengthSquared() > 1e-4f)
        r.bearing = wrapDegrees(std::atan2(way.x, way.z) * vr::kRadToDeg - vanYaw);
    return r;
}

MapFrame MapFrame::fit(const std::vector<Vec3>& route, float size, float margin) {
    float minX = std::numeric_limits<float>::max(), maxX = -minX;
    float minZ = minX, maxZ = -minX;
    for (Vec3 p : route) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    MapFrame f;
    const float span = std::max({maxX - minX, maxZ - minZ, 1.0f});
    f.scale = (size - 2 * margin) / span;
    // Centred: the shorter side gets the spare room on both sides.
    f.minX = (minX + maxX) / 2 - size / f.scale / 2;
    f.maxZ = (minZ + maxZ) / 2 + size / f.scale / 2;
    return f;
}

float RouteGuide::arrowDegrees() const {
    return static_cast<float>(stepOf(reading_.bearing)) * kArrowStep;
}

void RouteGuide::onEnable() {
    shown_ = false;
    refresh(true);
}

void RouteGuide::onDisable() {
    for (auto& piece : line)
        if (auto* r = piece.get()) r->visible = false;
    shown_ = false;
}

void RouteGuide::onUpdate() {
    // A twentieth of a second apart is smooth enough for an arrow that turns in steps.
    if (++frames_ % kLookEvery == 0) refresh(false);
}

void RouteGuide::refresh(bool force) {
    const game::Van_manager* vm = manager.get();
    const vr::SceneObject* van = vm ? vm->PlayerVan1.get() : nullptr;
    if (!van) return;
    // Nothing it shows changes until the van has moved on or turned a little. The pause and the
    // goal are looked at now and then: a pause covers the screen with its loading panel first,
    // and the goal changes while the driving controls, and the guide with them, are away.
    const Vec3 at = van->position();
    const vr::Quat turn = van->rotation();
    const float sameTurn =
        turn.w * readTurn_.w + turn.x * readTurn_.x + turn.y * readTurn_.y + turn.z * readTurn_.z;
    const bool moved = (at - readAt_).lengthSquared() >= kMoveStep * kMoveStep ||
                       std::abs(sameTurn) < kTurnStepCos;
    if (!force && !moved && ++idleLooks_ < kIdleLooks) return;
    idleLooks_ = 0;
    // Back from a pause everything is laid again.
    force = show(!shown(vm->pausepnl) && !shown(vm->loadingpnl)) || force;
    const RouteGoal goal = routeGoal(*vm, level);
    const bool newGoal = goal.at != goal_.at || force;
    goal_ = goal;
    if (!newGoal && !moved) return;
    readAt_ = at;
    readTurn_ = turn;
    const LevelData& d = scenes::level(level);
    const float yaw = turn.yawDegrees();
    reading_ = readGuide(d.route, goal, at, yaw);

    if (auto* a = arrow.get(); a && (stepOf(reading_.bearing) != arrowStep_ || force)) {
        arrowStep_ = stepOf(reading_.bearing);
        a->picture = vr::makeArrowIcon(arrowStep_);
    }
    if (auto* t = distanceLabel.get()) {
        const int metres =
            kDistanceStep * static_cast<int>(std::ceil(reading_.remaining / kDistanceStep));
        if (metres != shownMetres_ || newGoal) {
            shownMetres_ = metres;
            t->setText((goal.finish ? "Finish " : "Pick point ") + std::to_string(metres) + " m");
        }
    }
    if (auto* m = vanMarker.get()) m->anchoredPosition = map.toMap(at) - m->sizeDelta * 0.5f;
    if (auto* img = vanMarkerImage.get(); img && (stepOf(yaw) != vanStep_ || force)) {
        vanStep_ = stepOf(yaw);
        img->picture = vr::makeArrowIcon(vanStep_);
    }
    if (newGoal) {
        if (auto* m = goalMarker.get())
            m->anchoredPosition =
                map.toMap(routePose(d.route, goal.at).position) - m->sizeDelta * 0.5f;
        if (auto* img = goalMarkerImage.get()) img->color = goal.finish ? kToFinish : kToPick;
        if (auto* a = arrow.get()) a->color = goal.finish ? kToFinish : kToPick;
    }
    if (newGoal || std::abs(reading_.progress - linedFrom_) >= kMoveStep) {
        linedFrom_ = reading_.progress;
        for (auto& piece : line)
            if (auto* r = piece.get()) r->material = goal.finish ? lineToFinish : lineToPick;
        layLine(d.route, reading_.progress, goal.at);
    }
}

bool RouteGuide::show(bool on) {
    if (on == shown_) return false;
    shown_ = on;
    if (auto* v = view.get()) v->setActive(on);
    linedFrom_ = -1;  // laid again, or hidden, now
    if (!on)
        for (auto& piece : line)
            if (auto* r = piece.get()) r->visible = false;
    return true;
}

void RouteGuide::layLine(const std::vector<Vec3>& route, float from, float to) {
    float legStart = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        vr::MeshRenderer* r = line[i].get();
        if (!r) continue;
        const bool leg = i + 1 < route.size();
        const Vec3 a = leg ? route[i] : Vec3{}, b = leg ? route[i + 1] : Vec3{};
        const float length = leg ? distance(a, b) : 0;
        const float start = std::max(from, legStart), end = std::min(to, legStart + length);
        r->visible = shown_ && end - start > 0.05f;
        if (r->visible) {
            // Half a width on past a corner, so the band turns it without a notch.
            const float over = end < to ? kLineWidth / 2 : 0;
            const Vec3 dir = (b - a) * (1 / length);
            const Vec3 mid = a + dir * ((start + end + over) / 2 - legStart);
            r->object().setPose(mid + Vec3{0, kLineHeight, 0}, vr::Quat::lookRotation(dir));
            r->size = {kLineWidth, 0, end + over - start};
        }
        legStart += length;
    }
}

}  // namespace scenes
