// The spin wheel as the player sees it, drawn through SDL's offscreen driver: it turns on screen
// while it spins, and the sector under the pointer when it stops is the one that paid.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/desktop.hpp"
#include "engine/ui.hpp"
#include "game/rewards/spin_wheel.hpp"
#include "scenes/rewards_panels.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

constexpr int kWidth = 640, kHeight = 360;  // canvas scale 0.5
constexpr float kScale = 0.5f;

struct Rgb {
    int r, g, b;
};

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class WheelDrawnTest : public vr::testing::EngineTest {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void SetUp() override {
        engine.registerScene(0, "Van_menu", [](vr::Engine& e) {
            vr::SceneObject& canvas = scenes::makeCanvas(e, "MenuCanvas");
            vr::SceneObject& homepnl = scenes::filler(e, canvas, "homepnl");
            scenes::buildRewardPanels(e, canvas, homepnl);
        });
        vr::desktop::DesktopOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        o.hidden = true;
        if (!desktop.init(o)) GTEST_SKIP() << "no OpenGL 3.3 window here";
        engine.loadScene(0);
        frame();
        engine.findAny("spinpnl")->setActive(true);
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            desktop.pollEvents();
            desktop.beginFrame();
            engine.frameSeconds(1.0 / 60);
            desktop.draw();
        }
    }
    std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(desktop.readPixels(rgba, w, h));
        return rgba;
    }
    /// The colour drawn at a point in canvas units.
    Rgb at(const std::vector<std::uint8_t>& rgba, float x, float y) {
        const auto i = (static_cast<std::size_t>(y * kScale) * kWidth + static_cast<std::size_t>(x * kScale)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    Spin_wheel& wheel() { return *engine.findAny("Spin_wheel")->getComponent<Spin_wheel>(); }
    /// The wheel picture's own colour for a stop angle, at a radius fraction.
    Rgb pictureColour(float stopDegrees, float radius) {
        const vr::Picture& pic = *engine.findAny("Spin_wheel")->getComponent<vr::Image>()->picture;
        const auto& drawn = pic.pixelData();
        // The picture puts stop angle a at a clockwise angle of 360 - a from the top.
        const float clockwise = (360.0f - stopDegrees) * vr::kDegToRad;
        const float c = pic.width / 2.0f;
        const int x = static_cast<int>(c + radius * c * std::sin(clockwise));
        const int y = static_cast<int>(c - radius * c * std::cos(clockwise));
        const std::uint32_t p = drawn[static_cast<std::size_t>(y * pic.width + x)];
        return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>((p >> 16) & 0xFF)};
    }

    vr::desktop::Desktop desktop{engine};
};

TEST_F(WheelDrawnTest, TheWheelTurnsOnScreenAndStopsWithThePaidSectorUnderThePointer) {
    // The sample lies just under the pointer's tip at the wheel's top, between the rim and the
    // sector labels.
    const vr::UiRect r = engine.findAny("Spin_wheel")->getComponent<vr::RectTransform>()->rect();
    const float kWheelRadius = r.width / 2, kSampleRadius = kWheelRadius * 0.85f;
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    int checked = 0;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine.random().reseed(seed);
        wheel().Reward_Ad();
        ASSERT_EQ(engine.world<vr::UiSystem>().press("StartSpin"), vr::PressResult::Clicked);
        frame(30);
        const auto before = pixels();
        frame(15);
        const auto after = pixels();
        int changed = 0;
        for (float y = cy - kWheelRadius * 0.95f; y < cy + kWheelRadius * 0.95f; y += 20)
            for (float x = cx - kWheelRadius * 0.95f; x < cx + kWheelRadius * 0.95f; x += 20)
                changed += !near(at(before, x, y), at(after, x, y), 4);
        EXPECT_GT(changed, 20) << "the wheel turns on screen mid-spin";

        for (int i = 0; i < 600 && wheel().spinning(); ++i) frame();
        ASSERT_FALSE(wheel().spinning());
        frame();
        const float stop = wheel().wheelAngle();
        // Within a degree and a half of a border either neighbour may show under the tip.
        const float intoSector = std::fmod(stop, 45.0f);
        if (intoSector < 1.5f || intoSector > 43.5f) continue;
        const Rgb shown = at(pixels(), cx, cy - kSampleRadius);
        EXPECT_TRUE(near(shown, pictureColour(stop, kSampleRadius / kWheelRadius), 24))
            << "stopped at " << stop << " degrees; under the pointer " << shown.r << "," << shown.g
            << "," << shown.b;
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

}  // namespace
}  // namespace game
