// The desktop front end, drawn for real through SDL's offscreen video driver (Mesa's EGL and
// llvmpipe, no X server) and read back pixel by pixel.
#include <SDL.h>

#include "tests/desktop/sdl_events.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "desktop/ad_overlay.hpp"
#include "desktop/audio_output.hpp"
#include "desktop/controls.hpp"
#include "desktop/desktop.hpp"
#include "desktop/screenshot.hpp"
#include "desktop/draw_pose.hpp"
#include "desktop/matrix.hpp"
#include "desktop/particles.hpp"
#include "desktop/perf_overlay.hpp"
#include "desktop/ui_renderer.hpp"
#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/ads_sdk/banner_view.hpp"
#include "platform/ads_sdk/full_screen_ad.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "platform/vehicle/driving_camera.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/back.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

using desktop::Desktop;
using desktop::DesktopOptions;

// The hand-built UI is laid out in canvas units of a 1280 x 720 screen, so one unit is half a
// pixel here. A button at (60, 60) sized 200 x 80 covers pixels 30 to 130 across and 30 to 70
// down.
constexpr int kWidth = 640, kHeight = 360;  // half the reference resolution: canvas scale 0.5

struct Rgb {
    int r, g, b;
};

Rgb bytes(Color c) {
    // The clamp comes before the scaling, so a colour brighter than 1 becomes 255 and not a number
    // no pixel can hold. A channel of 0.8 gives 204. Alpha is dropped: the tests compare only what
    // ends up on the screen.
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b)};
}
Rgb bytes(UiColor c) { return bytes(Color{c.r, c.g, c.b, c.a}); }

// Each channel must lie within the tolerance by itself, with the limit included; the differences
// are not summed. With tolerance 2, (31, 33, 46) matches (33, 31, 48) but not (34, 33, 46).
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// One frame read back: four bytes a pixel, rows from the top down, so that a pointer position or a
// UI rectangle in window pixels can index it directly.
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Rgb at(int x, int y) const {
        // The coordinates must lie inside the frame, as nothing here checks them. At a width of
        // 640, pixel (2, 1) starts at byte (640 + 2) * 4 = 2568.
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Fractions are cut off, not rounded, so (80.9, 50.2) reads pixel (80, 50).
    Rgb at(Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
    /// Fraction of the pixels in [x0, x1) x [y0, y1) within `tolerance` of `c`.
    double share(int x0, int y0, int x1, int y1, Rgb c, int tolerance) const {
        // The comparison's bool counts as 0 or 1. An empty or inverted rectangle visits no pixel
        // and yields 0 instead of dividing by zero, which fails a "greater than" check but passes
        // a "less than" one.
        int hit = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) hit += near(at(x, y), c, tolerance);
        return all ? static_cast<double>(hit) / all : 0.0;
    }
};

// Weighted brightness on the 0 to 255 scale of the bytes. Margins such as "- 8" in the shadow
// tests are therefore byte steps, and factors such as 0.75 are ratios of displayed, not linear,
// brightness.
float luminance(Rgb c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

/// Where a world point lands in a kWidth x kHeight frame drawn from `camera`.
Vec2 pixelOf(const Camera& camera, Vec3 w) {
    const SceneObject& o = camera.object();
    // Projection times view, built from the same helpers the front end offers and with the aspect
    // ratio of the test window. It holds for frames of kWidth x kHeight only; after a resize the
    // result would be off.
    const desktop::Mat4 vp =
        desktop::perspective(camera.fieldOfView, float(kWidth) / kHeight, camera.nearClip, camera.farClip) *
        desktop::viewFrom(o.position(), o.rotation());
    const float x = vp.at(0, 0) * w.x + vp.at(0, 1) * w.y + vp.at(0, 2) * w.z + vp.at(0, 3);
    const float y = vp.at(1, 0) * w.x + vp.at(1, 1) * w.y + vp.at(1, 2) * w.z + vp.at(1, 3);
    const float ww = vp.at(3, 0) * w.x + vp.at(3, 1) * w.y + vp.at(3, 2) * w.z + vp.at(3, 3);
    // Dividing by the fourth coordinate gives -1 to 1 across the view, then that range is spread
    // over the pixels. The y term is subtracted because rows count downwards: the middle of the
    // view, (0, 0), lands on pixel (320, 180). The point must be in front of the camera, or the
    // divide mirrors it. The depth row is left out since no test needs it.
    return {(x / ww * 0.5f + 0.5f) * kWidth, (0.5f - y / ww * 0.5f) * kHeight};
}

Vec2 centreOf(const UiRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// UI built by hand: rectangles in canvas units from the parent's top-left corner.
SceneObject& uiElement(Engine& e, SceneObject& parent, const std::string& name, UiRect box,
                       Vec2 anchor = {0, 0}) {
    SceneObject& o = e.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    // With both anchors and the pivot on one point, sizeDelta is the box's size itself and the
    // position is the gap between matching corners. Anchor (1, 1) with (-20, -20) leaves 20 units
    // between the box's bottom-right corner and the parent's.
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.anchoredPosition = {box.x, box.y};
    rt.sizeDelta = {box.width, box.height};
    return o;
}

/// Frames of 1/60 s until what appeared has faded in.
const int kSettleFrames = static_cast<int>(desktop::kAppearSeconds * 60) + 2;

constexpr UiColor kPanelColor{0.10f, 0.14f, 0.30f, 1};
constexpr UiColor kButtonColor{0.10f, 0.80f, 0.20f, 1};
constexpr UiColor kCornerColor{0.95f, 0.85f, 0.10f, 1};
// A purple that no material, sky or panel in these tests has, so pixels of this colour can be put
// down to the fog.
constexpr Color kFogColor{0.60f, 0.30f, 0.70f, 1};

// The fixture opens a hidden window on the engine it inherits. Tests build objects, feed SDL
// events straight to the front end, run frames by hand and then inspect either the engine's state
// or the pixels.
class DesktopTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        // The last argument 0 keeps a driver already chosen in the environment, which lets the
        // suite run under a real or virtual X server too. It has to be set before the first SDL
        // initialisation, hence once for the suite and not in SetUp.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    void SetUp() override {
        scenes::registerBack(engine);  // Escape as the game has it
        // Collects the log while the window opens, so that the last line can be quoted as the
        // reason when it fails.
        LogCapture capture(log);
        DesktopOptions o;
        o.width = kWidth;
        o.height = kHeight;
        // Frames must not wait for a display's refresh: simulated time comes from the argument of
        // frame(), so the tests can run as fast as they draw.
        o.vsync = false;
        o.hidden = true;
        if (!desktop.init(o)) {
            std::string why = capture.lines.empty() ? "no reason logged" : capture.lines.back().second;
            // Skipping inside SetUp also keeps the test body from running, so no test touches a
            // window that failed to open. The whole suite shows as skipped, not failed, on a
            // machine without a usable driver.
            GTEST_SKIP() << "no OpenGL 3.3 window here (SDL_VIDEODRIVER=offscreen needs Mesa's EGL, "
                            "or run under xvfb-run -a): "
                         << why;
        }
    }

    /// One frame as runDesktop runs it.
    void frame(int n = 1, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i) {
            // Events come first so the engine's step sees this frame's input, and drawing comes
            // last so a shot shows the state after that step. The step is a given number of
            // seconds, not the clock's: 60 calls with the default make one simulated second on a
            // machine of any speed.
            desktop.pollEvents();
            desktop.beginFrame();
            engine.frameSeconds(seconds);
            desktop.draw();
        }
    }

    // Reads back what was drawn last and draws nothing itself, so a change to the scene shows up
    // only after another frame(). The size comes from the window, which is how the resize test
    // learns of the new one.
    Shot shot() {
        Shot s;
        EXPECT_TRUE(desktop.readPixels(s.rgba, s.width, s.height));
        return s;
    }

    // Goes directly to the handler and not through SDL's queue, so its effect on the input state
    // can be checked on the next line, without a frame in between.
    void mouse(Uint32 type, Vec2 p) { desktop.processEvent(sdl_events::mouse(type, p)); }
    void click(Vec2 p) {
        // The motion comes first, as with a real mouse: the pointer is already over the target
        // when the button goes down.
        mouse(SDL_MOUSEMOTION, p);
        mouse(SDL_MOUSEBUTTONDOWN, p);
        mouse(SDL_MOUSEBUTTONUP, p);
    }
    void key(SDL_Scancode code, bool down) { desktop.processEvent(sdl_events::key(code, down)); }
    void tapEscape() {
        // Press and release together, so the next tap counts as a new press and not as a held key
        // repeating.
        key(SDL_SCANCODE_ESCAPE, true);
        key(SDL_SCANCODE_ESCAPE, false);
    }
    /// A button calling its own name as its operation; each click is noted in `pressed`.
    SceneObject& namedButton(SceneObject& canvas, const std::string& name, UiRect box,
                             std::vector<std::string>& pressed) {
        SceneObject& o = uiElement(engine, canvas, name, box);
        o.addComponent<Image>();
        // The callback holds a reference to the caller's list, which must outlive the clicks, but
        // its own copy of the name, as that parameter may be gone by the time the button is
        // pressed.
        o.addComponent<Button>().bindClick(name, [&pressed, name] { pressed.push_back(name); });
        return o;
    }

    /// A camera 1.5 m up looking along +z over a 2 km ground, a red box ahead, a sun, fog.
    void buildWorld(bool fog) {
        // The object names matter here: tests fetch "camera" and "ground" again with find() to
        // move or resize them.
        SceneObject& cam = engine.createObject("camera");
        cam.setPosition({0, 1.5f, -6});
        auto& c = cam.addComponent<Camera>();
        // The ground reaches 1000 m from the origin and the camera stands 6 m behind it, so the
        // far plane at z = 994 cuts the ground before its edge does.
        c.farClip = 1000;
        SceneObject& sun = engine.createObject("sun");
        // The light travels down and away from the camera, along +z, so it strikes the box's near
        // face. That face is the one whose red the drawing test samples.
        sun.setRotation(Quat::lookRotation(Vec3{0.3f, -1, 0.5f}.normalized()));
        sun.addComponent<Light>().intensity = 1.0f;
        SceneObject& ground = engine.createObject("ground");
        auto& g = ground.addComponent<MeshRenderer>();
        g.kind = MeshKind::Plane;
        g.size = {2000, 0, 2000};
        g.material = makeMaterial("ground", Color::grey(90));
        SceneObject& box = engine.createObject("box");
        // Centred 1 m up with sides of 2 m, the box stands on the ground and its near face is at z
        // = -1, 5 m in front of the camera.
        box.setPosition({0, 1, 0});
        auto& b = box.addComponent<MeshRenderer>();
        b.size = {2, 2, 2};
        b.material = makeMaterial("red", {0.85f, 0.10f, 0.10f, 1});
        RenderSettings& s = engine.world<RenderState>().settings();
        s.fog = fog;
        s.fogColor = kFogColor;
        s.fogDensity = 0.03f;
        s.skyMaterial = makeSkyMaterialForTest();
    }
    static MaterialRef makeSkyMaterialForTest() {
        auto m = makeMaterial("sky", kWhite);
        // Both sky colours lean to blue and are far from black. The leftover test relies on this:
        // (40, 90, 200) is not counted as green, as 90 is not more than twice 200, and a sky pixel
        // cannot pass for an empty one.
        m->skyTop = Color::fromBytes(40, 90, 200);
        m->skyHorizon = Color::fromBytes(180, 210, 240);
        return m;
    }

    /// A camera at `eye` turned by `look`, a sun shining along `sunDir` and a light grey ground
    /// `groundSize` metres square, for the shadow tests.
    Camera& sunnyGround(Vec3 eye, Quat look, Vec3 sunDir, float groundSize, LightShadows shadows) {
        // Builds into the shared engine and returns a reference to a component the engine owns. It
        // stays usable until that camera is destroyed, so a test that clears the scene must take a
        // new one.
        SceneObject& cam = engine.createObject("camera");
        cam.setPose(eye, look);
        auto& camera = cam.addComponent<Camera>();
        SceneObject& sun = engine.createObject("sun");
        sun.setRotation(Quat::lookRotation(sunDir.normalized()));
        sun.addComponent<Light>().shadows = shadows;
        SceneObject& ground = engine.createObject("ground");
        auto& g = ground.addComponent<MeshRenderer>();
        g.kind = MeshKind::Plane;
        g.size = {groundSize, 0, groundSize};
        g.material = makeMaterial("ground", Color::grey(200));
        return camera;
    }

    /// A panel with a green button and a label, and a yellow box anchored bottom-right.
    /// A screen-space canvas to put elements on.
    SceneObject& makeCanvas() {
        SceneObject& canvas = engine.createObject("canvas");
        canvas.addComponent<Canvas>();
        canvas.addComponent<RectTransform>();
        return canvas;
    }

    // The panel starts at canvas (40, 40), so its children sit 40 units further in than their own
    // boxes say: the button covers pixels (30, 30) to (130, 70) and the label (30, 95) to (230,
    // 135). The button carries no text, which keeps its centre a plain colour to sample.
    void buildUi() {
        SceneObject& canvas = makeCanvas();
        SceneObject& panel = uiElement(engine, canvas, "panel", {40, 40, 440, 320});
        panel.addComponent<Image>().color = kPanelColor;
        SceneObject& button = uiElement(engine, panel, "Press_me", {20, 20, 200, 80});
        button.addComponent<Image>().color = kButtonColor;
        button.addComponent<Button>().bindClick("Press_me", [this] { ++clicks; });
        SceneObject& label = uiElement(engine, panel, "label", {20, 150, 400, 80});
        auto& t = label.addComponent<Text>("Hello road");
        t.fontSize = 48;
        t.alignment = TextAlignment::Left;
        SceneObject& corner = uiElement(engine, canvas, "corner", {-20, -20, 160, 100}, {1, 1});
        corner.addComponent<Image>().color = kCornerColor;
    }

    // The rectangle is in window pixels, ready for click() and Shot::at(). The named object must
    // exist and have a RectTransform. The tests run a frame after building the UI before they ask,
    // so that the layout is up to date.
    UiRect screenRectOf(const char* name) {
        return engine.find(name)->getComponent<RectTransform>()->screenRect();
    }

    int clicks = 0;
    // A member of the derived fixture is destroyed before its base, so the window goes while the
    // engine it refers to is still alive.
    Desktop desktop{engine};
};

