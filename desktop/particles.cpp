/*
 * Each effect keeps its own particles between frames, and update() ages and moves them before
 * adding new ones, so a fresh particle first moves on the next call. Emission runs on a debt in
 * particles, from which spawn() is handed whole amounts. Effects that were not met during an
 * update lose their state at its end. appendLines() reads that state alone and never follows the
 * effect pointers, which serve there only as map keys.
 */
#include "desktop/particles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene_object.hpp"

namespace vr::desktop {
namespace {

constexpr float kRainSpeed = 14.0f;       // m/s, down
constexpr float kRainSpread = 0.15f;      // each drop falls up to this much faster or slower
constexpr Vec3 kRainWind{1.2f, 0, 0.6f};  // m/s: drops fall a little slanted, all alike
constexpr float kRainStreak = 0.05f;      // seconds of motion a streak shows
constexpr int kBurstSize = 40;            // particles per firework
constexpr float kFireworkGravity = 3.0f;  // m/s²
constexpr float kFireworkStreak = 0.08f;  // seconds
constexpr float kSmokeRise = 1.5f;        // m/s

constexpr Color kFireworkColors[] = {
    {1.0f, 0.3f, 0.3f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.3f, 1.0f, 0.4f, 1},
    {0.35f, 0.6f, 1.0f, 1}, {1.0f, 0.4f, 1.0f, 1},
};

// The absolute values keep every half extent at zero or more, so the ranges -h to h passed to
// uniform() never run backwards, which the standard distribution forbids.
Vec3 half(Vec3 area) { return {std::abs(area.x) / 2, std::abs(area.y) / 2, std::abs(area.z) / 2}; }

}  // namespace

// `count` is in particles for every kind, fireworks included. Whatever does not fit under
// kMaxPerEffect is dropped, not owed.
void ParticleSimulation::spawn(const ParticleEffect& effect, State& state, Vec3 centre, int count) {
    const Vec3 h = half(effect.area);
    for (int i = 0; i < count && state.particles.size() < kMaxPerEffect; ++i) {
        Particle p;
        switch (effect.kind) {
            case ParticleKind::Rain:
                p.position = centre + Vec3{uniform(-h.x, h.x), h.y, uniform(-h.z, h.z)};
                p.velocity = kRainWind + Vec3{0, -kRainSpeed * uniform(1 - kRainSpread, 1 + kRainSpread), 0};
                // Long enough to cross the full height at this drop's own speed: 14 m at 14 m/s
                // gives 1 s. It reads the velocity set just above. The floor keeps life above zero
                // for a flat area, since appendLines() divides by it.
                p.life = std::max(2 * h.y / -p.velocity.y, 0.05f);
                p.color = effect.color;
                break;
            case ParticleKind::Fireworks: {
                // A burst: kBurstSize sparks from one point in the upper half of the area.
                Vec3 at = centre + Vec3{uniform(-h.x, h.x), uniform(0, h.y), uniform(-h.z, h.z)};
                // White stands for "pick a colour"; one is drawn per burst, so its sparks match.
                // The bounds 0 to 4 must follow the size of kFireworkColors.
                Color c = effect.color == kWhite
                              ? kFireworkColors[std::uniform_int_distribution<int>(0, 4)(random_)]
                              : effect.color;
                for (int k = 0; k < kBurstSize && state.particles.size() < kMaxPerEffect; ++k) {
                    Vec3 dir{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
                    Particle s;
                    s.position = at;
                    s.velocity = dir.normalized() * uniform(4, 8);
                    s.life = uniform(1.2f, 1.8f);
                    s.color = c;
                    state.particles.push_back(s);
                }
                // With the loop's own increment this uses up 40 of `count`, so 80 gives two
                // bursts. The continue skips the push below, as `p` was never filled in.
                i += kBurstSize - 1;
                continue;
            }
            case ParticleKind::Smoke:
                p.position = centre + Vec3{uniform(-h.x, h.x), -h.y, uniform(-h.z, h.z)};
                p.velocity = {uniform(-0.3f, 0.3f), kSmokeRise, uniform(-0.3f, 0.3f)};
                p.life = std::max(2 * h.y / kSmokeRise, 0.5f);
                p.color = effect.color;
                break;
        }
        state.particles.push_back(p);
    }
}

void ParticleSimulation::update(const std::vector<ParticleEffect*>& effects, float seconds,
                                float density) {
    for (auto& entry : states_) entry.second.seen = false;
    // After a long stall the effects move on by a quarter second at most.
    seconds = std::clamp(seconds, 0.0f, 0.25f);
    for (ParticleEffect* e : effects) {
        // Skipped effects stay unseen, so the sweep at the end erases their state.
        if (!e || e->destroyed()) continue;
        State& s = states_[e];
        s.seen = true;
        const Vec3 centre = e->object().position();
        s.kind = e->kind;
        for (Particle& p : s.particles) {
            p.age += seconds;
            if (e->kind == ParticleKind::Fireworks) p.velocity.y -= kFireworkGravity * seconds;
            p.position += p.velocity * seconds;
        }
        std::erase_if(s.particles, [](const Particle& p) { return p.age >= p.life; });
        // A stopped effect lets its living particles finish, and clearing the debt keeps leftovers
        // from being emitted when it plays again.
        if (!e->playing) {
            s.spawnDebt = 0;
            continue;
        }
        const float rate = std::max(e->rate, 0.0f) * std::max(density, 0.0f);
        if (e->kind == ParticleKind::Rain && s.particles.empty() && rate > 0) {
            // Rain that starts already falling, not a sheet dropping from the top of the area.
            float life = std::max(std::abs(e->area.y) / kRainSpeed, 0.05f);
            // The number in the air at a steady rate: 500 drops a second over a 14 m fall (1 s)
            // gives 500.
            int n = static_cast<int>(std::min<float>(rate * life, kMaxPerEffect));
            spawn(*e, s, centre, n);
            for (Particle& p : s.particles) {
                // Each drop gets a random age within its life and is moved as far as it would have
                // fallen by then, which spreads the drops over the height.
                p.age = uniform(0, p.life);
                p.position += p.velocity * p.age;
            }
            continue;
        }
        // The fraction is carried over: 1.6 owed spawns one and leaves 0.6. Fireworks wait for 40,
        // so a rate of 20 a second fires a burst every two seconds.
        s.spawnDebt += rate * seconds;
        const float unit = e->kind == ParticleKind::Fireworks ? kBurstSize : 1.0f;
        int count = static_cast<int>(s.spawnDebt / unit);
        s.spawnDebt -= static_cast<float>(count) * unit;
        spawn(*e, s, centre, count * static_cast<int>(unit));
    }
    std::erase_if(states_, [](const auto& kv) { return !kv.second.seen; });
}

void ParticleSimulation::appendLines(std::vector<LineVertex>& out) const {
    for (const auto& entry : states_) {
        const State& state = entry.second;
        for (const Particle& p : state.particles) {
            // Expired particles were erased in update(), so this runs from 1 at birth towards 0.
            float fade = 1.0f - p.age / p.life;
            Vec3 tail;
            float alpha = p.color.a;
            switch (state.kind) {
                case ParticleKind::Rain:
                    tail = p.position - p.velocity * kRainStreak;
                    alpha *= 0.6f;
                    break;
                case ParticleKind::Fireworks:
                    tail = p.position - p.velocity * kFireworkStreak;
                    alpha *= fade;
                    break;
                case ParticleKind::Smoke:
                    // Smoke has a fixed upright streak of 0.25 m that ignores its sideways drift;
                    // the other kinds trail along their velocity.
                    tail = p.position - Vec3{0, 0.25f, 0};
                    alpha *= 0.5f * fade;
                    break;
            }
            out.push_back({p.position, p.color.r, p.color.g, p.color.b, alpha});
            out.push_back({tail, p.color.r, p.color.g, p.color.b, alpha});
        }
    }
}

std::size_t ParticleSimulation::liveParticles() const {
    std::size_t n = 0;
    for (const auto& entry : states_) n += entry.second.particles.size();
    return n;
}

}  // namespace vr::desktop
