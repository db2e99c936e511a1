// The particle effects the engine describes (rain, fireworks, smoke), simulated here for the
// eye only: their own random numbers, never the engine's, so drawing changes nothing a trace
// would see. Each particle is drawn as a short streak along its motion.
#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/math.hpp"
#include "engine/render.hpp"

namespace vr::desktop {

struct LineVertex {
    Vec3 position;  // metres, world
    float r, g, b, a;
};

class ParticleSimulation {
public:
    static constexpr std::size_t kMaxPerEffect = 6000;

    /// Advances every effect by `seconds` of scaled time; effects not in the list are dropped.
    /// `density` multiplies each effect's rate (the quality preset's particle density).
    void update(const std::vector<ParticleEffect*>& effects, float seconds, float density);
    /// Two vertices per live particle, appended to `out`.
    void appendLines(std::vector<LineVertex>& out) const;
    std::size_t liveParticles() const;

private:
    struct Particle {
        Vec3 position;  // metres, world
        Vec3 velocity;  // m/s
        float age = 0, life = 1;  // seconds
        Color color;
    };
    struct State {
        std::vector<Particle> particles;
        float spawnDebt = 0;  // particles owed by the rate, carried between frames
        ParticleKind kind = ParticleKind::Rain;  // kept: the effect may be gone when drawn
        bool seen = false;
    };

    void spawn(const ParticleEffect& effect, State& state, Vec3 centre, int count);
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }

    std::unordered_map<const ParticleEffect*, State> states_;
    std::minstd_rand random_{12345};
};

}  // namespace vr::desktop