// Drawing ------------------------------------------------------------------------------------

TEST_F(DesktopTest, DrawsTheSceneTheUiAndTheFog) {
    buildWorld(true);
    buildUi();
    // Elements fade in, so an earlier shot would show the button blended with what lies behind it
    // and the exact colour below would not match.
    frame(kSettleFrames);
    Shot s = shot();
    ASSERT_EQ(s.width, kWidth);
    ASSERT_EQ(s.height, kHeight);

    // UI: the button's exact colour, the panel around the label, and the label's glyphs.
    const UiRect button = screenRectOf("Press_me");
    // The 4 pixel inset leaves out the border, where the edge is blended. What remains is 92 x 32
    // = 2944 pixels, of which at most 29 may differ.
    EXPECT_GT(s.share(static_cast<int>(button.x) + 4, static_cast<int>(button.y) + 4,
                      static_cast<int>(button.x + button.width) - 4, static_cast<int>(button.y + button.height) - 4,
                      bytes(kButtonColor), 2),
              0.99);
    const UiRect label = screenRectOf("label");
    const int lx0 = static_cast<int>(label.x), ly0 = static_cast<int>(label.y);
    const int lx1 = static_cast<int>(label.x + label.width), ly1 = static_cast<int>(label.y + label.height);
    // The wide tolerance of 40 also counts glyph pixels that are nearly white, while the panel's
    // share allows only 2, so blended pixels around the letters fall into neither group.
    const double white = s.share(lx0, ly0, lx1, ly1, {255, 255, 255}, 40);
    const double panel = s.share(lx0, ly0, lx1, ly1, bytes(kPanelColor), 2);
    EXPECT_GT(white, 0.02) << "the label's glyphs";
    EXPECT_GT(panel, 0.5) << "the panel shows between and around them";

    // Scene: the lit red box ahead, near ground that is not fog, far ground that is.
    const Rgb box = s.at(kWidth / 2, kHeight / 2 + 20);
    EXPECT_GT(box.r, 2 * box.g);
    EXPECT_GT(box.r, 2 * box.b);
    // The camera looks level, so a ray that hits the ground at distance d falls by 1.5 / d per
    // metre. Rows just below the middle therefore show the far ground. The columns start at 480,
    // to the right of the box.
    const int farRow = kHeight / 2 + 3;
    EXPECT_GT(s.share(kWidth * 3 / 4, farRow, kWidth - 10, farRow + 4, bytes(kFogColor), 8), 0.9)
        << "far ground is fog";
    EXPECT_FALSE(near(s.at(kWidth * 3 / 4, kHeight - 4), bytes(kFogColor), 30)) << "near ground is not";
    EXPECT_TRUE(near(s.at(kWidth - 20, kHeight / 2 - 2), bytes(kFogColor), 30)) << "the horizon fades into it";
}

TEST_F(DesktopTest, FarGroundWithoutFogIsNotFogColoured) {
    buildWorld(false);
    frame(2);
    Shot s = shot();
    // The same pixels as in the fog test, but with a tolerance of 30 instead of 8: here a wider
    // match makes the check stricter, as even a hint of fog would be counted.
    const int farRow = kHeight / 2 + 3;
    EXPECT_LT(s.share(kWidth * 3 / 4, farRow, kWidth - 10, farRow + 4, bytes(kFogColor), 30), 0.05);
}

TEST_F(DesktopTest, TheSkyFillsWhatTheLastFrameLeftWhereverTheGroundEnds) {
    // The colour buffer is not cleared under a sky: whatever no mesh covers, the sky must.
    auto greenShare = [](const Shot& s) {
        int green = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const Rgb c = s.at(x, y);
                // Green must dominate both other channels, which leaves out the grey ground and
                // the blue sky. The floor of 60 keeps near-black pixels, where small differences
                // look like large ratios, from being counted.
                green += c.g > 60 && c.g > 2 * c.r && c.g > 2 * c.b;
            }
        return static_cast<double>(green) / (s.width * s.height);
    };
    for (bool smallGround : {false, true}) {
        SCOPED_TRACE(smallGround ? "high over a small ground" : "over a wide ground");
        // Destroying is deferred, so the loop can walk the list of roots safely while marking
        // them. The frame after it has to run before the rebuild, or find("camera") could meet the
        // camera of the previous round.
        for (auto& o : engine.roots()) engine.destroy(*o);
        frame();  // gone at the end of a frame
        buildWorld(false);
        SceneObject& cam = *engine.find("camera");
        if (smallGround) {
            // Rays below the horizon miss the ground and reach the far plane.
            engine.find("ground")->getComponent<MeshRenderer>()->size = {20, 0, 20};
            // From 40 m up and tilted 25 degrees down, the middle ray reaches ground level about
            // 40 / tan 25 = 86 m ahead, far beyond the 10 m to which the shrunken ground extends.
            cam.setPose({0, 40, -6}, Quat::euler(25, 0, 0));
        }
        // As a child of the camera the wall keeps its place 3 m ahead whatever pose the round
        // uses, so it fills the view in both cases.
        SceneObject& wall = engine.createObject("wall", &cam);
        wall.setLocalPosition({0, 0, 3});
        auto& w = wall.addComponent<MeshRenderer>();
        w.size = {400, 400, 0.5f};
        w.material = makeMaterial("green", {0.10f, 0.85f, 0.10f, 1});
        frame(2);
        ASSERT_GT(greenShare(shot()), 0.9) << "the wall fills the frame";
        // Hidden, not destroyed: nothing else in the scene changes, so green that remains can only
        // be what the earlier frames left in the buffer.
        wall.setActive(false);
        frame(2);
        Shot s = shot();
        EXPECT_LT(greenShare(s), 0.001) << "none of the wall is left";
        if (smallGround)
            for (int x : {4, kWidth - 5}) {
                const Rgb corner = s.at(x, kHeight - 4);
                EXPECT_FALSE(near(corner, {0, 0, 0}, 12)) << "a bottom corner beyond the ground is sky";
            }
    }
}

