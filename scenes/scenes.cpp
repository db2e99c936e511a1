/*
 * Gives the engine each scene's builder under its build index and name, then adds back handling
 * and the click sound for every button.
 */
#include "scenes/scenes.hpp"

#include "engine/engine.hpp"
#include "scenes/back.hpp"
#include "scenes/ui_sound.hpp"

namespace scenes {

void registerAll(vr::Engine& engine) {
    engine.registerScene(kStartScene, "Start", buildStart);
    engine.registerScene(kSplashScene, "Splash", buildSplash);
    engine.registerScene(kMenuScene, "Van_menu", buildMenu);
    engine.registerScene(kGameplayScene, "Van-gameplay", buildGameplay);
    registerBack(engine);
    registerClickSound(engine);
}

}  // namespace scenes
