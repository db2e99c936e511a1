// The gameplay scene as built for the player: what its panels cover, where its zones reach, how
// low-memory devices see it and how many musics it plays. Paths a player can take that the
// components' own tests, on a scene of their own, cannot show.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "game/gameplay/sliping.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "game/world/random_sounds_script.hpp"
#include "platform/motion/cut_scene.hpp"
#include "scenes/level_data.hpp"
#include "scenes/scenes.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

using vr::SceneObject;
using vr::Vec2;
using vr::Vec3;

constexpr int kFps = 60;

int frames(double seconds) {
    return static_cast<int>(seconds * kFps + 0.5);
}

class GameplaySceneTest : public vr::testing::EngineTest {
protected:
    GameplaySceneTest() { scenes::registerAll(engine); }

    void load(int level) {
        Menu_manager::VanLevels(engine) = level;
        engine.loadScene(scenes::kGameplayScene);
        step();
        vm = Van_manager::Instance.get();
        ASSERT_NE(vm, nullptr);
    }
    SceneObject& named(std::string_view name) {
        SceneObject* o = engine.findAny(name);
        if (!o) throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
    vr::UiSystem& ui() { return engine.world<vr::UiSystem>(); }
    vr::Body& vanBody() { return *vm->PlayerVan1->getComponent<vr::Body>(); }

    /// Every active and enabled button drawn, with the centre of its rectangle.
    std::vector<std::pair<vr::Button*, Vec2>> drawnButtons() {
        std::vector<std::pair<vr::Button*, Vec2>> out;
        for (const vr::UiElement& e : ui().elementsInDrawOrder())
            if (auto* b = e.object->getComponent<vr::Button>(); b && b->isActiveAndEnabled())
                out.push_back({b, e.screenRect.position() + e.screenRect.size() * 0.5f});
        return out;
    }

    /// A pointer at any of the buttons lands on the panel.
    void expectCovered(const std::vector<std::pair<vr::Button*, Vec2>>& buttons, SceneObject& panel) {
        for (const auto& [button, centre] : buttons) {
            SCOPED_TRACE(button->object().path());
            SceneObject* hit = ui().hitTest(centre);
            ASSERT_NE(hit, nullptr);
            EXPECT_TRUE(hit == &panel || hit->isDescendantOf(panel)) << hit->path();
        }
    }

    /// Carries the kinematic van in half-metre steps along the road, `across` metres right of
    /// its centreline, from `from` to `to` metres along the route.
    void driveAlong(int level, float across, float from, float to) {
        const auto& route = scenes::level(level).route;
        vanBody().isKinematic = true;
        for (float at = from; at <= to; at += 0.5f) {
            const scenes::Pose p = scenes::routePose(route, at);
            vm->PlayerVan1->setPose(p.toWorld({across, 0, 0}), p.rotation());
            step();
        }
    }

    Van_manager* vm = nullptr;
};

// Panels ------------------------------------------------------------------------------------------

TEST_F(GameplaySceneTest, LoadingAndFullScreenPanelsCoverEveryControlBelowThem) {
    load(0);
    auto buttons = drawnButtons();
    const auto skip = std::find_if(buttons.begin(), buttons.end(),
                                   [](const auto& b) { return b.first->object().name() == "Skip"; });
    ASSERT_NE(skip, buttons.end()) << "the introduction's skip button is up";
    ASSERT_EQ(ui().hitTest(skip->second), &skip->first->object());

    for (const char* name : {"loadingpnl", "pausepnl", "victorypnl", "completepnl"}) {
        SCOPED_TRACE(name);
        SceneObject& panel = named(name);
        panel.setActive(true);
        expectCovered(buttons, panel);
        panel.setActive(false);
    }

    // A tap on Skip while the pause's loading panel is up reaches nothing.
    vm->Game_Pause();
    ui().pointerDown(skip->second);
    ui().pointerUp(skip->second);
    step();
    EXPECT_TRUE(named("timeline0").activeSelf());
    step(frames(4));
    EXPECT_FALSE(named("loadingpnl").activeSelf());
    EXPECT_TRUE(named("pausepnl").activeSelf());
}

TEST_F(GameplaySceneTest, BackPausesResumesAndClosesWhatOpensOverThePausePanel) {
    // What Escape presses in a level, headless: the game's own chooser over the built panels.
    load(0);
    vm->Skip();
    step(frames(1));
    auto back = [&]() -> std::string {
        vr::Button* b = ui().backButton();
        return b ? b->operationName() : "nothing";
    };
    EXPECT_EQ(back(), "Game_Pause");
    ASSERT_EQ(ui().press("Game_Pause"), vr::PressResult::Clicked);
    step();
    ASSERT_TRUE(named("loadingpnl").activeSelf());
    EXPECT_EQ(back(), "nothing") << "the pause's loading panel covers every button";
    step(frames(4));
    EXPECT_EQ(back(), "Game_resume");
    ASSERT_EQ(ui().press("open_optionspnl"), vr::PressResult::Clicked);
    EXPECT_EQ(back(), "close_optionspnl");
    ui().backButton()->click();
    EXPECT_EQ(back(), "Game_resume");
    ui().backButton()->click();
    step();
    EXPECT_FALSE(named("pausepnl").activeSelf());
}

TEST_F(GameplaySceneTest, TheMenusLoadingPanelCoversEveryControl) {
    settings.setInt("Getinfo", 1);  // past the first-run privacy panel
    engine.loadScene(scenes::kMenuScene);
    step();
    auto buttons = drawnButtons();
    ASSERT_FALSE(buttons.empty());
    named("loading").setActive(true);
    expectCovered(buttons, named("loading"));
}

// Zones -------------------------------------------------------------------------------------------

struct AcrossCase {
    int level;
    float across;  // metres right of the centreline: the pavements' middle and the facade line
};

class PickZoneAcross : public GameplaySceneTest, public ::testing::WithParamInterface<AcrossCase> {};

TEST_P(PickZoneAcross, StopsTheVanWhereverItCrossesTheStreet) {
    const auto [L, across] = GetParam();
    load(L);
    named("pickpoint" + std::to_string(L)).setActive(true);  // the driver is in
    const float pickAt = scenes::level(L).pickAt;
    driveAlong(L, across, pickAt - 8, pickAt + 8);
    EXPECT_FALSE(named("pickpoint" + std::to_string(L)).getComponent<vr::BoxVolume>()->enabled());
    EXPECT_TRUE(vm->PlayerVan1->getComponent<sliping>()->enabled()) << "gliding into place";
}

std::vector<AcrossCase> acrossCases() {
    std::vector<AcrossCase> out;
    // A van's centre stays a metre inside the nearest facade, 10.5 m out at least.
    for (int L = 0; L < scenes::kLevelCount; ++L)
        for (float across : {-9.4f, -7.0f, 7.0f, 9.4f}) out.push_back({L, across});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, PickZoneAcross, ::testing::ValuesIn(acrossCases()));

class FinishZone : public GameplaySceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(FinishZone, CountsOnlyOnceThePassengersHaveBoarded) {
    const int L = GetParam();
    const std::string key = "Quorlix" + std::to_string(L);
    load(L);
    vm->Skip();
    const float finishAt = scenes::level(L).finishAt;
    for (float across : {0.0f, 7.0f}) driveAlong(L, across, finishAt - 6, finishAt + 6);
    EXPECT_EQ(settings.getInt("coins"), 0);
    EXPECT_FALSE(settings.hasKey(key));
    EXPECT_FALSE(named("completepnl").activeSelf());

