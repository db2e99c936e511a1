// The main menu scene "Van_menu": home, mode and level choice, loading, privacy and exit panels,
// the coin label, the profile widgets and the profile screen.
#include "engine/pictures.hpp"
#include "engine/settings_store.hpp"
#include "game/shell/menu_manager.hpp"
#include "game/shell/user_info.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "scenes/ads_services.hpp"
#include "scenes/choice_highlight.hpp"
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

struct ProfileWidgets {
    vr::Image* avatar;
    vr::Image* logo;
    vr::Image* flag;
    vr::Text* name;
};

ProfileWidgets buildProfileBadge(vr::Engine& e, vr::SceneObject& canvas,
                                 const game::Menu_manager& menu) {
    vr::SceneObject& bar = element(e, canvas, "profilebar", {20, 16, 420, 96});
    bar.addComponent<vr::Image>().color = {0, 0, 0, 0.35f};
    ProfileWidgets w{};
    // The scene's own look until a profile is complete: the first pictures and a plain name.
    w.avatar = &image(e, bar, "MenuProfile", {8, 8, 80, 80}, kWhite, menu.Avaterpicks.front());
    w.logo = &image(e, bar, "Profilelogo", {96, 8, 40, 40}, kWhite, menu.logo.front());
    w.flag = &image(e, bar, "ProfileCountry", {96, 52, 60, 36}, kWhite, menu.CountryFlag.front());
    w.name = &label(e, bar, "username", {168, 8, 240, 80}, "Driver", 30);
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
    label(e, lvlpnl, "lvlpnl_title", {340, 0, 600, 50}, "Choose a level", 32);
    auto lock = vr::makeLockIcon();
    auto tick = vr::makeTickIcon();
    for (int i = 0; i < kLevels; ++i) {
        std::string name = "lvlbuttons" + std::to_string(i);
        auto& b = button(e, lvlpnl, name, {140 + i * 210.0f, 70, 180, 180}, "", "Select_vanlvl",
                         call(menu, &game::Menu_manager::Select_vanlvl, i));
        vr::SceneObject& o = b.object();
        // Child 0 is the completed mark, child 1 the lock; the caption comes after them.
        image(e, o, "completed", {130, 10, 40, 40}, kWhite, tick).object().setActive(false);
        image(e, o, "lock", {60, 60, 60, 60}, kWhite, lock).object().setActive(i > 0);
        caption(e, o, "Level " + std::to_string(i + 1), 30);
        if (i > 0) b.setEnabled(false);
        menu.lvlbuttons.push_back(o.ref());
    }
    auto& start = button(e, modepnl, "selectlvl", {490, 540, 300, 80}, "Start", "Selectlvl",
                         call(menu, &game::Menu_manager::Selectlvl));
    start.setInteractable(false);
    menu.selectlvl = start.ref<vr::Button>();
    menu.lvlpnl = lvlpnl.ref();
}

void buildProfileScreen(vr::Engine& e, vr::SceneObject& canvas, game::User_Info& info,
                        vr::SceneObject& homepnl, const ProfileWidgets& badge) {
    vr::SceneObject& screen = panel(e, canvas, "profilepnl", false, kPanelSolid);
    vr::SceneObject& infoPanel = filler(e, screen, "InfoPanel");
    title(e, infoPanel, "InfoPanel_title", "Your profile");

    vr::SceneObject& field = element(e, infoPanel, "username", {440, 100, 400, 60});
    field.addComponent<vr::Image>().color = {1, 1, 1, 0.9f};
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
        label(e, parent, op + "_title", {140, y, 1000, 40}, title, 28);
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
    panelButton(e, infoPanel, false, screen, {40, 620, 200, 70}, "Close");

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
    button(e, flagpnl, "open_InfoPanel", {40, 620, 200, 70}, "Back", "open_InfoPanel",
           [info0, flags0] {
               flags0->setActive(false);
               info0->setActive(true);
           },
           kButtonDark);
    panelButton(e, homepnl, true, screen, {40, kHomeRowY, 220, 70}, "Profile");

    info.InfoPanel = infoPanel.ref();
    info.flagpnl = flagpnl.ref();
    info.MenuProfile = badge.avatar->ref<vr::Image>();
    info.Profilelogo = badge.logo->ref<vr::Image>();
    info.ProfileCountry = badge.flag->ref<vr::Image>();
}

}  // namespace

