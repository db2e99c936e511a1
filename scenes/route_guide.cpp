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

constexpr float kLineWidth = 1.2f;       // metres
constexpr float kLineHeight = 0.06f;     // metres above the ground, over the road's markings
constexpr float kLineStep = 0.5f;        // metres the van moves on before the band is laid again
constexpr float kAimPastGoal = 6.0f;     // metres: near the goal the arrow points on through it
constexpr float kArrowStep = 360.0f / static_cast<float>(vr::kArrowSteps);
constexpr int kDistanceStep = 10;        // metres the shown distance moves in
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
    refresh(false);
}

void RouteGuide::refresh(bool force) {
    const game::Van_manager* vm = manager.get();
    const vr::SceneObject* van = vm ? vm->PlayerVan1.get() : nullptr;
    if (!van) return;
    show(!shown(vm->pausepnl) && !shown(vm->loadingpnl));

    const LevelData& d = scenes::level(level);
    const RouteGoal goal = routeGoal(*vm, level);
    const bool newGoal = goal.at != goal_.at || force;
    goal_ = goal;
    const float yaw = van->rotation().yawDegrees();
    reading_ = readGuide(d.route, goal, van->position(), yaw);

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
    if (auto* m = vanMarker.get()) m->anchoredPosition = map.toMap(van->position()) - m->sizeDelta * 0.5f;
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
    if (newGoal || std::abs(reading_.progress - linedFrom_) >= kLineStep) {
        linedFrom_ = reading_.progress;
        for (auto& piece : line)
            if (auto* r = piece.get()) r->material = goal.finish ? lineToFinish : lineToPick;
        layLine(d.route, reading_.progress, goal.at);
    }
}

void RouteGuide::show(bool on) {
    if (on == shown_) return;
    shown_ = on;
    if (auto* v = view.get()) v->setActive(on);
    linedFrom_ = -1;  // laid again, or hidden, now
    if (!on)
        for (auto& piece : line)
            if (auto* r = piece.get()) r->visible = false;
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
