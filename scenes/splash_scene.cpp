// The splash scene: the logo panel, then two loading panels, then the menu.
#include "engine/pictures.hpp"
#include "game/shell/splaash.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {
namespace {

vr::SceneObject& loadingPanel(vr::Engine& e, vr::SceneObject& canvas, const std::string& name,
                              const std::string& caption, float progress) {
    vr::SceneObject& p = panel(e, canvas, name, false, {0.05f, 0.08f, 0.14f, 1});
    // Between the two banners the splash brings up, top centre and a tall one bottom centre.
    label(e, p, name + "_text", {440, 250, 400, 50}, caption, kHeadingText);
    well(e, p, name + "_track", {340, 320, 600, 18}, {0.2f, 0.25f, 0.35f, 1});
    well(e, p, name + "_bar", {340, 320, 600 * progress, 18}, kButton);
    return p;
}

}  // namespace

void buildSplash(vr::Engine& e) {
    vr::SceneObject& canvas = makeCanvas(e, "SplashCanvas");
    vr::SceneObject& logo = panel(e, canvas, "logopnl", true, {0.05f, 0.08f, 0.14f, 1});
    image(e, logo, "logo_picture", {440, 200, 400, 200}, kWhite, vr::makeGameLogo());
    // The name in the menu logo's lettering.
    vr::Text& name = label(e, logo, "logo_title", {340, 420, 600, 80}, "vanride", 64,
                           {1.0f, 0.82f, 0.22f, 1});
    name.shadowColor = {0.55f, 0.22f, 0.02f, 1};
    vr::SceneObject& loading = loadingPanel(e, canvas, "loading", "Loading...", 0.45f);
    vr::SceneObject& loading1 = loadingPanel(e, canvas, "loading1", "Almost there...", 0.9f);

    auto& splash = e.createObject("Splaash").addComponent<game::Splaash>();
    splash.logopnl = logo.ref();
    splash.loading = loading.ref();
    splash.loading1 = loading1.ref();
}

}  // namespace scenes
