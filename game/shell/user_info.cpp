#include "game/shell/user_info.hpp"

#include "engine/engine.hpp"
#include "engine/settings_store.hpp"
#include "game/shell/pictures.hpp"

namespace game {
namespace {

/// Shows the mark at index and hides every other one.
void markOnly(const std::vector<vr::Ref<vr::SceneObject>>& marks, int index) {
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (auto* mark = marks[i].get()) mark->setActive(static_cast<int>(i) == index);
}

}  // namespace

void User_Info::onStart() {
    vr::Engine& e = engine();
    auto& store = e.settings();
    if (store.getInt("UserProfileInfo") != 1) return;
    e.log().info("kk");
    store.setString("UserName", username->text());
    Profilelogo->picture = pictureAt(logo, store.getInt("LogoProfile"), "logo", e.log());
    MenuProfile->picture = pictureAt(Avaterpicks, store.getInt("UserProfile"), "avatar", e.log());
    ProfileCountry->picture =
        pictureAt(CountryFlag, store.getInt("CountryProfile"), "country flag", e.log());
}

void User_Info::SelectProfile(int Index) {
    auto& store = engine().settings();
    store.setInt("UserProfile", Index);
    MenuProfile->picture = pictureAt(Avaterpicks, store.getInt("UserProfile"), "avatar", engine().log());
    markOnly(selectedAvatar, Index);
}

void User_Info::SelectLogo(int Index) {
    auto& store = engine().settings();
    store.setInt("LogoProfile", Index);
    Profilelogo->picture = pictureAt(logo, store.getInt("LogoProfile"), "logo", engine().log());
    markOnly(selectedlogo, Index);
}

void User_Info::Selct_countryFlag(int Index) {
    auto& store = engine().settings();
    store.setInt("CountryProfile", Index);
    if (store.getInt("UserProfileInfo") == 0) store.setInt("UserProfileInfo", 1);
    store.flush();
    ProfileCountry->picture = pictureAt(CountryFlag, Index, "country flag", engine().log());
    markOnly(SelectedFlag, Index);
}

void User_Info::Save_new() {
    InfoPanel->setActive(false);
    flagpnl->setActive(true);
}

}  // namespace game
