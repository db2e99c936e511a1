// The options panel's behaviour ("optionspnl", opened from the main menu and the pause panel).
// Not one of the game's own components: it changes the player's options through the
// OptionsSystem (platform/options), which keeps them under "opt." keys, and shows them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
#include "platform/options/options_system.hpp"

namespace game {

class OptionsPanel : public vr::Component {
public:
    enum Volume { kMaster = 0, kMusic = 1, kEffects = 2 };
    static constexpr int kVolumes = 3;

    vr::Ref<vr::SceneObject> optionspnl;
    std::array<vr::Ref<vr::Slider>, kVolumes> volumeSliders;
    std::array<vr::Ref<vr::Text>, kVolumes> volumeTexts;
    vr::Ref<vr::Text> fullscreenText, vsyncText, controlModeText, pauseText, hintText;
    std::vector<vr::Ref<vr::Text>> keyTexts;  // one per options::kKeySlots entry
    std::vector<vr::Ref<vr::Text>> padTexts;  // one per options::kPadSlots entry

    // Operations, one per button; volumes by the Volume index.
    void louder(int volume);
    void quieter(int volume);
    void setVolume(int volume, float value);
    void toggleFullscreen();
    void toggleVsync();
    /// Touch buttons, tilt, steering wheel, and round again.
    void nextControlMode();
    void togglePauseUnfocused();
    /// The next key (gamepad button) pressed becomes the slot's; pressing it again cancels.
    void rebindKey(int slot);
    void rebindPad(int slot);
    void resetBindings();

protected:
    void onCreate() override;
    void onUpdate() override;

private:
    vr::options::OptionsSystem& system();
    float volume(int which);
    void rebind(vr::options::BindingKind kind, int slot);
    void refresh();

    std::uint64_t shown_ = 0;  // the options revision the labels show
    bool bannersAside_ = false;  // the panel was open at the last frame, its banners hidden
};

}  // namespace game
