// A reusable message box reached through Instance: an optional title, a message sized to the
// canvas, and one of three button sets. OK and Yes/No close only by their buttons; the auto-hide
// form has no buttons, closes itself after a time of scaled game time or at a click on the panel.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"

namespace vr {
class Button;
class RectTransform;
class RichTextLabel;
}  // namespace vr

namespace game {

class AlertMessage : public vr::Component {
public:
    using Callback = std::function<void()>;
    /// A title that is absent or empty hides the title box.
    using Title = std::optional<std::string>;

    static inline vr::Ref<AlertMessage> Instance;

    // Scene-authored widgets and settings.
    vr::Ref<vr::SceneObject> alertPanel;      // the dialog's root; carries the click-to-close entry
    vr::Ref<vr::RectTransform> titleBoxRect;  // not read by any operation
    vr::Ref<vr::RichTextLabel> titleText;     // its parent object is the title box
    vr::Ref<vr::RectTransform> dialogueBoxRect;  // resized to the message on every show
    vr::Ref<vr::RichTextLabel> messageText;
    /// Percent of the canvas width left free beside the message box.
    int paddingPercentageHorizontal = 20;
    Callback Yes;
    Callback No;
    vr::SequenceId alertSequence = 0;  // the auto-hide sequence started last; 0: none
    vr::Ref<vr::Button> yesButton;
    vr::Ref<vr::Button> noButton;
    vr::Ref<vr::Button> okayButton;

private:
    // True while an OK or Yes/No alert is up: a running auto-hide sequence then lets the panel be.
    bool showAlertCalled = false;

public:
    vr::Ref<vr::RectTransform> canvasRect;  // its width bounds the message box

    void ShowAlert_Ok(const Title& title, const std::string& message);
    /// Either callback may be empty.
    void ShowAlert_YesNo(const Title& title, const std::string& message, Callback yes, Callback no);
    /// Hides after maxDisplayTime seconds of scaled game time; 0 or less hides at once.
    void ShowAlert_AutoHide(const Title& title, const std::string& message, float maxDisplayTime);
    void HideAlert();
    void OnClick_YesButton();
    void OnClick_NoButton();

protected:
    void onCreate() override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;

private:
    enum class Buttons { YesNo, Ok, None };

    void prepare(const Title& title, const std::string& message, Buttons buttons);
    void ShowAlertPanel();
    float GetCanvasMaxWidth() const;
    vr::Sequence ShowAndHideAlert(float displayTime);
    void RegisterCloseEvent();
    void UnregisterCloseEvent();
};

}  // namespace game
