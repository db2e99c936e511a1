/*
 * Passes the movement of each drag to the orbit camera, if one is set.
 */
#include "game/world/ui_drag_handler.hpp"

namespace game {

void UIDragHandler::onDrag(const vr::PointerEventData& event) {
    if (auto* camera = cameraController.get()) camera->addDrag(event.delta);
}

}  // namespace game