TEST_F(DesktopTest, ManyLabelsDrawInAFewCallsAndALineWiderThanAPageStillDraws) {
    SceneObject& canvas = makeCanvas();
    // Five columns by eight rows: label 37 is in column 2 and row 7, at (500, 440). The last row
    // ends at 490 units, pixel 245, which keeps all the labels clear of the wide line that starts
    // at pixel 270.
    for (int i = 0; i < 40; ++i) {
        SceneObject& o = uiElement(engine, canvas, "label" + std::to_string(i),
                                   {20.0f + static_cast<float>(i % 5) * 240, 20.0f + static_cast<float>(i / 5) * 60, 220, 50});
        o.addComponent<Text>("Label number " + std::to_string(i)).fontSize = 28;
    }
    // 100 pixels high on this half-size screen: some 2,500 pixels long, wider than a page.
    SceneObject& wide = uiElement(engine, canvas, "wide", {0, 540, 6000, 200});
    auto& t = wide.addComponent<Text>("A line far too long for one page of the text atlas, drawn all the same");
    t.fontSize = 200;
    t.alignment = TextAlignment::Left;
    frame(kSettleFrames);
    // A count of calls, not of time, is what shows that labels are batched: drawn one by one, the
    // 40 labels alone would need far more than 3.
    EXPECT_LE(desktop.drawCalls(), 3) << "the labels share a page; the wide line has its own";
    Shot s = shot();
    // The two regions are checked separately, because the labels could otherwise make up for a
    // missing wide line. Row 280 is below the last label, so white found from there down belongs
    // to the line.
    EXPECT_GT(s.share(0, 0, kWidth, kHeight / 2 + 50, {255, 255, 255}, 40), 0.02) << "the labels";
    EXPECT_GT(s.share(0, 280, kWidth, kHeight, {255, 255, 255}, 40), 0.05) << "the wide line";
}

TEST_F(DesktopTest, ACardHidesNoneOfItsShadowThatShowsBelowIt) {
    buildWorld(false);
    SceneObject& canvas = makeCanvas();
    SceneObject& card = uiElement(engine, canvas, "card", {400, 200, 400, 200});
    auto& image = card.addComponent<Image>();
    image.color = kPanelColor;
    image.cornerRadius = 24;
    image.shadow = 24;
    frame(kSettleFrames);
    Shot s = shot();
    const UiRect r = screenRectOf("card");
    // The card covers pixels 200 to 400 across and 100 to 200 down. The sample is at (300, 203),
    // just under its edge, and the reference is one card width to the left at (100, 203), well
    // clear of it.
    const int x = static_cast<int>(r.x + r.width / 2), below = static_cast<int>(r.y + r.height) + 3;
    EXPECT_TRUE(near(s.at(x, static_cast<int>(r.y + r.height / 2)), bytes(kPanelColor), 2)) << "the card";
    EXPECT_LT(luminance(s.at(x, below)), luminance(s.at(x - static_cast<int>(r.width), below)) - 8)
        << "the shadow under the card's bottom edge, against the same row beside it";
}

