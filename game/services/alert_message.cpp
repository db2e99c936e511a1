/*
 * Runs one shared message box that every alert form reuses, so a new alert overwrites the texts,
 * buttons and callbacks of the last. Each form sets showAlertCalled and the click-to-close entry
 * first, then fills the widgets through prepare, then shows the panel, because the box is sized
 * from the text already in it. The auto-hide form runs as a sequence across frames and reads
 * showAlertCalled to learn whether a button alert has taken over the panel. HideAlert is the
 * common way out for buttons, panel clicks and the timer.
 */
#include "game/services/alert_message.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/ui.hpp"

namespace game {

void AlertMessage::onCreate() {
    // The first box created keeps Instance; a later one removes its whole scene object, not just
    // this component.
    if (Instance) {
        engine().destroy(object());
        return;
    }
    Instance = ref<AlertMessage>();
}

void AlertMessage::onStart() {
    auto self = ref<AlertMessage>();
    yesButton->bindClick("OnClick_YesButton", [self] { self->OnClick_YesButton(); });
    noButton->bindClick("OnClick_NoButton", [self] { self->OnClick_NoButton(); });
    okayButton->bindClick("HideAlert", [self] { self->HideAlert(); });
}

void AlertMessage::onEnable() {
    RegisterCloseEvent();
}
void AlertMessage::onDisable() {
    UnregisterCloseEvent();
}

// The three forms ---------------------------------------------------------------------------------

void AlertMessage::ShowAlert_Ok(const Title& title, const std::string& message) {
    showAlertCalled = true;
    // Drops the click entry that onEnable or an earlier auto-hide alert added; otherwise a click
    // on the panel would close this alert without its button.
    UnregisterCloseEvent();
    prepare(title, message, Buttons::Ok);
    ShowAlertPanel();
}

void AlertMessage::ShowAlert_YesNo(const Title& title, const std::string& message, Callback yes,
                                   Callback no) {
    showAlertCalled = true;
    UnregisterCloseEvent();
    prepare(title, message, Buttons::YesNo);
    // Kept after the alert closes, until the next Yes/No alert replaces them.
    Yes = std::move(yes);
    No = std::move(no);
    ShowAlertPanel();
}

void AlertMessage::ShowAlert_AutoHide(const Title& title, const std::string& message,
                                      float maxDisplayTime) {
    showAlertCalled = false;
    // May add a second entry beside the one from onEnable. Both only call HideAlert, which gives
    // the same result when repeated.
    RegisterCloseEvent();
    prepare(title, message, Buttons::None);
    // Without this an older timer would cut the new alert short: a 3 s alert opened 2 s into
    // another 3 s alert would vanish after 1 s. The id is not cleared when a sequence ends, so it
    // may name a finished one.
    if (alertSequence != 0) stopSequence(alertSequence);
    alertSequence = startSequence(ShowAndHideAlert(maxDisplayTime), "ShowAndHideAlert");
}

void AlertMessage::HideAlert() {
    showAlertCalled = false;
    alertPanel->setActive(false);
}

void AlertMessage::OnClick_YesButton() {
    // A copy: the callback may open another Yes/No alert, which replaces Yes while it runs.
    if (Callback call = Yes) call();
    HideAlert();
}

void AlertMessage::OnClick_NoButton() {
    if (Callback call = No) call();
    HideAlert();
}

// Showing -----------------------------------------------------------------------------------------

void AlertMessage::prepare(const Title& title, const std::string& message, Buttons buttons) {
    // An absent title writes empty text, so the previous alert's title does not linger in the
    // label.
    titleText->setText(title.value_or(std::string{}));
    messageText->setText(message);
    yesButton->object().setActive(buttons == Buttons::YesNo);
    noButton->object().setActive(buttons == Buttons::YesNo);
    okayButton->object().setActive(buttons == Buttons::Ok);
    if (vr::SceneObject* titleBox = titleText->object().parent())
        titleBox->setActive(title && !title->empty());
}

void AlertMessage::ShowAlertPanel() {
    alertPanel->setActive(true);
    messageText->wordWrap = true;
    messageText->overflow = vr::TextOverflow::Overflow;
    // Twice: the message's height depends on the width the first pass gives it.
    for (int pass = 0; pass < 2; ++pass)
        dialogueBoxRect->setSize({GetCanvasMaxWidth(), messageText->preferredHeight()});
}

float AlertMessage::GetCanvasMaxWidth() const {
    float w = canvasRect->rect().width;
    float p = static_cast<float>(paddingPercentageHorizontal);
    // The percentage is taken off the full width once, not per side: a canvas 1920 wide with 20
    // percent gives 1920 + 1920 * -0.2 = 1536.
    return w + w * (p / -100.0f);
}

vr::Sequence AlertMessage::ShowAndHideAlert(float displayTime) {
    ShowAlertPanel();
    // Summed in ticks, so 180 frames of 1/60 s are exactly 3 s.
    vr::Ticks elapsed = 0;
    // Tested before the first wait, so a time of 0 or less never waits a frame. A button alert
    // opened meanwhile ends the loop early through the flag.
    while (vr::ticksToSeconds(elapsed) < displayTime && !showAlertCalled) {
        elapsed += vr::secondsToTicks(engine().time().deltaTime());
        co_await vr::nextFrame();
    }
    // When a button alert ended the loop, the panel now shows that alert and must stay up.
    if (!showAlertCalled) HideAlert();
}

// Click-to-close entries --------------------------------------------------------------------------

void AlertMessage::RegisterCloseEvent() {
    vr::SceneObject* panel = alertPanel.get();
    if (!panel) return;
    auto self = ref<AlertMessage>();
    // The entry holds a reference and looks the component up at click time, so a click after it is
    // gone does nothing.
    vr::EventTrigger::on(*panel).addEntry(vr::EventKind::PointerClick, [self] {
        if (auto* alert = self.get()) alert->HideAlert();
    });
}

void AlertMessage::UnregisterCloseEvent() {
    vr::SceneObject* panel = alertPanel.get();
    if (!panel) return;
    // Every trigger, not the first: one removed earlier in this frame is still attached until the
    // frame ends, and a later add put its entries on a new one.
    for (vr::EventTrigger* trigger : panel->getComponents<vr::EventTrigger>()) trigger->remove();
}

}  // namespace game