    vm->Closebtn();  // boarding done: the van is handed back
    step(frames(3.1));
    driveAlong(L, -9.4f, finishAt - 6, finishAt + 6);  // along the far facades
    EXPECT_EQ(settings.getInt("coins"), 500);
    EXPECT_EQ(settings.getInt(key), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, FinishZone, ::testing::Range(0, scenes::kLevelCount));

// Low memory --------------------------------------------------------------------------------------

TEST_F(GameplaySceneTest, ALowMemoryDeviceSeesTheLevelPlainWhateverTheWeather) {
    platform.memoryMb = 2048;
    load(1);
    auto plain = [&](const char* after) {
        SCOPED_TRACE(after);
        for (const auto& o : engine.objects()) {
            for (vr::Light* light : o->getComponents<vr::Light>())
                EXPECT_EQ(light->shadows, vr::LightShadows::None) << o->path();
            for (vr::Camera* camera : o->getComponents<vr::Camera>())
                EXPECT_LE(camera->farClip, 100.0f) << o->path();
        }
    };
    plain("the start preset");
    for (const char* preset : {"Day_Weather", "Rain_Weather", "Evining_Weather"}) {
        ASSERT_EQ(ui().press(preset), vr::PressResult::Clicked);
        step();
        plain(preset);
    }
    vm->Skip();
    step(frames(1));
    plain("the introduction skipped");
}

TEST_F(GameplaySceneTest, ALargerDeviceKeepsThePresetsShadowsAndTheLongView) {
    platform.memoryMb = 8192;
    load(1);
    EXPECT_EQ(named("directionallight").getComponent<vr::Light>()->shadows, vr::LightShadows::Soft);
    EXPECT_EQ(named("timeline1_camera").getComponent<vr::Camera>()->farClip, 800.0f);
}

// Music -------------------------------------------------------------------------------------------

TEST_F(GameplaySceneTest, OneMusicAtATimeAndItPausesWithTheGame) {
    load(0);
    auto playing = [&] {
        std::vector<std::string> out;
        for (const auto& o : engine.objects())
            for (vr::AudioSource* s : o->getComponents<vr::AudioSource>())
                if (s->loop && s->isPlaying()) out.push_back(o->name());
        return out;
    };
    const std::vector<std::string> level{vm->Audio.at(0)->object().name()};
    vm->Skip();
    vm->Start_engin();
    step(frames(4));
    ASSERT_EQ(playing(), level);

    ASSERT_EQ(ui().press("PlayRandomMusic"), vr::PressResult::Clicked);
    step();
    EXPECT_EQ(playing(), level) << "the random track takes the level music's place";
    EXPECT_EQ(RandomSoundsScript::Instannce->audioSource.get(), vm->Audio.at(0).get());

    vm->Game_Pause();
    step();
    EXPECT_TRUE(playing().empty());
    step(frames(4));
    vm->Game_resume();
    EXPECT_EQ(playing(), level);
}

// Cameras ----------------------------------------------------------------------------------------

TEST_F(GameplaySceneTest, EveryAuthoredCameraOfEveryLevelKeepsOutOfSolidsAndTheVan) {
    constexpr float kClearance = 0.2f;  // metres from the lens to any solid
    for (int L = 0; L < scenes::kLevelCount; ++L) {
        SCOPED_TRACE(::testing::Message() << "level " << L);
        load(L);
        step(3);  // the level's solids are posed by the first steps
        SceneObject& van = *vm->PlayerVan1;
        auto clear = [&](const std::string& what, Vec3 at) {
            auto hit = engine.world<vr::PhysicsWorld>().sphereCast(at, at, kClearance);
            EXPECT_FALSE(hit) << what << " at " << at.x << "," << at.y << "," << at.z << " is in "
                              << hit->volume->object().path();
        };
        // The cut-scenes, with the van where they are keyed on: its start.
        const scenes::LevelData& d = scenes::level(L);
        van.setPose(d.vanStart.position, d.vanStart.rotation());
        step(2);
        SceneObject& boarding = *vm->doorpoint.at(L)->children().at(1);
        ASSERT_EQ(boarding.name(), "timeline");
        for (const SceneObject* shot : {vm->timeline.at(L).get(), &boarding}) {
            const auto* cut = shot->getComponent<vr::motion::CutScene>();
            ASSERT_NE(cut, nullptr);
            for (double t = 0; t <= cut->length(); t += 0.05)
                clear(shot->path() + " at " + std::to_string(t) + " s", cut->sample(t).position);
        }
        // The fixed cameras, with the van at the pick and drop poses they watch from.
        for (const scenes::Pose& pose : {d.boarding, d.drop}) {
            van.setPose(pose.position, pose.rotation());
            step(2);
            for (const auto& cam : vm->playercamera) {
                cam->setActive(true);
                step();
                clear(cam->path(), cam->position());
                cam->setActive(false);
            }
        }
    }
}

}  // namespace
}  // namespace game
