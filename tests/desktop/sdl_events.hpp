// SDL events as the window would deliver them, for tests that feed a desktop by hand.
#pragma once

#include <SDL.h>

#include "engine/math.hpp"

namespace sdl_events {

inline SDL_Event key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return e;
}

/// A motion, or a left-button press or release, at window pixels.
inline SDL_Event mouse(Uint32 type, vr::Vec2 p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(p.x);
        e.motion.y = static_cast<int>(p.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(p.y);
    }
    return e;
}

inline SDL_Event window(SDL_WindowEventID id, SDL_Window* w) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.windowID = SDL_GetWindowID(w);
    return e;
}

}  // namespace sdl_events
