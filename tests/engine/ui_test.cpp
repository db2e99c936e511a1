/*
 * Exercises the UI system: layout, canvas scaling, hit testing, buttons, labels, event triggers,
 * drags, text entry and presses by name. Each test builds a small scene under one canvas, drives
 * the UI through pointer, typing or press calls, and compares the resulting state, listener
 * records or trace lines with values worked out by hand. Pointer calls take effect before they
 * return, so most tests run without stepping a frame; the one that feeds the engine's input has to
 * step. The fixture opens the trace before it builds the canvas, and tests that read it parse the
 * file while it is still being written.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/ui.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr {

// Readable failures for rectangles and points.
static void PrintTo(const UiRect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
// GoogleTest finds these overloads by argument-dependent lookup, so they have to sit beside the
// types and not in the test namespaces below.
static void PrintTo(Vec2 v, std::ostream* os) { *os << "{" << v.x << ", " << v.y << "}"; }

namespace testing {
namespace {

using Lines = std::vector<std::string>;

// The casts cut fractions towards zero, so 347.5 prints as 347. Tests that compare these strings
// therefore use whole coordinates.
std::string str(Vec2 v) {
    return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
}

/// Records the drags it gets as "begin dx,dy", "drag dx,dy", "end x,y".
struct DragRecorder : Component, DragHandler {
    // The list is borrowed, not owned, and must outlive the last drag event the component can
    // receive.
    explicit DragRecorder(Lines* out) : events(out) {}
    void onBeginDrag(const PointerEventData& e) override { events->push_back("begin " + str(e.delta)); }
    void onDrag(const PointerEventData& e) override { events->push_back("drag " + str(e.delta)); }
    // The end is recorded by position where the other two record the delta, so one list shows both
    // the steps and where the drag finished.
    void onEndDrag(const PointerEventData& e) override { events->push_back("end " + str(e.position)); }
    Lines* events;
};

/// A 1280x720 canvas on a window of the same size, and the trace written to a file.
class UiTest : public EngineTest {
protected:
    UiTest() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Suite and test name go into the file name, so different tests running at the same time
        // do not write into each other's trace.
        tracePath = std::filesystem::temp_directory_path() / ("vanride_ui_" + name + ".jsonl");
        engine.trace().open(tracePath.string());
        root = &engine.createObject("canvas");
        canvas = &root->addComponent<Canvas>();
    }
    ~UiTest() override {
        // Closing comes first: some platforms refuse to delete a file that is still open.
        engine.trace().close();
        std::filesystem::remove(tracePath);
    }

    UiSystem& ui() { return engine.world<UiSystem>(); }

    /// An element covering r, in canvas units from its parent's top-left.
    SceneObject& box(std::string name, UiRect r, SceneObject* parent = nullptr) {
        // A null parent means the fixture's canvas, so calls without a parent make siblings whose
        // creation order is their draw order.
        SceneObject& o = engine.createObject(std::move(name), parent ? parent : root);
        auto& rt = o.addComponent<RectTransform>();
        // With both anchors and the pivot at the top-left, sizeDelta is the whole size and
        // anchoredPosition is the offset of the top-left corner, so r can be used unchanged.
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = r.position();
        rt.sizeDelta = r.size();
        return o;
    }
    /// A button with a picture whose one listener, bound to operation op, counts clicks.
    Button& button(std::string name, UiRect r, int* clicks, std::string op = {}, SceneObject* parent = nullptr) {
        // The name is copied, not moved, because it is needed again below as the operation when op
        // is empty.
        SceneObject& o = box(name, r, parent);
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        // The listener keeps the raw pointer, so the counter must live as long as the button can
        // be clicked.
        b.bindClick(op.empty() ? name : op, [clicks] { ++*clicks; });
        return b;
    }
    // Press and release at one point with no frame between them; the tests read the results
    // straight after the call.
    void tap(Vec2 p) {
        ui().pointerDown(p);
        ui().pointerUp(p);
    }
    // Returns the trace lines whose "ev" equals kind, in file order, or the whole trace when kind
    // is empty. The engine still has the file open here, so a line shows up only once it has been
    // flushed.
    std::vector<nlohmann::json> traced(std::string_view kind = {}) {
        std::vector<nlohmann::json> out;
        std::ifstream in(tracePath);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (kind.empty() || j["ev"] == kind) out.push_back(std::move(j));
        }
        return out;
    }

    std::filesystem::path tracePath;
    SceneObject* root = nullptr;
    Canvas* canvas = nullptr;
};

// Layout ------------------------------------------------------------------------------------------

TEST_F(UiTest, RectFollowsAnchorsPivotAndStretchWithinItsParent) {
    // Inset 40 x 20 from the canvas: (40, 20, 1200, 680). A plain grouping object sits between.
    SceneObject& panel = engine.createObject("panel", root);
    auto& panelRect = panel.addComponent<RectTransform>();
    panelRect.stretch();
    // On stretched anchors sizeDelta is added to the parent's size: 1280 - 80 = 1200 and 720 - 40
    // = 680. The centred pivot splits the difference, which gives the 40 and 20 at the near edges.
    panelRect.sizeDelta = {-80, -40};
    // The group has no RectTransform, so the elements made under it must take their layout from
    // the panel one level further up.
    SceneObject& group = engine.createObject("group", &panel);

    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        UiRect expected;
    };
    // Size is the parent's size times the anchor span, plus sizeDelta. The pivot point lies at the
    // same fraction between the anchors, moved by the position. Centred: 40 + 600 - 50 = 590
    // across and 20 + 340 - 25 = 335 down. Stretched and inset: the width is 1200 - 100 = 1100, so
    // x is 40 + 600 - 550 = 90.
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
        {"top-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {50, 40, 100, 50}},
        {"bottom-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1130, 630, 100, 50}},
        {"fills the parent", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {40, 20, 1200, 680}},
        {"stretched, inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -80}, {90, 60, 1100, 600}},
        {"stretched, pivot left, moved", {0, 0}, {1, 1}, {0, 0}, {50, 0}, {-200, 0}, {90, 20, 1000, 680}},
        {"top bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 80}, {40, 20, 1200, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& rt = engine.createObject(c.what, &group).addComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.sizeDelta;
        EXPECT_EQ(rt.rect(), c.expected);
        EXPECT_EQ(rt.screenRect(), c.expected);  // window = reference resolution

        // setSize takes a final size, not a delta. For the case that fills the parent, keeping the
        // anchors means a sizeDelta of 300 - 1200 = -900 by 200 - 680 = -480.
        rt.setSize({300, 200});  // within the same anchors
        EXPECT_EQ(rt.size(), (Vec2{300, 200}));
    }
}

TEST_F(UiTest, CanvasScalesByTheTighterWindowSide) {
    auto& canvasRect = root->addComponent<RectTransform>();
    auto& centred = engine.createObject("centred", root).addComponent<RectTransform>();
    centred.sizeDelta = {100, 50};

    struct Case {
        Vec2 screen;
        float scale;
        Vec2 canvasSize;
        UiRect screenRect;
    };
    // The scale is the smaller of width / 1280 and height / 720, and the canvas size is the window
    // divided by it. For 640 x 720 that is min(0.5, 1) = 0.5 and a canvas of 1280 x 1440; the
    // centred box starts at (640 - 50, 720 - 25) = (590, 695) in canvas units, which is (295,
    // 347.5) on screen.
    const Case cases[] = {
        {{0, 0}, 1, {1280, 720}, {590, 335, 100, 50}},          // unset: the reference resolution
        {{2560, 1440}, 2, {1280, 720}, {1180, 670, 200, 100}},
        {{1920, 720}, 1, {1920, 720}, {910, 335, 100, 50}},     // wider window: more room across
        {{640, 720}, 0.5f, {1280, 1440}, {295, 347.5f, 50, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.screen));
        ui().setScreenSize(c.screen);
        EXPECT_EQ(canvas->scaleFactor(), c.scale);
        EXPECT_EQ(canvasRect.size(), c.canvasSize);  // the canvas's own rectangle is the window
        EXPECT_EQ(centred.screenRect(), c.screenRect);
    }
    LogCapture logged(log);
    // A negative side is refused with a log line, and the size from the last case above stays in
    // force. Zero by zero is different: it is accepted as "unset".
    ui().setScreenSize({-1, 720});
    EXPECT_TRUE(logged.contains("not a window size"));
    EXPECT_EQ(ui().screenSize(), (Vec2{640, 720}));
}

// Hit test ----------------------------------------------------------------------------------------

TEST_F(UiTest, HitTestPicksTheTopmostElementThatCatchesThePointer) {
    // Made first, so it is drawn beneath its siblings and catches whatever they let through inside
    // the window.
    auto& background = engine.createObject("background", root);
    background.addComponent<RectTransform>().stretch();
    background.addComponent<Image>();
    int clicks = 0;
    button("left", {100, 100, 200, 200}, &clicks);
    box("over", {150, 150, 200, 200}).addComponent<Image>();  // later sibling: on top
    box("hidden", {100, 100, 400, 400}).addComponent<Image>();
    engine.findAny("hidden")->setActive(false);
    // This one and the next two lie over "left" and "over" as later siblings. If any of them
    // caught the pointer, the first three cases below would name it instead.
    box("glass", {100, 100, 400, 400}).addComponent<Image>().raycastTarget = false;
    box("label", {100, 100, 400, 400}).addComponent<Text>("labels let the pointer through");
    box("off", {100, 100, 400, 400}).addComponent<Image>().setEnabled(false);
    box("right", {600, 100, 100, 100}).addComponent<Image>();
    // A canvas made later but sorted below the first one.
    SceneObject& lowRoot = engine.createObject("low");
    lowRoot.addComponent<Canvas>().sortOrder = -1;
    // Same rectangle as "right", so the case at (650, 150) shows that the sort order outranks the
    // order of creation.
    box("under", {600, 100, 100, 100}, &lowRoot).addComponent<Image>();
    // A canvas inside another is drawn once, as a canvas of its own.
    SceneObject& nested = engine.createObject("nested", root);
    nested.addComponent<Canvas>().sortOrder = 2;
    box("popup", {800, 100, 100, 100}, &nested).addComponent<Image>();

    struct Case {
        Vec2 at;
        const char* expected;  // nullptr: nothing
    };
    // "over" spans 150 to 350 on both axes: 349 is still inside and 350 is not. At (350, 350)
    // "left" has ended as well, at 300, so the hit falls to the background. A point off the window
    // hits nothing, not even the stretched background.
    const Case cases[] = {
        {{120, 120}, "left"},   {{160, 160}, "over"},        {{349, 349}, "over"},
        {{350, 350}, "background"},  // right and bottom edges are outside
        {{650, 150}, "right"},  {{1000, 600}, "background"}, {{-5, 10}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.at));
        SceneObject* hit = ui().hitTest(c.at);
        EXPECT_EQ(hit ? hit->name() : "none", c.expected ? c.expected : "none");
    }
    Lines order;
    // Draw order is wider than hit testing: elements that let the pointer through and the disabled
    // image are listed, while the inactive "hidden" is not. Canvases appear as entries of their
    // own, ahead of their children.
    for (auto& e : ui().elementsInDrawOrder()) order.push_back(e.object->name());
    EXPECT_EQ(order, (Lines{"low", "under", "canvas", "background", "left", "over", "glass", "label",
                            "off", "right", "nested", "popup"}));

    // Disabling a canvas takes its elements out of the hit test, so the same point now reaches the
    // lower canvas.
    canvas->setEnabled(false);
    ASSERT_NE(ui().hitTest({650, 150}), nullptr);
    EXPECT_EQ(ui().hitTest({650, 150})->name(), "under");
}

// Buttons -----------------------------------------------------------------------------------------

TEST_F(UiTest, ButtonClicksOnlyWhenActiveEnabledAndInteractable) {
    struct Case {
        bool active, enabled, interactable, clicks;
    };
    const Case cases[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.active << c.enabled << c.interactable);
        int clicks = 0;
        UiRect r{x, 0, 100, 100};
        // Each case gets its own 100-unit slot, so its tap at r.x + 50 cannot land on a button
        // from another case.
        x += 100;
        Button& b = button("b", r, &clicks);
        b.object().setActive(c.active);
        b.setEnabled(c.enabled);
        b.setInteractable(c.interactable);
        EXPECT_EQ(b.click(), c.clicks);
        tap({r.x + 50, 50});
        // Two clicks are expected because the code click and the tap each count once; both obey
        // the same three conditions.
        EXPECT_EQ(clicks, c.clicks ? 2 : 0);
        b.object().setActive(false);
    }
    // Only the first case clicks, once by code and once by tap. Refused clicks leave no trace
    // line.
    EXPECT_EQ(traced("click").size(), 2u);
}

TEST_F(UiTest, ClickTracesTheFirstOperationThenRunsListenersInOrder) {
    auto& b = box("skip_btn", {0, 0, 100, 100}).addComponent<Button>();
    b.bindClick("Skip", [this] { log.info("first"); });
    b.bindClick("Other", [this] { log.info("second"); });
    auto& plain = box("close_rewardpnl", {100, 0, 100, 100}).addComponent<Button>();
    // The first bound operation names the button; with no listener bound, the object's name stands
    // in.
    EXPECT_EQ(b.operationName(), "Skip");
    EXPECT_EQ(plain.operationName(), "close_rewardpnl");

    b.click();
    plain.click();
    // The whole trace is read, so the list below also proves that the click line is written before
    // the listeners run, that a second listener adds no second click line, and that building the
    // scene writes nothing.
    auto lines = traced();
    Lines seen;
    for (auto& j : lines)
        seen.push_back(j["ev"] == "click" ? "click " + j["obj"].get<std::string>() + " " + j["op"].get<std::string>()
                                          : j["ev"].get<std::string>() + " " + j.value("text", ""));
    EXPECT_EQ(seen, (Lines{"click skip_btn Skip", "log first", "log second",
                           "click close_rewardpnl close_rewardpnl"}));
}

TEST_F(UiTest, ListenerErrorIsLoggedAndTheOthersStillRun) {
    auto& b = box("b", {0, 0, 100, 100}).addComponent<Button>();
    Ref<Image> gone;
    int after = 0;
    // Going through the empty reference raises an error inside the listener. It must be caught per
    // listener, or the second one would not run.
    b.bindClick("broken", [&gone] { gone->raycastTarget = false; });
    b.bindClick("next", [&after] { ++after; });
    LogCapture logged(log);
    // The click still counts as done although one of its listeners failed.
    EXPECT_TRUE(b.click());
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(logged.contains("Button.onClick on b"));
}

TEST_F(UiTest, TextTracesOnlyWhenItChanges) {
    auto& label = box("Totlcoins", {0, 0, 100, 30}).addComponent<Text>("0");  // authored: no line
    // The first "0" equals the authored text and the second "500" repeats the value before it, so
    // of four calls two write a line.
    for (const char* value : {"0", "500", "500", "700"}) label.setText(value);
    Lines values;
    for (auto& j : traced("text")) {
        EXPECT_EQ(j["obj"], "Totlcoins");
        values.push_back(j["value"]);
    }
    EXPECT_EQ(values, (Lines{"500", "700"}));
}

TEST_F(UiTest, PointerClickNeedsPressAndReleaseOnTheSameButton) {
    int a = 0, b = 0;
    Button& buttonA = button("a", {0, 0, 100, 100}, &a);
    button("b", {200, 0, 100, 100}, &b);
    // A label on the button that catches the pointer hands the click to the button.
    box("caption", {25, 25, 50, 50}, &buttonA.object()).addComponent<Text>("A").raycastTarget = true;

    struct Case {
        const char* what;
        Vec2 down, up;
        int a, b;
    };
    // The caption spans 25 to 75 on both axes, so the presses at (50, 50) land on it and not
    // directly on a's image. What has to match between press and release is the button that each
    // point resolves to.
    const Case cases[] = {
        {"on a", {50, 50}, {60, 70}, 1, 0},
        {"a to b", {50, 50}, {250, 50}, 0, 0},
        {"a to nothing", {50, 50}, {150, 50}, 0, 0},
        {"on a's caption", {50, 50}, {50, 50}, 1, 0},
        {"nothing to b", {150, 50}, {250, 50}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a = b = 0;
        ui().pointerDown(c.down);
        ui().pointerMove(c.up);  // no drag handler: moving does not cancel
        ui().pointerUp(c.up);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
    // Checked through the caption too: it still catches the pointer, but the button it hands the
    // click to refuses.
    buttonA.setInteractable(false);
    a = 0;
    tap({50, 50});
    EXPECT_EQ(a, 0);
}

TEST_F(UiTest, PointerFromTheEngineInputIsTakenAtTheNextFrameStart) {
    struct Later : EngineSystem {
        explicit Later(Engine&) {}
    };
    struct Fresh : EngineSystem {
        explicit Fresh(Engine&) {}
    };
    // Brought up before the frames run, so there is another system in the engine's list besides
    // the UI when the listener adds one.
    engine.world<Later>();
    int clicks = 0;
    // The listener brings up a world piece: the engine must not be walking its systems then.
    auto& b = box("b", {0, 0, 100, 100}).addComponent<Button>();
    b.bindClick("b", [&] {
        engine.world<Fresh>();
        ++clicks;
    });
    engine.input().pointer = {50, 50};
    engine.input().pointerDown = true;
    step();
    // The state set before the first step is not seen by the UI until the second step begins.
    EXPECT_FALSE(ui().pointerIsDown());
    step();
    EXPECT_TRUE(ui().pointerIsDown());
    // The repeat must not start a second press, or the single release below could be counted
    // twice.
    ui().pointerDown({50, 50});  // a direct call on top of the input state is a repeat
    engine.input().pointerDown = false;
    // The release has the same delay as the press, so it takes more than one step to arrive; the
    // extra frame shows that no further click follows.
    step(3);
    EXPECT_EQ(clicks, 1);
}

// Rich text label ---------------------------------------------------------------------------------

TEST_F(UiTest, RichLabelPreferredHeightCountsWrappedLines) {
    // 100 units wide, font 20: glyphs are 10 wide, lines 24 high.
    auto& label = box("message", {0, 0, 100, 48}).addComponent<RichTextLabel>();
    label.fontSize = 20;

    struct Case {
        const char* text;
        Lines lines;
    };
    // Ten glyphs fit on a line. In the fourth text the 25-letter word does not fit after "hi", so
    // it starts a new line and is cut into 10, 10 and 5 letters; "uvwxy" then has room for " ab".
    // Spaces inside a line are kept, an empty line between breaks counts, and empty text has no
    // lines and so no height.
    const Case cases[] = {
        {"hello", {"hello"}},
        {"aaaaa bbbb", {"aaaaa bbbb"}},  // exactly 100 wide
        {"aaaa bbbb cccc dddd eeee", {"aaaa bbbb", "cccc dddd", "eeee"}},
        {"hi abcdefghijklmnopqrstuvwxy ab", {"hi", "abcdefghij", "klmnopqrst", "uvwxy ab"}},
        {"a   b", {"a   b"}},
        {"one\n\ntwo", {"one", "", "two"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label.setText(c.text);
        EXPECT_EQ(label.lines(), c.lines);
        EXPECT_FLOAT_EQ(label.preferredHeight(), 24.0f * static_cast<float>(c.lines.size()));
    }

    label.setText("aaaa bbbb cccc dddd eeee");
    // Without wrapping, the 24 glyphs stay on one line, although they are 240 wide in a box of
    // 100.
    label.wordWrap = false;
    EXPECT_FLOAT_EQ(label.preferredHeight(), 24.0f);
    label.wordWrap = true;
    label.overflow = TextOverflow::Truncate;  // 48 high: two lines fit
    EXPECT_EQ(label.visibleLines(), (Lines{"aaaa bbbb", "cccc dddd"}));
    label.overflow = TextOverflow::Ellipsis;
    // Here the second line, "cccc ddddd", already fills its ten glyphs, so its last letter has to
    // give way to the ellipsis.
    label.setText("aaaa bbbb cccc ddddd eeee");
    EXPECT_EQ(label.visibleLines(), (Lines{"aaaa bbbb", "cccc dddd\xE2\x80\xA6"}));
}

TEST_F(UiTest, RichLabelMeasuresWithTheSystemFontMetrics) {
    struct Wide : FontMetrics {
        // Glyphs as wide as the font size: at 20, five fit into 100, so "aaaa bbbb" breaks into
        // two lines where the default metrics need one.
        float advance(char32_t, float size) const override { return size; }
        float lineHeight(float size) const override { return 2 * size; }
    };
    auto& label = box("message", {0, 0, 100, 48}).addComponent<RichTextLabel>("aaaa bbbb");
    label.fontSize = 20;
    EXPECT_FLOAT_EQ(label.preferredHeight(), 24.0f);
    // The text is not set again after the change, so the label must measure anew and not reuse
    // lines wrapped with the old metrics.
    ui().setFontMetrics(std::make_shared<Wide>());
    EXPECT_FLOAT_EQ(label.preferredHeight(), 80.0f);  // 2 lines of 40
    // Null brings back the default metrics: nine glyphs of 10 make 90, one line again.
    ui().setFontMetrics(nullptr);
    EXPECT_FLOAT_EQ(label.preferredHeight(), 24.0f);
}

// Event triggers and drags ------------------------------------------------------------------------

TEST_F(UiTest, EventTriggerEntriesAddClearAndRemove) {
    SceneObject& panel = box("alertPanel", {0, 0, 400, 300});
    Lines calls;
    // The helper gave the panel no image, yet the taps below have to reach the trigger.
    EventTrigger& trigger = EventTrigger::on(panel);
    trigger.addEntry(EventKind::PointerClick, [&] { calls.push_back("click 1"); });
    trigger.addEntry(EventKind::PointerClick, [&](const PointerEventData& e) { calls.push_back("click 2 at " + str(e.position)); });
    trigger.addEntry(EventKind::PointerDown, [&] { calls.push_back("down"); });
    trigger.addEntry(EventKind::PointerUp, [&] { calls.push_back("up"); });
    tap({10, 20});
    // Down and up come before the clicks although the click entries were added first: the kind of
    // event decides the order, and entries of one kind run in the order they were added.
    EXPECT_EQ(calls, (Lines{"down", "up", "click 1", "click 2 at 10,20"}));
    EXPECT_EQ(&EventTrigger::on(panel), &trigger);

    calls.clear();
    trigger.clearEntries();
    tap({10, 20});
    EXPECT_TRUE(calls.empty());

    trigger.addEntry(EventKind::PointerClick, [&] { calls.push_back("old"); });
    trigger.remove();
    EventTrigger& fresh = EventTrigger::on(panel);  // same frame: the removed one does not count
    // Comparing addresses works because a removed trigger still exists until the frame goes on, so
    // the new one cannot take its place in memory.
    EXPECT_NE(&fresh, &trigger);
    fresh.addEntry(EventKind::PointerClick, [&] { calls.push_back("new"); });
    tap({10, 20});
    // One tap falls before the frame that drops the removed trigger and one after it; "old" must
    // stay silent in both.
    step();
    tap({10, 20});
    EXPECT_EQ(calls, (Lines{"new", "new"}));
    EXPECT_EQ(panel.getComponents<EventTrigger>().size(), 1u);
}

TEST_F(UiTest, AHeldTriggerLetsGoWhenItsPanelHidesAndOnlyOnce) {
    // A walk arrow held while its panel hides: its key must not stay down for good.
    SceneObject& pad = box("char_control", {0, 0, 400, 300});
    SceneObject& arrow = engine.createObject("walk_back", &pad);
    arrow.addComponent<RectTransform>().stretch();
    arrow.addComponent<Image>();
    Lines calls;
    EventTrigger& trigger = EventTrigger::on(arrow);
    trigger.addEntry(EventKind::PointerDown, [&] { calls.push_back("down"); });
    trigger.addEntry(EventKind::PointerUp, [&] { calls.push_back("up"); });
    ui().pointerDown({10, 10});
    // The parent is hidden, not the arrow itself, and the release must arrive within this call,
    // with no frame step.
    pad.setActive(false);
    EXPECT_EQ(calls, (Lines{"down", "up"}));
    ui().pointerUp({10, 10});
    EXPECT_EQ(calls, (Lines{"down", "up"})) << "the pointer's own release finds nothing held";

    // Hidden while not held, it stays quiet.
    pad.setActive(true);
    calls.clear();
    tap({10, 10});
    // The tap has already released the arrow, so hiding the panel must not add a second "up".
    pad.setActive(false);
    EXPECT_EQ(calls, (Lines{"down", "up"}));
}

TEST_F(UiTest, DragGoesToTheHandlerUnderThePressWithDeltas) {
    Lines events;
    SceneObject& area = engine.createObject("orbit", root);
    area.addComponent<RectTransform>().stretch();
    // A fully transparent image still catches the pointer, which makes the whole area draggable
    // without showing anything.
    area.addComponent<Image>().color.a = 0;
    area.addComponent<DragRecorder>(&events);
    int clicks = 0;
    button("horn", {100, 100, 100, 100}, &clicks, {}, &area);

    ui().pointerDown({500, 500});
    ui().pointerMove({503, 500});  // under the threshold
    EXPECT_TRUE(events.empty());
    ui().pointerMove({510, 500});
    ui().pointerMove({510, 530});
    ui().pointerUp({520, 530});
    // The 3-unit move is held back, not lost: the drag begins with the full 10 units from the
    // press point, and that delta is repeated as the first drag. The release 10 units further on
    // sends one more drag before the end, so the drag deltas add up to the whole way, (20, 30).
    EXPECT_EQ(events, (Lines{"begin 10,0", "drag 10,0", "drag 0,30", "drag 10,0", "end 520,530"}));

    // A drag begun on the button goes to the area behind it and cancels the click.
    events.clear();
    // The button has no drag handler, so the drag goes up to its parent. The release is at the
    // last moved point, so no extra drag comes before the end.
    ui().pointerDown({150, 150});
    ui().pointerMove({150, 180});
    ui().pointerUp({150, 180});
    EXPECT_EQ(events, (Lines{"begin 0,30", "drag 0,30", "end 150,180"}));
    EXPECT_EQ(clicks, 0);
    // The cancelled click must not stick: the next plain tap counts again.
    tap({150, 150});
    EXPECT_EQ(clicks, 1);

    // Drag entries of an event trigger get the same events.
    events.clear();
    // Disabled, the recorder gets no more events; otherwise its "begin" and "drag" lines would mix
    // with those of the trigger.
    area.getComponent<DragRecorder>()->setEnabled(false);
    EventTrigger& trigger = EventTrigger::on(area);
    for (EventKind kind : {EventKind::BeginDrag, EventKind::Drag, EventKind::EndDrag})
        trigger.addEntry(kind, [&events, kind](const PointerEventData& e) {
            events.push_back(std::to_string(static_cast<int>(kind)) + " " + str(e.delta));
        });
    ui().pointerDown({500, 500});
    ui().pointerMove({500, 490});
    ui().pointerUp({500, 490});
    // The leading 3, 4 and 5 are the numeric values of the three kinds, so reordering that enum
    // changes this list. The end has a zero delta because the pointer did not move after the last
    // drag.
    EXPECT_EQ(events, (Lines{"3 0,-10", "4 0,-10", "5 0,0"}));
}

// Text field --------------------------------------------------------------------------------------

TEST_F(UiTest, TextFieldFocusesOnClickTakesTypingAndEndsOnAPressElsewhere) {
    auto& background = engine.createObject("background", root);
    background.addComponent<RectTransform>().stretch();
    background.addComponent<Image>();
    SceneObject& fieldObject = box("username", {100, 100, 300, 40});
    auto& field = fieldObject.addComponent<TextField>();
    auto& label = box("text", {0, 0, 300, 40}, &fieldObject).addComponent<Text>();
    field.textComponent = label.ref<Text>();
    field.characterLimit = 5;
    Lines changed, ended;
    field.onValueChanged.push_back([&](const std::string& v) { changed.push_back(v); });
    field.onEndEdit.push_back([&](const std::string& v) { ended.push_back(v); });

    ui().typeText("ignored");  // nothing focused
    tap({150, 120});
    EXPECT_TRUE(field.focused());
    // The literal is split because a hex escape takes in each hex digit that follows, and "c" is
    // one. What is left to insert is "abc".
    ui().typeText("ab\x01" "c\xFF\xC0\xAF");  // control character, malformed and overlong bytes dropped
    // "abc" plus "d" and "é" makes five characters, so "fgh" is cut off. The limit counts
    // characters, not bytes: the text is six bytes long by then.
    ui().typeText("d\xC3\xA9" "fgh");       // "é" is one character; the limit is 5
    // Takes away both bytes of "é"; removing just one would leave malformed text.
    ui().backspace();
    EXPECT_EQ(field.text(), "abcd");
    // One notification per call that changes the text, not one per character, and none for the
    // text typed without focus.
    EXPECT_EQ(changed, (Lines{"abc", "abcd\xC3\xA9", "abcd"}));
    EXPECT_EQ(label.text(), "abcd");

    tap({600, 600});
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(ended, (Lines{"abcd"}));
    // The limit applies to text set from code too, and without an error: the rest is dropped.
    field.setText("longer than five");
    EXPECT_EQ(field.text(), "longe");
}

// Presses by name -----------------------------------------------------------------------------------

TEST_F(UiTest, PressFindsButtonsByObjectNameOrOperation) {
    int level = 0, skip = 0, hiddenPlay = 0, play = 0, unused = 0;
    button("lvlbuttons3", {0, 0, 50, 50}, &level, "Select_vanlvl");
    Button& skipButton = button("skip_btn", {50, 0, 50, 50}, &skip, "Skip");
    SceneObject& closed = box("closedpnl", {0, 100, 400, 100});
    button("hiddenbtn", {0, 0, 50, 50}, &unused, {}, &closed);
    closed.setActive(false);
    button("offbtn", {100, 0, 50, 50}, &unused).setEnabled(false);
    button("lockedbtn", {150, 0, 50, 50}, &unused).setInteractable(false);
    // Made before the visible "Play", so a search that stopped at the first match by name would
    // report Inactive and fail the last case.
    button("Play", {0, 0, 50, 50}, &hiddenPlay, {}, &closed);
    button("Play", {200, 0, 50, 50}, &play);

    struct Case {
        const char* name;
        PressResult result;
    };
    const Case cases[] = {
        {"lvlbuttons3", PressResult::Clicked},      {"Skip", PressResult::Clicked},
        {"hiddenbtn", PressResult::Inactive},       {"offbtn", PressResult::Inactive},
        {"lockedbtn", PressResult::NotInteractable}, {"nothing", PressResult::NotFound},
        {"Play", PressResult::Clicked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the names and not the enum values makes a failure readable.
        EXPECT_STREQ(pressResultName(ui().press(c.name)), pressResultName(c.result));
    }
    EXPECT_EQ(level + skip + play, 3);
    // Both counters stay at zero: a press that reports Inactive or NotInteractable must not have
    // run the listener.
    EXPECT_EQ(hiddenPlay + unused, 0);
    EXPECT_EQ(ui().findButton("Skip"), &skipButton);
    // press tells a hidden button apart from a missing one, while findButton returns null for the
    // hidden one.
    EXPECT_EQ(ui().findButton("hiddenbtn"), nullptr);
}

}  // namespace
}  // namespace testing
}  // namespace vr
