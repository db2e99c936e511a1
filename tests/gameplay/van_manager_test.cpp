// The level manager: start-up per level, memory tiers, the introduction's two endings, pause,
// controls, leaving the level and handing the van back after boarding.
#include <string>
#include <utility>
#include <vector>

#include "game/shell/menu_manager.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "tests/gameplay/gameplay_fixture.hpp"

namespace game::testing {
namespace {

using vr::vehicle::ControlMode;
using vr::vehicle::ControlSettings;

// Gives the fixture's name for a list element: at("levels", 3) is "levels3".
std::string at(const char* name, int i) {
    return name + std::to_string(i);
}

// Start-up ----------------------------------------------------------------------------------------

struct StartCase {
    int level;
    const char* texture;
};

class StartUp : public GameplayTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, PlacesTheVanAndDriverAndSwitchesOnTheLevel) {
    const auto [L, texture] = GetParam();
    // Time scale and volume are moved off their normal values so that start-up has something to
    // reset.
    engine.setTimeScale(0.5);
    engine.setMasterVolume(0.25f);
    start(L);

    EXPECT_EQ(Van_manager::Instance.get(), vm);
    EXPECT_EQ(engine.timeScale(), 1.0);
    EXPECT_EQ(engine.masterVolume(), 1.0f);
    // The fixture gives each level its own start pose, so a van placed by the wrong entry fails
    // here.
    EXPECT_EQ(van->position(), named(at("Startposi", L)).position());
    EXPECT_EQ(van->rotation(), named(at("Startposi", L)).rotation());
    EXPECT_EQ(named("thirdperson").position(), named(at("char_posi", L)).position());
    EXPECT_EQ(named("thirdperson").rotation(), named(at("char_posi", L)).rotation());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        for (const char* name : {"levels", "sit_passangr", "move_passangrs", "timeline"})
            EXPECT_EQ(active(at(name, i)), i == L) << name;
        // Off for the running level too: the instruction appears only when the introduction ends.
        EXPECT_FALSE(active(at("instruction", i)));
    }
    // Stops the test when no texture was set, since the next line reads through the pointer.
    ASSERT_TRUE(bodyMaterial->mainTexture);
    EXPECT_EQ(bodyMaterial->mainTexture->name, texture);
    // Only level 2 starts with the driver at the wheel.
    EXPECT_EQ(active("driverdoor"), L != 2);
    EXPECT_EQ(active("frontdoor"), L == 2);
    EXPECT_EQ(active("driver1"), L == 2);
    // Sequence names count levels from one, so level 0 runs Delaytime_lvl1.
    EXPECT_TRUE(vm->isSequenceRunning(at("Delaytime_lvl", L + 1)));
}

// There are four textures for five levels, and level 4 comes back to the first.
INSTANTIATE_TEST_SUITE_P(Levels, StartUp,
                         ::testing::Values(StartCase{0, "plyrtexture0"},
                                           StartCase{1, "plyrtexture1"},
                                           StartCase{2, "plyrtexture2"},
                                           StartCase{3, "plyrtexture3"},
                                           StartCase{4, "plyrtexture0"}));

// The device memory and the render settings that start-up must have chosen for it.
struct MemoryCase {
    int mb;
    float farClip;
    bool fog;
    vr::LightShadows shadows;
    float fogDensity;
};

class MemoryTiers : public GameplayTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryTiers, TradeViewDistanceFogAndShadowsForMemory) {
    const MemoryCase c = GetParam();
    platform.memoryMb = c.mb;
    // Built without a frame, because the memory size and the extra cameras must be in place before
    // the manager's start-up reads them.
    build(0);
    // The level is seen through more cameras than the main one, some not yet active.
    auto& driving = named("drivr_camra").addComponent<vr::Camera>();
    driving.farClip = 600;
    auto& intro = engine.createObject("timeline0_camera", &named("timeline0")).addComponent<vr::Camera>();
    intro.farClip = 800;
    step(1);
    const auto& render = engine.world<vr::RenderState>().settings();
    EXPECT_EQ(vm->mycam->farClip, c.farClip);
    // A row that keeps the main camera's authored distance stands for a tier that leaves cameras
    // alone, so the other two must keep their 600 and 800. In the 2048 row all three become 100
    // instead.
    const bool tuned = c.farClip != kFarClip;
    EXPECT_EQ(driving.farClip, tuned ? c.farClip : 600);
    EXPECT_EQ(intro.farClip, tuned ? c.farClip : 800);
    EXPECT_EQ(render.fog, c.fog);
    EXPECT_EQ(render.fogDensity, c.fogDensity);
    EXPECT_EQ(named("directionallight").getComponent<vr::Light>()->shadows, c.shadows);
}

