/*
 * Drives the game's real scenes through a test engine, pressing buttons by name and stepping
 * frames, then checks what a player would see, hear or find stored. A test usually prepares
 * settings or launch options first, loads a scene, presses, steps, and reads back panels, settings
 * keys, opened links or queued sounds. The order matters: settings are read while a scene starts,
 * so they must be in place before the load. Settings outlive a scene load within a test, which is
 * how a second load of the menu stands for the next start of the game.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "game/shell/user_info.hpp"
#include "scenes/launch_options.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

// Waits are written in frames at this rate, so 3 * kFps + kFps / 2 is 210 frames, or 3.5 s.
constexpr int kFps = 60;

/// The game's real scenes, loaded directly.
class ShellTest : public EngineTest {
protected:
    ShellTest() {
        scenes::registerAll(engine);
    }
    // Loading takes effect at the start of the next frame, so the step is what brings the scene
    // up; without it a test would still look at the old one.
    void load(std::string_view scene) {
        engine.loadScene(scene);
        step();
    }
    // False covers both a missing object and one that is switched off. Tests that must tell the
    // two apart use findAny, which also returns inactive objects.
    bool active(std::string_view name) { return engine.find(name) != nullptr; }
    // Dereferences without a check, so it may be called only while a scene holding this component
    // is loaded. The reference dies with that scene; take it again after another load.
    game::Menu_manager& menu() { return *engine.findComponent<game::Menu_manager>(); }
    game::User_Info& profile() { return *engine.findComponent<game::User_Info>(); }
    void press(std::string_view name) {
        // A failed assertion in a helper returns from the helper alone; the calling test is marked
        // as failed but runs on.
        ASSERT_EQ(engine.world<UiSystem>().press(name), PressResult::Clicked) << name;
    }
};

// The pairs sit on both sides of the steps: 2048 MB still gives level 0 and 2049 gives 1, while
// 4096 gives 2 and 4097 gives 3.
TEST_F(ShellTest, SplashPicksQualityFromMemory) {
    const std::pair<int, int> cases[] = {{1024, 0}, {2048, 0}, {2049, 1}, {3072, 1},
                                         {4096, 2}, {4097, 3}, {16384, 3}};
    for (auto [memory, level] : cases) {
        platform.memoryMb = memory;
        load("Splash");
        step();
        EXPECT_EQ(engine.qualityLevel(), level) << memory << " MB";
    }
}

// The splash must run its timers although the scene before it left time standing still, so the
// scale has to be back at 1 within its first frame. The checks then fall one frame before a switch
// and on it: 209 frames still show the logo, the 210th shows the loading panel.
TEST_F(ShellTest, SplashShowsItsPanelsOnTimeEvenAfterTimeScaleZero) {
    engine.setTimeScale(0);
    engine.loadScene(scenes::kSplashScene);
    step();  // loads; the splash starts in this frame
    EXPECT_EQ(engine.timeScale(), 1.0);
    step(3 * kFps + kFps / 2 - 1);
    EXPECT_TRUE(active("logopnl"));
    EXPECT_FALSE(active("loading"));
    step();  // 3.5 s
    EXPECT_FALSE(active("logopnl"));
    EXPECT_TRUE(active("loading"));
    step(5 * kFps + kFps / 2);  // 9 s
    EXPECT_FALSE(active("loading"));
    EXPECT_TRUE(active("loading1"));
    step(3 * kFps + kFps / 2 - 1);
    EXPECT_NE(engine.activeSceneName(), "Van_menu");
    step(2);  // 12.5 s requests the menu; it loads at the next frame start
    EXPECT_EQ(engine.activeSceneName(), "Van_menu");
}

// The key is already 1 after the first load, yet the privacy panel is up: the menu decides on the
// old value and stores the new one in the same start. The second load finds the key and goes
// straight to the home panel.
TEST_F(ShellTest, FirstRunShowsPrivacyOnce) {
    load("Van_menu");
    EXPECT_EQ(settings.getInt("Getinfo"), 1);
    EXPECT_TRUE(active("privacypnl"));
    EXPECT_FALSE(active("homepnl"));
    load("Van_menu");
    EXPECT_FALSE(active("privacypnl"));
    EXPECT_TRUE(active("homepnl"));
}

// A scene left while paused would otherwise hand its zero time scale and zero volume on to the
// menu.
TEST_F(ShellTest, MenuStartResetsTimeAndSound) {
    engine.setTimeScale(0);
    engine.setMasterVolume(0);
    load("Van_menu");
    EXPECT_EQ(engine.timeScale(), 1.0);
    EXPECT_EQ(engine.masterVolume(), 1.0f);
}

TEST_F(ShellTest, LevelButtonsFollowTheUnlockKeys) {
    struct Case {
        std::vector<int> completed;
        std::vector<bool> usable, done, locked;
    };
    // Completed indices count from zero, and finishing a level opens the one after it: with 0 and
    // 1 done, buttons 0 to 2 are usable and 3 and 4 locked. The first button is usable with no
    // keys at all. Key 4 alone marks the fifth button done and removes its lock, but does not
    // enable it, because the levels before it are not done.
    const Case cases[] = {
        {{}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}},
        {{0, 1}, {1, 1, 1, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 0, 1, 1}},
        {{5, 9}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}},  // past the last button
        {{4}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 1}, {0, 1, 1, 1, 0}},     // the last level only
    };
    for (const auto& c : cases) {
        // Opening the store again empties it, so the keys of one row do not leak into the next.
        settings.openInMemory();
        for (int i : c.completed) settings.setInt("Quorlix" + std::to_string(i), 1);
        load("Van_menu");
        const auto& buttons = menu().lvlbuttons;
        ASSERT_EQ(buttons.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            SceneObject& b = *buttons[i];
            EXPECT_EQ(b.getComponent<Button>()->enabled(), c.usable[i]) << i;
            // The menu addresses these marks by position: child 0 is the done mark and child 1 the
            // lock. Swapping them in the scene would swap their meaning.
            EXPECT_EQ(b.child(0)->activeSelf(), c.done[i]) << i;
            EXPECT_EQ(b.child(1)->activeSelf(), c.locked[i]) << i;
        }
    }
}

TEST_F(ShellTest, UnlockKeysHaveNoPadding) {
    // A menu with eleven buttons reads "Quorlix10" for the eleventh.
    SceneObject& root = engine.createObject("menu");
    // The object stays inactive while it is put together, so the menu does not start before its
    // buttons and panels are assigned. Activating it at the end and stepping one frame runs that
    // start against the complete set.
    root.setActive(false);
    auto& m = root.addComponent<game::Menu_manager>();
    for (int i = 0; i < 11; ++i) {
        SceneObject& b = engine.createObject("b" + std::to_string(i), &root);
        b.addComponent<Button>();
        engine.createObject("done", &b).setActive(false);
        engine.createObject("lock", &b);
        m.lvlbuttons.push_back(b.ref());
    }
    // Both fields get an object of their own; the shared name does not matter, since they are
    // reached by reference.
    for (auto* field : {&m.homepnl, &m.privacypnl}) *field = engine.createObject("p").ref();
    m.username = engine.createObject("u").addComponent<Text>().ref<Text>();
    m.Totlcoins = engine.createObject("c").addComponent<Text>().ref<Text>();
    settings.setInt("Getinfo", 1);
    settings.setInt("Quorlix10", 1);
    settings.setInt("Quorlix010", 1);
    root.setActive(true);
    step();
    EXPECT_TRUE(m.lvlbuttons[10]->child(0)->activeSelf());
    EXPECT_FALSE(m.lvlbuttons[10]->child(1)->activeSelf());
    // The other ten must stay unmarked, so that a key ending in 10 is not taken for button 0 or
    // button 1.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(m.lvlbuttons[i]->child(0)->activeSelf()) << i;
}

TEST_F(ShellTest, ChoosingAnAvatarStoresItAndMarksOnlyIt) {
    settings.setInt("Getinfo", 1);
    load("Van_menu");
    press("open_profilepnl");
    press("SelectProfile2");
    EXPECT_EQ(settings.getInt("UserProfile"), 2);
    auto& p = profile();
    EXPECT_EQ(p.MenuProfile->picture, p.Avaterpicks[2]);
    // One mark in total together with mark 2 being lit rules out that any earlier choice is still
    // marked.
    int marks = 0;
    for (auto& m : p.selectedAvatar) marks += m->activeSelf();
    EXPECT_EQ(marks, 1);
    EXPECT_TRUE(p.selectedAvatar[2]->activeSelf());
}

TEST_F(ShellTest, AFlagCompletesTheProfileAndTheNameIsKept) {
    settings.setInt("Getinfo", 1);
    load("Van_menu");
    press("open_profilepnl");
    auto& p = profile();
    p.username->focus();
    p.username->type("Ada");
    // The edit has to be ended before moving on to the flag page, as typing alone does not finish
    // the entry.
    p.username->endEdit();
    press("Save_new");
    press("Selct_countryFlag3");
    EXPECT_EQ(settings.getInt("UserProfileInfo"), 1);
    EXPECT_EQ(settings.getInt("CountryProfile"), 3);
    // A second flag replaces the first and leaves the profile complete: the stored country goes
    // from 3 to 5 while the completion key stays 1.
    press("Selct_countryFlag5");
    EXPECT_EQ(settings.getInt("UserProfileInfo"), 1);
    EXPECT_EQ(settings.getInt("CountryProfile"), 5);

    load("Van_menu");  // the next start stores the name and the menu shows the profile
    EXPECT_EQ(settings.getString("UserName"), "Ada");
    auto& m = menu();
    // No avatar was chosen in this test, so the missing key reads as index 0 and the first picture
    // is shown, while the flag follows the stored 5.
    EXPECT_EQ(m.MenuProfile->picture, m.Avaterpicks[0]);
    EXPECT_EQ(m.Profilelogo->picture, m.logo[0]);
    EXPECT_EQ(m.ProfileCountry->picture, m.CountryFlag[5]);
    // The name reaches the menu's text a frame later than the pictures, hence the extra step.
    step();
    EXPECT_EQ(m.username->text(), "Ada");
}

TEST_F(ShellTest, StoredIndexOutsideThePicturesShowsTheFirstAndLogs) {
    settings.setInt("Getinfo", 1);
    // The profile has to count as complete, or the menu would have no reason to look up the stored
    // pictures.
    settings.setInt("UserProfileInfo", 1);
    settings.setInt("UserProfile", 99);
    settings.setInt("CountryProfile", -1);
    // The capture must exist before the load, because the messages are logged while the menu
    // starts. The valid ranges are inclusive: 0..5 means six avatars and 0..11 twelve flags.
    LogCapture capture(log);
    load("Van_menu");
    auto& m = menu();
    EXPECT_EQ(m.MenuProfile->picture, m.Avaterpicks[0]);
    EXPECT_EQ(m.ProfileCountry->picture, m.CountryFlag[0]);
    EXPECT_TRUE(capture.contains("avatar index 99 is outside 0..5; showing the first picture"));
    EXPECT_TRUE(capture.contains("country flag index -1 is outside 0..11"));
}

TEST_F(ShellTest, StartingALevelLoadsGameplayFourSecondsLater) {
    settings.setInt("Getinfo", 1);
    load("Van_menu");
    press("Play_van");
    // The start button stays disabled until a level has been picked, so it is pressed here without
    // the helper, which would demand a click.
    EXPECT_EQ(engine.world<UiSystem>().press("selectlvl"), PressResult::NotInteractable);
    press("lvlbuttons0");
    game::Menu_manager::VanLevels(engine) = 0;
    // With no level completed the third button is locked, so the choice is made by a direct call.
    // The index counts from zero, so 2 means level 3 and is still 2 once gameplay is loaded.
    menu().Select_vanlvl(2);  // level 3 as if it were open
    press("selectlvl");
    EXPECT_TRUE(active("loading"));
    // 240 frames make up the four seconds and leave the menu active; the frame after them performs
    // the requested load.
    step(4 * kFps);
    EXPECT_EQ(engine.activeSceneName(), "Van_menu");
    step();
    EXPECT_EQ(engine.activeSceneName(), "Van-gameplay");
    EXPECT_EQ(game::Menu_manager::VanLevels(engine), 2);
}

TEST_F(ShellTest, LinksAreEncodedAndOpenedThroughThePlatform) {
    settings.setInt("Getinfo", 1);
    load("Van_menu");
    press("Rateus");
    press("Moregame");
    press("Privacy");
    press("AD");
    // The platform double records the addresses in the order of the presses, so each index below
    // matches one button. The space in the developer's name must arrive as %20.
    ASSERT_EQ(platform.openedUrls.size(), 4u);
    EXPECT_EQ(platform.openedUrls[0], "https://play.google.com/store/apps/details?id=com.vanride.game");
    EXPECT_EQ(platform.openedUrls[1],
              "https://play.google.com/store/apps/developer?id=Vanride%20Studio&hl=en");
    EXPECT_EQ(platform.openedUrls[2],
              "https://vanride.example.org/2022/07/privacy-policy-guidelines.html");
    EXPECT_EQ(platform.openedUrls[3],
              "https://play.google.com/store/apps/details?id=com.vanride.citybus&hl=en");
    // The exit panel is opened before Yes is pressed, as its button belongs to that panel.
    press("open_exitpnl");
    press("Yes");
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(ShellTest, EveryProfilePageHasAWayBack) {
    settings.setInt("Getinfo", 1);
    load("Van_menu");
    press("open_profilepnl");
    step();
    ASSERT_TRUE(active("InfoPanel"));
    press("close_profilepnl");  // the first page closes the profile
    step();
    EXPECT_FALSE(active("profilepnl"));
    EXPECT_TRUE(active("homepnl"));

    press("open_profilepnl");
    press("Save_new");
    step();
    ASSERT_TRUE(active("flagpnl"));
    press("open_InfoPanel");  // the flag page goes back to the first
    step();
    EXPECT_TRUE(active("InfoPanel"));
    EXPECT_FALSE(active("flagpnl"));
    EXPECT_FALSE(settings.hasKey("UserProfileInfo")) << "going back chooses nothing";
}

// The ad test panel can remove ads for nothing: only a build or run that asks for it has it.
TEST_F(ShellTest, TheAdTestPanelIsInTheMenuOnlyWhenAskedFor) {
    settings.setInt("Getinfo", 1);
    for (bool asked : {false, true}) {
        // The option is set before the load because the menu is built from it. Searching with
        // findAny makes the negative case strict: the panel must be absent, not merely hidden.
        engine.world<scenes::LaunchOptions>().adTestPanel = asked;
        load("Van_menu");
        EXPECT_EQ(engine.findAny("testadspnl") != nullptr, asked);
        EXPECT_EQ(engine.world<UiSystem>().press("open_testadspnl") == PressResult::Clicked, asked);
    }
}

TEST_F(ShellTest, OnlyTheWeatherPresetInUseIsLit) {
    load("Van-gameplay");
    auto lit = [&] {
        std::vector<bool> out;
        for (const char* name : {"Day_Weather", "Rain_Weather", "Evining_Weather"})
            out.push_back(engine.findAny(name)->getComponent<Image>()->color == scenes::kButton);
        return out;
    };
    // Checked before any press, so the highlight must already match the look the scene starts
    // with.
    EXPECT_EQ(lit(), (std::vector<bool>{true, false, false})) << "the start look is the day's";
    // Day comes last because it is lit at the start; its row then proves a change back from rain
    // rather than an untouched state.
    for (auto [name, expected] : {std::pair{"Evining_Weather", std::vector<bool>{false, false, true}},
                                  std::pair{"Rain_Weather", std::vector<bool>{false, true, false}},
                                  std::pair{"Day_Weather", std::vector<bool>{true, false, false}}}) {
        press(name);
        step();
        EXPECT_EQ(lit(), expected) << name;
    }
}

// Sound -----------------------------------------------------------------------------------------

/// Runs for that long in frames of dt, gathering the clip names of the one-shots queued.
std::vector<std::string> oneShotsDuring(Engine& engine, double seconds,
                                        Ticks dt = kTicksPerSecond / kFps) {
    std::vector<std::string> heard;
    auto& audio = engine.world<AudioSystem>();
    // Time is summed in whole frames, so the run lasts at least as long as asked: at 0.1 s per
    // frame, 33 s takes about 330 frames.
    for (Ticks run = 0; run < secondsToTicks(seconds); run += dt) {
        engine.frame(dt);
        // Draining empties the queue every frame. The first drain also returns what was queued
        // before the call, which is how a press made just beforehand is counted, and why tests
        // drain once themselves before the part they measure.
        for (const AudioEvent& e : audio.drainEvents())
            if (e.kind == AudioEvent::Kind::OneShot && e.clip) heard.push_back(e.clip->name);
    }
    return heard;
}

// Matching by prefix lets numbered or otherwise suffixed variants of a clip count as the same
// sound.
int countOf(const std::vector<std::string>& names, std::string_view prefix) {
    return static_cast<int>(std::count_if(names.begin(), names.end(),
                                          [&](const std::string& n) { return n.starts_with(prefix); }));
}

TEST_F(ShellTest, EveryButtonPressClicksOnceAndTheClickOutlivesTheScene) {
    load("Van_menu");
    load("Van_menu");  // past the first run's privacy panel
    auto& audio = engine.world<AudioSystem>();
    // Drops whatever the two loads queued, so the count below belongs to the press alone.
    audio.drainEvents();
    press("Privacy");
    EXPECT_EQ(countOf(oneShotsDuring(engine, 0.1), "click"), 1);
    // Two presses within one frame are one click, not a pile-up.
    press("Rateus");
    // No frame runs between this press and the one before it, so both fall into the same frame.
    press("Moregame");
    EXPECT_EQ(countOf(oneShotsDuring(engine, 0.1), "click"), 1);
    EXPECT_EQ(countOf(oneShotsDuring(engine, 1.0), "click"), 0) << "no press, no click";

    load("Van-gameplay");
    SceneObject* clicks = engine.findAny("ui_sound");
    ASSERT_NE(clicks, nullptr);
    EXPECT_TRUE(clicks->keptAlive());
    audio.drainEvents();
    press("Day_Weather");
    EXPECT_EQ(countOf(oneShotsDuring(engine, 0.1), "click"), 1);
}

TEST_F(ShellTest, MenuMusicPlaysOnTheMusicVolumeAndEndsWithTheMenu) {
    load("Van_menu");
    SceneObject* player = engine.findAny("menumusic");
    ASSERT_NE(player, nullptr);
    auto* music = player->getComponent<AudioSource>();
    ASSERT_TRUE(music->isPlaying());
    auto& audio = engine.world<AudioSystem>();
    // The three gains differ only in the middle one, so a result of 0.25 shows which of them is
    // applied to this source.
    audio.setMix({1.0f, 0.25f, 1.0f});
    EXPECT_FLOAT_EQ(audio.gainFor(*music), 0.25f) << "the music volume, not the effects'";
    // The raw pointers are dangling once the menu is unloaded. The reference can still be asked
    // and turns false, so it is what the test checks after the load.
    const Ref<AudioSource> held = music->ref<AudioSource>();
    load("Van-gameplay");
    EXPECT_FALSE(held) << "gone with the menu";
    EXPECT_EQ(engine.findAny("menumusic"), nullptr);
}

TEST_F(ShellTest, ThunderRollsOnlyWhileItRains) {
    load("Van-gameplay");
    SceneObject* storm = engine.findAny("storm");
    ASSERT_NE(storm, nullptr);
    EXPECT_TRUE(storm->isDescendantOf(*engine.findAny("rain"))) << "the storm comes with the rain";
    // Frames of a tenth of a second keep the long waits cheap: 120 s takes about 1200 frames
    // instead of 7200.
    constexpr Ticks kCoarse = kTicksPerSecond / 10;
    EXPECT_EQ(countOf(oneShotsDuring(engine, 120, kCoarse), "thunder"), 0) << "start preset";
    press("Rain_Weather");
    // The first flash comes within offMax (30 s) and its thunder up to 2 s later.
    EXPECT_GE(countOf(oneShotsDuring(engine, 33, kCoarse), "thunder"), 1);
    press("Day_Weather");
    // Asked without stepping a frame, so leaving the rain must hide the flash at once, even in the
    // middle of a strike.
    EXPECT_FALSE(engine.findAny("lightning")->activeInHierarchy()) << "no flash left lit";
    EXPECT_EQ(countOf(oneShotsDuring(engine, 120, kCoarse), "thunder"), 0) << "day preset";
    press("Evining_Weather");
    EXPECT_EQ(countOf(oneShotsDuring(engine, 60, kCoarse), "thunder"), 0) << "evening preset";
}

TEST_F(ShellTest, TheEngineLoopPausesWithTheGameAndComesBackOnResume) {
    load("Van-gameplay");
    press("Skip");
    step(kFps);
    auto* van = engine.findComponent<vehicle::VanController>();
    ASSERT_NE(van, nullptr);
    auto* loop = engine.findAny("engine_sound")->getComponent<AudioSource>();
    EXPECT_FALSE(loop->isPlaying()) << "the engine is off until started";
    van->engineRunning = true;  // as Start does once its wait is over
    step(kFps);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_GT(loop->volume, 0.0f);

    press("Game_Pause");
    step(kFps);
    // Paused and stopped are different states: the loop must be silent yet still held as paused,
    // so that resuming can continue it.
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_TRUE(loop->isPaused());
    EXPECT_EQ(engine.masterVolume(), 0.0f);
    step(5 * kFps);  // the pause panel is up
    press("Game_resume");
    step(kFps);
    EXPECT_TRUE(loop->isPlaying());
}

}  // namespace
}  // namespace vr::testing