TEST_F(DesktopTest, APlainFillLooksTheSameDrawnLargeOrSmall) {
    // A large fill is drawn without the texture, a small one with it: see-through, over a
    // ground of its own, both must come out alike.
    buildWorld(false);
    SceneObject& canvas = makeCanvas();
    // An opaque ground of one colour behind both fills: the world would otherwise show through the
    // glass differently at each place, and the two samples could not be compared.
    SceneObject& back = uiElement(engine, canvas, "back", {100, 100, 700, 300});
    back.addComponent<Image>().color = {0.9f, 0.6f, 0.1f, 1};
    const UiColor glass{0.2f, 0.5f, 0.8f, 0.6f};
    // The large fill comes to 150 x 100 pixels and the small one to 20 x 20. They are compared
    // with each other and not with a calculated colour, so the test does not depend on the
    // blending formula.
    uiElement(engine, back, "large", {20, 20, 300, 200}).addComponent<Image>().color = glass;
    uiElement(engine, back, "small", {400, 20, 40, 40}).addComponent<Image>().color = glass;
    frame(kSettleFrames);
    Shot s = shot();
    auto middle = [&](const char* name) {
        const UiRect r = screenRectOf(name);
        return s.at(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
    };
    EXPECT_TRUE(near(middle("large"), middle("small"), 1));
    // Without this, two fills that were both missing would count as alike. The middle of the back
    // panel, canvas (450, 250), lies in the gap between them: the large one ends at 420 and the
    // small one starts at 500.
    EXPECT_FALSE(near(middle("large"), middle("back"), 30)) << "both drawn at all";
}

TEST_F(DesktopTest, SoftShadowsDarkenTheGroundUnderABoxOnlyWhenOn) {
    for (LightShadows shadows : {LightShadows::Soft, LightShadows::None}) {
        SCOPED_TRACE(shadows == LightShadows::Soft ? "soft" : "none");
        // The old objects last until the end of the next frame, so they still exist while the new
        // ones are built. Of the two frames run below, the second draws the new scene alone, and
        // it is the one the shot reads.
        for (auto& o : engine.roots()) engine.destroy(*o);
        engine.setQualityLevel(3, true);
        const Vec3 eye{0, 8, -8};
        const Camera& c = sunnyGround(eye, Quat::lookRotation((Vec3{0, 0, 0} - eye).normalized()),
                                      {0.05f, -1, 0.05f}, 100, shadows);
        SceneObject& box = engine.createObject("box");
        box.setPosition({0, 2.5f, 0});
        box.addComponent<MeshRenderer>().size = {2, 1, 2};
        frame(2);
        Shot s = shot();

        // The box's underside is 2 m up, so the line of sight from this point to the camera passes
        // about 1.2 m in front of the box at that height. The point is thus in shadow and yet
        // visible. The reference 5 m to the side has the same z, so view and light are nearly
        // equal there.
        const float under = luminance(s.at(pixelOf(c, {0, 0, -0.3f})));
        const float open = luminance(s.at(pixelOf(c, {5, 0, -0.3f})));
        // Both outcomes are checked: a shadow must take away more than a quarter of the
        // brightness, and with shadows off the two points may differ by 5 percent at most, or
        // something else would be darkening the ground.
        if (shadows == LightShadows::Soft)
            EXPECT_LT(under, 0.75f * open);
        else
            EXPECT_NEAR(under, open, 0.05f * open);
    }
}

TEST_F(DesktopTest, ABlobShadowLiesAlongAPartTurnedOnItsSide) {
    engine.setQualityLevel(1, true);  // blobs
    // The camera hangs 14 m up and looks straight down, so distances along x and z can be compared
    // in the picture without perspective favouring either one.
    const Camera& camera = sunnyGround({0, 14, 0}, Quat::euler(90, 0, 0), {0.05f, -1, 0.05f}, 100, LightShadows::Soft);
    // A pole 4 m long tipped over onto the ground: it lies along z.
    SceneObject& thing = engine.createObject("thing");
    SceneObject& pole = engine.createObject("pole", &thing);
    pole.setLocalPosition({0, 0.15f, 0});
    // The turn about x lays the pole's 4 m length along z, from -2 to 2, with its 0.3 m thickness
    // resting on the ground. The parent stays unturned, so the shadow has to follow the part's own
    // rotation.
    pole.setLocalRotation(Quat::euler(90, 0, 0));
    pole.addComponent<MeshRenderer>().size = {0.3f, 4, 0.3f};
    frame(2);
    Shot s = shot();
    // The blob fades out over its rim: just past the pole's end it still darkens the ground,
    // as far out to the side it does not.
    const float open = luminance(s.at(pixelOf(camera, {4, 0, 4})));
    // This point is 0.2 m beyond the pole's end, and the next one is as far from the centre but
    // sideways, more than 2 m from the pole. A round blob would darken both alike; only one
    // stretched along z tells them apart.
    const float end = luminance(s.at(pixelOf(camera, {0, 0, 2.2f})));
    const float side = luminance(s.at(pixelOf(camera, {2.2f, 0, 0})));
    EXPECT_LT(end, side - 8) << "past its end, against as far beside it";
    EXPECT_NEAR(side, open, 3.0f);
}

TEST_F(DesktopTest, TheCachedShadowOfAStillCasterFollowsTheSunAndTheCasterWhenTheyMove) {
    engine.setQualityLevel(3, true);
    const Vec3 eye{0, 10, -10};
    const Camera& c = sunnyGround(eye, Quat::lookRotation((Vec3{0, 0, 0} - eye).normalized()),
                                  {0.02f, -1, 0.02f}, 200, LightShadows::Soft);
    SceneObject& sun = *engine.find("sun");
    // Wide enough to go into the map of still casters.
    SceneObject& slab = engine.createObject("slab");
    slab.setPosition({0, 2.5f, 0});
    slab.addComponent<MeshRenderer>().size = {6, 1, 6};

    auto lum = [&](const Shot& s, Vec3 w) { return luminance(s.at(pixelOf(c, w))); };
    // The slab covers -3 to 3 in x and z with its underside at 2 m, so the spot is under it. Its z
    // of -2 keeps it visible, because the line to the camera has passed the slab's front edge
    // before it reaches that height. The open point is 5 m beyond the slab's side.
    const Vec3 spot{-2, 0, -2}, open{-8, 0, -2};
    frame(3);
    Shot s = shot();
    ASSERT_LT(lum(s, spot), 0.75f * lum(s, open)) << "shadowed under the slab";

    // The sun low from the left: the slab's shadow falls to the right of it.
    sun.setRotation(Quat::lookRotation(Vec3{1, -0.8f, 0}.normalized()));
    frame(2);
    s = shot();
    EXPECT_NEAR(lum(s, spot), lum(s, open), 0.08f * lum(s, open)) << "the old shadow is gone";
    EXPECT_LT(lum(s, {5, 0, -2}), 0.75f * lum(s, open)) << "and falls where the sun says";

    // The sun goes back to its first direction on purpose: a shadow kept from the slab's old place
    // would fall on the spot again and be noticed. The slab itself now covers x from 9 to 15, so
    // only x = 12 should be dark.
    sun.setRotation(Quat::lookRotation(Vec3{0.02f, -1, 0.02f}.normalized()));
    slab.setPosition({12, 2.5f, 0});
    frame(2);
    s = shot();
    EXPECT_NEAR(lum(s, spot), lum(s, open), 0.08f * lum(s, open)) << "nothing left where the slab was";
    EXPECT_LT(lum(s, {12, 0, -2}), 0.75f * lum(s, open)) << "the moved slab still casts";
}

// Window size --------------------------------------------------------------------------------

TEST_F(DesktopTest, AResizeKeepsTheUiInsideTheWindow) {
    buildUi();
    frame(kSettleFrames);
    desktop.resize(400, 500);
    frame(2);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    ASSERT_EQ(desktop.screenSize(), (Vec2{400, 500}));
    EXPECT_EQ(engine.world<UiSystem>().screenSize(), (Vec2{400, 500}));
    EXPECT_EQ(engine.world<ads::AdsSandbox>().screenSize(), (ads::PixelSize{400, 500}));
    // The window, the UI system and the ad sandbox each keep a screen size, and all have to agree
    // before the layout can be judged. Each element must then fit inside, with 0.01 of a pixel
    // allowed for float rounding.
    for (const UiElement& el : engine.world<UiSystem>().elementsInDrawOrder()) {
        SCOPED_TRACE(el.object->name());
        EXPECT_GE(el.screenRect.x, 0);
        EXPECT_GE(el.screenRect.y, 0);
        EXPECT_LE(el.screenRect.x + el.screenRect.width, 400.01f);
        EXPECT_LE(el.screenRect.y + el.screenRect.height, 500.01f);
    }
    Shot s = shot();
    ASSERT_EQ(s.width, 400);
    ASSERT_EQ(s.height, 500);
    const UiRect corner = screenRectOf("corner");
    EXPECT_GT(corner.y, 400) << "anchored to the new bottom edge";
    EXPECT_TRUE(near(s.at(centreOf(corner)), bytes(kCornerColor), 2));
}

// Input --------------------------------------------------------------------------------------

TEST_F(DesktopTest, APointerClickReachesTheButtonUnderIt) {
    buildUi();
    frame();
    const UiRect button = screenRectOf("Press_me");
    click(centreOf(button));
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(engine.world<UiSystem>().pollInput) << "the front end feeds the pointer itself";

    // Pressed over the button, released outside it: no click, as a player would expect.
    mouse(SDL_MOUSEBUTTONDOWN, centreOf(button));
    // The pointer moves off before the release: 40 pixels past the button's right edge it is still
    // over the panel, so the release lands on UI, just not on the button that was pressed.
    mouse(SDL_MOUSEMOTION, {button.x + button.width + 40, button.y});
    mouse(SDL_MOUSEBUTTONUP, {button.x + button.width + 40, button.y});
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopTest, ButtonsLookPressedHoveredAndDisabled) {
    buildUi();
    frame(kSettleFrames);
    const UiRect r = screenRectOf("Press_me");
    const Vec2 c = centreOf(r);
    auto& button = *engine.find("Press_me")->getComponent<Button>();
    auto tintAt = [&](float tint) {
        // The cap at 1 mirrors what the screen can show: a tint above 1 would otherwise predict a
        // green brighter than a full channel.
        UiColor t{std::min(kButtonColor.r * tint, 1.0f), std::min(kButtonColor.g * tint, 1.0f),
                  std::min(kButtonColor.b * tint, 1.0f), 1};
        return bytes(t);
    };
    mouse(SDL_MOUSEMOTION, c);
    frame();
    EXPECT_TRUE(near(shot().at(c), tintAt(desktop::kHoverTint), 2)) << "hovered";
    mouse(SDL_MOUSEBUTTONDOWN, c);
    frame();
    EXPECT_TRUE(near(shot().at(c), tintAt(desktop::kPressedTint), 2)) << "pressed";
    // Released and moved away before the button is disabled, so that neither the pressed nor the
    // hovered look can mix into the last sample.
    mouse(SDL_MOUSEBUTTONUP, c);
    mouse(SDL_MOUSEMOTION, {1, 1});
    button.setInteractable(false);
    frame();
    EXPECT_TRUE(near(shot().at(c), tintAt(desktop::kDisabledTint), 2)) << "not interactable";
}

TEST_F(DesktopTest, LosingFocusOrMinimisingSendsTheGameToTheBackground) {
    using ads::AppState;
    // The steps build on each other. Losing the focus and being minimised both send the game to
    // the background, and it returns only when neither holds: the fourth step brings the focus
    // back but the window is still minimised, so nothing changes until the fifth.
    struct Step {
        SDL_WindowEventID event;
        AppState expect;
    } steps[] = {{SDL_WINDOWEVENT_FOCUS_LOST, AppState::Background},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, AppState::Foreground},
                 {SDL_WINDOWEVENT_MINIMIZED, AppState::Background},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, AppState::Background},  // still minimised
                 {SDL_WINDOWEVENT_RESTORED, AppState::Foreground}};
    for (const Step& step : steps) {
        desktop.processEvent(sdl_events::window(step.event, desktop.window()));
        EXPECT_EQ(engine.world<ads::AdsSandbox>().appState(), step.expect) << static_cast<int>(step.event);
    }
}

TEST_F(DesktopTest, TheUiMeasuresTextWithTheRealFontWhileTheWindowIsOpen) {
    // This reference is to the metrics in use while the window is open. After shutdown() the test
    // asks the UI system again and does not use it, because by then other metrics have taken its
    // place.
    const FontMetrics& open = engine.world<UiSystem>().fontMetrics();
    EXPECT_LT(open.advance(U'i', 20), open.advance(U'W', 20)) << "proportional, not the fixed headless metrics";
    EXPECT_GT(open.lineHeight(20), 20.0f);
    desktop.shutdown();
    // Headless text has a fixed advance of half the font size, 10 at size 20 even for a narrow
    // letter, so layouts without a window do not depend on a font.
    EXPECT_EQ(engine.world<UiSystem>().fontMetrics().advance(U'i', 20), 10.0f) << "headless metrics back";
    // With the window closed no events arrive any more, so the UI goes back to polling the input
    // itself. If both were active, one click could be handled twice.
    EXPECT_TRUE(engine.world<UiSystem>().pollInput);
}

TEST_F(DesktopTest, EscapePressesResumeThenPauseThenTheTopmostClose) {
    SceneObject& canvas = engine.createObject("canvas");
    canvas.addComponent<Canvas>();
    std::vector<std::string> pressed;
    auto add = [&](const std::string& name, UiRect box) { return &namedButton(canvas, name, box, pressed); };
    // Both close buttons share one box, and the one created later is drawn above the other, which
    // makes it the topmost.
    add("close_lowpnl", {0, 0, 50, 50});
    SceneObject* topClose = add("close_toppnl", {0, 0, 50, 50});
    SceneObject* resume = add("Game_resume", {100, 0, 50, 50});
    SceneObject* pause = add("Game_Pause", {200, 0, 50, 50});
    frame();
    struct Step {
        SceneObject* hide;
        const char* expect;
    } steps[] = {{nullptr, "Game_resume"}, {resume, "Game_Pause"}, {pause, "close_toppnl"}, {topClose, "close_lowpnl"}};
    // Each step hides the button that answered the step before, so the next in rank shows itself:
    // resume, then pause, then the upper close button, then the lower. The list is cleared each
    // time, so a second press within a step would be noticed as well.
    for (const Step& step : steps) {
        if (step.hide) step.hide->setActive(false);
        frame();
        pressed.clear();
        tapEscape();
        EXPECT_EQ(pressed, std::vector<std::string>{step.expect});
    }
}

TEST_F(DesktopTest, EscapeUnderThePausePanelResumesAndOverTheOptionsPanelClosesIt) {
    // As in a level: the pause button stays up under the pause panel, options open above it.
    SceneObject& canvas = engine.createObject("canvas");
    canvas.addComponent<Canvas>();
    std::vector<std::string> pressed;
    auto add = [&](const std::string& name, UiRect box) { return &namedButton(canvas, name, box, pressed); };
    add("Game_Pause", {20, 16, 130, 64});
    add("Game_resume", {490, 280, 300, 90});
    SceneObject* options = add("close_optionspnl", {900, 100, 80, 80});
    // Here the close button is created after the pause and resume buttons and so lies above them,
    // and it goes first. With the options hidden, resume wins although the pause button is still
    // showing.
    for (const char* expect : {"close_optionspnl", "Game_resume"}) {
        frame();
        pressed.clear();
        tapEscape();
        EXPECT_EQ(pressed, std::vector<std::string>{expect});
        options->setActive(false);
    }
}

