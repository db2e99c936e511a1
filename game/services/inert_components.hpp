// Components placed in scenes that do nothing: purchases, review prompt, update prompt, tracking
// permission, a second analytics service, mediation and attribution SDK hooks, a third ad
// network, and the desktop control switch. They keep their scene-authored fields so scenes can
// carry them; only InAppReview claims a single instance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace vr {
class AudioSource;
struct AudioClip;
class Button;
class Image;
class Text;
}  // namespace vr

namespace game {

class IAP_Controller : public vr::Component {
    static inline vr::Ref<IAP_Controller> instance_;

public:
    /// Readable by all, set by nobody: it always reads as absent.
    static inline const vr::Ref<IAP_Controller>& Instance = instance_;
};

class InAppReview : public vr::Component {
public:
    struct ReviewDialogUI {
        vr::Ref<vr::SceneObject> reviewDialog;
        vr::Ref<vr::Button> submitButton;
        vr::Ref<vr::Button> laterButton;
        vr::Ref<vr::Text> Title;
        std::vector<vr::Ref<vr::Button>> stars;

    private:
        int SelectedStars = 0;
    };

    struct AudioManager {
        vr::Ref<vr::AudioSource> audioSource;
        std::shared_ptr<const vr::AudioClip> sadClip;
        std::shared_ptr<const vr::AudioClip> happyClip;
        std::shared_ptr<const vr::AudioClip> clickClip;
        std::shared_ptr<const vr::AudioClip> openDialogClip;
    };

    static inline vr::Ref<InAppReview> Instance;

    ReviewDialogUI reviewDialogUI;  // scene-authored; no operation uses it
    AudioManager audioManager;      // scene-authored; no operation uses it

protected:
    /// The first one becomes Instance; a later one destroys its own scene object.
    void onCreate() override;
};

class InAppUpdate : public vr::Component {};
class AttPermissionRequest : public vr::Component {};
class GameAnalyticsInitializer : public vr::Component {};
class MaxMediation : public vr::Component {};
class MintegralRoas : public vr::Component {};
/// The third ad network's manager; the facade's _ThirdNetwork entry points do not reach it.
class ThirdNetworkManager : public vr::Component {};

class MobileDisableAutoSwitchControls : public vr::Component {
public:
    vr::Ref<vr::SceneObject> playerInput;  // scene-authored
};

}  // namespace game
