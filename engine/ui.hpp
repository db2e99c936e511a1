// The UI: canvases, rectangle layout and the UiSystem that routes the pointer to widgets
// (engine/ui_widgets.hpp) and finds buttons by name for scripts.
//
// Coordinates. Canvas units are window pixels divided by the canvas's scale factor,
// min(screenW / refW, screenH / refH), so the reference resolution always fits the window and the
// longer side gets more room. Everything runs from the top-left: the canvas's rectangle, anchors
// and pivots (0,0 = top-left corner of the parent, 1,1 = bottom-right) and positions, with y
// growing downwards, as in window pixels.
//
// Draw order: canvases by sort order (ties: the order they first became active), then each canvas's hierarchy depth
// first, parents before children and later siblings on top. The pointer goes to the topmost
// element under it that catches it, and bubbles up the hierarchy to the nearest handler.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/ui_text.hpp"
#include "engine/ui_widgets.hpp"

namespace vr {

/// An axis-aligned rectangle: top-left corner and size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 position() const { return {x, y}; }
    Vec2 size() const { return {width, height}; }
    /// Half-open: the right and bottom edges belong to the neighbour.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    UiRect scaled(float s) const { return {x * s, y * s, width * s, height * s}; }
    friend constexpr bool operator==(const UiRect&, const UiRect&) = default;
};

/// The root of a UI tree, covering the whole window.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1280, 720};  // canvas units the layout is authored for
    int sortOrder = 0;                    // higher is drawn on top

    /// Window pixels: the UiSystem's screen size, or the reference resolution while none is set.
    Vec2 screenSize() const;
    /// Window pixels per canvas unit.
    float scaleFactor() const;
    /// The whole window in canvas units.
    UiRect rect() const;

private:
    /// The UI system knows every canvas from its creation to its destruction.
    void membership(Membership stage) final;
};

/// Places a UI element within its parent element (the nearest object above with a
/// RectTransform or a Canvas; objects with neither only group). On the canvas's own object the
/// rectangle is the canvas's.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent rectangle, from its top-left
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};      // fraction of this rectangle placed at the anchored position
    Vec2 anchoredPosition{};     // canvas units, from the anchors' reference point to the pivot
    Vec2 sizeDelta{100, 100};    // canvas units, size minus the anchors' span

    /// Canvas units, from the canvas's top-left corner.
    UiRect rect() const;
    /// Window pixels, origin top-left.
    UiRect screenRect() const;
    Vec2 size() const { return rect().size(); }
    /// Resizes within the current anchors (changes sizeDelta).
    void setSize(Vec2 size);
    /// Anchors at the parent's corners with no offsets: fills the parent.
    void stretch();

    UiRect rectIn(const UiRect& parent) const;
    UiRect parentRect() const;
    /// The canvas this element is drawn on, or nullptr.
    Canvas* canvas() const;
};

enum class PressResult : std::uint8_t { Clicked, NotFound, Inactive, NotInteractable };
const char* pressResultName(PressResult result);

/// One element as drawn: an active object with a RectTransform (or a canvas's object).
struct UiElement {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;
    UiRect screenRect;  // window pixels
};

class UiSystem final : public EngineSystem {
public:
    /// Pointer travel from the press point that begins a drag, window pixels.
    static constexpr float kDragThreshold = 8.0f;

    explicit UiSystem(Engine& engine);

