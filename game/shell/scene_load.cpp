/*
 * Moves on to scene 1 at start, and keeps PluginManager's object across scene loads.
 */
#include "game/shell/scene_load.hpp"

#include "engine/engine.hpp"

namespace game {

void SceneLoad::onStart() { engine().loadScene(1); }

void PluginManager::onCreate() { engine().keepAlive(object()); }

}  // namespace game
