#include "scenes/back.hpp"

#include <string_view>

#include "engine/engine.hpp"
#include "engine/ui.hpp"

namespace scenes {

vr::Button* backButton(std::span<vr::Button* const> reachable) {
    // The pause button stays up under the pause panel, so resume is looked for before it.
    vr::Button* topClose = nullptr;
    vr::Button* pause = nullptr;
    for (vr::Button* b : reachable) {
        const std::string_view op = b->operationName();
        if (op == "Game_resume") return topClose ? topClose : b;
        if (op == "Game_Pause") {
            if (!pause) pause = b;
        } else if (op.starts_with("close_") && !topClose) {
            topClose = b;
        }
    }
    return pause ? pause : topClose;
}

void registerBack(vr::Engine& engine) { engine.world<vr::UiSystem>().setBackChooser(backButton); }

}  // namespace scenes
