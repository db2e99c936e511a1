/*
 * Drives the alert dialog through simulated frames, clicks and button presses, and checks what
 * ends up on screen. The fixture builds the dialog with the scene's own builder and reaches it
 * through its static Instance; tests then open it in one of three forms, advance frames with step
 * and read visibility, text and layout straight from its widgets. A probe on the panel writes
 * shown and hidden entries with their frame numbers, which lets the timer test pin the hiding to
 * an exact frame. Captured log lines are examined after each test, so an error line fails a test
 * whose own checks passed.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "game/services/alert_message.hpp"
#include "scenes/alert_dialog.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

using vr::PressResult;

// Ok and YesNo wait for a button, while AutoHide closes by its timer or by a click on the panel.
enum class Form { Ok, YesNo, AutoHide };

/// Records the frames in which the panel is shown and hidden.
class PanelProbe : public vr::Component {
public:
    // Keeps a reference, not a copy: the test reads the same vector the hooks append to, so the
    // vector has to outlive the probe.
    explicit PanelProbe(std::vector<std::string>& ev) : ev_(ev) {}

protected:
    void onEnable() override {
        ev_.push_back("shown@" + std::to_string(engine().time().frameCount()));
    }
    void onDisable() override {
        ev_.push_back("hidden@" + std::to_string(engine().time().frameCount()));
    }

private:
    std::vector<std::string>& ev_;
};

/// The dialog as the scene builds it, on a canvas 1000 x 600 units wide (window pixels too),
/// one frame in so its buttons are bound.
class AlertTest : public vr::testing::EngineTest {
protected:
    AlertTest() {
        scenes::buildAlertDialog(engine);
        alert = AlertMessage::Instance.get();
        // With the reference resolution equal to the window size the canvas scale is 1, so
        // positions given to click in pixels are canvas units too, and 1000 is the full width in
        // the layout test.
        alert->canvasRect->canvas()->referenceResolution = {1000, 600};
        alert->alertPanel->addComponent<PanelProbe>(ev);
        step();
    }

    /// A hook that called through an absent widget shows up as an error line.
    void TearDown() override {
        for (const auto& [level, text] : logs.lines) EXPECT_NE(level, vr::LogLevel::Error) << text;
    }

    vr::UiSystem& ui() { return engine.world<vr::UiSystem>(); }
    bool shown() const { return alert->alertPanel->activeInHierarchy(); }
    bool active(const vr::Component& c) const { return c.object().activeInHierarchy(); }

    void show(Form form, const AlertMessage::Title& title = "Title",
              const std::string& message = "Message", float maxDisplayTime = 3) {
        switch (form) {
            case Form::Ok:
                alert->ShowAlert_Ok(title, message);
                break;
            case Form::YesNo:
                alert->ShowAlert_YesNo(title, message, {}, {});
                break;
            case Form::AutoHide:
                alert->ShowAlert_AutoHide(title, message, maxDisplayTime);
                break;
        }
    }

    void click(vr::Vec2 pixels) {
        ui().pointerDown(pixels);
        ui().pointerUp(pixels);
    }
    /// A corner of the backdrop, clear of the message box and its buttons.
    void clickPanel() { click({5, 5}); }

    std::uint64_t frameCount() const { return engine.time().frameCount(); }

    vr::LogCapture logs{log};
    AlertMessage* alert = nullptr;
};

TEST_F(AlertTest, MessageBoxSpansTheCanvasLessItsPaddingAndFitsTheWrappedMessage) {
    // 100 glyphs of 14 units (font 28, fixed metrics) in lines 33.6 high: 2 lines at 800 or 1000
    // units, more at the 200 units the box starts with, and a single unwrapped line at 0.
    const std::string message = std::string(49, 'a') + " " + std::string(50, 'b');
    struct Case {
        int padding;
        Form form;
        float width, lines;
    };
    // Padding is a percentage of the canvas width: 20 leaves 1000 - 200 = 800 units, 100 leaves 0.
    // At 14 units a glyph, 800 holds 57 and 1000 holds 71, so both break at the one space into 49
    // and 50 glyphs, and the box is 2 x 33.6 = 67.2 high.
    for (const Case& c : {Case{20, Form::Ok, 800, 2}, Case{0, Form::YesNo, 1000, 2},
                          Case{100, Form::AutoHide, 0, 1}}) {
        SCOPED_TRACE(c.padding);
        alert->HideAlert();
        alert->paddingPercentageHorizontal = c.padding;
        // Start from a wrong size and wrong text settings, so the checks below pass only if the
        // show call sets them itself instead of relying on what the previous case left.
        alert->dialogueBoxRect->setSize({200, 10});
        alert->messageText->wordWrap = false;
        alert->messageText->overflow = vr::TextOverflow::Ellipsis;
        show(c.form, "Title", message);
        ASSERT_TRUE(shown());
        EXPECT_FLOAT_EQ(alert->dialogueBoxRect->size().x, c.width);
        EXPECT_FLOAT_EQ(alert->dialogueBoxRect->size().y, c.lines * 33.6f);
        EXPECT_TRUE(alert->messageText->wordWrap);
        EXPECT_EQ(alert->messageText->overflow, vr::TextOverflow::Overflow);
    }
}

TEST_F(AlertTest, EachFormShowsItsButtonsAndTheTitleBoxOnlyForATitle) {
    struct Case {
        Form form;
        AlertMessage::Title title;
        bool yesNo, ok, titleBox;
    };
    const Case cases[] = {
        {Form::Ok, "Saved", false, true, true},
        {Form::YesNo, "", true, false, false},
        {Form::AutoHide, std::nullopt, false, false, false},
        {Form::Ok, std::nullopt, false, true, false},
        {Form::YesNo, "Quit?", true, false, true},
    };
    // The dialog isn't hidden between cases, so a form also has to undo what the one before it
    // left on, as when YesNo follows Ok and the okay button must go.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        show(c.form, c.title, "The message");
        EXPECT_TRUE(shown());
        EXPECT_EQ(active(*alert->yesButton), c.yesNo);
        EXPECT_EQ(active(*alert->noButton), c.yesNo);
        EXPECT_EQ(active(*alert->okayButton), c.ok);
        EXPECT_EQ(alert->titleText->object().parent()->activeSelf(), c.titleBox);
        EXPECT_EQ(alert->titleText->text(), c.title.value_or(""));
        EXPECT_EQ(alert->messageText->text(), "The message");
        EXPECT_TRUE(active(*alert->messageText));
    }
}

TEST_F(AlertTest, AutoHideLastsItsScaledTimeToTheFrame) {
    struct Case {
        float maxDisplayTime;
        double timeScale;  // from the frame after the call
        int frames;        // after the call, to the frame that hides the panel; 0: within the call
    };
    // The call counts the 1/60 s of the frame it runs in, then each later frame its own scaled
    // time: at 0.5, 1/60 + 358/120 s reach 3 s in frame 359.
    for (const Case& c :
         {Case{3, 1, 180}, Case{3, 0.5, 359}, Case{0.5f, 1, 30}, Case{0, 1, 0}, Case{-1, 1, 0}}) {
        SCOPED_TRACE(c.maxDisplayTime);
        engine.setTimeScale(1);
        // Gives the frame of the call a full 1/60 s again. After the case at 0.5 that frame would
        // otherwise still carry half the time, and the call counts it.
        step();
        ev.clear();
        const std::uint64_t called = frameCount();
        show(Form::AutoHide, "Note", "Gone soon", c.maxDisplayTime);
        engine.setTimeScale(c.timeScale);
        step(c.frames);
        EXPECT_EQ(ev, (std::vector<std::string>{"shown@" + std::to_string(called),
                                                "hidden@" + std::to_string(called + c.frames)}));
        step(5);
        EXPECT_FALSE(shown());
    }
}

TEST_F(AlertTest, AutoHideAtTimeScaleZeroStaysUntilClicked) {
    engine.setTimeScale(0);
    step();
    show(Form::AutoHide);
    // 600 frames would be 10 s at normal speed, well past the default 3 s; at scale 0 they add
    // nothing to the timer.
    step(600);
    EXPECT_TRUE(shown());
    clickPanel();
    EXPECT_FALSE(shown());
}

TEST_F(AlertTest, AlertWithButtonsOverACountingAutoHideStaysUp) {
    for (Form form : {Form::Ok, Form::YesNo}) {
        SCOPED_TRACE(static_cast<int>(form));
        show(Form::AutoHide, "Note", "Counting", 3);
        step(60);
        show(form, "Question", "Taken over");
        step();
        EXPECT_FALSE(alert->isSequenceRunning("ShowAndHideAlert"));
        // 60 of the 180 frames were used before the takeover, so a timer still counting would hide
        // the panel within the next 120; 300 goes well past that.
        step(300);
        EXPECT_TRUE(shown());
        EXPECT_EQ(alert->messageText->text(), "Taken over");
        alert->HideAlert();
    }
}

TEST_F(AlertTest, SecondAutoHideRestartsTheTimerWithItsOwnTime) {
    show(Form::AutoHide, "First", "3 s", 3);
    step(120);
    show(Form::AutoHide, "Second", "2 s", 2);
    step(119);  // past where the first would have hidden it
    EXPECT_TRUE(shown());
    EXPECT_EQ(alert->messageText->text(), "2 s");
    step();
    EXPECT_FALSE(shown());
}

TEST_F(AlertTest, ClickOnThePanelClosesOnlyTheAutoHideForm) {
    struct Case {
        Form form;
        bool closes;
    };
    // The backdrop's corner and the middle of the message box.
    for (vr::Vec2 at : {vr::Vec2{5, 5}, vr::Vec2{500, 300}}) {
        for (const Case& c :
             {Case{Form::Ok, false}, Case{Form::YesNo, false}, Case{Form::AutoHide, true}}) {
            SCOPED_TRACE(static_cast<int>(c.form));
            show(c.form);
            click(at);
            EXPECT_NE(shown(), c.closes);
            alert->HideAlert();
            step();
        }
    }
}

TEST_F(AlertTest, ClickEntriesFollowTheLastFormWithinAFrame) {
    // Removal takes effect at the frame's end; a re-add in between must not survive a later remove.
    show(Form::AutoHide);
    // Four switches in one frame: AutoHide adds a click entry and Ok removes it, twice. The click
    // before the step tests the dialog with the removal still pending; the null check after it
    // tests that nothing was left behind.
    show(Form::Ok);
    show(Form::AutoHide);
    show(Form::Ok);
    clickPanel();
    EXPECT_TRUE(shown());
    step();
    EXPECT_EQ(alert->alertPanel->getComponent<vr::EventTrigger>(), nullptr);

    show(Form::Ok);
    show(Form::AutoHide);
    clickPanel();
    EXPECT_FALSE(shown());
}

TEST_F(AlertTest, ButtonsCallTheirCallbacksThenClose) {
    std::vector<std::string> calls;
    auto record = [&](std::string what) { return [&calls, what] { calls.push_back(what); }; };
    struct Case {
        const char* op;
        bool withCallbacks;
        std::vector<std::string> calls;
    };
    for (const Case& c :
         {Case{"OnClick_YesButton", true, {"yes"}}, Case{"OnClick_NoButton", true, {"no"}},
          Case{"OnClick_YesButton", false, {}}, Case{"OnClick_NoButton", false, {}}}) {
        SCOPED_TRACE(c.op);
        calls.clear();
        // Without callbacks the buttons must still close the dialog, and an empty std::function
        // must not be called, as that would throw std::bad_function_call.
        if (c.withCallbacks)
            alert->ShowAlert_YesNo("Sure?", "Really", record("yes"), record("no"));
        else
            alert->ShowAlert_YesNo("Sure?", "Really", {}, {});
        EXPECT_EQ(ui().press(c.op), PressResult::Clicked);
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(shown());
    }
    show(Form::Ok);
    EXPECT_EQ(ui().press("HideAlert"), PressResult::Clicked);
    EXPECT_FALSE(shown());
}

TEST_F(AlertTest, AlertOpenedByTheYesCallbackIsHiddenAtOnce) {
    for (Form inner : {Form::Ok, Form::YesNo, Form::AutoHide}) {
        SCOPED_TRACE(static_cast<int>(inner));
        int yesCalls = 0;
        alert->ShowAlert_YesNo("First", "Open another?",
                               [&, inner] {
                                   if (inner == Form::YesNo)
                                       // Replaces Yes while this very callback runs.
                                       alert->ShowAlert_YesNo("Second", "Opened", [] {}, {});
                                   else
                                       show(inner, "Second", "Opened");
                                   // In the YesNo case this runs after the stored callback has
                                   // been replaced and still uses this closure's captures, so the
                                   // dialog has to keep the running callback alive until it
                                   // returns.
                                   ++yesCalls;
                               },
                               {});
        EXPECT_EQ(ui().press("OnClick_YesButton"), PressResult::Clicked);
        EXPECT_EQ(yesCalls, 1);
        EXPECT_EQ(alert->titleText->text(), "Second");
        // The button closes the dialog after its callback returns, so the second alert is filled
        // in, as its title shows, and then hidden by the first one's close.
        EXPECT_FALSE(shown());
        step();
    }
}

TEST_F(AlertTest, OneDialogLivesOnAcrossSceneLoads) {
    scenes::buildAlertDialog(engine);  // a second one removes itself
    engine.registerScene(0, "Other", [](vr::Engine&) {});
    // The new scene builds no dialog, so the one found afterwards must be the old object carried
    // over.
    engine.loadScene(0);
    step();
    EXPECT_EQ(AlertMessage::Instance.get(), alert);
    int roots = 0;
    for (vr::SceneObject* o : engine.roots()) roots += o->name() == "AlertMessage";
    EXPECT_EQ(roots, 1);
    show(Form::AutoHide, "Still", "here", 1);
    EXPECT_TRUE(shown());
    step(60);
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace game
