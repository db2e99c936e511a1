// The screen area whose drags turn the orbit camera around the van.
#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/ui_widgets.hpp"
#include "platform/vehicle/orbit_camera.hpp"

namespace game {

/// Sits on a UI element; the UiSystem hands it the drags begun on that element.
class UIDragHandler : public vr::Component, public vr::DragHandler {
public:
    vr::Ref<vr::vehicle::OrbitCamera> cameraController;  // may be unset: drags do nothing

    void onBeginDrag(const vr::PointerEventData& /*event*/) override {}
    /// Hands the pointer's movement since the previous drag event (window pixels) to the camera.
    void onDrag(const vr::PointerEventData& event) override;
    void onEndDrag(const vr::PointerEventData& /*event*/) override {}
};

}  // namespace game
