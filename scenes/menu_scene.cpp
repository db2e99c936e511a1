// The main menu scene "Van_menu": home, mode and level choice, loading, privacy and exit panels,
// the coin label, the profile widgets and the profile screen, over the street the first level
// starts in.
#include <cmath>

#include "engine/pictures.hpp"
#include "engine/render.hpp"
#include "engine/settings_store.hpp"
#include "game/shell/menu_manager.hpp"
#include "game/shell/user_info.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "scenes/ads_services.hpp"
#include "game/world/rotation.hpp"
#include "scenes/choice_highlight.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/launch_options.hpp"
#include "scenes/options_panel.hpp"
#include "scenes/rewards_panels.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/world_content.hpp"

namespace scenes {
namespace {

constexpr int kLevels = 5;
constexpr int kAvatars = 6;
constexpr int kLogos = 6;
constexpr int kFlags = 12;
constexpr vr::UiColor kMark{0.2f, 0.85f, 0.3f, 1};
/// Bars over the world: dark enough to read white text on any part of the street.
constexpr vr::UiColor kBar{0.05f, 0.07f, 0.12f, 0.78f};
constexpr vr::UiColor kLogoInk{1.0f, 0.82f, 0.22f, 1};

constexpr float kStreetLength = 200;  // metres of the first level's road the menu shows
constexpr float kStreetReach = 45;    // metres from the road to the farthest building shown
constexpr float kOrbitSpeed = 4;      // degrees per second the camera circles the van at

/// The street the first level starts in, with the van where the level puts it, seen by a
/// camera that slowly circles the van: the world behind the menu's panels. Looks only: no
/// component here reacts to anything.
void buildStreet(vr::Engine& e) {
    using namespace gameplay;
    Materials m = makeMaterials();
    m.vanBody = vr::makeMaterial("van_body", vr::kWhite, vr::makeVanTexture(0));
    const LevelData& first = level(0);

    LevelData street;
    street.route.push_back(first.route.front());
    float run = 0;  // metres
    for (std::size_t i = 1; i < first.route.size(); ++i) {
        const vr::Vec3 a = first.route[i - 1], b = first.route[i];
        const float leg = distance(a, b);
        if (run + leg >= kStreetLength) {
            street.route.push_back(lerp(a, b, (kStreetLength - run) / leg));
            break;
        }
        run += leg;
        street.route.push_back(b);
    }
    for (const Building& b : first.buildings)
        if (distanceToRoute(street.route, b.pose.position) < kStreetReach) street.buildings.push_back(b);

    vr::SceneObject& root = e.createObject("menu_street");
    dressStreet(e, root, street, m);
    vr::SceneObject& ground = place(e, "menu_ground", &root, first.vanStart.toWorld({0, -0.12f, 40}));
    shape(ground, vr::MeshKind::Plane, {400, 0, 400}, {}, m.grass);
    vr::SceneObject& van = placePose(e, "menu_van", &root, first.vanStart);
    dressVan(e, van, m);

    // The camera rides an arm turning about the van, a little above its roof; the arm is
    // shorter than the street is wide, so no building ever comes between.
    vr::SceneObject& arm = place(e, "menu_orbit", nullptr, first.vanStart.position,
                                 first.vanStart.rotation() * vr::Quat::yaw(-35));
    auto& turn = arm.addComponent<game::Rotation>();
    turn.speed = kOrbitSpeed;
    turn.y = true;
    // It looks past the van's side, so the van stands right of the menu's column of buttons.
    const vr::Vec3 eye{0, 2.8f, -8.0f}, focus{-3.7f, 1.6f, 0};
    vr::SceneObject& camera = lookingCamera(e, "menu_camera", &arm, eye, focus, 0);
    camera.getComponent<vr::Camera>()->farClip = 260;

    vr::SceneObject& sun = e.createObject("menu_sun");
    sun.setRotation(vr::Quat::euler(50, -30, 0));
    auto& light = sun.addComponent<vr::Light>();
    light.type = vr::LightType::Directional;
    light.color = vr::Color::fromBytes(255, 255, 244);
    light.intensity = 1.5f;
    light.shadows = vr::LightShadows::Soft;

    // A clear day, as the first level starts; the level's own weather sets all of this again.
    vr::RenderSettings& render = e.world<vr::RenderState>().settings();
    render.skyMaterial = vr::makeSkyMaterial(vr::SkyKind::Clear);
    render.fog = true;
    render.fogDensity = 0.006f;
    render.fogColor = vr::Color::fromBytes(224, 217, 202);
    render.ambientSky = vr::Color::fromBytes(255, 255, 255);
    render.ambientEquator = vr::Color::grey(214);
    render.ambientGround = vr::Color::grey(188);
}

/// The game's name as a logo: the splash picture beside the name in big lettering.
void buildLogo(vr::Engine& e, vr::SceneObject& homepnl) {
    vr::Image& badge = well(e, homepnl, "home_logo", {60, 124, 548, 140}, kBar);
    badge.cornerRadius = 30;
    badge.shadow = kCardShadow;
    image(e, badge.object(), "home_logo_picture", {20, 20, 200, 100}, kWhite, vr::makeGameLogo());
    vr::Text& name = label(e, badge.object(), "home_title", {232, 10, 300, 120}, "vanride", 84, kLogoInk);
    name.shadowColor = {0.55f, 0.22f, 0.02f, 1};
}

struct ProfileWidgets {
    vr::Image* avatar;
    vr::Image* logo;
    vr::Image* flag;
    vr::Text* name;
};

ProfileWidgets buildProfileBadge(vr::Engine& e, vr::SceneObject& canvas,
                                 const game::Menu_manager& menu) {
    vr::Image& bar = well(e, canvas, "profilebar", {20, 16, 420, 96}, kBar);
    bar.shadow = kButtonShadow;
    ProfileWidgets w{};
    // The scene's own look until a profile is complete: the first pictures and a plain name.
    w.avatar = &image(e, bar.object(), "MenuProfile", {8, 8, 80, 80}, kWhite, menu.Avaterpicks.front());
    w.logo = &image(e, bar.object(), "Profilelogo", {96, 8, 40, 40}, kWhite, menu.logo.front());
    w.flag = &image(e, bar.object(), "ProfileCountry", {96, 52, 60, 36}, kWhite,
                    menu.CountryFlag.front());
    w.name = &label(e, bar.object(), "username", {168, 8, 240, 80}, "Driver", kHeadingText);
    w.name->alignment = vr::TextAlignment::Left;
    return w;
}

void buildLevelChoice(vr::Engine& e, vr::SceneObject& modepnl, game::Menu_manager& menu) {

    title(e, modepnl, "modepnl_title", "Choose your controls");
    auto& wheel = button(e, modepnl, "Streing", {360, 110, 260, 70}, "Steering wheel", "Streing",
                         call(menu, &game::Menu_manager::Streing));
    auto& buttons = button(e, modepnl, "Buttons", {660, 110, 260, 70}, "Buttons", "Buttons",
                           call(menu, &game::Menu_manager::Buttons));
    // The mode in force is lit, whoever chose it (this panel, the options, a level's button).
    auto& lit = modepnl.addComponent<ChoiceHighlight>();
    lit.choices = {wheel.object().getComponent<vr::Image>()->ref<vr::Image>(),
                   buttons.object().getComponent<vr::Image>()->ref<vr::Image>()};
    lit.chosen = [] {
        using vr::vehicle::ControlMode;
        const ControlMode mode = vr::vehicle::ControlSettings::mobileControlMode();
        return mode == ControlMode::SteeringWheel ? 0 : mode == ControlMode::TouchButtons ? 1 : -1;
    };

    vr::SceneObject& lvlpnl = element(e, modepnl, "lvlpnl", {0, 210, 1280, 300});
    label(e, lvlpnl, "lvlpnl_title", {340, 0, 600, 50}, "Choose a level", kHeadingText);
    auto lock = vr::makeLockIcon();
    auto tick = vr::makeTickIcon();
    for (int i = 0; i < kLevels; ++i) {
        std::string name = "lvlbuttons" + std::to_string(i);
        auto& b = button(e, lvlpnl, name, {140 + i * 210.0f, 70, 180, 180}, "", "Select_vanlvl",
                         call(menu, &game::Menu_manager::Select_vanlvl, i));
        vr::SceneObject& o = b.object();
        // Child 0 is the completed mark, child 1 the lock; the caption comes after them. The
        // marks sit above the caption, never on it.
        image(e, o, "completed", {128, 12, 40, 40}, kWhite, tick).object().setActive(false);
        image(e, o, "lock", {62, 26, 56, 56}, kWhite, lock).object().setActive(i > 0);
        label(e, o, name + "_label", {10, 100, 160, 60}, "Level " + std::to_string(i + 1),
              kButtonText)
            .shadowColor = kTextShadow;
        if (i > 0) b.setEnabled(false);
        menu.lvlbuttons.push_back(o.ref());
    }
    auto& start = button(e, modepnl, "selectlvl", {490, 540, 300, 80}, "Start", "Selectlvl",
                         call(menu, &game::Menu_manager::Selectlvl));
    withIcon(e, start, vr::makePlayIcon());
    start.setInteractable(false);
    menu.selectlvl = start.ref<vr::Button>();
    menu.lvlpnl = lvlpnl.ref();
}

void buildProfileScreen(vr::Engine& e, vr::SceneObject& canvas, game::User_Info& info,
                        vr::SceneObject& homepnl, const ProfileWidgets& badge) {
    vr::SceneObject& screen = cardPanel(e, canvas, "profilepnl", false);
    vr::SceneObject& infoPanel = filler(e, screen, "InfoPanel");
    title(e, infoPanel, "InfoPanel_title", "Your profile");

    vr::SceneObject& field = element(e, infoPanel, "username", {440, 100, 400, 60});
    auto& fieldFace = field.addComponent<vr::Image>();
    fieldFace.color = {1, 1, 1, 0.95f};
    fieldFace.cornerRadius = kButtonRadius;
    auto& nameField = field.addComponent<vr::TextField>();
    nameField.placeholder = "Your name";
    nameField.characterLimit = 20;
    // The field shows the stored name, so a start stores what the player last entered.
    nameField.setText(e.settings().getString("UserName"));
    // Store a typed name as soon as the edit ends; otherwise it would be lost when the menu
    // reloads before the profile's next start.
    nameField.onEndEdit.push_back([&store = e.settings()](const std::string& text) {
        store.setString("UserName", text);
    });
    info.username = nameField.ref<vr::TextField>();

    auto choices = [&](const std::string& title, float y, int count,
                       const std::vector<vr::PictureRef>& pictures, const std::string& op,
                       const std::string& markName, void (game::User_Info::*select)(int),
                       std::vector<vr::Ref<vr::SceneObject>>& marks, vr::SceneObject& parent) {
        label(e, parent, op + "_title", {140, y, 1000, 40}, title, kBodyText).alignment =
            vr::TextAlignment::Left;
        for (int i = 0; i < count; ++i) {
            float x = 140 + i * (count > 6 ? 84.0f : 170.0f);
            float size = count > 6 ? 76 : 110;
            auto& b = button(e, parent, op + std::to_string(i), {x, y + 50, size, size}, "", op,
                             call(info, select, i), kButtonDark);
            image(e, b.object(), op + std::to_string(i) + "_picture", {6, 6, size - 12, size - 12},
                  kWhite, pictures[i]);
            auto& mark = image(e, b.object(), markName + std::to_string(i), {size - 28, 0, 28, 28},
                               kMark, vr::makeTickIcon());
            mark.object().setActive(false);
            marks.push_back(mark.object().ref());
        }
    };
    choices("Avatar", 180, kAvatars, info.Avaterpicks, "SelectProfile", "selectedAvatar",
            &game::User_Info::SelectProfile, info.selectedAvatar, infoPanel);
    choices("Logo", 360, kLogos, info.logo, "SelectLogo", "selectedlogo", &game::User_Info::SelectLogo,
            info.selectedlogo, infoPanel);
    button(e, infoPanel, "Save_new", {1040, 620, 200, 70}, "Next", "Save_new",
           call(info, &game::User_Info::Save_new));
    // Every page has a way out: this one closes the profile, the flag page goes back to it.
    withIcon(e, panelButton(e, infoPanel, false, screen, {40, 620, 200, 70}, "Close"),
             vr::makeBackIcon());

    vr::SceneObject& flagpnl = filler(e, screen, "flagpnl");
    flagpnl.setActive(false);
    choices("Country flag", 120, kFlags, info.CountryFlag, "Selct_countryFlag", "SelectedFlag",
            &game::User_Info::Selct_countryFlag, info.SelectedFlag, flagpnl);
    auto& done = panelButton(e, flagpnl, false, screen, {1040, 620, 200, 70}, "Done");
    vr::Ref<vr::SceneObject> info0 = infoPanel.ref(), flags0 = flagpnl.ref();
    done.bindClick("open_InfoPanel", [info0, flags0] {
        flags0->setActive(false);
        info0->setActive(true);
    });
    auto& flagBack = button(e, flagpnl, "open_InfoPanel", {40, 620, 200, 70}, "Back", "open_InfoPanel",
                            [info0, flags0] {
                                flags0->setActive(false);
                                info0->setActive(true);
                            },
                            kButtonDark);
    withIcon(e, flagBack, vr::makeBackIcon());
    panelButton(e, homepnl, true, screen, {40, kHomeRowY, 220, 70}, "Profile");

    info.InfoPanel = infoPanel.ref();
    info.flagpnl = flagpnl.ref();
    info.MenuProfile = badge.avatar->ref<vr::Image>();
    info.Profilelogo = badge.logo->ref<vr::Image>();
    info.ProfileCountry = badge.flag->ref<vr::Image>();
}

}  // namespace

void buildMenu(vr::Engine& e) {
    buildStreet(e);
    vr::SceneObject& canvas = makeCanvas(e, "MenuCanvas");

    auto& menu = e.createObject("Menu_manager").addComponent<game::Menu_manager>();
    auto& info = e.createObject("User_Info").addComponent<game::User_Info>();
    menu.Avaterpicks = info.Avaterpicks = vr::makeAvatars(kAvatars);
    menu.logo = info.logo = vr::makeLogos(kLogos);
    menu.CountryFlag = info.CountryFlag = vr::makeFlags(kFlags);

    ProfileWidgets badge = buildProfileBadge(e, canvas, menu);
    menu.MenuProfile = badge.avatar->ref<vr::Image>();
    menu.Profilelogo = badge.logo->ref<vr::Image>();
    menu.ProfileCountry = badge.flag->ref<vr::Image>();
    menu.username = badge.name->ref<vr::Text>();

    vr::Image& coinWell = well(e, canvas, "coinbar", {1000, 16, 260, 70}, kBar);
    coinWell.shadow = kButtonShadow;
    vr::SceneObject& coins = coinWell.object();
    image(e, coins, "coin_icon", {10, 8, 54, 54}, kWhite, vr::makeCoinIcon());
    menu.Totlcoins = label(e, coins, "Totlcoins", {70, 0, 180, 70}, "0", kHeadingText).ref<vr::Text>();

    vr::SceneObject& homepnl = filler(e, canvas, "homepnl");
    buildLogo(e, homepnl);
    auto& play = button(e, homepnl, "Play_van", {184, 296, 300, 100}, "Play", "Play_van",
                        call(menu, &game::Menu_manager::Play_van));
    withIcon(e, play, vr::makePlayIcon());
    if (auto* caption = play.object().findDescendant("Play_van_label"))
        caption->getComponent<vr::Text>()->fontSize = 40;
    button(e, homepnl, "Rateus", {20, 440, 160, 60}, "Rate us", "Rateus",
           call(menu, &game::Menu_manager::Rateus), kButtonDark);
    button(e, homepnl, "Moregame", {190, 440, 160, 60}, "More games", "Moregame",
           call(menu, &game::Menu_manager::Moregame), kButtonDark);
    button(e, homepnl, "Privacy", {360, 440, 160, 60}, "Privacy", "Privacy",
           call(menu, &game::Menu_manager::Privacy), kButtonDark);
    button(e, homepnl, "AD", {530, 440, 160, 60}, "City bus", "AD", call(menu, &game::Menu_manager::AD),
           kButtonDark);

    vr::SceneObject& modepnl = cardPanel(e, canvas, "modepnl", false);
    buildLevelChoice(e, modepnl, menu);
    auto& back = panelButton(e, modepnl, false, modepnl, {40, 620, 200, 70}, "Back");
    withIcon(e, back, vr::makeBackIcon());
    vr::Ref<vr::SceneObject> home = homepnl.ref();
    back.bindClick("open_homepnl", [home] { home->setActive(true); });

    vr::SceneObject& privacypnl = cardPanel(e, canvas, "privacypnl", false, {200, 150, 880, 410});
    label(e, privacypnl, "privacy_text", {240, 200, 800, 200},
          "We use advertising to keep vanride free. Read our privacy policy to see what is "
          "collected.", kHeadingText);
    button(e, privacypnl, "privacy_policy", {340, 440, 280, 70}, "Privacy policy", "Privacy",
           call(menu, &game::Menu_manager::Privacy), kButtonDark);
    auto& accept = panelButton(e, privacypnl, false, privacypnl, {660, 440, 280, 70}, "Accept");
    accept.bindClick("open_homepnl", [home] { home->setActive(true); });

    vr::SceneObject& exitpnl = cardPanel(e, canvas, "exitpnl", false, {280, 110, 720, 290});
    // Above the medium banner that this panel brings up at the bottom.
    label(e, exitpnl, "exit_text", {340, 150, 600, 80}, "Leave the game?", kTitleText);
    button(e, exitpnl, "Yes", {340, 270, 250, 80}, "Yes", "Yes", call(menu, &game::Menu_manager::Yes));
    auto& no = panelButton(e, exitpnl, false, exitpnl, {690, 270, 250, 80}, "No");
    scenes::also(no, "Ad_backToExit", &menu, &game::Menu_manager::Ad_backToExit);
    auto& exit = panelButton(e, homepnl, true, exitpnl, {1040, kHomeRowY, 200, 70}, "Exit");
    scenes::also(exit, "Ad_exitpnl", &menu, &game::Menu_manager::Ad_exitpnl);

    buildProfileScreen(e, canvas, info, homepnl, badge);
    buildRewardPanels(e, canvas, homepnl);

    // For trying ads by hand; it can remove ads for nothing, so never in a player's menu.
    if (e.world<LaunchOptions>().adTestPanel) buildAdTestPanel(e, canvas);
    withIcon(e,
             panelButton(e, homepnl, true, buildOptionsPanel(e, canvas), {540, kHomeRowY, 200, 70},
                         "Options"),
             vr::makeSettingsIcon());

    // Last, so it covers every control while a level is being started.
    vr::SceneObject& loading = panel(e, canvas, "loading", false, {0.05f, 0.08f, 0.14f, 1});
    loading.getComponent<vr::Image>()->hidesBelow = true;
    label(e, loading, "loading_text", {440, 330, 400, 60}, "Loading...", kTitleText);

    menu.homepnl = homepnl.ref();
    menu.modepnl = modepnl.ref();
    menu.loading = loading.ref();
    menu.privacypnl = privacypnl.ref();
    buildMenuMusic(e);
}

}  // namespace scenes