TEST_F(DesktopTest, EscapeNeverPressesAButtonUnderABlockingPanel) {
    // A loading panel (or an ad's backdrop) covers the pause button: a pointer cannot reach it,
    // and neither may Escape, or a second Escape pauses again behind the pause's own ad.
    SceneObject& canvas = engine.createObject("canvas");
    canvas.addComponent<Canvas>();
    std::vector<std::string> pressed;
    namedButton(canvas, "Game_Pause", {20, 16, 130, 64}, pressed);
    // The panel comes after the button and covers 640 x 360 canvas units from the top left, which
    // includes the button's box of 20 to 150 by 16 to 80. Having an Image and no callback, it can
    // stop a press without answering it.
    SceneObject& loading = uiElement(engine, canvas, "loading", {0, 0, kWidth, kHeight});
    loading.addComponent<Image>();
    frame();
    tapEscape();
    EXPECT_TRUE(pressed.empty());
    // The same key with the cover removed must work; otherwise the empty list above could simply
    // mean that Escape was not connected.
    loading.setActive(false);
    frame();
    tapEscape();
    EXPECT_EQ(pressed, std::vector<std::string>{"Game_Pause"});
}

TEST_F(DesktopTest, RPressesBackOnRoadOnlyWhileItIsShown) {
    SceneObject& canvas = engine.createObject("canvas");
    canvas.addComponent<Canvas>();
    std::vector<std::string> pressed;
    SceneObject& control = namedButton(canvas, "Back_on_road", {1080, 240, 180, 60}, pressed);
    // The first press is made with the button hidden and the second with it shown. A frame runs
    // after each change so that the UI has taken it in before the key arrives.
    control.setActive(false);
    frame();
    key(SDL_SCANCODE_R, true);
    key(SDL_SCANCODE_R, false);
    EXPECT_TRUE(pressed.empty());
    control.setActive(true);
    frame();
    key(SDL_SCANCODE_R, true);
    key(SDL_SCANCODE_R, false);
    EXPECT_EQ(pressed, std::vector<std::string>{"Back_on_road"});
}

TEST_F(DesktopTest, KeysDriveUnlessATextFieldTakesThem) {
    buildUi();
    SceneObject& fieldObject = uiElement(engine, *engine.find("canvas"), "name", {600, 40, 300, 60});
    fieldObject.addComponent<Image>();
    auto& field = fieldObject.addComponent<TextField>();
    frame();
    key(SDL_SCANCODE_W, true);
    EXPECT_TRUE(engine.input().key(Key::W));
    key(SDL_SCANCODE_W, false);

    // The field starts at canvas x = 600, to the right of the panel that ends at 480, so the click
    // reaches the field and gives it the focus.
    click(centreOf(fieldObject.getComponent<RectTransform>()->screenRect()));
    frame();
    ASSERT_TRUE(field.focused());
    key(SDL_SCANCODE_W, true);
    EXPECT_FALSE(engine.input().key(Key::W)) << "typing a name does not drive";
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The second character takes two bytes in UTF-8. One backspace must remove both and leave "W";
    // removing a single byte would leave broken text behind. The copy is bounded because SDL's
    // text buffer has a fixed size.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Wó");
    desktop.processEvent(text);
    key(SDL_SCANCODE_BACKSPACE, true);
    key(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(field.text(), "W");
    EXPECT_FALSE(field.focused()) << "Enter ends the edit";
}

/// Hears what the router tells a recording, one line a call.
struct RecorderLog final : desktop::InputRecorder {
    std::vector<std::string> lines;
    static std::string at(Vec2 p) {
        // Cut to whole pixels, as the tests build their expected lines with this same function
        // from the same points.
        return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
    }
    void press(std::string_view n) override { lines.push_back("press " + std::string(n)); }
    void pointer(desktop::PointerPhase phase, Vec2 p) override {
        // Indexed by the phase's numeric value, so the names have to stay in the order of the
        // enum: down, move, up.
        const char* names[] = {"down", "move", "up"};
        lines.push_back(std::string("pointer ") + names[static_cast<int>(phase)] + " " + at(p));
    }
    void click(std::string_view n, Vec2) override { lines.push_back("click " + std::string(n)); }
    void key(Key k, bool down) override {
        lines.push_back("key " + std::to_string(static_cast<int>(k)) + (down ? " down" : " up"));
    }
    void padAxis(GamepadAxis, float) override { lines.push_back("axis"); }
    void padButton(GamepadButton, bool) override { lines.push_back("button"); }
    void controls(float t, float b, float s) override {
        // std::to_string writes six decimals, which is why the expected lines read "1.000000" and
        // not "1".
        lines.push_back("controls " + std::to_string(t) + " " + std::to_string(b) + " " + std::to_string(s));
    }
    void wheel(float) override { lines.push_back("wheel"); }
    void wheelReleased() override { lines.push_back("wheel release"); }
    void orbitDrag(Vec2) override { lines.push_back("drag"); }
    void typed(std::string_view t) override { lines.push_back("text " + std::string(t)); }
    void backspace() override { lines.push_back("backspace"); }
    void submit() override { lines.push_back("submit"); }
    void ad(desktop::AdAction a) override { lines.push_back("ad " + std::to_string(static_cast<int>(a))); }
    void appState(bool fg) override { lines.push_back(fg ? "foreground" : "background"); }
    void screen(int w, int h) override { lines.push_back("screen " + std::to_string(w) + "x" + std::to_string(h)); }
    // Hands over the lines and leaves the list empty, so each check sees only what was told since
    // the one before.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

/// The window opened again, with a recorder.
bool recordInto(Desktop& desktop, desktop::InputRecorder& recorder) {
    // SetUp has already opened a window without a recorder. Calling init() again replaces it with
    // one of the same size, so the pixel positions used elsewhere still hold.
    DesktopOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.vsync = false;
    o.hidden = true;
    o.recorder = &recorder;
    return desktop.init(o);
}

TEST_F(DesktopTest, ARecorderHearsTheInputAsItReachesTheEngine) {
    RecorderLog rec;
    ASSERT_TRUE(recordInto(desktop, rec));
    // Opening the window reports its size before any input, so a recording starts with the screen
    // that its positions refer to.
    EXPECT_EQ(rec.take(), std::vector<std::string>{"screen 640x360"});
    buildUi();
    SceneObject& fieldObject = uiElement(engine, *engine.find("canvas"), "name", {600, 40, 300, 60});
    fieldObject.addComponent<Image>();
    fieldObject.addComponent<TextField>();
    frame();
    const UiRect button = screenRectOf("Press_me");
    const Vec2 c = centreOf(button);
    const std::string down = "pointer down " + RecorderLog::at(c);

    click(c);  // a plain click is told as one
    // click() sends a motion, a press and a release, but only two lines come out: moving with no
    // button held is not told, and the release on the same button becomes the click with the
    // button's name.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{down, "click Press_me"}));
    EXPECT_EQ(clicks, 1);

    // Released off the button: the gesture as it went, no click.
    const Vec2 off{button.x + button.width + 40, button.y};
    mouse(SDL_MOUSEBUTTONDOWN, c);
    mouse(SDL_MOUSEMOTION, off);
    mouse(SDL_MOUSEBUTTONUP, off);
    // Now the move is reported since the button is held, and the release appears as a pointer line
    // because it did not end in a click.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{down, "pointer move " + RecorderLog::at(off),
                                                    "pointer up " + RecorderLog::at(off)}));

    // Keys only when they change; held repeats and F3 tell nothing.
    key(SDL_SCANCODE_W, true);
    // The second press without a release is how a held key repeats. F3 belongs to the front end,
    // which toggles its own panel, and does not reach the engine.
    key(SDL_SCANCODE_W, true);
    key(SDL_SCANCODE_F3, true);
    key(SDL_SCANCODE_W, false);
    const std::string w = std::to_string(static_cast<int>(Key::W));
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"key " + w + " down", "key " + w + " up"}));

    // A text field's press is more than a click; then the typing, as typed.
    const Vec2 f = centreOf(fieldObject.getComponent<RectTransform>()->screenRect());
    click(f);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Ab");
    desktop.processEvent(text);
    key(SDL_SCANCODE_BACKSPACE, true);
    key(SDL_SCANCODE_RETURN, true);
    // A press in a text field is reported by position, down and up, with no click line. Return
    // gives "submit" and backspace its own line, neither as a key, because the focused field takes
    // them.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"pointer down " + RecorderLog::at(f), "pointer up " + RecorderLog::at(f),
                                                    "text Ab", "backspace", "submit"}));

    // Leaving the window: the app state once, and the keys held let go.
    key(SDL_SCANCODE_UP, true);
    // Drops the line for the key going down, so that only the effects of leaving the window are
    // compared.
    rec.take();
    // Four window events make two changes of state: minimising after the focus is lost adds
    // nothing, and restoring is not enough until the focus is back. The held key is released on
    // the way out, as its real release would go to another window.
    for (auto event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                       SDL_WINDOWEVENT_FOCUS_GAINED}) {
        desktop.processEvent(sdl_events::window(event, desktop.window()));
    }
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"background", "key " + std::to_string(static_cast<int>(Key::Up)) + " up",
                                                    "foreground"}));
}

