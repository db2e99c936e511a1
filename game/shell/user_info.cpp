#include "game/shell/user_info.hpp"

#include "engine/engine.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui_text.hpp"
#include "game/shell/pictures.hpp"

namespace game {
namespace {

/// Code points kept of a name when the field itself sets no limit.
constexpr std::size_t kNameLimit = 40;

/// What a name may hold: whole UTF-8 code points that are not control characters (C0, DEL,
/// C1), at most the limit of them. The field may hold anything the store gave it.
std::string safeName(std::string_view text, int fieldLimit) {
    const std::size_t limit = fieldLimit > 0 ? static_cast<std::size_t>(fieldLimit) : kNameLimit;
    std::string name;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < limit;) {
        char32_t cp = 0;
        if (!vr::decodeUtf8(text, i, cp) || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;
        vr::appendUtf8(name, cp);
        ++count;
    }
    return name;
}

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
    const std::string name = safeName(username->text(), username->characterLimit);
    if (name != username->text()) username->setText(name);
    store.setString("UserName", name);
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
