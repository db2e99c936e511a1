// The route guide: which way its arrow points, what it shows from the engine start to the
// finish, and that it goes with the driving controls; and "back on the road" after boarding,
// which takes its goal from the same place.
#include "scenes/route_guide.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/physics.hpp"
#include "engine/ui.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "scenes/back_on_road.hpp"
#include "scenes/level_data.hpp"
#include "scenes/scenes.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace {

using vr::Vec3;

TEST(ReadGuide, PointsAlongTheRouteAheadRelativeToTheHeading) {
    // North 100 m, then east.
    const std::vector<Vec3> route{{0, 0, 0}, {0, 0, 100}, {100, 0, 100}};
    const scenes::RouteGoal goal{0, 150, false};
    struct Case {
        const char* what;
        Vec3 van;
        float yaw;
        float bearing;  // expected, degrees right of the heading
        float remaining;
    };
    const Case cases[] = {
        {"on the road, facing along it", {0, 0, 10}, 0, 0, 140},
        {"facing east on a road north", {0, 0, 10}, 90, -90, 140},
        {"facing back the way it came", {0, 0, 10}, 180, 180, 140},
        {"off to the left of the road", {-12, 0, 10}, 0, 45, 140},
        {"at the corner", {0, 0, 100}, 0, 90, 50},
        // Run past the goal: back to it, and nothing is left to go.
        {"past the goal", {58, 0, 100}, 90, 180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const scenes::GuideReading r = scenes::readGuide(route, goal, c.van, c.yaw);
        EXPECT_NEAR(std::abs(r.bearing) == 180 ? 180 : r.bearing, c.bearing, 1.0f);
        EXPECT_NEAR(r.remaining, c.remaining, 0.5f);
    }
}

class RouteGuideScene : public vr::testing::EngineTest {
protected:
    RouteGuideScene() { scenes::registerAll(engine); }

    void waitFor(const vr::Ref<vr::SceneObject>& o, int seconds = 30) {
        for (int i = 0; i < 60 * seconds && !(o && o->activeInHierarchy()); ++i) step();
        ASSERT_TRUE(o && o->activeInHierarchy()) << (o ? o->name() : "?");
    }
    vr::UiSystem& ui() { return engine.world<vr::UiSystem>(); }
    std::string shownText() {
        return engine.findAny("guide_distance")->getComponent<vr::Text>()->text();
    }
    int visiblePieces() {
        int n = 0;
        for (auto& piece : guide->line) n += piece->visible && piece->isActiveAndEnabled();
        return n;
    }

    scenes::RouteGuide* guide = nullptr;
};

TEST_F(RouteGuideScene, FromTheEngineStartToThePickPointThenToTheFinishAndGoneWhenPaused) {
    const int L = 2;  // the driver starts at the wheel
    const scenes::LevelData& d = scenes::level(L);
    game::Menu_manager::VanLevels(engine) = L;
    engine.loadScene(scenes::kGameplayScene);
    step();
    game::Van_manager& vm = *game::Van_manager::Instance;
    guide = engine.findAny("route_guide")->getComponent<scenes::RouteGuide>();
    ASSERT_EQ(ui().press("Skip"), vr::PressResult::Clicked);
    waitFor(vm.startbtn);
    // Before the engine runs there is no guide, nor a band on the road.
    EXPECT_FALSE(guide->isActiveAndEnabled());
    EXPECT_EQ(visiblePieces(), 0);

    ASSERT_EQ(ui().press("Start_engin"), vr::PressResult::Clicked);
    step();
    EXPECT_TRUE(guide->isActiveAndEnabled());
    EXPECT_EQ(shownText(), "Pick point " + std::to_string(static_cast<int>(d.pickAt)) + " m");
    EXPECT_NEAR(guide->arrowDegrees(), 0, 1);
    // The pick point lies on the first leg: one piece of band, from the van to it.
    EXPECT_EQ(visiblePieces(), 1);
    EXPECT_NEAR(guide->line[0]->size.z, d.pickAt, 1.0f);

    // The pause takes the guide away within a fifth of a second, under the loading panel that
    // covers the screen first; the resume brings it back.
    ASSERT_EQ(ui().press("Game_Pause"), vr::PressResult::Clicked);
    step(12);
    EXPECT_TRUE(vm.loadingpnl->activeSelf());
    EXPECT_FALSE(guide->view->activeSelf());
    EXPECT_EQ(visiblePieces(), 0);
    waitFor(vm.pausepnl);
    ASSERT_EQ(ui().press("Game_resume"), vr::PressResult::Clicked);
    step(12);
    EXPECT_TRUE(guide->view->activeSelf());
    EXPECT_EQ(visiblePieces(), 1);

    // Into the pick zone: the stop takes the controls, and the guide with them.
    vm.PlayerVan1->setPosition(scenes::routePose(d.route, d.pickAt).position);
    step(5);
    EXPECT_FALSE(guide->isActiveAndEnabled());
    EXPECT_EQ(visiblePieces(), 0);
    waitFor(vm.sidedoorbtn);
    ASSERT_EQ(ui().press("Pickpasangr"), vr::PressResult::Clicked);
    waitFor(vm.sidedoor_closbtn, 60);
    ASSERT_EQ(ui().press("Closebtn"), vr::PressResult::Clicked);
    waitFor(vm.controlpnl);
    step();
    EXPECT_EQ(shownText().rfind("Finish ", 0), 0u) << shownText();
    EXPECT_GT(visiblePieces(), 0);
    // The band starts at the van now, past the pick point.
    EXPECT_NEAR(guide->line[0]->size.z, 150 - (d.pickAt + 8), 2.0f);
    EXPECT_NEAR(guide->reading().remaining, d.finishAt - d.pickAt - 8, 3.0f);

    // Lost beside the road near the start after boarding: "back on the road" puts the van on the
    // way to the finish, not back before the pick point it has passed.
    vm.PlayerVan1->setPosition(scenes::routePose(d.route, 20).toWorld({6, 0, 0}));
    ASSERT_EQ(ui().press("Back_on_road"), vr::PressResult::Clicked);
    const float at = scenes::routeProgress(d.route, vm.PlayerVan1->position(), 0, d.finishAt);
    EXPECT_GE(at, d.pickAt - 0.1f);
    EXPECT_LE(at, d.finishAt - scenes::kBackOnRoadShort + 0.1f);
}

}  // namespace