constexpr auto kSoft = vr::LightShadows::Soft;
constexpr auto kNone = vr::LightShadows::None;
// The rows sit on both sides of each limit, which belongs to the lower tier: 2048 still gives 100
// and no fog, 2049 gives 200 with fog. From 3073 to 4096 only the fog density changes, and from
// 4097 everything stays as authored.
INSTANTIATE_TEST_SUITE_P(Thresholds, MemoryTiers,
                         ::testing::Values(MemoryCase{1024, 100, false, kNone, kFogDensity},
                                           MemoryCase{2048, 100, false, kNone, kFogDensity},
                                           MemoryCase{2049, 200, true, kSoft, kFogDensity},
                                           MemoryCase{3072, 200, true, kSoft, kFogDensity},
                                           MemoryCase{3073, kFarClip, true, kSoft, 0.002f},
                                           MemoryCase{4096, kFarClip, true, kSoft, 0.002f},
                                           MemoryCase{4097, kFarClip, true, kSoft, kFogDensity}));

TEST_F(GameplayTest, LevelIndexWithoutEntriesIsRefusedWithOneLinePerArray) {
    // Capturing has to begin before start(), since the lines are logged during the first frame.
    vr::LogCapture lines(log);
    start(5);
    const std::vector<std::pair<vr::LogLevel, std::string>> expected = {
        {vr::LogLevel::Error, "Startposi[5] is outside the 5 authored entries; step skipped"},
        {vr::LogLevel::Error, "char_posi[5] is outside the 5 authored entries; step skipped"},
        {vr::LogLevel::Error, "levels[5] is outside the 5 authored entries; step skipped"},
        {vr::LogLevel::Error, "sit_passangr[5] is outside the 5 authored entries; step skipped"},
        {vr::LogLevel::Error, "move_passangrs[5] is outside the 5 authored entries; step skipped"},
    };
    // Compares the whole log in order, so an extra line, a repeated one or a changed order of the
    // start-up steps fails as well.
    EXPECT_EQ(lines.lines, expected);
    EXPECT_EQ(Van_manager::Instance.get(), vm);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(active(at("timeline", i)));
    step(60);  // the frames go on
    EXPECT_EQ(vm->Totlcoins->text(), "0");
}

// Introduction ------------------------------------------------------------------------------------

struct IntroCase {
    // The introduction's length for the level and the object its end switches on.
    int level;
    double seconds;
    const char* shown;  // what the end of the introduction switches on
};

class Introduction : public GameplayTest, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(Introduction, EndsByItsTimerOnTheExactFrame) {
    const auto [L, seconds, shown] = GetParam();
    start(L);
    // For level 0 this is 2729 of 2730 frames: the introduction must still be running here and be
    // over one step later.
    step(frames(seconds) - 1);
    EXPECT_TRUE(active(at("timeline", L)));
    EXPECT_FALSE(active(at("instruction", L)));
    EXPECT_TRUE(body->isKinematic);
    step(1);
    EXPECT_FALSE(active(at("timeline", L)));
    EXPECT_TRUE(active(shown));
    // The counterpart of the shown object must stay off. Level 2 starts with the driver at the
    // wheel and gets the driving camera; the others get the walking controls.
    EXPECT_FALSE(active(L == 2 ? "char_control" : "drivr_camra"));
    EXPECT_TRUE(active(at("instruction", L)));
    EXPECT_TRUE(active(at("doorpoint", L)));
    EXPECT_TRUE(van->activeSelf());
    EXPECT_FALSE(body->isKinematic);
}

INSTANTIATE_TEST_SUITE_P(Levels, Introduction,
                         ::testing::Values(IntroCase{0, 45.5, "char_control"},
                                           IntroCase{1, 43.5, "char_control"},
                                           IntroCase{2, 62.0, "drivr_camra"},
                                           IntroCase{3, 50.0, "char_control"},
                                           IntroCase{4, 38.5, "char_control"}));