TEST_F(DesktopTest, F3ShowsTheFrameTimesDrawCallsAndCounts) {
    buildUi();
    desktop::PerfOverlay* perf = desktop.perfOverlay();
    ASSERT_NE(perf, nullptr);
    // The caption is a function and not a fixed text, so the overlay can ask for the current
    // scene; its result is expected as the last line below.
    perf->setCaption([] { return std::string("scene Test, level 2"); });
    frame(10);
    EXPECT_FALSE(perf->visible());
    // Taken while the panel is hidden, this is the lower bound for the count the panel shows
    // later.
    const int hiddenCalls = desktop.drawCalls();
    key(SDL_SCANCODE_F3, true);
    key(SDL_SCANCODE_F3, false);
    frame(30);
    EXPECT_TRUE(perf->visible());
    EXPECT_GT(desktop.drawCalls(), hiddenCalls) << "the panel, its texts and its graph";

    const auto& lines = perf->lines();
    EXPECT_NE(lines[0].find(" ms"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" fps"), std::string::npos) << lines[0];
    ASSERT_TRUE(lines[1].starts_with("draw calls ")) << lines[1];
    // "draw calls " is 11 characters long, so the number starts there. It is compared with a
    // range, as a frame cannot print its own count before it has finished drawing.
    const int shown = std::stoi(lines[1].substr(11));  // of a frame before, hidden or shown
    EXPECT_GE(shown, hiddenCalls);
    EXPECT_LE(shown, desktop.drawCalls());
    EXPECT_EQ(lines[2], "objects " + std::to_string(engine.objects().size()) + "  sequences 0");
    EXPECT_EQ(lines[3], "scene Test, level 2");
    const auto history = perf->history();
    // The history runs from oldest to newest. Only 10 + 30 = 40 frames have been drawn, so the
    // front is still empty and the back holds the latest frame time.
    EXPECT_EQ(history.front(), 0.0f) << "fewer than 240 frames so far";
    EXPECT_GT(history.back(), 0.0f);

    const Shot s = shot();
    // Pixel (14, 14) is outside the test's own panel, which begins at pixel 30, so the darkness
    // measured there is not that panel's.
    EXPECT_LT(luminance(s.at(14, 14)), luminance(bytes(kPanelColor)) + 1) << "the dark panel at the top left";
    key(SDL_SCANCODE_F3, true);
    frame();
    EXPECT_FALSE(perf->visible());
}

// Ads ----------------------------------------------------------------------------------------

class DesktopAdsTest : public DesktopTest {
protected:
    template <class Ad>
    std::shared_ptr<Ad> loaded(ads::AdFormat format) {
        // Loading finishes during engine frames, so the loop keeps running them, for at most 120
        // or 2 simulated seconds. An error leaves the pointer null, which the callers check before
        // they show the ad.
        std::shared_ptr<Ad> ad;
        Ad::load(engine, std::string(ads::testUnitId(format)), {},
                 [&ad](std::shared_ptr<Ad> a, const std::optional<ads::AdError>&) { ad = std::move(a); });
        for (int i = 0; i < 120 && !ad; ++i) frame();
        return ad;
    }
    ads::AdsSandbox& sandbox() { return engine.world<ads::AdsSandbox>(); }
};

TEST_F(DesktopAdsTest, AFullScreenAdCoversTheScreenTakesThePointerAndClosesWithItsButton) {
    buildUi();
    auto ad = loaded<ads::InterstitialAd>(ads::AdFormat::Interstitial);
    ASSERT_TRUE(ad);
    ad->show();
    frame();
    ASSERT_TRUE(sandbox().fullScreenAdUp());
    Shot s = shot();
    // A quarter of the screen is left for the ad's text and buttons; the backdrop has to fill more
    // than the rest.
    EXPECT_GT(s.share(0, 0, kWidth, kHeight, {31, 33, 46}, 2), 0.75) << "the ad's backdrop everywhere";
    EXPECT_FALSE(near(s.at(centreOf(screenRectOf("Press_me"))), bytes(kButtonColor), 30));

    click(centreOf(screenRectOf("Press_me")));
    frame();
    EXPECT_EQ(clicks, 0) << "the game under the ad gets nothing";

    // The close button's place is worked out by the same layout function for the current screen
    // size, so the test follows if the ad's design moves it.
    click(centreOf(desktop::adLayout(desktop.screenSize()).close));
    frame(2);
    EXPECT_FALSE(sandbox().fullScreenAdUp());
    // The very click that did nothing under the ad now counts, which shows that the ad had blocked
    // it and that the position was right all along.
    click(centreOf(screenRectOf("Press_me")));
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopAdsTest, ARecorderHearsTheFullScreenAdClosed) {
    RecorderLog rec;
    ASSERT_TRUE(recordInto(desktop, rec));
    buildUi();
    auto ad = loaded<ads::InterstitialAd>(ads::AdFormat::Interstitial);
    ASSERT_TRUE(ad);
    ad->show();
    frame();
    // Showing the ad may have been preceded by other lines, such as the screen size; they are
    // dropped so that only the closing is compared.
    rec.take();
    click(centreOf(desktop::adLayout(desktop.screenSize()).close));
    EXPECT_EQ(rec.take(), std::vector<std::string>{"ad " + std::to_string(static_cast<int>(desktop::AdAction::Close))});
}

TEST_F(DesktopAdsTest, ARewardedAdCannotBeClosedBeforeItsTimeIsWatched) {
    auto ad = loaded<ads::RewardedAd>(ads::AdFormat::Rewarded);
    ASSERT_TRUE(ad);
    bool rewarded = false;
    ad->show([&](const ads::Reward&) { rewarded = true; });
    frame();
    // Both ways out are tried at the start, the close button and Escape, and the ad has to survive
    // both.
    click(centreOf(desktop::adLayout(desktop.screenSize()).close));
    key(SDL_SCANCODE_ESCAPE, true);
    frame(2);
    EXPECT_TRUE(sandbox().fullScreenAdUp());
    // The configured duration turned into frames at 60 a second, plus a few to spare. No click
    // follows: the ad ends by itself once its time is up, and the reward is given.
    frame(static_cast<int>(sandbox().config().fullScreenSeconds * 60) + 5);
    EXPECT_FALSE(sandbox().fullScreenAdUp());
    EXPECT_TRUE(rewarded);
}

TEST_F(DesktopAdsTest, BannersAreDrawnAsLabelledTestAdsWhereTheSandboxPutsThem) {
    buildUi();
    auto banner = ads::BannerView::create(engine, std::string(ads::testUnitId(ads::AdFormat::Banner)),
                                          ads::AdSize::banner(), ads::AdPosition::Bottom);
    banner->load({});
    for (int i = 0; i < 120 && !banner->onScreen(); ++i) frame();
    ASSERT_TRUE(banner->onScreen());
    frame();
    const auto state = sandbox().displayState();
    ASSERT_EQ(state.banners.size(), 1u);
    const auto& b = state.banners[0];
    EXPECT_EQ(b.y + b.height, kHeight) << "at the bottom of this window";
    Shot s = shot();
    // The share has a lower and an upper limit: mostly the banner's face colour, but not entirely,
    // because a plain rectangle without its label would also pass the first check.
    const double fill = s.share(b.x + 4, b.y + 4, b.x + b.width - 4, b.y + b.height - 4, {237, 237, 245}, 2);
    EXPECT_GT(fill, 0.6) << "the banner's face";
    EXPECT_LT(fill, 0.98) << "with its label on it";
    EXPECT_FALSE(near(s.at(b.x - 3, b.y + b.height / 2), {237, 237, 245}, 10)) << "and nothing beside it";

    // A click on the banner is the banner's, not the game's below it.
    engine.find("Press_me")->getComponent<RectTransform>()->anchoredPosition = {
        // From pixels to canvas units is a factor of 2, and the panel's own offset of 40 is taken
        // off again. For a banner at pixel 160 this gives 280, which the panel brings to 320
        // units, pixel 160: the button's corner lands on the banner's.
        static_cast<float>(b.x) * 2 - 40, static_cast<float>(b.y) * 2 - 40};
    frame();
    // Confirms that the point clicked next is inside the moved button. Without it, a count of 0
    // could just mean that the click had missed.
    ASSERT_TRUE(screenRectOf("Press_me").contains({static_cast<float>(b.x + 10), static_cast<float>(b.y + 10)}));
    click({static_cast<float>(b.x + 10), static_cast<float>(b.y + 10)});
    frame();
    EXPECT_EQ(clicks, 0);
    banner->destroy();
}

TEST_F(DesktopAdsTest, TheConsentFormIsADialogAnsweredByItsButtons) {
    struct Case {
        bool consent;
        ads::ConsentStatus after;
    } cases[] = {{true, ads::ConsentStatus::Obtained}, {false, ads::ConsentStatus::Required}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.consent ? "consent" : "do not consent");
        // A new configuration for each round puts the status back to unknown. Otherwise the
        // consent given in the first round could keep the form from appearing in the second.
        ads::SandboxConfig config;
        config.consent.status = ads::ConsentStatus::Unknown;
        config.consent.required = true;
        config.consent.formSeconds = 0;  // waits for the player
        sandbox().configure(config);
        bool done = false;
        sandbox().consent().gather({}, [&](const std::optional<std::string>&) { done = true; });
        for (int i = 0; i < 60 && !sandbox().consent().formUp(); ++i) frame();
        ASSERT_TRUE(sandbox().consent().formUp());
        frame();
        const desktop::AdLayout l = desktop::adLayout(desktop.screenSize());
        EXPECT_TRUE(near(shot().at(centreOf(l.dialog)), {255, 255, 255}, 2));
        click(centreOf(c.consent ? l.consent : l.doNotConsent));
        frame(2);
        EXPECT_FALSE(sandbox().consent().formUp());
        // The callback has to run for either answer, as the game waits for it; refusing shows only
        // in the status, which stays at required.
        EXPECT_TRUE(done);
        EXPECT_EQ(sandbox().consent().status(), c.after);
    }
}

// On-screen controls -------------------------------------------------------------------------

class DesktopControlsTest : public DesktopTest {
protected:
    // The control mode is a process-wide setting, not part of the engine, so it would carry over
    // into later tests. Resetting it here works even when a test stops early at a failed
    // assertion.
    void TearDown() override { vehicle::ControlSettings::setMobileControlMode(vehicle::ControlMode::TouchButtons); }