    // Window and fonts -----------------------------------------------------------------------
    /// Window pixels, set by the front end; {0, 0} gives each canvas its reference resolution.
    void setScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return screenSize_; }
    const FontMetrics& fontMetrics() const { return *fontMetrics_; }
    /// The front end's real font; nullptr restores the fixed headless metrics.
    void setFontMetrics(std::shared_ptr<const FontMetrics> metrics);

    // Drawing ----------------------------------------------------------------------------------
    /// Active, enabled canvases in draw order.
    std::vector<Canvas*> canvases() const;
    std::vector<UiElement> elementsInDrawOrder() const;
    /// Fills out (cleared first), so a renderer can reuse one vector every frame.
    void elementsInDrawOrder(std::vector<UiElement>& out) const;
    /// The topmost element under a window pixel that catches the pointer, or nullptr.
    SceneObject* hitTest(Vec2 pixels) const;

    // Pointer, window pixels -------------------------------------------------------------------
    // A press goes to the nearest click handler (Button, TextField, EventTrigger with pointer
    // entries) at or above the element hit, and releasing over the same handler clicks it.
    // Travel of kDragThreshold begins a drag for the nearest drag handler (DragHandler,
    // EventTrigger with drag entries) at or above the element pressed; a drag taken by another
    // object than the pressed one cancels the click. A press elsewhere ends a text field's edit.
    void pointerDown(Vec2 pixels);
    void pointerMove(Vec2 pixels);
    void pointerUp(Vec2 pixels);
    bool pointerIsDown() const { return down_; }
    bool dragging() const { return dragging_; }
    /// When set, changes of engine().input()'s pointer seen at a frame's end become the calls
    /// above at the next frame's start. Polling sees only the state between frames, so a front end
    /// with events should make the calls itself; mixing both is harmless, repeats are ignored.
    bool pollInput = true;

    // Text entry -------------------------------------------------------------------------------
    TextField* focusedField() const { return focused_.get(); }
    void typeText(std::string_view typed);
    void backspace();
    /// Ends the focused field's edit (Enter).
    void submit();

    // Buttons by name, for scripts ---------------------------------------------------------------
    /// The topmost active and enabled button on an object with this name, else one with a
    /// listener bound to this operation name; nullptr when there is none.
    Button* findButton(std::string_view name) const;
    /// Clicks the first button by findButton's rules that is also interactable. Otherwise tells
    /// why: no such button at all, none active and enabled, or none interactable.
    PressResult press(std::string_view name);

    // Every click ------------------------------------------------------------------------------
    /// Told of every button click (pointer, script or "back"), after its trace line and before
    /// its listeners, which may load another scene: the game's click sound.
    using ClickHook = std::function<void(Button& clicked)>;
    void setClickHook(ClickHook hook) { clickHook_ = std::move(hook); }
    void buttonClicked(Button& button);

    // "Back": Escape, or a gamepad's Start -----------------------------------------------------
    /// Picks what "back" presses from the buttons a pointer could press now (active, enabled,
    /// interactable, and the topmost element at their middle), topmost first; nullptr for none.
    /// The game sets it; the engine knows no panel.
    using BackChooser = std::function<Button*(std::span<Button* const> reachable)>;
    void setBackChooser(BackChooser chooser) { backChooser_ = std::move(chooser); }
    /// What "back" presses now; nullptr when the chooser picks nothing or none is set.
    Button* backButton() const;
    /// The name a script presses the button on `object` by, when findButton would find that
    /// very button; nullopt for none.
    std::optional<std::string> pressName(const SceneObject& object) const;

    void lateFrame() override;
    void sceneUnloading() override;

private:
    friend class Canvas;
    friend class TextField;

    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    void sortedCanvases(std::vector<Canvas*>& out) const;
    void setFocus(TextField* field);
    void walk(SceneObject& object, Canvas& canvas, const UiRect& parent, float scale,
              std::vector<UiElement>& out) const;
    std::vector<Button*> buttonsTopmostFirst() const;
    void clickObject(SceneObject& object, const PointerEventData& event);
    void deliverDrag(SceneObject& object, EventKind kind, const PointerEventData& event);
    void deliverTrigger(SceneObject& object, EventKind kind, const PointerEventData& event);
    void resetPointer();
    void readInput();

    Engine& engine_;
    Vec2 screenSize_{};
    std::shared_ptr<const FontMetrics> fontMetrics_;
    std::vector<Ref<Canvas>> canvases_;  // in the order they first became active
    mutable std::vector<Canvas*> canvasScratch_;  // kept to spare a renderer's frame an allocation

    bool down_ = false;
    bool dragging_ = false;
    Vec2 pressPosition_{};
    Vec2 lastPosition_{};
    Ref<SceneObject> pressObject_;  // nearest click handler under the press
    Ref<SceneObject> dragObject_;   // nearest drag handler under the press
    Ref<TextField> focused_;

    bool polledDown_ = false;
    Vec2 polledPointer_{};
    bool pollPosted_ = false;

    BackChooser backChooser_;
    ClickHook clickHook_;
};

}  // namespace vr
