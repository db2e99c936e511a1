// The gameplay scene "Van-gameplay".
#include "engine/engine.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

void buildGameplay(vr::Engine& e) {
    // The driving levels fill this scene; until then it offers the way back to the menu.
    vr::SceneObject& canvas = makeCanvas(e, "GameplayCanvas");
    label(e, canvas, "gameplay_title", {340, 300, 600, 60}, "Level", 40);
    vr::Engine* engine = &e;
    button(e, canvas, "Home_van", {540, 400, 200, 70}, "Menu", "Home_van",
           [engine] { engine->loadScene("Van_menu"); });
}

}  // namespace scenes
