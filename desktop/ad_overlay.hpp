// The sandbox ad network on screen, over everything else: banners where the display state puts
// them, labelled as test ads; a full-screen ad covering the window with a countdown and a close
// button (a rewarded one can be closed once its time is watched); the consent form as a modal
// dialog answered through the consent module.
#pragma once

#include <optional>
#include <string>

#include "desktop/painter.hpp"
#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"

namespace vr::desktop {

/// Where the overlay's controls are on a screen of the given size, in pixels.
struct AdLayout {
    UiRect close;        // the full-screen ad's close button
    UiRect dialog;       // the consent form
    UiRect consent;      // its "Consent" button
    UiRect doNotConsent;
};
AdLayout adLayout(Vec2 screen);

class AdOverlay {
public:
    explicit AdOverlay(Engine& engine) : engine_(engine) {}

    /// Reads the sandbox's display state; once a frame, before input and drawing.
    void update();
    /// A full-screen ad or the consent form is up: nothing below gets the pointer.
    bool modal() const { return display_.fullScreen.has_value() || display_.consentFormUp; }
    /// Seconds until the full-screen ad closes by itself; nullopt when it stays until closed.
    std::optional<double> remainingSeconds() const;
    bool canClose() const;

    // Pointer in window pixels; each returns whether the overlay took it.
    bool pointerDown(Vec2 p, Vec2 screen);
    bool pointerMove(Vec2 p);
    bool pointerUp(Vec2 p, Vec2 screen);
    bool capturing() const { return pressed_ != Target::None; }
    /// Escape: closes a closable full-screen ad. True when the key was the overlay's.
    bool back();

    void draw(Painter& painter, Vec2 screen);

private:
    enum class Target { None, Close, Ad, Banner, Consent, DoNotConsent, Dialog };
    Target targetAt(Vec2 p, Vec2 screen) const;
    ads::AdsSandbox& sandbox() { return engine_.world<ads::AdsSandbox>(); }

    Engine& engine_;
    ads::DisplayState display_;
    std::string shownKey_;  // which full-screen ad the countdown belongs to
    double shownAt_ = 0;    // engine real seconds
    Target pressed_ = Target::None;
};

}  // namespace vr::desktop
