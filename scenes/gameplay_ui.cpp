// The gameplay scene's panels and buttons. Buttons are named after the field that refers to
// them, or after their operation; their listeners carry the operations they call.
#include <algorithm>
#include <string>

#include "engine/engine.hpp"
#include "engine/pictures.hpp"
#include "game/gameplay/pick_passanger.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/back_on_road.hpp"
#include "scenes/content_components.hpp"
#include "scenes/gameplay_parts.hpp"
#include "scenes/options_panel.hpp"
#include "scenes/route_guide.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes::gameplay {
namespace {

using game::Van_manager;

constexpr vr::UiColor kPad{0.10f, 0.14f, 0.22f, 0.7f};
constexpr vr::UiColor kShade{0, 0, 0, 0.45f};

// Indexed by level from zero, so the entries must stay in level order. When a level is added, add
// its text too: a missing entry would be a null pointer, which buildUi cannot turn into a label.
const char* const kInstructions[kLevelCount] = {
    "Walk to the van and get in at the driver's door.",
    "Walk to the van, start it and pick up the passengers.",
    "You are at the wheel: start the engine and drive to the pick point.",
    "Walk to the van; this time the passengers board at the back.",
    "Walk to the van and take the last group across town.",
};

/// A control that acts while the pointer holds it: `press` on the way down, `release` up.
vr::SceneObject& holdControl(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                             Box box, const std::string& text, std::function<void()> press,
                             std::function<void()> release) {
    vr::Image& img = image(e, parent, name, box, kPad);
    img.cornerRadius = kButtonRadius;
    auto& trigger = vr::EventTrigger::on(img.object());
    // Both halves are needed: the press only starts the action, and it goes on until the release
    // listener ends it.
    trigger.addEntry(vr::EventKind::PointerDown, std::move(press));
    trigger.addEntry(vr::EventKind::PointerUp, std::move(release));
    caption(e, img.object(), text, kBodyText);
    return img.object();
}

/// A show/hide listener, named after the panel as a button that only does that would be.
void alsoShows(vr::Button& b, vr::SceneObject& target, bool show) {
    // The listener runs long after this call returns, so it captures a Ref by value and not the
    // C++ reference passed in.
    vr::Ref<vr::SceneObject> ref = target.ref();
    // The target's name becomes part of the listener's name: the start button gets
    // "open_controlpnl" for the driving controls and "close_startbtn" for itself.
    b.bindClick((show ? "open_" : "close_") + target.name(), [ref, show] { ref->setActive(show); });
}

// The pad has no movement code of its own. It sets and clears W, A, S and D in the engine's input
// state, so whatever reads those keys follows the buttons as well.
vr::SceneObject& onFootControls(vr::Engine& e, vr::SceneObject& canvas) {
    vr::SceneObject& pad = filler(e, canvas, "char_control");
    pad.setActive(false);
    // A plain pointer for the listeners to copy. They outlive this function, so they must not
    // capture its locals by reference, and the engine's input state has to outlive the buttons.
    vr::InputState* input = &e.input();
    auto key = [&](const std::string& name, Box box, const char* text, vr::Key k) {
        holdControl(
            e, pad, name, box, text, [input, k] { input->setKey(k, true); },
            [input, k] { input->setKey(k, false); });
    };
    // The four boxes form a cross with y growing downwards. The middle column covers x 150 to 260;
    // left ends at 130 and right starts at 280, which leaves 20 units on either side.
    key("walk_forward", {150, 440, 110, 110}, "^", vr::Key::W);
    key("walk_back", {150, 580, 110, 110}, "v", vr::Key::S);
    key("walk_left", {20, 510, 110, 110}, "<", vr::Key::A);
    key("walk_right", {280, 510, 110, 110}, ">", vr::Key::D);
    return pad;
}

constexpr float kMapSize = 176;  // canvas units, and the map picture's pixels

/// A picture that lets the pointer through to what lies below.
vr::Image& decal(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                 vr::UiColor color, vr::PictureRef picture = nullptr) {
    vr::Image& img = image(e, parent, name, box, color, std::move(picture));
    img.raycastTarget = false;
    return img;
}

/// The way to the next goal, on the driving controls: the arrow and the distance at the top,
/// the small map below the pause button, and the band on the road.
void routeGuide(vr::Engine& e, vr::SceneObject& pnl, Van_manager& vm) {
    // The level is used as an index, so it is forced into range: with five levels, 7 becomes 4 and
    // -1 becomes 0. It is read once here, so the map and the band belong to the level current when
    // the UI is built.
    const int L = std::clamp(game::Menu_manager::VanLevels(e), 0, kLevelCount - 1);
    const LevelData& d = level(L);
    auto& guide = filler(e, pnl, "route_guide").addComponent<RouteGuide>();
    guide.manager = vm.ref<Van_manager>();
    guide.level = L;
    // The pictures hang under a child of their own, so they can be hidden through `view` while the
    // object that carries the RouteGuide component stays active.
    vr::SceneObject& view = filler(e, guide.object(), "guide_view");
    guide.view = view.ref();

    // The card is made before the arrow and the label so that it lies behind them. Card and arrow
    // share the centre line x = 640: 500 + 140 and 594 + 46.
    decal(e, view, "guide_card", {500, 8, 280, 136}, kShade);
    guide.arrow = decal(e, view, "guide_arrow", {594, 12, 92, 92}, kWhite).ref<vr::Image>();
    vr::Text& metres = label(e, view, "guide_distance", {500, 102, 280, 40}, "", 26);
    guide.distanceLabel = metres.ref<vr::Text>();

    // The frame is kept on the guide as well as used for the road below. Markers must be placed
    // through this same frame, or they would not line up with the road in the picture.
    guide.map = MapFrame::fit(d.route, kMapSize, 14);
    std::vector<vr::Vec2> road;
    for (vr::Vec3 p : d.route) road.push_back(guide.map.toMap(p));
    // The level number is part of the picture's name, which keeps the maps of different levels
    // apart. `road` is moved into the call and must not be used after it.
    vr::Image& map = decal(
        e, view, "guide_map", {20, 96, kMapSize, kMapSize}, kWhite,
        vr::makeMapPicture("map" + std::to_string(L), static_cast<int>(kMapSize), std::move(road)));
    // Both markers are children of the map, so their positions count from the map's corner. They
    // start at {0, 0}, and the van is made second so that it is drawn over the goal.
    vr::Image& goal = decal(e, map.object(), "guide_map_goal", {0, 0, 14, 14}, kWhite);
    vr::Image& van = decal(e, map.object(), "guide_map_van", {0, 0, 26, 26}, {0.4f, 0.75f, 1, 1});
    // The guide gets two references per marker, the RectTransform to place it and the Image to
    // change how it is drawn.
    guide.goalMarker = goal.object().getComponent<vr::RectTransform>()->ref<vr::RectTransform>();
    guide.goalMarkerImage = goal.ref<vr::Image>();
    guide.vanMarker = van.object().getComponent<vr::RectTransform>()->ref<vr::RectTransform>();
    guide.vanMarkerImage = van.ref<vr::Image>();

    // World objects, hidden until the guide lays them.
    guide.lineToPick = vr::makeMaterial("guide_line_pick", vr::Color::fromBytes(255, 205, 50));
    guide.lineToPick->emissive = vr::Color::fromBytes(120, 90, 10);
    guide.lineToFinish = vr::makeMaterial("guide_line_finish", vr::Color::fromBytes(80, 230, 110));
    guide.lineToFinish->emissive = vr::Color::fromBytes(20, 110, 40);
    // Created without a parent, as the band lies in the world and not on the canvas. Hiding the
    // driving panel therefore does not hide it; each piece has its own `visible` flag.
    vr::SceneObject& line = e.createObject("route_line");
    // One piece joins two neighbouring points, so four points give three pieces and a route of one
    // point or none gives no piece. Testing i + 1 < size() avoids size() - 1, which would wrap to
    // a huge number on an empty route. Legs past kMaxLegs get no piece.
    for (std::size_t i = 0; i + 1 < d.route.size() && i < RouteGuide::kMaxLegs; ++i) {
        auto& piece = e.createObject("route_line" + std::to_string(i), &line)
                          .addComponent<vr::MeshRenderer>();
        piece.kind = vr::MeshKind::Plane;
        piece.material = guide.lineToPick;
        piece.visible = false;
        guide.line.push_back(piece.ref<vr::MeshRenderer>());
    }
}

/// The driving controls' panel. The vehicle package's pedals, arrows and wheel for the current
/// control mode are drawn by the front end inside this panel's rectangle while it is up; the
/// panel adds the control-mode button.
vr::SceneObject& drivingControls(vr::Engine& e, vr::SceneObject& canvas, Van_manager& vm) {
    vr::SceneObject& pnl = filler(e, canvas, "controlpnl");
    pnl.setActive(false);
    button(e, pnl, "Change_Controls", {1100, 170, 160, 60}, "Controls", "Change_Controls",
           call(vm, &Van_manager::Change_Controls), kButtonDark);
    auto& road = pnl.addComponent<BackOnRoad>();
    road.manager = vm.ref<Van_manager>();
    button(e, pnl, "Back_on_road", {1080, 240, 180, 60}, "Back on road", "Back_on_road",
           call(road, &BackOnRoad::Back_on_road), kButtonDark);

    // Bottom centre, between the steering controls and the pedals.
    vr::SceneObject& dial = element(e, pnl, "speedometer", {560, 600, 160, 100});
    dial.addComponent<vr::Image>().color = kShade;
    vr::Text& readout = label(e, dial, "speed_value", {0, 4, 160, 64}, "0", 52);
    label(e, dial, "speed_unit", {0, 64, 160, 32}, "km/h", 22);
    auto& meter = dial.addComponent<Speedometer>();
    meter.readout = readout.ref<vr::Text>();
    // The van must already be built and stored in PlayerVan1. If it is empty or has no controller,
    // meter.van is simply left unset.
    if (vr::SceneObject* van = vm.PlayerVan1.get())
        if (auto* c = van->getComponent<vr::vehicle::VanController>())
            meter.van = c->ref<vr::vehicle::VanController>();
    routeGuide(e, pnl, vm);
    return pnl;
}

void pickButtons(vr::Engine& e, vr::SceneObject& canvas, Van_manager& vm,
                 game::Pick_passanger& pick) {
    // btnz0 holds the door buttons until boarding starts; btnz1 then shows its progress and,
    // at the end, the close buttons.
    vr::SceneObject& open = filler(e, canvas, "btnz0");
    // The side and back buttons share one box and both start hidden, so only the one that fits the
    // level's door should be shown. The same holds for the two close buttons below.
    auto& side = button(e, open, "sidedoorbtn", {1000, 400, 260, 90}, "Open side door",
                        "Pickpasangr", call(pick, &game::Pick_passanger::Pickpasangr));
    // Adds a second operation to the same click, so one press calls both Pickpasangr on the picker
    // and Side_dooropen on the manager.
    also(side, "Side_dooropen", &vm, &Van_manager::Side_dooropen);
    side.object().setActive(false);
    auto& back = button(e, open, "backdoor_forpick", {1000, 400, 260, 90}, "Open back door",
                        "Pickpasangr", call(pick, &game::Pick_passanger::Pickpasangr));
    also(back, "Back_dooropen", &vm, &Van_manager::Back_dooropen);
    back.object().setActive(false);

    vr::SceneObject& boarding = filler(e, canvas, "btnz1");
    boarding.setActive(false);
    label(e, boarding, "boarding_text", {20, 240, 600, 56}, "Passengers are boarding...", kHeadingText);
    auto& closeSide = button(e, boarding, "sidedoor_closbtn", {1000, 400, 260, 90}, "Close door",
                             "Closebtn", call(vm, &Van_manager::Closebtn));
    also(closeSide, "Side_doorclose", &vm, &Van_manager::Side_doorclose);
    // Hides the whole boarding panel, so the progress text goes together with the button.
    alsoShows(closeSide, boarding, false);
    closeSide.object().setActive(false);
    auto& closeBack = button(e, boarding, "backdoor_close", {1000, 400, 260, 90}, "Close back door",
                             "Closebtn", call(vm, &Van_manager::Closebtn));
    also(closeBack, "Back_doorclos", &vm, &Van_manager::Back_doorclos);
    alsoShows(closeBack, boarding, false);
    closeBack.object().setActive(false);

    // The positions carry meaning: 0 is the panel with the open buttons and 1 is the boarding
    // panel.
    vm.btnz = {open.ref(), boarding.ref()};
    vm.sidedoorbtn = side.object().ref();
    vm.backdoor_forpick = back.object().ref();
    vm.sidedoor_closbtn = closeSide.object().ref();
    vm.backdoor_close = closeBack.object().ref();
}

void leaveButtons(vr::Engine& e, vr::SceneObject& pnl, Van_manager& vm, float y, bool next) {
    // With Next the row has three buttons, at x 250, 530 and 810, ending at 1050. Without it there
    // are two, at 350 and 630, ending at 870. Both rows fit the dialog, which spans 210 to 1070.
    float x = next ? 250 : 350;
    if (next) {
        button(e, pnl, "Next_van", {x, y, 240, 90}, "Next", "Next_van",
               call(vm, &Van_manager::Next_van));
        x += 280;
    }
    button(e, pnl, "Restart_van", {x, y, 240, 90}, "Restart", "Restart_van",
           call(vm, &Van_manager::Restart_van), kButtonDark);
    button(e, pnl, "Home_van", {x + 280, y, 240, 90}, "Home", "Home_van",
           call(vm, &Van_manager::Home_van), kButtonDark);
}

}  // namespace

