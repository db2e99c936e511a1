// The reward panels of the "Van_menu" scene: the seven-day calendar (rewardpnl) and the spin
// wheel (spinpnl), each opened from the home panel.
#pragma once

namespace vr {
class Engine;
class SceneObject;
}  // namespace vr

namespace scenes {

/// Builds both panels on canvas, inactive, and their open buttons (open_rewardpnl,
/// open_spinpnl) on homepnl. Call at the end of the menu's builder so they draw on top.
void buildRewardPanels(vr::Engine& e, vr::SceneObject& canvas, vr::SceneObject& homepnl);

}  // namespace scenes
