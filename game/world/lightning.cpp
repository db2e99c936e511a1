/*
 * Runs an endless storm cycle: a dark pause, the flash on, thunder after a random delay, a short
 * hold, the flash off. Enabling the component starts the cycle as a sequence, and each pass calls
 * thunder() once while the flash object is active.
 */
#include "game/world/lightning.hpp"

#include <cstddef>

#include "engine/engine.hpp"

namespace game {

namespace {
constexpr float kThunderDelayMin = 0.25f;  // seconds from the flash to its thunder
constexpr float kThunderDelayMax = 2.0f;
}  // namespace

void Lightning::onEnable() { startSequence(lighter(), "lighter"); }

vr::Sequence Lightning::lighter() {
    // The first dark pause comes before the loop, so enabling the object does not flash at once.
    co_await vr::waitSeconds(engine().random().range(offMin, offMax));
    for (;;) {
        lightning->setActive(true);
        co_await vr::waitSeconds(engine().random().range(kThunderDelayMin, kThunderDelayMax));
        thunder();
        // The flash is lit for the thunder delay plus this hold: with the default fields, from
        // 0.25 + 0.05 = 0.3 s to 2.0 + 0.1 = 2.1 s.
        co_await vr::waitSeconds(engine().random().range(onMin, onMax));
        lightning->setActive(false);
        co_await vr::waitSeconds(engine().random().range(offMin, offMax));
    }
}

void Lightning::thunder() {
    if (Thunder.empty()) return;  // a silent storm still flashes
    const auto& clip = Thunder[static_cast<std::size_t>(
        engine().random().index(static_cast<int>(Thunder.size())))];
    // Looked up on each thunder; without a source the error is logged every time and the flashes
    // go on.
    if (auto* source = object().getComponent<vr::AudioSource>())
        source->playOneShot(clip);
    else
        engine().log().error("Lightning on " + object().name() + ": no audio source for the thunder");
}

}  // namespace game
