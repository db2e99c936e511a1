// The start scene: hands over to the splash, and holds the kept-alive object where the
// long-lived services sit.
#include "engine/engine.hpp"
#include "game/services/firebase_analytics_handler.hpp"
#include "game/services/firebase_initializer.hpp"
#include "game/services/firebase_remote_config_handler.hpp"
#include "game/shell/scene_load.hpp"
#include "scenes/ads_services.hpp"
#include "scenes/alert_dialog.hpp"
#include "scenes/launch_options.hpp"
#include "scenes/scenes.hpp"

namespace scenes {

void buildStart(vr::Engine& e) {
    e.createObject("SceneLoad").addComponent<game::SceneLoad>();

    vr::SceneObject& plugins = e.createObject("PluginManager");
    plugins.addComponent<game::PluginManager>();
    plugins.addComponent<game::FireBaseInitializer>();
    plugins.addComponent<game::FirebaseAnalyticsHandler>();
    plugins.addComponent<game::FirebaseRemoteConfigHandler>();
    if (e.world<LaunchOptions>().ads) buildAdsServices(e, plugins);
    buildAlertDialog(e);
}

}  // namespace scenes
