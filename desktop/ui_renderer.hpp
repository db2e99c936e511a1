// Draws the engine's UI: every element of the active canvases in draw order, at the screen
// rectangles the UiSystem lays out, turned by its z rotation about its pivot (a positive angle
// turns clockwise on screen) and by every turned ancestor's, so a wheel's labels turn with it.
// Images are their colour times their picture; texts are laid out with the UiSystem's font
// metrics (the real font once the front end has set it); buttons look lighter under the
// pointer, darker while pressed, and dim when not interactable; the focused text field shows a
// caret; a slider fills its track up to its value and shows a handle.
#pragma once

#include <string>
#include <vector>

#include "desktop/painter.hpp"
#include "engine/engine.hpp"
#include "engine/ui.hpp"

namespace vr::desktop {

/// What the pointer is doing to the UI, for the buttons' looks.
struct PointerLooks {
    const SceneObject* hovered = nullptr;  // the click handler under the pointer
    const SceneObject* pressed = nullptr;  // the click handler the held pointer went down on
};

/// Multipliers of a button's colour.
inline constexpr float kHoverTint = 1.12f, kPressedTint = 0.78f, kDisabledTint = 0.55f;

class UiRenderer {
public:
    explicit UiRenderer(Painter& painter) : painter_(painter) {}

    /// Between the painter's begin() and end().
    void draw(Engine& engine, const PointerLooks& looks);

private:
    void drawText(const Text& text, const UiRect& r, float scale, const FontMetrics& metrics);
    void drawSlider(const Slider& slider, const UiRect& r, float scale);
    void drawField(Engine& engine, const TextField& field, const UiRect& r, float scale,
                   const FontMetrics& metrics);

    Painter& painter_;
    std::vector<UiElement> elements_;
    std::vector<std::string> lines_;
};

}  // namespace vr::desktop