    SceneObject& controlPanel() {
        SceneObject& canvas = engine.createObject("canvas");
        canvas.addComponent<Canvas>();
        // The front end recognises the panel by this name. It fills the whole 1280 x 720 canvas,
        // which is why layout() can use the full window as the area of the controls.
        SceneObject& panel = uiElement(engine, canvas, desktop::kControlPanelName, {0, 0, 1280, 720});
        return panel;
    }
    desktop::ControlLayout layout() {
        const Vec2 s = desktop.screenSize();
        // The smaller ratio keeps the controls inside the window in both directions; here both are
        // 0.5.
        return desktop::layoutControls({0, 0, s.x, s.y}, std::min(s.x / 1280, s.y / 720),
                                       vehicle::ControlSettings::mobileControlMode());
    }
};

TEST_F(DesktopControlsTest, PedalsAndArrowsWriteTheInputWhileHeldAndOnlyWhileThePanelIsUp) {
    SceneObject& panel = controlPanel();
    frame();
    const desktop::ControlLayout l = layout();
    EXPECT_GT(shot().at(centreOf(l.gas)).g, 120) << "the gas pedal is drawn";
    struct Case {
        UiRect where;
        // A pointer to the member of the input each control drives, so a single loop covers them
        // all. Left and right share one field with opposite signs.
        float InputState::*field;
        float held;
    } cases[] = {{l.gas, &InputState::throttle, 1}, {l.brake, &InputState::brake, 1},
                 {l.left, &InputState::steer, -1}, {l.right, &InputState::steer, 1}};
    for (const Case& c : cases) {
        mouse(SDL_MOUSEBUTTONDOWN, centreOf(c.where));
        // Checked straight after the event, with no frame: press and release write the input at
        // once, and the release has to bring it back to 0 before the next control is tried.
        EXPECT_EQ(engine.input().*c.field, c.held);
        mouse(SDL_MOUSEBUTTONUP, centreOf(c.where));
        EXPECT_EQ(engine.input().*c.field, 0);
    }
    mouse(SDL_MOUSEBUTTONDOWN, centreOf(l.gas));
    // The pedal is still held when its panel goes. The next frame has to reset the throttle, or
    // the van would go on accelerating with nothing on the screen to release.
    panel.setActive(false);
    frame();
    EXPECT_EQ(engine.input().throttle, 0) << "a hidden pedal lets go";
    mouse(SDL_MOUSEBUTTONUP, centreOf(l.gas));
    // Pressing where the pedal was must do nothing while the panel is hidden.
    mouse(SDL_MOUSEBUTTONDOWN, centreOf(l.gas));
    EXPECT_EQ(engine.input().throttle, 0);
    mouse(SDL_MOUSEBUTTONUP, centreOf(l.gas));
}

TEST_F(DesktopControlsTest, TheWheelTurnsWithAClockwiseDragAndShowsWithARunningEngine) {
    vehicle::ControlSettings::setMobileControlMode(vehicle::ControlMode::SteeringWheel);
    SceneObject& van = engine.createObject("van");
    van.addComponent<Body>();
    auto& controller = van.addComponent<vehicle::VanController>();
    frame();
    const desktop::ControlLayout l = layout();
    ASSERT_TRUE(l.wheel);
    const Vec2 c = l.wheelCentre;
    // At 0.8 of the radius the pointer is on the wheel but inside its edge, both at the top and at
    // the right.
    const float r = l.wheelRadius * 0.8f;
    mouse(SDL_MOUSEBUTTONDOWN, {c.x, c.y - r});
    mouse(SDL_MOUSEBUTTONUP, {c.x, c.y - r});
    EXPECT_EQ(controller.steeringWheel.angle(), 0) << "no panel and the engine off: no wheel";

    controller.engineRunning = true;
    frame();
    mouse(SDL_MOUSEBUTTONDOWN, {c.x, c.y - r});  // top of the wheel ...
    mouse(SDL_MOUSEMOTION, {c.x + r, c.y});     // ... to the right: a quarter turn clockwise
    // From straight above the centre to straight right of it is a quarter turn. Rows count
    // downwards, so the top is at c.y - r. One degree is allowed for rounding.
    EXPECT_NEAR(controller.steeringWheel.angle(), 90, 1);
    mouse(SDL_MOUSEBUTTONUP, {c.x + r, c.y});
    EXPECT_FALSE(controller.steeringWheel.held());
}

TEST_F(DesktopControlsTest, ARecorderHearsThePedalsTheirLettingGoAndTheWheel) {
    RecorderLog rec;
    ASSERT_TRUE(recordInto(desktop, rec));
    SceneObject& panel = controlPanel();
    frame();
    rec.take();
    const desktop::ControlLayout l = layout();
    mouse(SDL_MOUSEBUTTONDOWN, centreOf(l.gas));
    mouse(SDL_MOUSEBUTTONUP, centreOf(l.gas));
    mouse(SDL_MOUSEBUTTONDOWN, centreOf(l.left));
    panel.setActive(false);
    frame();  // the hidden control lets go in the desktop's frame, not at an event
    mouse(SDL_MOUSEBUTTONUP, centreOf(l.left));
    // Each change reports throttle, brake and steering together. The four lines are gas down, gas
    // up, left down, and the release forced by hiding the panel; the mouse button let go
    // afterwards adds nothing, since no control is held any more.
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"controls 1.000000 0.000000 0.000000", "controls 0.000000 0.000000 0.000000",
                                                    "controls 0.000000 0.000000 -1.000000",
                                                    "controls 0.000000 0.000000 0.000000"}));

    // No panel, the engine running: the wheel in the whole window.
    engine.destroy(panel);
    vehicle::ControlSettings::setMobileControlMode(vehicle::ControlMode::SteeringWheel);
    SceneObject& van = engine.createObject("van");
    van.addComponent<Body>();
    van.addComponent<vehicle::VanController>().engineRunning = true;
    frame(2);  // the panel goes at the first frame's end
    rec.take();
    const desktop::ControlLayout w = layout();
    const float r = w.wheelRadius * 0.8f;
    mouse(SDL_MOUSEBUTTONDOWN, {w.wheelCentre.x, w.wheelCentre.y - r});
    mouse(SDL_MOUSEMOTION, {w.wheelCentre.x + r, w.wheelCentre.y});
    mouse(SDL_MOUSEBUTTONUP, {w.wheelCentre.x + r, w.wheelCentre.y});
    EXPECT_EQ(rec.take(), (std::vector<std::string>{"wheel", "wheel", "wheel release"})) << "held, turned, let go";
}

// Screenshots --------------------------------------------------------------------------------

