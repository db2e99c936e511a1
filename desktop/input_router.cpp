/*
 * Sorts SDL events into a pointer, a key and a controller path, each of which changes InputState
 * or calls the UI, the ads or the on-screen controls. A left press settles in capture_ who owns
 * the gesture; moves and the release follow that choice wherever the pointer goes, until pointerUp
 * resets it. Changes are told to recorder_, which may be null, and where a call could alter the UI
 * or an ad, what to record is worked out before that call. update() and looks() give the renderer
 * the hovered and pressed objects.
 */
#include "desktop/input_router.hpp"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "engine/render.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/vehicle/orbit_camera.hpp"

namespace vr::desktop {
namespace {

// Stick travel from -1 to 1; raw values up to 3932 of 32767 fall below it and read as 0. Travel
// beyond it is not rescaled, so the value steps from 0 straight to about 0.12.
constexpr float kStickDeadZone = 0.12f;

/// The nearest object at or above `o` that takes clicks, as the UiSystem picks it.
SceneObject* clickTarget(SceneObject* o) {
    // Starts at the object hit, often a label or picture inside a button, and climbs until an
    // object has a live, enabled component that takes clicks. Gives null for a null `o` or when
    // the root is passed.
    for (; o; o = o->parent())
        for (const auto& c : o->components()) {
            if (c->destroyed() || !c->enabled()) continue;
            if (dynamic_cast<Button*>(c.get()) || dynamic_cast<TextField*>(c.get())) return o;
            // A trigger that hears no click is passed over, so the search goes on to the parent.
            if (auto* t = dynamic_cast<EventTrigger*>(c.get()); t && t->handlesClick()) return o;
        }
    return nullptr;
}

// Positions are tried before letters, so a key matching both counts by position: on a Dvorak
// layout the key in the D position types "e" but gives Key::D, not Key::E.
std::optional<Key> keyFor(const SDL_Keysym& k) {
    switch (k.scancode) {
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_W: return Key::W;  // by position, so other layouts drive the same
        case SDL_SCANCODE_A: return Key::A;
        case SDL_SCANCODE_S: return Key::S;
        case SDL_SCANCODE_D: return Key::D;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Enter;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return Key::Shift;
        default: break;
    }
    switch (k.sym) {  // by letter: these are mnemonics (horn, camera ...)
        case SDLK_e: return Key::E;
        case SDLK_h: return Key::H;
        case SDLK_c: return Key::C;
        case SDLK_p: return Key::P;
        default: return std::nullopt;
    }
}

/// Keys that type into a text field rather than drive while one has the focus.
bool typesText(Key k) {
    // Left and Right count as typing keys here, Up and Down do not, so with a field focused only
    // the latter pair still reaches InputState on a press.
    return k != Key::Up && k != Key::Down && k != Key::Enter && k != Key::Escape && k != Key::Shift;
}

}  // namespace

InputRouter::InputRouter(Engine& engine, AdOverlay& ads, OnScreenControls& controls)
    : engine_(engine), ads_(ads), controls_(controls) {
    // The router makes the pointer calls itself; with polling left on, the UI would take the same
    // press from InputState a second time.
    engine_.world<UiSystem>().pollInput = false;
}

InputRouter::~InputRouter() {
    // pads_ owns its handles. A removed pad is closed and erased in controller(), so none is
    // closed twice.
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

void InputRouter::handle(const SDL_Event& e, float toPixels, Vec2 screen) {
    // Window coordinates differ from pixels on high-density screens: with toPixels 2, a click at
    // (100, 50) lands at (200, 100).
    auto at = [&](int x, int y) { return Vec2{static_cast<float>(x) * toPixels, static_cast<float>(y) * toPixels}; };
    switch (e.type) {
        case SDL_MOUSEMOTION: pointerMove(at(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN: {
            const Vec2 p = at(e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) {
                pointerDown(p, screen);
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                // A right drag runs beside capture_ rather than through it, so it can turn the
                // camera while the left button holds something else. Setting last_ makes the first
                // move measure from this press.
                rightDrag_ = true;
                last_ = p;
            }
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const Vec2 p = at(e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) pointerUp(p, screen);
            if (e.button.button == SDL_BUTTON_RIGHT) rightDrag_ = false;
            break;
        }
        case SDL_WINDOWEVENT:
            // Only hovering depends on this flag; a drag that leaves the window keeps its capture.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointerInside_ = false;
            if (e.window.event == SDL_WINDOWEVENT_ENTER) pointerInside_ = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while away would stay down.
                for (int k = 0; k < static_cast<int>(Key::Count); ++k) recordKey(static_cast<Key>(k), false);
            }
            break;
        case SDL_KEYDOWN: key(e, true); break;
        case SDL_KEYUP: key(e, false); break;
        case SDL_TEXTINPUT: {
            UiSystem& ui = engine_.world<UiSystem>();
            // SDL sends text apart from key events, so the letters reach the field here while
            // key() keeps them from driving.
            if (ui.focusedField()) {
                ui.typeText(e.text.text);
                if (recorder_) recorder_->typed(e.text.text);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: controller(e); break;
        default: break;
    }
}

// Pointer ------------------------------------------------------------------------------------

template <class F>
auto InputRouter::watchControls(F&& f) {
    // Compares the state before and after `f`, since the controls write to InputState and the
    // steering wheel directly. Without a recorder the van is not even looked up, and `f` simply
    // runs.
    InputState& in = engine_.input();
    const float throttle = in.throttle, brake = in.brake, steer = in.steer;
    vehicle::VanController* van = recorder_ ? engine_.findComponent<vehicle::VanController>() : nullptr;
    const bool held = van && van->steeringWheel.held();
    const float angle = van ? van->steeringWheel.angle() : 0.0f;
    auto result = f();
    if (!recorder_) return result;
    if (in.throttle != throttle || in.brake != brake || in.steer != steer)
        recorder_->controls(in.throttle, in.brake, in.steer);
    if (van) {
        const auto& wheel = van->steeringWheel;
        // Grabbing the wheel is recorded even before it turns; after that only a new angle is. A
        // wheel held at 10 degrees and still at 10 after `f` records nothing.
        if (wheel.held() && (!held || wheel.angle() != angle))
            recorder_->wheel(wheel.angle());
        else if (!wheel.held() && held)
            recorder_->wheelReleased();
    }
    return result;
}


void InputRouter::pointerDown(Vec2 p, Vec2 screen) {
    InputState& in = engine_.input();
    in.pointer = p;
    in.pointerDown = true;
    last_ = p;
    pressed_.reset();
    // Read before the overlay sees the press, while the ad is still as the player saw it.
    // pointerUp records an action only if the release lands on the same one.
    adPressed_ = recorder_ ? adTarget(p, screen) : std::nullopt;
    // While a modal ad is up, a press the overlay does not take still ends here and cannot reach
    // the controls or the UI beneath.
    if (ads_.pointerDown(p, screen) || ads_.modal()) {
        capture_ = Capture::Overlay;
        return;
    }
    // A control that takes the press keeps the whole gesture, even when the pointer slides off it
    // over a button.
    if (watchControls([&] { return controls_.pointerDown(p); })) {
        capture_ = Capture::Controls;
        return;
    }
    UiSystem& ui = engine_.world<UiSystem>();
    // Both are read before ui.pointerDown, which may end an edit and changes whether the pointer
    // is down.
    const bool editing = ui.focusedField() != nullptr;
    const bool wasDown = ui.pointerIsDown();
    ui.pointerDown(p);
    SceneObject* hit = ui.hitTest(p);
    capture_ = hit ? Capture::Ui : Capture::Orbit;
    SceneObject* target = clickTarget(hit);
    if (target) pressed_ = target->ref();
    // Only a press that took the UI from up to down opens a recorded gesture, so a recording gets
    // no second Down within one gesture.
    if (!wasDown && ui.pointerIsDown()) {
        // A press that ends an edit, or that a handler hears, is more than a click.
        gestureIsClick_ = !editing && target && target->getComponents<Button>().size() == 1 &&
                          !target->getComponent<EventTrigger>() && !target->getComponent<TextField>();
        recordPointer(PointerPhase::Down, p);
    }
}

void InputRouter::pointerMove(Vec2 p) {
    InputState& in = engine_.input();
    // Must be taken before last_ is overwritten, or each drag would come out as zero.
    const Vec2 delta = p - last_;
    in.pointer = p;
    last_ = p;
    if (rightDrag_) orbitDrag(delta);
    switch (capture_) {
        case Capture::Overlay: ads_.pointerMove(p); return;
        case Capture::Controls: watchControls([&] { return controls_.pointerMove(p); }); return;
        case Capture::Orbit:
            // With the right button also held, the drag has been applied above; without this test
            // the camera would turn twice as far.
            if (!rightDrag_) orbitDrag(delta);
            return;
        case Capture::Ui:
        case Capture::None:
            // A modal ad can come up in the middle of a gesture; from then on the UI beneath hears
            // no moves.
            if (!ads_.modal()) {
                UiSystem& ui = engine_.world<UiSystem>();
                ui.pointerMove(p);
                if (ui.pointerIsDown()) {  // a move without a press only hovers
                    recordPointer(PointerPhase::Move, p);
                    // Once the gesture has dragged something it stays a drag, even if the pointer
                    // returns to the button, so the release is told as an Up.
                    if (ui.dragging()) gestureIsClick_ = false;
                }
            }
            return;
    }
}

void InputRouter::pointerUp(Vec2 p, Vec2 screen) {
    InputState& in = engine_.input();
    in.pointer = p;
    in.pointerDown = false;
    // The gesture's state is taken and cleared first, so the early returns below cannot leave an
    // old capture or pressed object for the next press.
    const Capture was = capture_;
    capture_ = Capture::None;
    SceneObject* pressed = pressed_.get();
    pressed_.reset();
    if (was == Capture::Overlay) {
        const auto action = std::exchange(adPressed_, std::nullopt);
        // Recorded ahead of ads_.pointerUp, because the release may close the ad or form that
        // adTarget reads. Pressing Consent and releasing elsewhere records nothing.
        if (recorder_ && action && adTarget(p, screen) == action) recorder_->ad(*action);
        ads_.pointerUp(p, screen);
        return;
    }
    if (was == Capture::Controls) {
        watchControls([&] { return controls_.pointerUp(p); });
        return;
    }
    UiSystem& ui = engine_.world<UiSystem>();
    // With no press open in the UI the release is passed on but not recorded, as there is no Down
    // for it to end.
    if (!ui.pointerIsDown()) {
        ui.pointerUp(p);
        return;
    }
    // Taken before the release: the click may change the UI.
    std::optional<std::string> click;
    // A click needs the release to resolve to the same object as the press, without a drag.
    // pressName may still give no name; then the gesture ends as a plain Up, which replays by
    // position.
    if (recorder_ && gestureIsClick_ && pressed && !ui.dragging() && clickTarget(ui.hitTest(p)) == pressed)
        click = pressName(*pressed);
    ui.pointerUp(p);
    if (!recorder_) return;
    if (click)
        recorder_->click(*click, p);
    else
        recorder_->pointer(PointerPhase::Up, p);
}

// Only drags that reach the camera are recorded. An orbit camera that is inactive, or whose Camera
// component is not rendering, ignores them; one without a Camera component on its object still
// takes them.
void InputRouter::orbitDrag(Vec2 delta) {
    if (delta == Vec2{}) return;
    auto* orbit = engine_.findComponent<vehicle::OrbitCamera>();
    if (!orbit || !orbit->isActiveAndEnabled()) return;
    auto* cam = orbit->object().getComponent<Camera>();
    if (cam && !cam->isRendering()) return;
    orbit->addDrag(delta);
    if (recorder_) recorder_->orbitDrag(delta);
}

void InputRouter::update() {
    // Cleared first so that the early return leaves no hover behind. It is a plain pointer good
    // for this frame's drawing, and each update() looks it up anew.
    hovered_ = nullptr;
    if (!pointerInside_ || ads_.modal() || capture_ == Capture::Controls || capture_ == Capture::Overlay)
        return;
    hovered_ = clickTarget(engine_.world<UiSystem>().hitTest(engine_.input().pointer));
}

PointerLooks InputRouter::looks() const {
    const SceneObject* pressed = pressed_.get();
    // The press can outlast the object: a button destroyed while held is left out here, though
    // pressed_ is cleared only on release or by the next press.
    return {hovered_, pressed && !pressed->destroyed() ? pressed : nullptr};
}

// Keys ---------------------------------------------------------------------------------------

constexpr const char* kBackOnRoad = "Back_on_road";

void InputRouter::back() {
    UiSystem& ui = engine_.world<UiSystem>();
    // Asked before ads_.back(), which may close the ad. While the consent form is up no Close is
    // recorded, as "back" does not answer the form.
    if (recorder_ && ads_.canClose() && !engine_.world<ads::AdsSandbox>().displayState().consentFormUp)
        recorder_->ad(AdAction::Close);
    // One press does one thing: an ad that takes it leaves the text field and the game's own back
    // button alone.
    if (ads_.back()) return;
    if (ui.focusedField()) {
        ui.submit();
        if (recorder_) recorder_->submit();
        return;
    }
    // What "back" presses is the game's to say (UiSystem::setBackChooser).
    Button* chosen = ui.backButton();
    if (!chosen) return;
    if (recorder_) {
        // The name is looked up and recorded before the click, since the click may remove the
        // button or change which one the name finds.
        if (auto name = pressName(chosen->object()))
            recorder_->press(*name);
        else
            engine_.log().error("recording: '" + chosen->object().name() +
                                "' cannot be pressed by name; the recording misses it");
    }
    chosen->click();
}

void InputRouter::key(const SDL_Event& e, bool down) {
    const SDL_Keysym& k = e.key.keysym;
    UiSystem& ui = engine_.world<UiSystem>();
    // Read once, before back() can end the edit, so the rest of this event is still treated as
    // typing.
    const bool typing = ui.focusedField() != nullptr;
    if (down && !e.key.repeat) {
        // F12 and F3 return at once and never reach the key bindings. Held keys repeat, so this
        // block takes the first press only.
        if (k.scancode == SDL_SCANCODE_F12) {
            screenshot_ = true;
            return;
        }
        if (k.scancode == SDL_SCANCODE_F3) {
            // Flips rather than sets: two presses before takeOverlayToggle() is called cancel out.
            overlayToggle_ = !overlayToggle_;
            return;
        }
        // Does not return: Escape also goes on to set Key::Escape in InputState.
        if (k.scancode == SDL_SCANCODE_ESCAPE) back();
        // R: the driving controls' "back on road", pressed by name as a click on it would be;
        // unless R was made a driving key.
        if (!typing && k.scancode == SDL_SCANCODE_R &&
            !controls_.keys().translate(k.scancode, std::nullopt) &&
            ui.press(kBackOnRoad) == PressResult::Clicked && recorder_)
            recorder_->press(kBackOnRoad);
        if (typing && (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER)) {
            ui.submit();
            if (recorder_) recorder_->submit();
            return;
        }
    }
    if (down && typing && k.scancode == SDL_SCANCODE_BACKSPACE) {
        ui.backspace();  // held backspace repeats
        if (recorder_) recorder_->backspace();
    }
    // The bindings see the scancode along with the default from keyFor, so a key bound by the
    // player can differ from the built-in layout.
    auto mapped = controls_.keys().translate(k.scancode, keyFor(k));
    if (!mapped) return;
    if (down && typing && typesText(*mapped)) return;
    recordKey(*mapped, down);  // a release always gets through: no key sticks
}

void InputRouter::recordKey(Key key, bool down) {
    InputState& in = engine_.input();
    // Repeats and releases of keys that are not down stop here, so the recording holds changes
    // only and the focus-loss loop releases just what was held.
    if (in.key(key) == down) return;
    in.setKey(key, down);
    if (recorder_) recorder_->key(key, down);
}

void InputRouter::recordPointer(PointerPhase phase, Vec2 p) {
    if (recorder_) recorder_->pointer(phase, p);
}

std::optional<std::string> InputRouter::pressName(const SceneObject& object) const {
    return engine_.world<UiSystem>().pressName(object);
}

std::optional<AdAction> InputRouter::adTarget(Vec2 p, Vec2 screen) const {
    // As the overlay picks its targets: the consent form first, then a full-screen ad.
    const ads::DisplayState display = engine_.world<ads::AdsSandbox>().displayState();
    const AdLayout l = adLayout(screen);
    if (display.consentFormUp) {
        // The form hides everything else: a point on neither of its buttons gives no action, even
        // with a full-screen ad beneath.
        if (l.consent.contains(p)) return AdAction::Consent;
        if (l.doNotConsent.contains(p)) return AdAction::DoNotConsent;
        return std::nullopt;
    }
    // Until the ad can be closed, a press on the close area counts as a click on the ad like any
    // other point.
    if (display.fullScreen) return ads_.canClose() && l.close.contains(p) ? AdAction::Close : AdAction::Click;
    return std::nullopt;
}

void InputRouter::updateControls(Vec2 screen) {
    watchControls([&] {
        controls_.update(screen);
        // watchControls hands back what `f` returns and stores it first, so the lambda needs a
        // value; this one is not used.
        return true;
    });
}

bool InputRouter::takeScreenshotRequest() {
    // Reading clears the request, so one press gives one screenshot however often this is called.
    return std::exchange(screenshot_, false);
}

bool InputRouter::takeOverlayToggle() {
    return std::exchange(overlayToggle_, false);
}

// Game controllers ---------------------------------------------------------------------------

void InputRouter::controller(const SDL_Event& e) {
    InputState& in = engine_.input();
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added pad `which` is a device index, for a removed one an instance id, hence
            // the two ways of looking it up. A pad that fails to open is not kept.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(pads_, [&](SDL_GameController* pad) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != e.cdevice.which) return false;
                SDL_GameControllerClose(pad);
                return true;
            });
            // InputState has one set of axes and buttons for all pads, so a pad pulled out in
            // mid-turn would steer on without this. What another pad still holds is cleared too
            // and comes back with its next event.
            for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a) {
                const auto axis = static_cast<GamepadAxis>(a);
                if (in.axis(axis) == 0) continue;
                in.setAxis(axis, 0);
                if (recorder_) recorder_->padAxis(axis, 0);
            }
            for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
                const auto button = static_cast<GamepadButton>(b);
                if (!in.button(button)) continue;
                in.setButton(button, false);
                if (recorder_) recorder_->padButton(button, false);
            }
            return;
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's range is -32768 to 32767, so full left would come out just past -1 without the
            // clamp.
            float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            std::optional<GamepadAxis> axis;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: axis = GamepadAxis::LeftX; break;
                case SDL_CONTROLLER_AXIS_LEFTY: axis = GamepadAxis::LeftY; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: axis = GamepadAxis::RightX; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: axis = GamepadAxis::RightY; break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: axis = GamepadAxis::LeftTrigger; break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: axis = GamepadAxis::RightTrigger; break;
                default: return;
            }
            const bool trigger = *axis == GamepadAxis::LeftTrigger || *axis == GamepadAxis::RightTrigger;
            if (trigger) v = std::max(v, 0.0f);
            else if (std::abs(v) < kStickDeadZone) v = 0;
            // Inside the dead zone every reading is 0, so a jittering stick at rest sets and
            // records nothing further.
            if (in.axis(*axis) == v) return;
            in.setAxis(*axis, v);
            if (recorder_) recorder_->padAxis(*axis, v);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const std::optional<GamepadButton> b = controls_.keys().translatePad(e.cbutton.button);
            if (!b) return;
            if (in.button(*b) != down) {
                in.setButton(*b, down);
                if (recorder_) recorder_->padButton(*b, down);
            }
            // Follows the translated button, not the physical one, and comes after the state
            // change, so the recording has the button before what back() does.
            if (down && *b == GamepadButton::Start) back();
            return;
        }
        default: return;
    }
}

}  // namespace vr::desktop
