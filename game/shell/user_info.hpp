// The profile screen: avatar, logo and country flag choices, stored at once; the profile counts
// as complete once a flag is chosen, and from then on each start stores the typed name: valid
// UTF-8 without control characters, at most the field's limit of code points (40 without one).
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui.hpp"

namespace game {

class User_Info : public vr::Component {
public:
    vr::Ref<vr::TextField> username;
    vr::Ref<vr::Text> MenuName, placeholder, Ageholder, ageholdertext;
    vr::Ref<vr::SceneObject> InfoPanel;
    vr::Ref<vr::SceneObject> Manupanel, Savebutton;
    vr::Ref<vr::SceneObject> flagpnl;
    vr::Ref<vr::SceneObject> rewardpnl;
    vr::Ref<vr::Image> MenuProfile;
    vr::Ref<vr::Image> Profilelogo;
    vr::Ref<vr::Image> ProfileCountry;
    std::vector<vr::PictureRef> Avaterpicks;
    std::vector<vr::PictureRef> CountryFlag;
    std::vector<vr::PictureRef> logo;
    std::vector<vr::Ref<vr::SceneObject>> SelectedFlag;
    std::vector<vr::Ref<vr::SceneObject>> selectedAvatar;
    std::vector<vr::Ref<vr::SceneObject>> selectedlogo;

    void SelectProfile(int Index);
    void SelectLogo(int Index);
    void Selct_countryFlag(int Index);
    void Save_new();

protected:
    void onStart() override;
};

}  // namespace game
