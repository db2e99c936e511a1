// The main menu: resets time and sound, shows the profile, the coins and which levels are open,
// keeps the selected level and starts the gameplay scene behind a loading panel.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"
#include "engine/ui.hpp"
#include "game/shell/session.hpp"

namespace game {

class Menu_manager : public vr::Component {
public:
    vr::Ref<vr::SceneObject> homepnl;
    vr::Ref<vr::SceneObject> modepnl;
    vr::Ref<vr::SceneObject> lvlpnl;
    vr::Ref<vr::SceneObject> loading;
    vr::Ref<vr::SceneObject> privacypnl;
    /// The selected level, 0-based; outlives scene loads (the engine's session), never stored.
    static std::int32_t& VanLevels(vr::Engine& engine) { return session(engine).vanLevels; }
    vr::Ref<vr::Button> selectlvl;
    vr::Ref<vr::Image> MenuProfile;
    vr::Ref<vr::Image> Profilelogo;
    vr::Ref<vr::Image> ProfileCountry;
    std::vector<vr::PictureRef> Avaterpicks;
    std::vector<vr::PictureRef> logo;
    std::vector<vr::PictureRef> CountryFlag;
    vr::Ref<vr::Text> username;
    vr::Ref<vr::Text> Totlcoins;
    std::vector<vr::Ref<vr::SceneObject>> lvlbuttons;

    void Play_van();
    void Streing();
    void Buttons();
    void Select_vanlvl(int lvlno);
    void Selectlvl();
    void Yes();
    void Ad_exitpnl();
    void Ad_backToExit();
    void Show_interstial();
    void Rateus();
    void Moregame();
    void Privacy();
    void AD();

protected:
    void onStart() override;
    void onUpdate() override;

private:
    vr::Sequence Wait_vanlvl();
    void unlockLevels();
};

}  // namespace game