void buildMenu(vr::Engine& e) {
    vr::SceneObject& canvas = makeCanvas(e, "MenuCanvas");
    image(e, canvas, "menu_background", {0, 0, 1280, 720}, {0.16f, 0.42f, 0.62f, 1});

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

    vr::SceneObject& coins = element(e, canvas, "coinbar", {1000, 16, 260, 70});
    coins.addComponent<vr::Image>().color = {0, 0, 0, 0.35f};
    image(e, coins, "coin_icon", {10, 8, 54, 54}, kWhite, vr::makeCoinIcon());
    menu.Totlcoins = label(e, coins, "Totlcoins", {70, 0, 180, 70}, "0", 34).ref<vr::Text>();

    vr::SceneObject& homepnl = filler(e, canvas, "homepnl");
    label(e, homepnl, "home_title", {340, 150, 600, 90}, "vanride", 72);
    button(e, homepnl, "Play_van", {490, 290, 300, 100}, "Play", "Play_van",
           call(menu, &game::Menu_manager::Play_van));
    button(e, homepnl, "Rateus", {300, 440, 160, 60}, "Rate us", "Rateus",
           call(menu, &game::Menu_manager::Rateus), kButtonDark);
    button(e, homepnl, "Moregame", {480, 440, 160, 60}, "More games", "Moregame",
           call(menu, &game::Menu_manager::Moregame), kButtonDark);
    button(e, homepnl, "Privacy", {660, 440, 160, 60}, "Privacy", "Privacy",
           call(menu, &game::Menu_manager::Privacy), kButtonDark);
    button(e, homepnl, "AD", {840, 440, 160, 60}, "City bus", "AD", call(menu, &game::Menu_manager::AD),
           kButtonDark);

    vr::SceneObject& modepnl = panel(e, canvas, "modepnl", false, kPanelSolid);
    buildLevelChoice(e, modepnl, menu);
    auto& back = panelButton(e, modepnl, false, modepnl, {40, 620, 200, 70}, "Back");
    vr::Ref<vr::SceneObject> home = homepnl.ref();
    back.bindClick("open_homepnl", [home] { home->setActive(true); });

    vr::SceneObject& privacypnl = panel(e, canvas, "privacypnl", false, kPanelSolid);
    label(e, privacypnl, "privacy_text", {240, 200, 800, 200},
          "We use advertising to keep vanride free. Read our privacy policy to see what is "
          "collected.", 28);
    button(e, privacypnl, "privacy_policy", {340, 440, 280, 70}, "Privacy policy", "Privacy",
           call(menu, &game::Menu_manager::Privacy), kButtonDark);
    auto& accept = panelButton(e, privacypnl, false, privacypnl, {660, 440, 280, 70}, "Accept");
    accept.bindClick("open_homepnl", [home] { home->setActive(true); });

    vr::SceneObject& exitpnl = panel(e, canvas, "exitpnl", false, kPanelSolid);
    // Above the medium banner that this panel brings up at the bottom.
    label(e, exitpnl, "exit_text", {340, 150, 600, 80}, "Leave the game?", 40);
    button(e, exitpnl, "Yes", {340, 270, 250, 80}, "Yes", "Yes", call(menu, &game::Menu_manager::Yes));
    auto& no = panelButton(e, exitpnl, false, exitpnl, {690, 270, 250, 80}, "No");
    scenes::also(no, "Ad_backToExit", &menu, &game::Menu_manager::Ad_backToExit);
    auto& exit = panelButton(e, homepnl, true, exitpnl, {1040, kHomeRowY, 200, 70}, "Exit");
    scenes::also(exit, "Ad_exitpnl", &menu, &game::Menu_manager::Ad_exitpnl);

    buildProfileScreen(e, canvas, info, homepnl, badge);
    buildRewardPanels(e, canvas, homepnl);

    // For trying ads by hand; it can remove ads for nothing, so never in a player's menu.
    if (e.world<LaunchOptions>().adTestPanel) buildAdTestPanel(e, canvas);
    panelButton(e, homepnl, true, buildOptionsPanel(e, canvas), {540, kHomeRowY, 200, 70}, "Options");

    // Last, so it covers every control while a level is being started.
    vr::SceneObject& loading = panel(e, canvas, "loading", false, {0.05f, 0.08f, 0.14f, 1});
    label(e, loading, "loading_text", {440, 330, 400, 60}, "Loading...", 40);

    menu.homepnl = homepnl.ref();
    menu.modepnl = modepnl.ref();
    menu.loading = loading.ref();
    menu.privacypnl = privacypnl.ref();
    buildMenuMusic(e);
}

}  // namespace scenes
