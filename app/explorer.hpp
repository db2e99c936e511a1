// `vanride --headless --explore N`: N sessions, each from a fresh data folder, of a careless and
// impatient player mixed with stretches of the pilot, with every invariant of
// app/explorer_checks.hpp checked after every frame.
//
// A session (seed S) draws its device (memory, network, analytics outcome, ad network
// behaviour) and its start (the start scene, or a level), then alternates stretches: the
// player presses at the screen position of any control on screen (under panels and during
// transitions too), anywhere at all, Escape as the window takes it, holds keys, works the
// pedals and the wheel, drags the camera, sends the window to the background, drops the
// network and closes or clicks full-screen ads; or the pilot plays while the player's hands
// slip now and then. Last, the pilot is handed the session and must finish the level it is in.
// Everything the player does is a script step, so the session is a script.
//
// A violation prints one line and writes the session's script, cut down by delta debugging
// to the fewest steps that still break the same invariant, into --explore-dir.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/explorer_checks.hpp"
#include "app/headless.hpp"
#include "app/options.hpp"
#include "app/script.hpp"

namespace app {

/// A session as a script: header lines, the player's steps, and its frames.
struct SessionScript {
    std::vector<std::string> header;  // option, ads-config and settings lines
    std::vector<ScriptStep> steps;
    std::uint64_t frames = 0;
    int framesPerSecond = 60;
    std::string text() const;
};

/// What one session found.
struct SessionResult {
    std::uint64_t seed = 0;
    std::uint64_t steps = 0;     // player steps the session made
    std::uint64_t frames = 0;
    double simulatedSeconds = 0;  // real time of the game's clock
    std::optional<Violation> violation;
    SessionScript script;  // the whole session, up to the violation's frame
};

/// Plays session `seed`. `plant` runs before each frame (a test's planted fault).
SessionResult exploreSession(std::uint64_t seed, const std::function<void(vr::Engine&)>& plant = {});

/// Replays a session's script into a fresh data folder with the invariants checked, as
/// `--script FILE --check-invariants` does; the violation it shows, if any.
std::optional<Violation> replay(const SessionScript& script, const std::function<void(vr::Engine&)>& plant = {});

/// The steps in units that go together: a key, pointer, pedal or wheel press with its release,
/// background with foreground, network off with on, a pilot stretch; indices into `steps`.
std::vector<std::vector<std::size_t>> stepUnits(const std::vector<ScriptStep>& steps);

/// Delta debugging: the smallest set of whole units of `steps` (kept in order) for which
/// `breaks` still holds, one unit less breaking nothing; `breaks(steps)` must hold. At most
/// `budget` tries.
std::vector<ScriptStep> shrinkSteps(std::vector<ScriptStep> steps,
                                    const std::function<bool(const std::vector<ScriptStep>&)>& breaks,
                                    int budget = 400);

/// `--explore N`: prints a line per violation and the summary; exit status 1 if any.
int explore(const Options& options, const std::function<void(vr::Engine&)>& plant = {});

}  // namespace app
