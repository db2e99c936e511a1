/*
 * Builds, in code, the small level scene that the gameplay tests drive frame by frame. build()
 * stores the chosen level, creates the van, the level manager, the walker, the passengers and
 * their props, and hands the manager references to them; start() does the same and then runs the
 * first frame. The pointers the tests use, such as van, vm and pick, are null until one of these
 * two has run. Objects are looked up by name, so a name given here must match the one a test asks
 * for. Whatever belongs to one level is mostly placed around startOf() of that level, and the list
 * index is the level index.
 */
#include "tests/gameplay/gameplay_fixture.hpp"

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui_widgets.hpp"
#include "game/gameplay/char_player.hpp"
#include "game/gameplay/player_van.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/motion/path_follower.hpp"
#include "platform/vehicle/control_mode.hpp"

namespace game::testing {

namespace {

constexpr int kLevels = 5;

// One pixel to match the 1 by 1 size; the tests tell pictures apart by name.
vr::PictureRef picture(std::string name) {
    auto p = std::make_shared<vr::Picture>();
    p->name = std::move(name);
    p->width = p->height = 1;
    p->pixels = {0xffffffffu};
    return p;
}

}  // namespace

// Level 3 starts at (3000, 0, 0). The gap of 1000 keeps one level's targets and zones, at most 500
// from their start, clear of the next level's.
vr::Vec3 startOf(int level) {
    return {static_cast<float>(level) * 1000.0f, 0, 0};
}

GameplayTest::GameplayTest() {
    // Something other than where a fresh level's first press lands.
    vr::vehicle::ControlSettings::setMobileControlMode(vr::vehicle::ControlMode::Tilt);
    // Both scenes load as empty ones, so a test that leaves the level can check the active scene's
    // name without building any content.
    engine.registerScene(2, "Van_menu", [](vr::Engine&) {});
    engine.registerScene(3, "Van-gameplay", [](vr::Engine&) {});
}

// The control mode is static and outlives the fixture, so it is put back here to keep one test's
// choice from reaching the next.
GameplayTest::~GameplayTest() {
    vr::vehicle::ControlSettings::setMobileControlMode(vr::vehicle::ControlMode::TouchButtons);
}

vr::SceneObject& GameplayTest::named(std::string_view name) {
    vr::SceneObject* o = engine.findAny(name);
    if (!o) {
        ADD_FAILURE() << "no object named " << name;
        // A reference has to be returned and there is no object to refer to, so the test is ended
        // by an exception after the failure has recorded the name.
        throw std::runtime_error("missing fixture object");
    }
    return *o;
}

vr::SceneObject& GameplayTest::zone(const std::string& name, const std::string& tag,
                                    vr::Vec3 position, float size) {
    vr::SceneObject& z = engine.createObject(name);
    z.setTag(tag);
    z.setPosition(position);
    auto& box = z.addComponent<vr::BoxVolume>();
    box.isTrigger = true;
    // Only width and depth follow the size argument; the height stays 4.
    box.size = {size, 4, size};
    engine.createObject(name + "_marker", &z);
    return z;
}

void GameplayTest::moveVan(vr::Vec3 position) {
    van->setPosition(position);
    step(2);  // a fixed step of 0.02 s falls within any two frames of 1/60 s
}

void GameplayTest::start(int level) {
    build(level);
    // Tests count their delays from the end of this frame, in which the level's introduction
    // begins.
    step(1);
}

void GameplayTest::build(int level) {
    // Has to be stored before the first frame, when the manager sets up the level. The index is
    // not checked: a test may pass 5, and the lists below still hold entries 0 to 4.
    Menu_manager::VanLevels(engine) = level;
    vr::Engine& e = engine;
    // The active state is set before the caller adds components, so parts of an object made with
    // false are added while it is inactive.
    auto object = [&](const std::string& name, bool on = true) -> vr::SceneObject& {
        vr::SceneObject& o = e.createObject(name);
        o.setActive(on);
        return o;
    };
    // Makes count objects named with their index appended and returns them in index order. The
    // optional dress callback runs on each before refs() returns, which is why callers may pass
    // lambdas that capture locals by reference.
    auto refs = [&](const std::string& name, int count, bool on,
                    const std::function<void(vr::SceneObject&, int)>& dress = {}) {
        std::vector<vr::Ref<vr::SceneObject>> out;
        for (int i = 0; i < count; ++i) {
            vr::SceneObject& o = object(name + std::to_string(i), on);
            if (dress) dress(o, i);
            out.push_back(o.ref());
        }
        return out;
    };
    // Adding the index to the yaw gives each level a pose of its own: Startposi3 is at (3000, 0,
    // 0) with yaw 13, so a test comparing poses notices an entry taken from the wrong level.
    auto pose = [](vr::Vec3 offset, float yaw) {
        return [offset, yaw](vr::SceneObject& o, int i) {
            o.setPose(startOf(i) + offset, vr::Quat::yaw(yaw + static_cast<float>(i)));
        };
    };

    auto& render = e.world<vr::RenderState>().settings();
    render.fog = true;
    render.fogDensity = kFogDensity;

    // The van: kinematic until the introduction ends; both glides off.
    van = &object("PlayerVan1");
    van->setTag("Player");
    body = &van->addComponent<vr::Body>();
    body->isKinematic = true;
    van->addComponent<vr::BoxVolume>().size = {2, 2, 4.5f};
    controller = &van->addComponent<vr::vehicle::VanController>();
    van->addComponent<Player_van>();
    slip = &van->addComponent<sliping>();
    slip->target = refs("target", kLevels, true, pose({0, 0, 60}, 90));
    slip->setEnabled(false);
    endSlip = &van->addComponent<ending_slip>();
    endSlip->targetposi = refs("targetposi", kLevels, true, pose({0, 0, 30}, 180));
    endSlip->setEnabled(false);

    vr::SceneObject& manager = object("Van_manager");
    Van_manager& m = manager.addComponent<Van_manager>();
    vm = &m;
    m.PlayerVan1 = van->ref();
    m.pausepnl = object("pausepnl", false).ref();
    m.completepnl = object("completepnl", false).ref();
    m.loadingpnl = object("loadingpnl", false).ref();
    // The name is chosen by comparing addresses, and only the front door starts inactive. The
    // animators start without flags, which the door tests rely on when they count entries.
    for (auto* d : {&m.frontdoor, &m.sidedoor, &m.backdoor}) {
        const char* name = d == &m.frontdoor  ? "frontdoor"
                           : d == &m.sidedoor ? "sidedoor"
                                              : "backdoor";
        vr::SceneObject& door = object(name, d != &m.frontdoor);
        door.addComponent<vr::Animator>();
        *d = door.ref();
    }
    m.drivr_camra = object("drivr_camra", false).ref();
    m.controlpnl = object("controlpnl", false).ref();
    m.victorypnl = object("victorypnl", false).ref();
    m.char_control = object("char_control", false).ref();
    m.startbtn = object("startbtn", false).ref();
    m.driver = object("driver", false).ref();
    m.sidedoorbtn = object("sidedoorbtn", false).ref();
    m.sidedoor_closbtn = object("sidedoor_closbtn", false).ref();
    vr::SceneObject& walker = object("thirdperson");
    walker.setTag("Player");
    walker.addComponent<vr::Body>().isKinematic = true;
    walker.addComponent<vr::BoxVolume>().size = {0.6f, 1.8f, 0.6f};
    m.thirdperson = walker.ref();
    m.driverdoor = object("driverdoor").ref();
    m.driver1 = object("driver1", false).ref();
    m.backdoor_forpick = object("backdoor_forpick", false).ref();
    m.backdoor_close = object("backdoor_close", false).ref();
    m.firework = object("firework", false).ref();
    vr::SceneObject& sun = object("directionallight");
    // Soft is the authored value, so a memory tier that turns shadows off makes a visible change.
    sun.addComponent<vr::Light>().shadows = vr::LightShadows::Soft;
    m.directionallight = sun.ref();
    m.waver = object("waver").ref();

    m.Startposi = refs("Startposi", kLevels, true, pose({}, 10));
    m.levels = refs("levels", kLevels, false);
    m.timeline = refs("timeline", kLevels, false);
    m.instruction = refs("instruction", kLevels, false);
    // Four cameras for five levels, so the level index does not select one directly; the drop-off
    // expects camera 3 for both level 2 and level 3.
    m.playercamera = refs("playercamera", 4, false);
    m.move_passangrs = refs("move_passangrs", kLevels, false);
    m.sit_passangr = refs("sit_passangr", kLevels, false);
    m.drop_passangr = refs("drop_passangr", kLevels, false);
    // The driver's entry zones, far off the road so only a test's walk reaches them.
    auto drivercam = object("drivercam", false).ref();
    auto drivertimeline = object("drivertimeline", false).ref();
    std::vector<vr::Ref<vr::SceneObject>> cabDoors = {object("door0").ref(),
                                                      object("door1", false).ref()};
    m.doorpoint = refs("doorpoint", kLevels, false, [&](vr::SceneObject& o, int i) {
        o.setPosition(startOf(i) + vr::Vec3{0, 0, -500});
        auto& box = o.addComponent<vr::BoxVolume>();
        box.isTrigger = true;
        box.size = {3, 3, 3};
        e.createObject("doorpoint_marker" + std::to_string(i), &o);
        // All five seats share one camera, one timeline and the same pair of cab doors.
        auto& seat = o.addComponent<char_player>();
        seat.drivercam = drivercam;
        seat.timeline = drivertimeline;
        seat.door = cabDoors;
    });
    m.pickpoint = refs("pickpoint", kLevels, false);
    m.char_posi = refs("char_posi", kLevels, true, pose({5, 0, -20}, 30));
    m.Arrows = refs("Arrows", kLevels, false);
    m.btnz = refs("btnz", 2, true);
    // refs() gives its objects one common state, so the second button is switched off afterwards;
    // boarding swaps the two.
    m.btnz[1]->setActive(false);
    for (int i = 0; i < 7; ++i) {
        auto& source = object("Audio" + std::to_string(i)).addComponent<vr::AudioSource>();
        // Each clip has its own name, so a test can see when the clip of a source is replaced, as
        // when Audio0 goes from sound0 to the level's music.
        source.setClip(vr::makeSilentClip("sound" + std::to_string(i), 60));
        m.Audio.push_back(source.ref<vr::AudioSource>());
    }
    auto& camera = object("mycam").addComponent<vr::Camera>();
    camera.farClip = kFarClip;
    m.mycam = camera.ref<vr::Camera>();
    bodyMaterial = vr::makeMaterial("van_body", vr::kWhite);
    m.bodymatrial = {bodyMaterial};
    // One texture fewer than there are levels; level 4 is expected to use the first again.
    for (int i = 0; i < 4; ++i) m.plyrtexture.push_back(picture("plyrtexture" + std::to_string(i)));
    for (int i = 0; i < kLevels; ++i)
        m.musiclist.push_back(vr::makeSilentClip("musiclist" + std::to_string(i), 300));
    m.Totlcoins = object("Totlcoins").addComponent<vr::Text>("0").ref<vr::Text>();

    // Every level's passengers, far from every zone, each with one waypoint ahead.
    Pick_passanger& p = object("Pick_passanger").addComponent<Pick_passanger>();
    pick = &p;
    for (int i = 0; i < kPassengers; ++i) {
        // Dressed while inactive, so the path follower sees its waypoint when first enabled.
        vr::SceneObject& o = object("Passanger" + std::to_string(i), false);
        o.setPosition({static_cast<float>(i) * 10, 0, 5000});
        auto& flags = o.addComponent<vr::Animator>();
        // Passengers who are not sent off must still be idle at the end of a boarding test, so the
        // flag is set from the start.
        flags.setBool("idle", true);
        auto& walk = o.addComponent<vr::motion::PathFollower>();
        walk.waypoints = {o.position() + vr::Vec3{0, 0, 1}};
        // Nobody walks until boarding enables the follower; the waypoint is one unit ahead, so a
        // walk that has begun is soon finished.
        walk.setEnabled(false);
        o.setActive(true);
        p.Passanger.push_back(o.ref());
    }
}

}  // namespace game::testing
