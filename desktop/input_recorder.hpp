// What the player did in the window, told at the point where window events become engine input,
// so that a recording replays without the window. Every call is made before the engine's frame
// in which the input takes effect. Pointer positions are window pixels.
#pragma once

#include <string_view>

#include "engine/input.hpp"
#include "engine/math.hpp"

namespace vr::desktop {

enum class PointerPhase { Down, Move, Up };
enum class AdAction { Close, Click, Consent, DoNotConsent };

class InputRecorder {
public:
    virtual ~InputRecorder() = default;

    /// A button clicked by a key, by the name UiSystem::press finds it under.
    virtual void press(std::string_view name) = 0;
    /// Each pointer call to the UiSystem, as it is made. A gesture (down, moves, up) that came to
    /// nothing but a button's click ends with click() in place of its Up: the recorder may keep
    /// the gesture back until then and tell it as a press.
    virtual void pointer(PointerPhase phase, Vec2 pixels) = 0;
    virtual void click(std::string_view name, Vec2 pixels) = 0;
    virtual void key(Key key, bool down) = 0;
    virtual void padAxis(GamepadAxis axis, float value) = 0;
    virtual void padButton(GamepadButton button, bool down) = 0;
    /// InputState's throttle, brake and steer as the on-screen controls left them.
    virtual void controls(float throttle, float brake, float steer) = 0;
    /// The van's steering wheel held at an angle (degrees), or let go.
    virtual void wheel(float degrees) = 0;
    virtual void wheelReleased() = 0;
    /// A drag of the orbit camera, pixels.
    virtual void orbitDrag(Vec2 delta) = 0;
    virtual void typed(std::string_view text) = 0;
    virtual void backspace() = 0;
    virtual void submit() = 0;
    virtual void ad(AdAction action) = 0;
    /// The window lost or regained the focus (or was minimised and restored).
    virtual void appState(bool foreground) = 0;
    /// The drawable size the UI and the ad sandbox lay out for.
    virtual void screen(int width, int height) = 0;
};

}  // namespace vr::desktop
