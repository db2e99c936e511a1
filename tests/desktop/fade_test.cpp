// Transitions as the player sees them, drawn through SDL's offscreen driver: a new scene comes up
// out of black and an opened panel fades in, while the engine's state changes at once.
#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "desktop/desktop.hpp"
#include "desktop/ui_renderer.hpp"
#include "engine/ui.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr double kFrame = 1.0 / 60;

class FadeTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void SetUp() override {
        engine.registerScene(0, "faded", [](Engine& e) {
            SceneObject& canvas = scenes::makeCanvas(e, "FadeCanvas");
            scenes::image(e, canvas, "backdrop", {0, 0, 1280, 720}, {1, 1, 1, 1});
            SceneObject& red = scenes::panel(e, canvas, "redpnl", false, {1, 0, 0, 1});
            scenes::button(e, red, "redbutton", {540, 300, 200, 120}, "", "redbutton", [] {});
        });
        desktop::DesktopOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        o.hidden = true;
        if (!desktop.init(o)) GTEST_SKIP() << "no OpenGL 3.3 window here";
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            desktop.pollEvents();
            desktop.beginFrame();
            engine.frameSeconds(kFrame);
            desktop.draw();
        }
    }
    /// Red and green of the middle pixel, 0..255.
    std::pair<int, int> middle() {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(desktop.readPixels(rgba, w, h));
        const std::size_t i = (static_cast<std::size_t>(h / 2) * w + w / 4) * 4;
        return {rgba[i], rgba[i + 1]};
    }

    desktop::Desktop desktop{engine};
};

TEST_F(FadeTest, ANewSceneComesUpOutOfBlackAndAnOpenedPanelFadesInAtOnceUsable) {
    engine.loadScene(0);
    frame();
    EXPECT_LT(middle().second, 60) << "the first picture of a scene is nearly black";
    frame(static_cast<int>(desktop::kSceneFadeSeconds / kFrame) + 2);
    EXPECT_EQ(middle(), std::make_pair(255, 255)) << "then the scene as it is";

    engine.findAny("redpnl")->setActive(true);
    frame();
    // Already up for the engine: its button takes a press in the very frame it shows.
    EXPECT_EQ(engine.world<UiSystem>().press("redbutton"), PressResult::Clicked);
    const auto [red, green] = middle();
    EXPECT_EQ(red, 255);
    EXPECT_GT(green, 40) << "the panel is still fading in over the white";
    EXPECT_LT(green, 250);
    frame(static_cast<int>(desktop::kAppearSeconds / kFrame) + 2);
    EXPECT_EQ(middle(), std::make_pair(255, 0)) << "and then fully up";
}

}  // namespace
}  // namespace vr::testing
