// The advertising services and the ad test panel, built in code.
#pragma once

namespace vr {
class Engine;
class SceneObject;
}  // namespace vr

namespace scenes {

/// The ad facade with its ad network manager (unit records authored here) and consent
/// controller on a child "AdsController" of keptAliveRoot, and under it the canvas with the
/// black backdrop and the loading countdown panel. keptAliveRoot must be a root that is kept
/// alive across scene loads (the start scene's PluginManager object).
void buildAdsServices(vr::Engine& e, vr::SceneObject& keptAliveRoot);

/// The ad test panel "testadspnl" (inactive, with Testingads) on parent, a canvas or a panel
/// of one, and the small button open_testadspnl that opens it. Call last so it draws on top.
void buildAdTestPanel(vr::Engine& e, vr::SceneObject& parent);

}  // namespace scenes