TEST_F(GameplayTest, SkipEndsTheIntroductionOnceAndStopsItsTimer) {
    build(3);
    // Switched off before the first frame so that the check after Skip() proves it brings the van
    // back.
    van->setActive(false);
    step(1);
    vm->Start_engin();  // a pending sequence of the manager: Skip drops it too
    step(10);
    vm->Skip();
    EXPECT_FALSE(vm->isSequenceRunning("Delaytime_lvl4"));
    EXPECT_FALSE(vm->isSequenceRunning("Wait_time"));
    EXPECT_TRUE(van->activeSelf());
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(active("timeline3"));
    EXPECT_TRUE(active("char_control"));
    EXPECT_TRUE(active("instruction3"));
    EXPECT_TRUE(active("doorpoint3"));

    // Had the timer survived, its end would undo these.
    body->isKinematic = true;
    named("instruction3").setActive(false);
    named("timeline3").setActive(true);
    // Level 3's introduction lasts 50 s and ten frames have already passed, so this runs beyond
    // the moment its timer would have fired.
    step(frames(50));
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(active("instruction3"));
    EXPECT_TRUE(active("timeline3"));
    // The engine's music would have started 3.5 s after Start_engin(), so silence shows that this
    // sequence was dropped too.
    EXPECT_FALSE(audio(0).isPlaying());
}

// A pause or a leave pressed during the introduction put the loading panel up; Skip in between
// must not strand it there.
struct PendingCase {
    // A button that puts the loading panel up, and what must follow once its own sequence ends.
    const char* what;
    void (*press)(Van_manager&);
    double after;       // seconds from the press until the panel goes
    const char* scene;  // the scene it leaves for; nullptr: the pause panel replaces the loading one
    // GoogleTest finds this by argument-dependent lookup and prints the short name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.what; }
};

class SkipWhilePending : public GameplayTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(SkipWhilePending, LeavesTheLoadingPanelToItsSequence) {
    const PendingCase c = GetParam();
    start(1);
    step(frames(2));
    c.press(*vm);
    step(frames(1));
    vm->Skip();
    EXPECT_FALSE(vm->isSequenceRunning("Delaytime_lvl2"));
    EXPECT_TRUE(active("loadingpnl"));
    // One second was stepped before Skip(), so with after = 4 this brings the total to 4 s from
    // the press.
    step(frames(c.after - 1));
    if (!c.scene) {
        EXPECT_FALSE(active("loadingpnl"));
        EXPECT_TRUE(active("pausepnl"));
        return;
    }
    // The load is requested on the last of those frames and the scene changes on the next one.
    step(1);
    EXPECT_EQ(engine.activeSceneName(), c.scene);
}