// Run this after buildVan, since the speedometer and the start button take the van from
// vm.PlayerVan1. Creation order matters throughout, because later siblings are drawn over earlier
// ones. The panels the manager shows and hides are handed to it as references.
void buildUi(vr::Engine& e, Van_manager& vm, game::Pick_passanger& pick) {
    vr::SceneObject& canvas = makeCanvas(e, "GameplayCanvas", kGameplayCanvasOrder);

    vr::SceneObject& coins = well(e, canvas, "coinbar", {1000, 16, 260, 70}, kShade).object();
    image(e, coins, "coin_icon", {10, 8, 54, 54}, kWhite, vr::makeCoinIcon());
    vm.Totlcoins = label(e, coins, "Totlcoins", {70, 0, 180, 70}, "0", kHeadingText).ref<vr::Text>();
    withIcon(e,
             button(e, canvas, "Game_Pause", {20, 16, 150, 64}, "Pause", "Game_Pause",
                    call(vm, &Van_manager::Game_Pause), kButtonDark),
             vr::makePauseIcon());

    // One note is made per level, in level order, so vm.instruction[L] belongs to level L. All
    // start hidden.
    for (int L = 0; L < kLevelCount; ++L) {
        vr::SceneObject& note =
            element(e, canvas, "instruction" + std::to_string(L), {290, 170, 700, 90});
        auto& noteFace = note.addComponent<vr::Image>();
        noteFace.color = kShade;
        noteFace.cornerRadius = kButtonRadius;
        label(e, note, note.name() + "_text", {20, 0, 580, 90}, kInstructions[L], kBodyText);
        // Closes the note it sits on. The text ends at x 600 and the button starts at 620, so they
        // do not overlap.
        panelButton(e, note, false, note, {620, 20, 60, 50}, "X");
        note.setActive(false);
        vm.instruction.push_back(note.ref());
    }

    vm.char_control = onFootControls(e, canvas).ref();
    vr::SceneObject& driving = drivingControls(e, canvas, vm);
    vm.controlpnl = driving.ref();

    // The engine start: the level manager's music, the van's engine, and the driving controls
    // in its place.
    auto& start = button(e, canvas, "startbtn", {1040, 540, 210, 120}, "Start engine",
                         "Start_engin", call(vm, &Van_manager::Start_engin));
    // The listener keeps its own copy of the reference as it stands now, so a van stored in vm
    // later would not reach it.
    vr::Ref<vr::SceneObject> van = vm.PlayerVan1;
    start.bindClick("start_engine", [van] {
        if (auto* c = van->getComponent<vr::vehicle::VanController>()) c->engineRunning = true;
    });
    alsoShows(start, driving, true);
    alsoShows(start, start.object(), false);
    // Has to come after the loop that fills vm.instruction. Every note gets a closing listener, so
    // the click clears whichever one is open without knowing the level.
    for (auto& note : vm.instruction) alsoShows(start, *note, false);
    start.object().setActive(false);
    vm.startbtn = start.object().ref();

    pickButtons(e, canvas, vm, pick);

    vr::SceneObject& victory = panel(e, canvas, "victorypnl", false, {0.05f, 0.1f, 0.2f, 0.55f});
    label(e, victory, "victory_text", {290, 260, 700, 120}, "Passengers delivered!", kDisplayText);

    // Above the medium banner that comes up at the bottom with this panel and the pause panel.
    constexpr Box kDialog{210, 56, 860, 330};
    // Children of a card are placed in canvas units, not from the card's corner: the title at
    // {340, 76} lies 130 right of and 20 below the corner at {210, 56}.
    vr::SceneObject& complete = cardPanel(e, canvas, "completepnl", false, kDialog);
    label(e, complete, "complete_title", {340, 76, 600, 80}, "Level complete", kDisplayText).shadowColor =
        kTextShadow;
    // Fixed text that is not read from the manager, so a change to the reward must be made here
    // too.
    label(e, complete, "complete_reward", {340, 160, 600, 60}, "+500 coins", kHeadingText);
    leaveButtons(e, complete, vm, 260, true);

    vr::SceneObject& pause = cardPanel(e, canvas, "pausepnl", false, kDialog);
    label(e, pause, "pause_title", {340, 76, 600, 80}, "Paused", kDisplayText).shadowColor = kTextShadow;
    withIcon(e,
             button(e, pause, "Game_resume", {350, 160, 240, 90}, "Resume", "Game_resume",
                    call(vm, &Van_manager::Game_resume)),
             vr::makePlayIcon());
    // No Next button here, as the level is still being played.
    leaveButtons(e, pause, vm, 270, false);
    // The button first, so the panel it opens is drawn over it.
    auto& options = button(e, pause, "open_optionspnl", {630, 160, 240, 90}, "Options", "", nullptr);
    withIcon(e, options, vr::makeSettingsIcon());
    // The options panel is a child of the pause panel, so hiding the pause panel takes it off the
    // screen too.
    vr::Ref<vr::SceneObject> optionspnl = buildOptionsPanel(e, pause).ref();
    // Bound only now because the listener needs the panel, which is made after the button; that is
    // why the button was created with no operation.
    options.bindClick("open_optionspnl", [optionspnl] { optionspnl->setActive(true); });

    // Last, so it covers everything while a scene change or an advert is pending.
    vr::SceneObject& loading = panel(e, canvas, "loadingpnl", false, {0.05f, 0.08f, 0.14f, 1});
    // The panel's alpha is 1, so nothing beneath it could be seen anyway.
    loading.getComponent<vr::Image>()->hidesBelow = true;
    label(e, loading, "loading_text", {440, 330, 400, 60}, "Loading...", kTitleText);

    vm.victorypnl = victory.ref();
    vm.completepnl = complete.ref();
    vm.pausepnl = pause.ref();
    vm.loadingpnl = loading.ref();
}

}  // namespace scenes::gameplay
