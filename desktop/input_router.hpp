// SDL input to the engine. The pointer goes, in this order, to the ad overlay, the on-screen
// controls and the UI (the UiSystem's pointer calls, so its polling is switched off); a drag
// that starts on no UI element, or any drag with the right button, turns the orbit camera.
// Keys set InputState (arrows or WASD, space to brake ...) unless a text field is taking typed
// text; Escape closes a closable ad, else ends a text field's edit, else presses the button the
// game's "back" picks (UiSystem::backButton). Game controllers give axes and buttons; Start
// acts as Escape. A recorder, when set, hears every change of engine input these make.
#pragma once

#include <string>
#include <optional>
#include <vector>

#include "desktop/ad_overlay.hpp"
#include "desktop/controls.hpp"
#include "desktop/input_recorder.hpp"
#include "desktop/ui_renderer.hpp"
#include "engine/engine.hpp"
#include "engine/ref.hpp"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace vr::desktop {

class InputRouter {
public:
    InputRouter(Engine& engine, AdOverlay& ads, OnScreenControls& controls);
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    /// `toPixels` turns window coordinates into drawable pixels; `screen` is the drawable size.
    void handle(const SDL_Event& event, float toPixels, Vec2 screen);
    /// Once a frame after the engine's frame: what the pointer hovers.
    void update();
    PointerLooks looks() const;

    /// Escape, or Start on a gamepad.
    void back();
    /// F12 was pressed since the last call.
    bool takeScreenshotRequest();
    /// F3 was pressed since the last call.
    bool takeOverlayToggle();

    /// nullptr: nothing is recorded.
    void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }
    /// The on-screen controls' once-a-frame update (they let go when their panel hides).
    void updateControls(Vec2 screen);

private:
    enum class Capture { None, Overlay, Controls, Ui, Orbit };
    void pointerDown(Vec2 p, Vec2 screen);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p, Vec2 screen);
    void orbitDrag(Vec2 delta);
    void key(const SDL_Event& event, bool down);
    void controller(const SDL_Event& event);
    /// Runs `f` (a call into the on-screen controls) and records what it changed.
    template <class F>
    auto watchControls(F&& f);
    void recordKey(Key key, bool down);
    void recordPointer(PointerPhase phase, Vec2 p);
    /// The name a script presses `button` by, when press() would find this very button.
    std::optional<std::string> pressName(const SceneObject& object) const;
    std::optional<AdAction> adTarget(Vec2 p, Vec2 screen) const;

    Engine& engine_;
    AdOverlay& ads_;
    OnScreenControls& controls_;
    Capture capture_ = Capture::None;
    bool rightDrag_ = false;
    bool pointerInside_ = true;
    Vec2 last_{};
    Ref<SceneObject> pressed_;
    const SceneObject* hovered_ = nullptr;
    bool screenshot_ = false;
    bool overlayToggle_ = false;
    std::vector<SDL_GameController*> pads_;

    InputRecorder* recorder_ = nullptr;
    // A UI gesture may be told as a plain button click, when nothing but the click came of it.
    bool gestureIsClick_ = false;
    std::optional<AdAction> adPressed_;

};

}  // namespace vr::desktop
