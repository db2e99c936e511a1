// Draws the engine's UI: every element of the active canvases in draw order, at the screen
// rectangles the UiSystem lays out, turned by its z rotation about its pivot (a positive angle
// turns clockwise on screen) and by every turned ancestor's, so a wheel's labels turn with it.
// Images are their colour times their picture; texts are laid out with the UiSystem's font
// metrics (the real font once the front end has set it); buttons look lighter under the
// pointer, darker while pressed, and dim when not interactable; the focused text field shows a
// caret; a slider fills its track up to its value and shows a handle.
//
// The theme's looks come from the elements' style fields: rounded corners and soft drop
// shadows, text shadows, labels shrunk to fit their rectangles, and backdrops that hide the UI
// under them. Transitions are drawn over what the engine shows, never delaying it: whatever
// appears (a panel opened, the menu a closed panel uncovers) fades in, and a freshly loaded
// scene comes up out of black.
#pragma once

#include <string>
#include <unordered_map>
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
/// Seconds over which what appears fades in, and a new scene comes out of black.
inline constexpr double kAppearSeconds = 0.18, kSceneFadeSeconds = 0.4;

class UiRenderer {
public:
    explicit UiRenderer(Painter& painter) : painter_(painter) {}

    /// Between the painter's begin() and end().
    void draw(Engine& engine, const PointerLooks& looks);
    /// The black a new scene comes up out of, over the whole window; after draw() and whatever
    /// else belongs to the scene's picture.
    void drawSceneFade(Engine& engine, Vec2 screen);

private:
    /// Notes what appeared since the last frame; how faded in each element is.
    void trackAppearances(double now);
    float appeared(const SceneObject& o, double now) const;

    void drawImage(const Image& image, const UiRect& r, float scale, float tint);
    void drawText(const Text& text, const UiRect& r, float scale, const FontMetrics& metrics);
    void drawSlider(const Slider& slider, const UiRect& r, float scale);
    void drawField(Engine& engine, const TextField& field, const UiRect& r, float scale,
                   const FontMetrics& metrics);

    Painter& painter_;
    std::vector<UiElement> elements_;
    std::vector<std::string> lines_;

    std::vector<const SceneObject*> drawnBefore_, drawnNow_;  // sorted
    std::unordered_map<const SceneObject*, double> appearedAt_;  // real seconds
    bool loadPending_ = false;
    int sceneIndex_ = -1;
    double sceneAt_ = -1;  // real seconds the scene came up at; < 0 none yet
};

}  // namespace vr::desktop
