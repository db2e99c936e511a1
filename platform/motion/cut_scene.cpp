/*
 * Plays a camera through timed keyframes. onEnable puts the keys in order, notes the start tick
 * and applies the first pose; onUpdate derives the time from that tick and applies the pose until
 * length() is reached. sample relies on the sorted order, so keys changed during playback must
 * stay sorted.
 */
#include "platform/motion/cut_scene.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace vr::motion {

namespace {
bool byTime(const CameraKey& a, const CameraKey& b) { return a.time < b.time; }
}  // namespace

double CutScene::length() const {
    if (duration > 0) return duration;
    return keys.empty() ? 0.0 : std::max(0.0, keys.back().time);
}

SceneObject* CutScene::camera() const {
    if (SceneObject* c = cameraObject.get()) return c;
    return object().child(0);
}

CameraKey CutScene::sample(double t) const {
    if (keys.empty()) return {t, {}, {}};
    if (t <= keys.front().time) return {t, keys.front().position, keys.front().rotation};
    if (t >= keys.back().time) return {t, keys.back().position, keys.back().rotation};
    // First key later than t; the two clamps above ensure it has a predecessor. With keys at 1 s
    // and 3 s, t = 2.5 gives u = 0.75. Of several inner keys sharing time t, the last one is used,
    // which makes a hard cut.
    auto after = std::upper_bound(keys.begin(), keys.end(), CameraKey{t, {}, {}}, byTime);
    const CameraKey& b = *after;
    const CameraKey& a = *(after - 1);
    double span = b.time - a.time;
    auto u = static_cast<float>(span > 0 ? (t - a.time) / span : 1.0);
    return {t, lerp(a.position, b.position, u), slerp(a.rotation, b.rotation, u)};
}

void CutScene::onEnable() {
    if (!std::is_sorted(keys.begin(), keys.end(), byTime)) {
        engine().log().error("CutScene on " + object().path() +
                             ": keyframes out of time order; sorted");
        // Stable, so keys with equal times keep their given order.
        std::stable_sort(keys.begin(), keys.end(), byTime);
    }
    if (!keys.empty() && !camera())
        engine().log().error("CutScene on " + object().path() + ": no camera object to move");
    // Counted from the engine's clock rather than summed per frame, so a long cut-scene ends
    // on the frame its length says.
    startTicks_ = engine().time().scaledTicks();
    time_ = 0;
    playing_ = true;
    applyPose();
}

void CutScene::onDisable() { playing_ = false; }

void CutScene::onUpdate() {
    if (!playing_) return;
    time_ = ticksToSeconds(engine().time().scaledTicks() - startTicks_);
    if (time_ >= length()) {
        // Clamped before applyPose, so a frame at 5.02 s of a 5 s scene shows the pose for exactly
        // 5 s.
        time_ = length();
        playing_ = false;
    }
    applyPose();
}

void CutScene::applyPose() {
    if (keys.empty()) return;
    if (SceneObject* cam = camera()) {
        CameraKey pose = sample(time_);
        cam->setPose(pose.position, pose.rotation);
    }
}

}  // namespace vr::motion
