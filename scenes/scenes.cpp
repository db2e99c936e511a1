#include "scenes/scenes.hpp"

#include "engine/engine.hpp"

namespace scenes {

void registerAll(vr::Engine& engine) {
    engine.registerScene(kStartScene, "Start", [](vr::Engine&) {});
}

}  // namespace scenes