// The last argument names each case after its what field, so those texts must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SkipWhilePending,
    ::testing::Values(PendingCase{"pause", [](Van_manager& m) { m.Game_Pause(); }, 4, nullptr},
                      PendingCase{"home", [](Van_manager& m) { m.Home_van(); }, 4, "Van_menu"},
                      PendingCase{"restart", [](Van_manager& m) { m.Restart_van(); }, 4,
                                  "Van-gameplay"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(GameplayTest, SkipInLevelTwoShowsTheDrivingCamera) {
    start(2);
    vm->Skip();
    EXPECT_TRUE(active("drivr_camra"));
    EXPECT_FALSE(active("char_control"));
}

// Engine, pause, controls -------------------------------------------------------------------------

TEST_F(GameplayTest, EngineStartPlaysTheLevelsMusicAfterThreeAndAHalfSeconds) {
    start(1);
    vm->Start_engin();
    EXPECT_TRUE(body->interpolate);
    step(frames(3.5) - 1);
    // Until frame 210 after the press the source keeps the clip the fixture gave it.
    EXPECT_EQ(audio(0).clip()->name, "sound0");
    step(1);
    EXPECT_EQ(audio(0).clip()->name, "musiclist1");
    EXPECT_TRUE(audio(0).isPlaying());
}

TEST_F(GameplayTest, PauseShowsThePanelFourSecondsLaterAndResumeUndoesIt) {
    start(0);
    vm->Skip();
    audio(0).play();
    // Set by hand so that the pause has a running engine to stop and the resume one to restore.
    controller->engineRunning = true;
    vm->Game_Pause();
    EXPECT_TRUE(audio(0).isPaused());
    EXPECT_EQ(engine.masterVolume(), 0.0f);
    EXPECT_TRUE(active("loadingpnl"));
    EXPECT_FALSE(controller->engineRunning);
    EXPECT_EQ(body->drag, 2.5f);
    // The pause leaves the time scale alone, and the wait for its panel is counted in the frames
    // that follow.
    EXPECT_EQ(engine.timeScale(), 1.0);

    step(frames(4) - 1);
    EXPECT_FALSE(active("pausepnl"));
    EXPECT_TRUE(active("loadingpnl"));
    step(1);
    EXPECT_TRUE(active("pausepnl"));
    EXPECT_FALSE(active("loadingpnl"));

    vm->Game_resume();
    EXPECT_FALSE(active("pausepnl"));
    EXPECT_EQ(engine.masterVolume(), 1.0f);
    EXPECT_EQ(body->drag, 0.01f);
    EXPECT_TRUE(controller->engineRunning);
    EXPECT_TRUE(audio(0).isPlaying());
}

// Resume gives the van back the engine state the pause found: a van not yet started (or with
// nobody at the wheel) stays parked, whatever keys are held.
struct ResumeCase {
    // what names the case in the test output; the other fields are the engine state before the
    // pause, the steps taken under it and the state expected after the resume.
    const char* what;
    bool runningAtPause;
    int pauses;             // pressed one after another before the resume
    bool startedWhilePaused;
    bool runningAfter;
    friend void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.what; }
};

class ResumeEngine : public GameplayTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeEngine, RestoresTheEngineThePauseFound) {
    const ResumeCase c = GetParam();
    start(0);
    vm->Skip();  // the van is free to move from here on
    step(1);
    controller->engineRunning = c.runningAtPause;
    // A second press finds the engine already stopped by the first. It must not take that as the
    // state to restore, or DrivingPausedTwice would end with a parked van.
    for (int i = 0; i < c.pauses; ++i) {
        vm->Game_Pause();
        step(frames(1));
    }
    // An engine started under the pause must keep running after the resume, although the pause
    // found it off.
    if (c.startedWhilePaused) controller->engineRunning = true;
    // Long enough for the last pause's 4 s wait to end, so the resume comes with the pause panel
    // up.
    step(frames(4));
    vm->Game_resume();
    EXPECT_EQ(controller->engineRunning, c.runningAfter);