TEST_F(DesktopTest, AScreenshotIsThePngOfTheLastFrame) {
    buildUi();
    frame();
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("vanride_desktop_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "shot.png";
    ASSERT_TRUE(desktop.saveScreenshot(path));
    int w = 0, h = 0, n = 0;
    // The decoder's memory is released with its own free function, given as the deleter. Asking
    // for 4 channels makes the layout match the frame's bytes, so the two can be compared
    // directly.
    std::unique_ptr<stbi_uc, void (*)(void*)> png(stbi_load(path.c_str(), &w, &h, &n, 4), stbi_image_free);
    ASSERT_TRUE(png);
    Shot s = shot();
    ASSERT_EQ(w, s.width);
    ASSERT_EQ(h, s.height);
    // The sizes are asserted first: std::equal is given no end for the second range and would read
    // past a smaller image.
    EXPECT_TRUE(std::equal(s.rgba.begin(), s.rgba.end(), png.get()));

    LogCapture capture(log);
    EXPECT_FALSE(desktop.saveScreenshot(dir / "no" / "such" / "folder.png"));
    EXPECT_TRUE(capture.contains("screenshot: cannot write"));

    // F12 puts one in the data folder.
    DesktopOptions o;
    o.width = 320;
    o.height = 180;
    o.hidden = true;
    o.dataDir = dir;
    ASSERT_TRUE(desktop.init(o));
    key(SDL_SCANCODE_F12, true);
    key(SDL_SCANCODE_F12, false);
    frame();
    int pngs = 0;
    // The folder also holds shot.png from above, so the count goes by the prefix as well as the
    // extension.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        pngs += entry.path().filename().string().starts_with("vanride-") && entry.path().extension() == ".png";
    EXPECT_EQ(pngs, 1);
    std::filesystem::remove_all(dir);
}

TEST(Screenshot, AFreshOneNeverWritesThroughALinkOrOverAFile) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("vanride_links_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto victim = dir / "victim.txt";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // anything tries to overwrite it.
    std::ofstream(victim) << "keep";
    // Sixteen bytes of 255: a white 2 x 2 image at 4 bytes a pixel, as small as is needed to reach
    // the writing itself.
    const std::vector<std::uint8_t> rgba(4 * 4, 255);
    std::string error;
    // A link planted where F12 would write, dangling or not, and a plain file.
    std::filesystem::create_symlink(victim, dir / "to-victim.png");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling.png");
    for (const char* name : {"to-victim.png", "dangling.png", "victim.txt"}) {
        error.clear();
        EXPECT_FALSE(desktop::writePng(dir / name, 2, 2, rgba, error, desktop::PngTarget::Fresh)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // Writing through the dangling link would have created its target, so the missing file shows
    // that the link was not followed.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    // The chosen name steps past any link of the same name.
    const auto first = desktop::screenshotPathIn(dir);
    // The link points at nothing, so a check that follows links would take the name for free. The
    // second call has to notice the link itself and choose another name.
    std::filesystem::create_symlink(dir / "nowhere", first);
    const auto second = desktop::screenshotPathIn(dir);
    EXPECT_NE(second, first);
    EXPECT_TRUE(desktop::writePng(second, 2, 2, rgba, error, desktop::PngTarget::Fresh)) << error;
    std::filesystem::remove_all(dir);
}

TEST_F(DesktopTest, RunDesktopStopsAtItsFrameLimitAndWritesTheScreenshot) {
    desktop.shutdown();  // runDesktop opens its own window
    buildUi();
    const auto path = std::filesystem::temp_directory_path() / ("vanride_run_" + std::to_string(getpid()) + ".png");
    DesktopOptions o;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    o.hidden = true;
    o.frames = 5;
    o.screenshot = path;
    // Five frames of 0.25 s make 1.25 s of engine time, however long drawing them took.
    o.stepSeconds = 0.25;  // whatever the clock says
    int hooked = 0;
    EXPECT_EQ(desktop::runDesktop(o, engine, [&](Desktop&) { ++hooked; }), desktop::kExitOk);
    EXPECT_EQ(hooked, 5);
    EXPECT_EQ(engine.time().frameCount(), 5u);
    EXPECT_NEAR(engine.time().time(), 5 * 0.25, 1e-6);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(engine.quitRequested()) << "a frame limit is not a quit";
    std::filesystem::remove(path);

    // Closing the window quits the game; the frame it was asked in is the last one.
    o.frames.reset();
    o.screenshot.reset();
    hooked = 0;
    const auto before = engine.time().frameCount();
    EXPECT_EQ(desktop::runDesktop(o, engine, [&](Desktop&) {
                  if (++hooked == 3) {
                      SDL_Event quit{};
                      quit.type = SDL_QUIT;
                      // Goes into SDL's own queue, since runDesktop polls it and a direct call
                      // would bypass its loop. Pushed in the third frame, it lets that frame
                      // finish and no other start. The engine still has the count of the first
                      // run, hence the difference below.
                      SDL_PushEvent(&quit);
                  }
              }),
              desktop::kExitOk);
    EXPECT_EQ(engine.time().frameCount() - before, 3u);
    EXPECT_TRUE(engine.quitRequested());
}

TEST(WindowSizeTest, ParsesWidthByHeight) {
    EXPECT_EQ(desktop::parseWindowSize("1280x720"), std::make_pair(1280, 720));
    // The width of 64 passes here while 63 is refused below, which fixes the lower limit. The
    // refused texts also cover a capital X, a sign, a missing side, a third number and stray
    // letters.
    EXPECT_EQ(desktop::parseWindowSize("64x16384"), std::make_pair(64, 16384));
    for (const char* bad : {"", "1280", "1280x", "x720", "1280X720", "63x720", "1280x-720", "1280x720x1", "12a0x720"})
        EXPECT_EQ(desktop::parseWindowSize(bad), std::nullopt) << bad;
}

// Interpolation ------------------------------------------------------------------------------

class DrawPoseTest : public EngineTest {};

TEST_F(DrawPoseTest, AnInterpolatingBodyAndItsFollowersAreShownBetweenTwoSteps) {
    SceneObject& van = engine.createObject("van");
    auto& body = van.addComponent<Body>();
    body.interpolate = true;
    SceneObject& wheel = engine.createObject("wheel", &van);
    wheel.setLocalPosition({1, 0, 0});
    SceneObject& cam = engine.createObject("camera");
    cam.addComponent<Camera>();
    cam.addComponent<vehicle::DrivingCamera>().target = van.ref();
    SceneObject& still = engine.createObject("still");
    still.addComponent<Body>();

    // The velocity is set only after this first step, so the distance measured later comes from
    // exactly one step.
    engine.frameSeconds(Engine::kFixedStep);  // starts the components
    body.velocity = {10, 0, 0};
    engine.frameSeconds(Engine::kFixedStep);      // one step: 0.2 m
    // Half a step is too little for the physics to advance: the body stays where it is, and the
    // fraction of 0.5 says how far the drawing is towards the next step.
    engine.frameSeconds(Engine::kFixedStep / 2);  // half a step waits
    const float f = static_cast<float>(engine.fixedStepFraction());
    ASSERT_NEAR(f, 0.5f, 1e-3f);
    const float x = van.position().x;
    ASSERT_NEAR(x - body.previousPosition().x, 0.2f, 1e-4f);

    desktop::PoseShift s = desktop::interpolationShift(wheel, f);
    ASSERT_TRUE(s.any);
    // The drawn pose is halfway between the last two steps: 0.2 m apart, so 0.1 m behind the
    // body's current position. The wheel has no body of its own and takes the shift from its
    // parent, with its offset of 1 m unchanged.
    EXPECT_NEAR(s.apply(wheel.position()).x, x + 1 - 0.1f, 1e-4f);
    // Applying the shift to the origin gives the shift itself. If the camera did not take part,
    // the van would seem to jitter against it.
    EXPECT_NEAR(desktop::cameraShift(*cam.getComponent<Camera>(), f).apply(Vec3{}).x, -0.1f, 1e-4f)
        << "the chase camera moves with what it follows";
    EXPECT_FALSE(desktop::interpolationShift(still, f).any);
    body.interpolate = false;
    EXPECT_FALSE(desktop::interpolationShift(wheel, f).any);
}

// Particles ----------------------------------------------------------------------------------

class ParticlesTest : public EngineTest {};

TEST_F(ParticlesTest, RainFallsWhilePlayingAndDrainsAfter) {
    SceneObject& o = engine.createObject("rain");
    auto& rain = o.addComponent<ParticleEffect>();
    rain.rate = 140;
    // A height of 14 m crossed in about 1 s means about 14 m/s, and 140 drops a second falling for
    // 1 s give the 140 alive expected below.
    rain.area = {10, 14, 10};  // 1 s to fall through
    desktop::ParticleSimulation sim;
    std::vector<ParticleEffect*> effects{&rain};
    sim.update(effects, 1.0f / 60, 1.0f);
    EXPECT_NEAR(static_cast<double>(sim.liveParticles()), 140, 3) << "starts already falling";
    for (int i = 0; i < 120; ++i) sim.update(effects, 1.0f / 60, 1.0f);
    EXPECT_NEAR(static_cast<double>(sim.liveParticles()), 140, 20) << "steady: rate x fall time";
    std::vector<desktop::LineVertex> lines;
    sim.appendLines(lines);
    EXPECT_EQ(lines.size(), 2 * sim.liveParticles());
    // Inside the area but for a streak behind the fastest drop (16.1 m/s for 0.05 s).
    for (const auto& v : lines) EXPECT_LE(std::abs(v.position.y), 7.85f);

    rain.playing = false;
    // 70 frames are about 1.17 s, longer than the usual fall, so the drops already in the air have
    // time to land while no new ones start.
    for (int i = 0; i < 70; ++i) sim.update(effects, 1.0f / 60, 1.0f);
    EXPECT_EQ(sim.liveParticles(), 0u);
    rain.playing = true;
    sim.update({}, 1.0f / 60, 1.0f);
    EXPECT_EQ(sim.liveParticles(), 0u) << "an effect no longer listed is dropped";
}

// Sound --------------------------------------------------------------------------------------

class AudioOutputTest : public EngineTest {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    static AudioClipRef tone(double seconds) {
        auto c = std::make_shared<AudioClip>();
        c->name = "tone";
        // The samples are computed, so the test needs no sound file. Each call makes a separate
        // clip, which the count of converted clips relies on.
        c->samples.resize(static_cast<std::size_t>(seconds * c->sampleRate));
        for (std::size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = 0.5f * std::sin(0.05f * i);
        c->length = seconds;
        return c;
    }
};

TEST_F(AudioOutputTest, FollowsTheSourcesPlayPauseStopOneShotsAndVolume) {
    desktop::AudioOutput out(log);
    ASSERT_TRUE(out.open());
    SceneObject& o = engine.createObject("radio");
    auto& src = o.addComponent<AudioSource>();
    src.loop = true;
    src.volume = 0.5f;
    src.setClip(tone(1.0));
    // A step runs before play() and after each later command, so the source has dealt with it
    // before the output compares its channels with the engine's sources.
    step();
    src.play();
    step();
    out.update(engine);
    // Kept as a value because the source is destroyed at the end of the test, while its channels
    // still have to be looked up.
    const std::uint64_t id = src.id();
    EXPECT_EQ(out.channelsOf(id), 1);
    // The scale ends at 128: a source volume of 0.5 gives 64, and the master volume of 0.5 set
    // next halves that to 32.
    EXPECT_EQ(out.mainVolume(id), 64);
    engine.setMasterVolume(0.5f);
    out.update(engine);
    EXPECT_EQ(out.mainVolume(id), 32);

    src.playOneShot(tone(0.5), 0.5f);
    step();
    out.update(engine);
    // The one-shot plays next to the looping clip under the same source id, so one source may own
    // several channels. Stopping it below has to silence them all.
    EXPECT_EQ(out.channelsOf(id), 2);
    src.pause();
    step();
    out.update(engine);
    EXPECT_TRUE(out.paused(id));
    src.unPause();
    step();
    out.update(engine);
    EXPECT_FALSE(out.paused(id));
    src.stop();
    step();
    out.update(engine);
    EXPECT_EQ(out.channelsOf(id), 0);
    // The two clips are the loop and the one-shot. Repeated updates and the pause in between must
    // not have converted either of them again.
    EXPECT_EQ(out.clipsConverted(), 2u) << "one chunk per clip";

    src.play();
    step();
    out.update(engine);
    EXPECT_EQ(out.channelsOf(id), 1);
    engine.destroy(o);
    step();
    out.update(engine);
    EXPECT_EQ(out.channelsOf(id), 0) << "a source gone with its object falls silent";
}

TEST_F(AudioOutputTest, NoSoundDeviceFallsBackToTheDummyDriver) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may become invalid once the variable is set again.
    // Afterwards the pointer is only tested for null, to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        // The inner block ends before the environment is restored, so the output and the log
        // capture are gone by then.
        LogCapture capture(log);
        desktop::AudioOutput out(log);
        EXPECT_TRUE(out.open());
        EXPECT_TRUE(out.silentDriver());
        EXPECT_TRUE(capture.contains("audio: no sound device"));
        // Exactly one line at information level: a machine without sound is a normal case and must
        // not fill the log or look like a failure.
        EXPECT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].first, LogLevel::Info) << "not an error";
    }
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace vr::testing