    // The engine flag alone would not show that the van obeys it, so two seconds of throttle must
    // move the van in just the cases where the engine runs.
    const vr::Vec3 parked = van->position();
    engine.input().throttle = 1;
    step(frames(2));
    engine.input().throttle = 0;
    EXPECT_EQ(van->position() != parked, c.runningAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResumeEngine,
    ::testing::Values(ResumeCase{"NotStarted", false, 1, false, false},
                      ResumeCase{"Driving", true, 1, false, true},
                      ResumeCase{"DrivingPausedTwice", true, 2, false, true},
                      ResumeCase{"NotStartedPausedTwice", false, 2, false, false},
                      ResumeCase{"StartedUnderThePause", false, 1, true, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(GameplayTest, ResumeWithoutAPauseLeavesTheEngineAlone) {
    start(0);
    // Nothing was remembered by a pause, so the resume must not start an engine that was off.
    vm->Game_resume();
    EXPECT_FALSE(controller->engineRunning);
}

TEST_F(GameplayTest, ControlModeCyclesFromTouchButtonsWhateverTheMenuChose) {
    start(0);
    // Makes sure the first press has a change to make; were the mode already TouchButtons, a press
    // that did nothing would pass.
    ASSERT_EQ(ControlSettings::mobileControlMode(), ControlMode::Tilt);
    // Four presses go once round the three modes and back to the first, so the wrap is covered
    // too.
    const ControlMode expected[] = {ControlMode::TouchButtons, ControlMode::SteeringWheel,
                                    ControlMode::Tilt, ControlMode::TouchButtons};
    for (ControlMode mode : expected) {
        vm->Change_Controls();
        EXPECT_EQ(ControlSettings::mobileControlMode(), mode);
    }
}

// Leaving the level -------------------------------------------------------------------------------

struct LeaveCase {
    // A plain function: g++ 12's UBSan misreports calls through member-function pointers.
    void (*press)(Van_manager&);
    // The level stored before the press; levelAfter is the one that must be stored once the new
    // scene is active.
    int level;
    const char* scene;
    int levelAfter;
};

class Leaving : public GameplayTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, LoadsItsSceneFourSecondsAfterThePress) {
    const LeaveCase c = GetParam();
    start(c.level);
    c.press(*vm);
    EXPECT_TRUE(active("loadingpnl"));
    // The request must appear on frame 240 and not before; the scene itself changes one frame
    // later.
    step(frames(4) - 1);
    EXPECT_FALSE(engine.sceneLoadPending());
    step(1);
    EXPECT_TRUE(engine.sceneLoadPending());
    step(1);  // the fixture's objects are gone from here on
    EXPECT_EQ(engine.activeSceneName(), c.scene);
    // Read through the engine, since the manager went with the old scene while the stored level
    // has to survive the change.
    EXPECT_EQ(Menu_manager::VanLevels(engine), c.levelAfter);
}

// Next_van() adds one to the level and reloads the gameplay scene, except at level 4, the last,
// where it goes to the menu and the level stays 4. Home and restart leave the level as it was.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Leaving,
    ::testing::Values(LeaveCase{[](Van_manager& m) { m.Home_van(); }, 2, "Van_menu", 2},
                      LeaveCase{[](Van_manager& m) { m.Restart_van(); }, 3, "Van-gameplay", 3},
                      LeaveCase{[](Van_manager& m) { m.Next_van(); }, 0, "Van-gameplay", 1},
                      LeaveCase{[](Van_manager& m) { m.Next_van(); }, 1, "Van-gameplay", 2},
                      LeaveCase{[](Van_manager& m) { m.Next_van(); }, 3, "Van-gameplay", 4},
                      LeaveCase{[](Van_manager& m) { m.Next_van(); }, 4, "Van_menu", 4}));

// Boarding ends -----------------------------------------------------------------------------------

class CloseButton : public GameplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloseButton, ClosesTheFrontDoorInLevelsTwoAndThreeOnly) {
    const int L = GetParam();
    start(L);
    vm->Closebtn();
    const bool closes = L == 2 || L == 3;
    EXPECT_EQ(animator("frontdoor").getBool("frontdoorclos"), closes);
    // Closing must also write the opening flag; in the other levels the door's animator must not
    // be touched.
    EXPECT_EQ(animator("frontdoor").bools().count("frontdoropen"), closes ? 1u : 0u);
    EXPECT_EQ(audio(2).isPlaying(), closes);
}

// Range excludes its end, so this runs levels 0 to 4.
INSTANTIATE_TEST_SUITE_P(Levels, CloseButton, ::testing::Range(0, 5));

TEST_F(GameplayTest, CloseButtonHandsTheVanBackInTwoSteps) {
    start(4);
    // Outside level 2, Skip() leaves the driving camera off, so finding it on later is the close
    // button's doing.
    vm->Skip();
    // From here the van is put into the state of a boarding stop: held still with high drag, the
    // glide on, two passenger cameras on, the boarding sound playing and the music paused.
    body->isKinematic = true;
    body->drag = 5.5f;
    slip->setEnabled(true);
    for (int i : {0, 3}) named(at("playercamera", i)).setActive(true);
    audio(4).play();
    audio(0).pause();

    vm->Closebtn();
    // The first step is due on frame 90 after the press; one frame earlier nothing has been handed
    // back.
    step(frames(1.5) - 1);
    EXPECT_TRUE(slip->enabled());
    EXPECT_FALSE(active("controlpnl"));
    step(1);
    EXPECT_FALSE(slip->enabled());
    EXPECT_EQ(body->drag, 0.01f);
    EXPECT_TRUE(body->interpolate);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(active("playercamera0"));
    EXPECT_FALSE(active("playercamera3"));
    EXPECT_TRUE(active("drivr_camra"));
    EXPECT_TRUE(active("controlpnl"));
    // The arrows belong to the second step and must not come on with the camera and the controls.
    EXPECT_FALSE(active("Arrows4"));

    // The second step is checked once 180 frames have passed since the press, not on its exact
    // frame.
    step(frames(1.5));
    EXPECT_TRUE(audio(0).isPlaying());
    EXPECT_TRUE(audio(4).isPaused());
    EXPECT_TRUE(active("Arrows4"));
    // Stops before 4, which is the level being played and whose arrows have just been found on.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(active(at("Arrows", i)));
}

TEST_F(GameplayTest, CoinTextFollowsTheStoreEveryFrame) {
    start(0);
    // Only the store is written; the text has to pick the new value up within the next frame
    // without being told.
    settings.setInt("coins", 1234);
    step(1);
    EXPECT_EQ(vm->Totlcoins->text(), "1234");
}

}  // namespace
}  // namespace game::testing
